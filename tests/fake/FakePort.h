// SPDX-License-Identifier: MIT
// A recording stand-in for the window system, the shell and the instance registry: every call the program
// makes is kept, in order, as a line of text; answers are set by the test.
#pragma once

#include "platform/IInstanceRegistry.h"
#include "platform/IShell.h"
#include "platform/IWindowSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Fake {

using CallLog = std::vector<std::string>;

std::string Describe(const Platform::Icon& icon);

class FakeDialogWindow : public Platform::IDialogWindow {
public:
    FakeDialogWindow(const Platform::DialogTemplate& dialog, Platform::IDialogEvents& events, CallLog& log,
                     std::string& title);

    std::string GetItemText(int id) const override;
    void SetItemText(int id, std::string_view text) override;
    void ResetList(int id) override;
    int GetListCount(int id) const override;
    void AppendListStrings(int id, const std::vector<std::string_view>& strings) override;
    int GetListSelection(int id) const override;
    void SetListSelection(int id, int position) override;
    bool HasSystemMenu() const override { return true; }
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned command, std::string_view text) override;
    void CheckSystemMenuItem(unsigned command, bool checked) override;
    void DefaultSysCommand(unsigned command, std::intptr_t param) override;
    void SetIcon(const Platform::Icon& icon, bool big) override;
    Platform::Icon GetIcon(bool big) const override { return big ? m_bigIcon : m_smallIcon; }
    void DragAcceptFiles(bool accept) override;
    bool IsIconic() const override { return iconic; }
    Platform::Size GetClientSize() const override { return clientSize; }
    void InvalidateRect(const Platform::Rect& rect, bool erase) override;
    void DefaultPaint() override;
    void EraseIconBackground() override;
    void DrawIcon(const Platform::Icon& icon, int x, int y) override;
    void ShowWindow(int showCommand) override;
    bool SetForegroundWindow() override;
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool NotifyIcon(unsigned action, const Platform::NotifyIconData& data) override;
    bool IsNotificationAreaAvailable() const override { return notificationArea; }
    void ShowMessageBox(std::string_view text, Platform::MessageIcon icon) override;
    Platform::Answer ShowQuestionBox(std::string_view text) override;
    bool RunFileDialog(const Platform::FileDialogOptions& options, Platform::FileDialogResult& result) override;
    bool BrowseForFolder(std::string_view title, Platform::BrowseCallback callback, const void* data,
                         std::string& folder) override;
    void EndDialog(int result) override;

    // What the user does: type into a control, pick a list position.
    void Type(int id, std::string text) { m_texts[id] = std::move(text); }
    void Select(int id, int position) { m_selection[id] = position; }
    const std::vector<std::string>& ListStrings(int id) { return m_lists[id]; }
    // The user drops these items on the window; nothing reaches the program unless the window accepts drops.
    void Drop(const std::vector<std::string>& items);

    const Platform::DialogTemplate& dialogTemplate;
    Platform::IDialogEvents& events;
    bool iconic = false;
    Platform::Size clientSize{500, 400};
    int endResult = -1;
    std::vector<std::string> messageBoxes; // "caption|text", with "|no icon" after a box without the warning
    // Question boxes: "caption|text" of each, and the user's answer to every one.
    std::vector<std::string> questions;
    Platform::Answer nextAnswer = Platform::Answer::Cancel;
    // Runs while a question box is open, as what arrives from elsewhere in the meantime would.
    std::function<void()> whileAsked;

    // The user's next choice in a file or folder dialog; none cancels it. `whileOpen` runs while the dialog
    // is open, as the user's browsing would.
    std::optional<Platform::FileDialogResult> nextFile;
    std::optional<std::string> nextFolder;
    std::function<void()> whileOpen;
    std::vector<Platform::FileDialogOptions> fileDialogs; // what each file dialog was asked with

    bool notificationArea = true;
    bool canComeToFront = true;
    std::map<unsigned, Platform::NotifyIconData> trayIcons; // the icons in the notification area, by id
    std::vector<std::string> balloons;                      // the texts of the balloons shown over them, in order
    bool quitPosted = false;
    bool acceptsDrops = false;

private:
    CallLog& m_log;
    std::string& m_title;
    std::map<int, std::string> m_texts;
    std::map<int, std::vector<std::string>> m_lists;
    std::map<int, int> m_selection;
    Platform::Icon m_bigIcon;
    Platform::Icon m_smallIcon;
};

