// SPDX-License-Identifier: MIT
// The desktop-wide key on Windows: key names and modifiers as RegisterHotKey takes them, and the key itself, pressed
// and held by another process through SendInput, asked for by another process while this one holds it, and given
// back.
#include "platform/win32/Win32GlobalHotkey.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32WindowSystem.h"
#include "tests/win32/MessageLoop.h"
#include "vorn/SystemError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Platform::Hotkey;
using Platform::HotkeyStatus;

struct KeyNameRow {
    const char* name;
    UINT virtualKey;
    friend std::ostream& operator<<(std::ostream& out, const KeyNameRow& row) { return out << '"' << row.name << '"'; }
};

class Win32HotkeyKeyNames : public testing::TestWithParam<KeyNameRow> {};

TEST_P(Win32HotkeyKeyNames, NameGivesItsVirtualKey)
{
    EXPECT_EQ(Platform::VirtualKeyOf(GetParam().name), GetParam().virtualKey);
}

INSTANTIATE_TEST_SUITE_P(Keys, Win32HotkeyKeyNames,
                         testing::Values(KeyNameRow{"A", 'A'}, KeyNameRow{"q", 'Q'}, KeyNameRow{"F", 'F'},
                                         KeyNameRow{"Z", 'Z'}, KeyNameRow{"0", '0'}, KeyNameRow{"7", '7'},
                                         KeyNameRow{"Space", VK_SPACE}, KeyNameRow{"space", VK_SPACE},
                                         KeyNameRow{"Tab", VK_TAB}, KeyNameRow{"Return", VK_RETURN},
                                         KeyNameRow{"Enter", VK_RETURN}, KeyNameRow{"Escape", VK_ESCAPE},
                                         KeyNameRow{"F1", VK_F1}, KeyNameRow{"f12", VK_F12}, KeyNameRow{"F24", VK_F24},
                                         KeyNameRow{"Prior", VK_PRIOR}, KeyNameRow{"Page_Down", VK_NEXT},
                                         KeyNameRow{"BackSpace", VK_BACK}, KeyNameRow{"Left", VK_LEFT}));

INSTANTIATE_TEST_SUITE_P(Unknown, Win32HotkeyKeyNames,
                         testing::Values(KeyNameRow{"", 0}, KeyNameRow{"F1 ", 0}, KeyNameRow{"F0", 0},
                                         KeyNameRow{"F01", 0}, KeyNameRow{"F25", 0}, KeyNameRow{"F1x", 0},
                                         KeyNameRow{"AB", 0}, KeyNameRow{"Spacebar", 0}, KeyNameRow{"Spac", 0},
                                         KeyNameRow{"+", 0}, KeyNameRow{"\xEA\xB0\x80", 0}));

TEST(Win32HotkeyModifiers, EachModifierHasItsFlagAndRepeatsAreNotAskedFor)
{
    EXPECT_EQ(Platform::HotkeyModifierFlags(Hotkey::kNone), static_cast<UINT>(MOD_NOREPEAT));
    EXPECT_EQ(Platform::HotkeyModifierFlags(Hotkey::kCtrl | Hotkey::kAlt),
              static_cast<UINT>(MOD_CONTROL | MOD_ALT | MOD_NOREPEAT));
    EXPECT_EQ(Platform::HotkeyModifierFlags(Hotkey::kShift | Hotkey::kSuper),
              static_cast<UINT>(MOD_SHIFT | MOD_WIN | MOD_NOREPEAT));
}

// The tests below make the key's window, which Wine makes only on a display, and type on that display's desktop.

const Hotkey kCtrlAltSpace{Hotkey::kCtrl | Hotkey::kAlt, "Space"};

// Runs the helper program with `command`, dispatching this thread's messages while it runs; its standard output
// (carriage returns dropped), or a note of what went wrong.
std::string RunHelper(const std::wstring& command)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return "(no pipe)";
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const std::wstring helper = std::filesystem::path(QUILLRUN_HOTKEY_HELPER).make_preferred().wstring();
    std::wstring commandLine = L"\"" + helper + L"\" " + command;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return "(not started: " + Vorn::SystemErrorText(static_cast<int>(GetLastError())) + ")";
    }
    CloseHandle(process.hThread);
    const bool ended = DispatchUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 60);
    std::string output;
    if (ended) {
        char buffer[512];
        DWORD read = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
            output.append(buffer, read);
        std::erase(output, '\r');
        DWORD status = 1;
        GetExitCodeProcess(process.hProcess, &status);
        if (status != 0)
            output += "(exit status " + std::to_string(status) + ")";
    } else {
        TerminateProcess(process.hProcess, 1);
        output = "(did not end)";
    }
    CloseHandle(process.hProcess);
    CloseHandle(readEnd);
    return output;
}

class Win32GlobalHotkeyTest : public testing::Test {
protected:
    // Binds `key` on `hotkey`, counting presses in `presses`; how it settled.
    static HotkeyStatus Bind(Platform::IGlobalHotkey& hotkey, const Hotkey& key, int& presses)
    {
        HotkeyStatus status;
        int settledCalls = 0;
        hotkey.Bind(
            key, [&presses] { ++presses; },
            [&](const HotkeyStatus& settled) {
                status = settled;
                ++settledCalls;
            });
        EXPECT_EQ(settledCalls, 1);
        return status;
    }

