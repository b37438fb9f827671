// SPDX-License-Identifier: MIT
// Small value types and message numbers shared by the program and the window system behind the port.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

class IPopupMenu;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// An icon as the program names it: one of its own resources, or the icon the desktop shows for a file.
// The window system turns it into pixels when it is drawn.
struct Icon {
    enum class Kind { None, Resource, File };
    Kind kind = Kind::None;
    int resourceId = 0;
    std::string file;

    static Icon FromResource(int id) { return {Kind::Resource, id, {}}; }
    static Icon FromFile(std::string path) { return {Kind::File, 0, std::move(path)}; }
    explicit operator bool() const { return kind != Kind::None; }
    friend bool operator==(const Icon&, const Icon&) = default;
};

// A window's icon in the notification area: what to do with it and what it carries.
inline constexpr unsigned kNimAdd = 0;
inline constexpr unsigned kNimModify = 1;
inline constexpr unsigned kNimDelete = 2;
inline constexpr unsigned kNifMessage = 1;
inline constexpr unsigned kNifIcon = 2;
inline constexpr unsigned kNifTip = 4;
inline constexpr unsigned kNifInfo = 0x10;

struct NotifyIconData {
    unsigned id = 0;              // with the window, names the icon
    unsigned flags = 0;           // which of the fields below count
    unsigned callbackMessage = 0; // delivered to the window with the id and the mouse message
    Icon icon;
    std::string tip;
    // The icon's own menu, for desktops whose notification area draws an icon's menu itself: an item chosen there
    // arrives later as the window's command (IDialogEvents::OnCommand, clicked) with the item's number, as a menu's
    // command does. Null for none; a window system whose notification area has no menus of its own ignores it and
    // reports the right button. Must outlive the icon.
    const IPopupMenu* menu = nullptr;
    // A balloon over the icon (kNifInfo with kNimModify): its text and its title, shown once for a while.
    std::string info{};
    std::string infoTitle{};
};

// The picture beside a message box's text.
enum class MessageIcon { None, Warning };

// The button that ended a question box; Cancel also when it was closed without a choice.
enum class Answer { Yes, No, Cancel };

// Control notifications, delivered with the control's id.
enum class Notify { Clicked, SelChange, DblClk, KillFocus };

// Command, message and show numbers keep the values the program's messages have always had, so both
// window systems behind the port and any copy of the program that talks to another agree on them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

inline constexpr unsigned kWmDestroy = 0x0002;
inline constexpr unsigned kWmQuit = 0x0012;
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmUser = 0x0400;
// The program's own message: its notification-area icon's mouse messages, and the restore request of a later start.
inline constexpr unsigned kWmTrayNotify = kWmUser + 100;
inline constexpr unsigned kWmLButtonDblClk = 0x0203;
// The window's system menu is about to show (lParam 1): its items' marks may be brought up to date.
inline constexpr unsigned kWmInitMenuPopup = 0x0117;
inline constexpr unsigned kWmRButtonDown = 0x0204;

inline constexpr unsigned kScMinimize = 0xF020;
inline constexpr unsigned kScClose = 0xF060;

inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwShowDefault = 10;

} // namespace Platform