// A popup menu whose items are kept and whose user's choice the test sets.
class FakePopupMenu : public Platform::IPopupMenu {
public:
    explicit FakePopupMenu(CallLog& log) : m_log(log) {}
    bool AppendItem(uint16_t command, std::string_view text) override;
    uint16_t TrackAtPointer(Platform::IDialogWindow* owner) override;

    std::vector<std::pair<uint16_t, std::string>> items;
    int failAppends = 0; // how many of the next appends fail
    uint16_t choice = 0; // what the user picks; 0 dismisses

private:
    CallLog& m_log;
};

// What the desktop-wide key was asked for and what it answers; kept by the window system, so that a test sees it
// after the key object is gone.
struct FakeHotkeyState {
    Platform::HotkeyStatus answer{Platform::HotkeyStatus::State::Bound, {}, {}}; // given to each Bind's `settled`
    std::vector<Platform::Hotkey> binds;                                         // the keys asked for, in order
    int unbinds = 0;
    std::function<void()> pressed; // the latest Bind's, until Unbind; a test calls it as the key's press
};

class FakeGlobalHotkey : public Platform::IGlobalHotkey {
public:
    explicit FakeGlobalHotkey(FakeHotkeyState& state) : m_state(state) {}
    void Bind(const Platform::Hotkey& key, std::function<void()> pressed,
              std::function<void(const Platform::HotkeyStatus&)> settled) override;
    void Unbind() override;

private:
    FakeHotkeyState& m_state;
};

// The quick window: what the program shows in it is kept; the test types and presses keys as the user would.
class FakeQuickWindow : public Platform::IQuickWindow {
public:
    FakeQuickWindow(Platform::IQuickWindowEvents& events, CallLog& log) : events(events), m_log(log) {}

    void Show(std::string_view text) override;
    void Hide() override;
    bool IsVisible() const override { return visible; }
    void SetRows(const std::vector<Platform::QuickRow>& rows, std::size_t chosen, std::string_view message) override;
    void ShowMessageBox(std::string_view text, Platform::MessageIcon icon) override;

    // The field's whole text after the user typed into it, as the window reports it.
    void Type(std::string text);
    void Press(Platform::QuickCommand command, std::size_t number = 0);
    // The names of the rows shown.
    std::vector<std::string> Names() const;

    Platform::IQuickWindowEvents& events;
    bool visible = false;
    std::string text;
    std::vector<Platform::QuickRow> rows;
    std::size_t chosen = 0;
    std::string message;
    std::vector<std::string> messageBoxes; // the text of each, with "|no icon" after a box without the warning

private:
    CallLog& m_log;
};

// The event loop's clock and timers: a test moves the clock on (FakeWindowSystem::AdvanceTime) and the timers due
// meanwhile fire in the order of their times.
struct FakeLoop {
    int64_t now = 0; // milliseconds
    std::vector<class FakeTimer*> timers;
};

class FakeTimer : public Platform::ITimer {
public:
    explicit FakeTimer(FakeLoop& loop);
    ~FakeTimer() override;
    void Start(int milliseconds, bool repeating, std::function<void()> fired) override;
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }

    bool active = false;
    bool repeating = false;
    int interval = 0;
    int64_t due = 0;
    std::function<void()> fired;
    int starts = 0;

private:
    FakeLoop& m_loop;
};

// A folder's change notification, which the test gives by calling `events` as the system would.
class FakeFolderWatch : public Platform::IFolderWatch {
public:
    FakeFolderWatch(Platform::IFolderWatchEvents& events, bool notifies, FakeFolderWatch*& owner);
    ~FakeFolderWatch() override;
    bool Watch(const std::string& watched) override;
    void Stop() override { folder.clear(); }

    Platform::IFolderWatchEvents& events;
    std::string folder; // the folder watched now; empty while none is
    bool notifies;
    int watches = 0; // calls of Watch

private:
    FakeFolderWatch*& m_owner;
};

// A start at sign-in held in memory; each change is logged, and `nextResult` (when set) is what the next Set gives,
// changing nothing.
struct FakeAutostartState {
    Platform::AutostartState state = Platform::AutostartState::Off;
    std::optional<Platform::AutostartResult> nextResult;
    int sets = 0;
};