    void SetUp() override
    {
        m_hotkey = m_windowSystem.CreateGlobalHotkey();
        ASSERT_NE(m_hotkey, nullptr);
    }

    void BindCtrlAltSpace()
    {
        const HotkeyStatus status = Bind(*m_hotkey, kCtrlAltSpace, m_presses);
        ASSERT_EQ(status.state, HotkeyStatus::State::Bound) << status.reason;
        EXPECT_EQ(status.key, "Ctrl+Alt+Space");
    }

    // Runs the helper for each of `commands` in turn, then dispatches until `expected` presses have been counted
    // and whatever the system has posted since has been dispatched too; the presses counted.
    int PressesAfter(const std::vector<std::wstring>& commands, int expected)
    {
        for (const std::wstring& command : commands)
            EXPECT_EQ(RunHelper(command), "") << "hotkey_helper " << std::string(command.begin(), command.end());
        DispatchUntil([&] { return m_presses >= expected; });
        DispatchWaitingMessages();
        return m_presses;
    }

    Platform::Win32WindowSystem m_windowSystem;
    std::unique_ptr<Platform::IGlobalHotkey> m_hotkey;
    int m_presses = 0;
};

struct PressRow {
    const char* name;
    std::vector<std::wstring> commands;
    int presses;
    friend std::ostream& operator<<(std::ostream& out, const PressRow& row) { return out << row.name; }
};

class Win32GlobalHotkeyPresses : public Win32GlobalHotkeyTest, public testing::WithParamInterface<PressRow> {};

TEST_P(Win32GlobalHotkeyPresses, EachPressCountsOnceHeldOrNot)
{
    BindCtrlAltSpace();
    EXPECT_EQ(PressesAfter(GetParam().commands, GetParam().presses), GetParam().presses);
}

INSTANTIATE_TEST_SUITE_P(Win32GlobalHotkeyTest, Win32GlobalHotkeyPresses,
                         testing::Values(PressRow{"OnePress", {L"press"}, 1},
                                         PressRow{"TwoPresses", {L"press", L"press"}, 2},
                                         PressRow{"HeldDown", {L"hold"}, 1},
                                         PressRow{"HeldThenPressed", {L"hold", L"press"}, 2},
                                         PressRow{"HeldTwice", {L"hold", L"hold"}, 2}),
                         [](const testing::TestParamInfo<PressRow>& info) { return std::string(info.param.name); });

TEST_F(Win32GlobalHotkeyTest, AnotherProcessAskingForTheKeyIsToldItIsTaken)
{
    BindCtrlAltSpace();
    EXPECT_EQ(RunHelper(L"bind"), "Taken\n" + Vorn::SystemErrorText(ERROR_HOTKEY_ALREADY_REGISTERED) + "\n");
    // The key stays this program's.
    EXPECT_EQ(PressesAfter({L"press"}, 1), 1);
}

TEST_F(Win32GlobalHotkeyTest, AnotherKeyObjectOfThisProcessIsToldItIsTaken)
{
    BindCtrlAltSpace();
    auto second = m_windowSystem.CreateGlobalHotkey();
    ASSERT_NE(second, nullptr);
    int secondPresses = 0;
    const HotkeyStatus status = Bind(*second, kCtrlAltSpace, secondPresses);
    EXPECT_EQ(status.state, HotkeyStatus::State::Taken);
    EXPECT_EQ(status.key, "Ctrl+Alt+Space");
    EXPECT_EQ(status.reason, Vorn::SystemErrorText(ERROR_HOTKEY_ALREADY_REGISTERED));
}

TEST_F(Win32GlobalHotkeyTest, UnbindGivesTheKeyBack)
{
    BindCtrlAltSpace();
    m_hotkey->Unbind();
    EXPECT_EQ(RunHelper(L"press"), "");
    DispatchWaitingMessages();
    EXPECT_EQ(m_presses, 0);
    EXPECT_EQ(RunHelper(L"bind"), "Bound\n\n");
}

TEST_F(Win32GlobalHotkeyTest, BindingAnotherKeyGivesTheFirstBack)
{
    BindCtrlAltSpace();
    const HotkeyStatus status = Bind(*m_hotkey, {Hotkey::kCtrl | Hotkey::kAlt | Hotkey::kShift, "F12"}, m_presses);
    EXPECT_EQ(status.state, HotkeyStatus::State::Bound) << status.reason;
    EXPECT_EQ(status.key, "Ctrl+Alt+Shift+F12");
    EXPECT_EQ(RunHelper(L"bind"), "Bound\n\n");
    EXPECT_EQ(PressesAfter({L"press"}, 0), 0);
}

TEST_F(Win32GlobalHotkeyTest, DestroyingTheObjectGivesTheKeyBack)
{
    BindCtrlAltSpace();
    m_hotkey.reset();
    EXPECT_EQ(RunHelper(L"bind"), "Bound\n\n");
}

TEST_F(Win32GlobalHotkeyTest, AnUnknownKeyFailsWithItsName)
{
    const HotkeyStatus status = Bind(*m_hotkey, {Hotkey::kCtrl, "Hyper"}, m_presses);
    EXPECT_EQ(status.state, HotkeyStatus::State::Failed);
    EXPECT_NE(status.reason.find("Hyper"), std::string::npos) << status.reason;
    // Nothing was registered: the key is anyone's.
    EXPECT_EQ(RunHelper(L"bind"), "Bound\n\n");
}

} // namespace
