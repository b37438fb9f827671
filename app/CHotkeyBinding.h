// SPDX-License-Identifier: MIT
// The quick window's key: taken from the settings, asked of the desktop through the key port, and, when the
// desktop does not give it, reported to the user once, without a modal box.
#pragma once

#include "app/Texts.h"
#include "platform/IGlobalHotkey.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// How the desktop lists the quick window's key among the program's shortcuts.
inline constexpr std::string_view kHotkeyDescription = N_("빠른 실행 창 열기");
// The opening of the report of a key that cannot be had; "%s" is the key. The reason follows it.
inline constexpr std::string_view kMsgHotkeyUnavailable = N_("빠른 실행 키(%s)를 사용할 수 없습니다: ");
inline constexpr std::string_view kMsgHotkeyTaken = N_("다른 프로그램이 이미 이 키를 쓰고 있습니다.");
inline constexpr std::string_view kMsgHotkeyDeclined = N_("데스크톱에서 이 키를 허락하지 않았습니다.");
inline constexpr std::string_view kMsgHotkeyUnsupported =
    N_("이 데스크톱은 프로그램이 키를 직접 등록하는 것을 지원하지 않습니다. 데스크톱의 키보드 설정에서 "
       "'Quillrun --find' 명령에 단축키를 지정하세요.");
inline constexpr std::string_view kMsgHotkeyFailed = N_("키를 등록하지 못했습니다.");

// The name of a key request's outcome, as the log writes it ("Taken").
const char* HotkeyStateName(Platform::HotkeyStatus::State state);

// Where the report goes: a balloon of the tray icon where there is a notification area, a line otherwise (the
// quick window shows it).
struct HotkeyReport {
    std::function<bool()> trayAvailable;
    std::function<void(std::string_view text)> balloon;
    std::function<void(std::string_view text)> line;
};

// The report of a key that cannot be had: the opening with the key's text, then the reason for `status`.
std::string HotkeyFailureMessage(std::string_view key, const Platform::HotkeyStatus& status);

class CHotkeyBinding {
public:
    // `hotkey` may be null: the window system has no key of its own, which is reported as Unsupported.
    CHotkeyBinding(std::unique_ptr<Platform::IGlobalHotkey> hotkey, std::function<void()> pressed, HotkeyReport report);
    // Gives the key back.
    ~CHotkeyBinding();
    CHotkeyBinding(const CHotkeyBinding&) = delete;
    CHotkeyBinding& operator=(const CHotkeyBinding&) = delete;

    // Asks for the key the settings name in `keyText`: none when it is empty; the default key, with a log line,
    // when it names no key.
    void Start(std::string_view keyText);

    // The key asked for, in the settings' spelling; empty when none.
    const std::string& Key() const { return m_key; }
    // The report the user was given; empty while there was none.
    const std::string& Report() const { return m_report; }

private:
    void OnSettled(const Platform::HotkeyStatus& status);

    std::unique_ptr<Platform::IGlobalHotkey> m_hotkey;
    std::function<void()> m_pressed;
    HotkeyReport m_reportTo;
    std::string m_key;
    std::string m_report;
};