class FakeAutostart : public Platform::IAutostart {
public:
    explicit FakeAutostart(FakeAutostartState& state) : m_state(state) {}
    Platform::AutostartState State() const override { return m_state.state; }
    Platform::AutostartResult Set(bool on) override;

private:
    FakeAutostartState& m_state;
};

class FakeWindowSystem : public Platform::IWindowSystem {
public:
    void SetApplicationTitle(std::string_view title) override { m_title = title; }
    std::unique_ptr<Platform::IDialogWindow> CreateDialogWindow(const Platform::DialogTemplate& dialog,
                                                                Platform::IDialogEvents& events,
                                                                Platform::IDialogWindow* parent) override;
    int RunModal(Platform::IDialogWindow& window) override;
    std::unique_ptr<Platform::IPopupMenu> CreatePopupMenu() override;
    Platform::Size GetStandardIconSize() const override { return {32, 32}; }
    // A key on `hotkey` while `hasHotkey`; null otherwise.
    std::unique_ptr<Platform::IGlobalHotkey> CreateGlobalHotkey() override;
    std::unique_ptr<Platform::IQuickWindow> CreateQuickWindow(std::string_view title, std::string_view resultsName,
                                                              Platform::IQuickWindowEvents& events) override;
    // A folder watch while `folderWatches`, which notifies while `folderNotifications`; null otherwise.
    std::unique_ptr<Platform::IFolderWatch> CreateFolderWatch(Platform::IFolderWatchEvents& events) override;
    std::unique_ptr<Platform::ITimer> CreateTimer() override;
    // A start at sign-in over `autostart` while `hasAutostart`; null otherwise.
    std::unique_ptr<Platform::IAutostart> CreateAutostart() override;
    bool hasAutostart = false;
    FakeAutostartState autostart;

    // Moves the loop's clock on by `milliseconds`, firing each timer as its time comes.
    void AdvanceTime(int64_t milliseconds);
    // The timers that are running now.
    size_t ActiveTimers() const;
    FakeLoop loop;
    bool folderWatches = true;
    bool folderNotifications = true;
    FakeFolderWatch* folderWatch = nullptr; // the one made last, while it lives

    // The quick window, while it lives; with `quickWindows` false, none is made.
    FakeQuickWindow* quickWindow = nullptr;
    bool quickWindows = true;
    std::string quickTitle;
    std::string quickResultsName;

    // The window made last, while it lives.
    FakeDialogWindow* LastWindow() const { return m_windows.empty() ? nullptr : m_windows.back(); }
    FakeDialogWindow* WindowOfTemplate(int templateId) const;

    // The menus made, while they live; a test may set their answers before the program appends to them.
    std::vector<FakePopupMenu*> menus;
    int failAppendsOfNextMenu = 0;

    // Runs inside each modal run, standing for the user; the run ends with the window's EndDialog result.
    std::function<void(FakeDialogWindow&)> onRunModal;
    bool notificationArea = true; // whether the windows made from now on find one
    bool hasHotkey = true;
    FakeHotkeyState hotkey;
    // Runs on each window as it is made, before the program initialises it.
    std::function<void(FakeDialogWindow&)> onCreateDialogWindow;
    CallLog log;

private:
    friend class FakeDialogWindow;
    std::string m_title;
    std::vector<FakeDialogWindow*> m_windows;
};

class FakeShell : public Platform::IShell {
public:
    explicit FakeShell(CallLog& log) : m_log(log) {}
    Platform::OpenResult Open(std::string_view path, std::string_view parameters, std::string_view folder) override;
    Platform::Icon ExtractIcon(std::string_view path) override;

    std::map<std::string, Platform::Icon> icons; // path -> the icon the desktop has for it
    // The answer of the next Open, used once; a start that is made when none is set.
    std::optional<Platform::OpenResult> nextOpenResult;

private:
    CallLog& m_log;
};

class FakeInstanceRegistry : public Platform::IInstanceRegistry {
public:
    bool CreateMutex(std::string_view name) override;
    void ReleaseMutex() override;
    std::unique_ptr<Platform::IRemoteWindow> FindWindow(std::string_view className, std::string_view title) override;

    bool anotherCopyRuns = false;
    bool windowFound = false;
    bool windowIconic = false;
    bool acceptsFind = true; // the running copy understands the quick window's request
    CallLog log;
};

} // namespace Fake
