// SPDX-License-Identifier: MIT
// A window's icons in the notification area, over QSystemTrayIcon: their activations turned into the window's
// callback messages, and each icon's menu exported to StatusNotifierItem hosts, which draw it themselves.
#pragma once

#include "platform/Types.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace Platform {

class QtTray {
public:
    // Posts a message to the window later, from the event loop.
    using PostFunction = std::function<void(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)>;
    // Delivers a command of the window later, from the event loop.
    using CommandFunction = std::function<void(int id)>;

    // The icons and their menus are children of `owner`.
    QtTray(QWidget& owner, PostFunction post, CommandFunction command);
    ~QtTray();
    QtTray(const QtTray&) = delete;
    QtTray& operator=(const QtTray&) = delete;

    // False when an icon of that id is there already.
    bool Add(const NotifyIconData& data);
    // False when there is no icon of that id.
    bool Delete(unsigned id);
    // Shows a balloon over the icon of that id; false when there is no such icon.
    bool ShowMessage(unsigned id, const std::string& title, const std::string& text);
    // Removes every icon.
    void Clear();

    // False on a desktop without a notification area.
    static bool IsAvailable();
    // True where a StatusNotifierItem host runs on the session bus (KDE Plasma, waybar, GNOME's AppIndicator
    // extension): Qt shows the icons there, the host draws an icon's exported menu itself and reports a single
    // click as the icon's activation, having no double click.
    static bool IsStatusNotifierHost();

private:
    struct Entry {
        QSystemTrayIcon* icon;
        QMenu* menu; // the exported menu; null for none
    };

    QMenu* ExportedMenu(const IPopupMenu& items);

    QWidget& m_owner;
    PostFunction m_post;
    CommandFunction m_command;
    std::map<unsigned, Entry> m_icons; // by id; owned
};

} // namespace Platform
