// SPDX-License-Identifier: MIT
#include "tests/fake/FakePort.h"

#include <algorithm>
#include <utility>

namespace Fake {

std::string Describe(const Platform::Icon& icon)
{
    switch (icon.kind) {
    case Platform::Icon::Kind::Resource:
        return "resource:" + std::to_string(icon.resourceId);
    case Platform::Icon::Kind::File:
        return "file:" + icon.file;
    case Platform::Icon::Kind::None:
        break;
    }
    return "none";
}

FakeDialogWindow::FakeDialogWindow(const Platform::DialogTemplate& dialog, Platform::IDialogEvents& events,
                                   CallLog& log, std::string& title)
    : dialogTemplate(dialog), events(events), m_log(log), m_title(title)
{}

std::string FakeDialogWindow::GetItemText(int id) const
{
    m_log.push_back("GetItemText " + std::to_string(id));
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? std::string() : found->second;
}

void FakeDialogWindow::SetItemText(int id, std::string_view text)
{
    m_log.push_back("SetItemText " + std::to_string(id) + " " + std::string(text));
    m_texts[id] = text;
}

void FakeDialogWindow::ResetList(int id)
{
    m_log.push_back("ResetList " + std::to_string(id));
    m_lists[id].clear();
    m_selection[id] = -1;
}

int FakeDialogWindow::GetListCount(int id) const
{
    const auto found = m_lists.find(id);
    return found == m_lists.end() ? 0 : static_cast<int>(found->second.size());
}

void FakeDialogWindow::AppendListStrings(int id, const std::vector<std::string_view>& strings)
{
    m_log.push_back("AppendListStrings " + std::to_string(id) + " " + std::to_string(strings.size()));
    auto& list = m_lists[id];
    list.insert(list.end(), strings.begin(), strings.end());
}

void FakeDialogWindow::DragAcceptFiles(bool accept)
{
    m_log.push_back(std::string("DragAcceptFiles ") + (accept ? "1" : "0"));
    acceptsDrops = accept;
}

void FakeDialogWindow::Drop(const std::vector<std::string>& items)
{
    if (acceptsDrops)
        events.OnDropFiles(items);
}

void FakeDialogWindow::SetListSelection(int id, int position)
{
    m_log.push_back("SetListSelection " + std::to_string(id) + " " + std::to_string(position));
    m_selection[id] = position;
}

int FakeDialogWindow::GetListSelection(int id) const
{
    const auto found = m_selection.find(id);
    return found == m_selection.end() ? -1 : found->second;
}

void FakeDialogWindow::AppendSystemMenuSeparator()
{
    m_log.push_back("AppendSystemMenuSeparator");
}

void FakeDialogWindow::AppendSystemMenuItem(unsigned command, std::string_view text)
{
    m_log.push_back("AppendSystemMenuItem " + std::to_string(command) + " " + std::string(text));
}

void FakeDialogWindow::CheckSystemMenuItem(unsigned command, bool checked)
{
    m_log.push_back("CheckSystemMenuItem " + std::to_string(command) + (checked ? " on" : " off"));
}

void FakeDialogWindow::DefaultSysCommand(unsigned command, std::intptr_t param)
{
    m_log.push_back("DefaultSysCommand " + std::to_string(command) + " " + std::to_string(param));
}

void FakeDialogWindow::SetIcon(const Platform::Icon& icon, bool big)
{
    m_log.push_back(std::string("SetIcon ") + (big ? "big " : "small ") + Describe(icon));
    (big ? m_bigIcon : m_smallIcon) = icon;
}

void FakeDialogWindow::InvalidateRect(const Platform::Rect& rect, bool erase)
{
    m_log.push_back("InvalidateRect " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                    std::to_string(rect.right) + "," + std::to_string(rect.bottom) + (erase ? " erase" : ""));
}

void FakeDialogWindow::DefaultPaint()
{
    m_log.push_back("DefaultPaint");
}

void FakeDialogWindow::EraseIconBackground()
{
    m_log.push_back("EraseIconBackground");
}

void FakeDialogWindow::DrawIcon(const Platform::Icon& icon, int x, int y)
{
    m_log.push_back("DrawIcon " + Describe(icon) + " " + std::to_string(x) + "," + std::to_string(y));
}

void FakeDialogWindow::ShowWindow(int showCommand)
{
    m_log.push_back("ShowWindow " + std::to_string(showCommand));
}

bool FakeDialogWindow::SetForegroundWindow()
{
    m_log.push_back("SetForegroundWindow");
    return canComeToFront;
}

void FakeDialogWindow::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    m_log.push_back("PostMessage " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                    std::to_string(lParam));
    if (message == Platform::kWmQuit)
        quitPosted = true;
}

bool FakeDialogWindow::NotifyIcon(unsigned action, const Platform::NotifyIconData& data)
{
    if (action == Platform::kNimAdd) {
        m_log.push_back("NotifyIcon add " + std::to_string(data.id) + " flags " + std::to_string(data.flags) +
                        " message " + std::to_string(data.callbackMessage) + " " + Describe(data.icon) + " tip " +
                        data.tip);
        return notificationArea && trayIcons.emplace(data.id, data).second;
    }
    if (action == Platform::kNimModify) {
        m_log.push_back("NotifyIcon modify " + std::to_string(data.id) + " flags " + std::to_string(data.flags) +
                        " info " + data.infoTitle + ": " + data.info);
        if ((data.flags & Platform::kNifInfo) == 0 || !trayIcons.contains(data.id))
            return false;
        balloons.push_back(data.info);
        return true;
    }
    m_log.push_back("NotifyIcon delete " + std::to_string(data.id));
    return trayIcons.erase(data.id) == 1;
}

void FakeDialogWindow::ShowMessageBox(std::string_view text, Platform::MessageIcon icon)
{
    m_log.push_back("MessageBox " + std::string(text));
    messageBoxes.push_back(m_title + "|" + std::string(text) + (icon == Platform::MessageIcon::None ? "|no icon" : ""));
}

Platform::Answer FakeDialogWindow::ShowQuestionBox(std::string_view text)
{
    m_log.push_back("QuestionBox " + std::string(text));
    questions.push_back(m_title + "|" + std::string(text));
    if (whileAsked)
        whileAsked();
    return nextAnswer;
}

bool FakeDialogWindow::RunFileDialog(const Platform::FileDialogOptions& options, Platform::FileDialogResult& result)
{
    m_log.push_back(std::string("RunFileDialog ") + (options.open ? "open " : "save ") + options.initialFolder);
    fileDialogs.push_back(options);
    if (whileOpen)
        whileOpen();
    if (!nextFile)
        return false;
    result = *nextFile;
    nextFile.reset();
    return true;
}

namespace {

class FakeFolderDialog : public Platform::IFolderDialog {
public:
    explicit FakeFolderDialog(CallLog& log) : m_log(log) {}
    void SetSelection(std::string_view folder) override { m_log.push_back("SetSelection " + std::string(folder)); }

private:
    CallLog& m_log;
};

} // namespace

bool FakeDialogWindow::BrowseForFolder(std::string_view title, Platform::BrowseCallback callback, const void* data,
                                       std::string& folder)
{
    m_log.push_back("BrowseForFolder " + std::string(title));
    FakeFolderDialog dialog(m_log);
    if (callback)
        callback(dialog, Platform::kBffmInitialized, 0, data);
    if (whileOpen)
        whileOpen();
    if (!nextFolder)
        return false;
    folder = *nextFolder;
    nextFolder.reset();
    return true;
}

void FakeDialogWindow::EndDialog(int result)
{
    m_log.push_back("EndDialog " + std::to_string(result));
    endResult = result;
}

// Removes itself from the window system's list when the program lets the window go.
class OwnedFakeWindow : public FakeDialogWindow {
public:
    OwnedFakeWindow(const Platform::DialogTemplate& dialog, Platform::IDialogEvents& events, FakeWindowSystem& system,
                    std::vector<FakeDialogWindow*>& windows, std::string& title)
        : FakeDialogWindow(dialog, events, system.log, title), m_windows(windows)
    {
        m_windows.push_back(this);
    }
    ~OwnedFakeWindow() override { m_windows.erase(std::find(m_windows.begin(), m_windows.end(), this)); }

private:
    std::vector<FakeDialogWindow*>& m_windows;
};

std::unique_ptr<Platform::IDialogWindow> FakeWindowSystem::CreateDialogWindow(const Platform::DialogTemplate& dialog,
                                                                              Platform::IDialogEvents& events,
                                                                              Platform::IDialogWindow* parent)
{
    log.push_back("CreateDialogWindow " + std::to_string(dialog.id) + (parent ? " child" : " top"));
    auto window = std::make_unique<OwnedFakeWindow>(dialog, events, *this, m_windows, m_title);
    window->notificationArea = notificationArea;
    if (onCreateDialogWindow)
        onCreateDialogWindow(*window);
    return window;
}

int FakeWindowSystem::RunModal(Platform::IDialogWindow& window)
{
    auto& fake = static_cast<FakeDialogWindow&>(window);
    log.push_back("RunModal " + std::to_string(fake.dialogTemplate.id));
    if (onRunModal)
        onRunModal(fake);
    return fake.endResult;
}

namespace {

class OwnedFakeQuickWindow : public FakeQuickWindow {
public:
    OwnedFakeQuickWindow(Platform::IQuickWindowEvents& events, CallLog& log, FakeQuickWindow*& owner)
        : FakeQuickWindow(events, log), m_owner(owner)
    {
        m_owner = this;
    }
    ~OwnedFakeQuickWindow() override { m_owner = nullptr; }

private:
    FakeQuickWindow*& m_owner;
};

} // namespace

std::unique_ptr<Platform::IQuickWindow> FakeWindowSystem::CreateQuickWindow(std::string_view title,
                                                                            std::string_view resultsName,
                                                                            Platform::IQuickWindowEvents& events)
{
    log.push_back("CreateQuickWindow " + std::string(title) + " | " + std::string(resultsName));
    if (!quickWindows)
        return nullptr;
    quickTitle = title;
    quickResultsName = resultsName;
    return std::make_unique<OwnedFakeQuickWindow>(events, log, quickWindow);
}

void FakeQuickWindow::Show(std::string_view shown)
{
    m_log.push_back("QuickShow " + std::string(shown));
    visible = true;
    text = shown;
}

void FakeQuickWindow::Hide()
{
    m_log.push_back("QuickHide");
    visible = false;
}

void FakeQuickWindow::SetRows(const std::vector<Platform::QuickRow>& shown, std::size_t chosenRow,
                              std::string_view shownMessage)
{
    std::string line = "QuickRows " + std::to_string(chosenRow);
    for (const Platform::QuickRow& row : shown)
        line += " [" + row.name + "|" + row.path + "|" + Describe(row.icon) + "]";
    if (!shownMessage.empty())
        line += " " + std::string(shownMessage);
    m_log.push_back(line);
    rows = shown;
    chosen = chosenRow;
    message = shownMessage;
}

void FakeQuickWindow::ShowMessageBox(std::string_view boxText, Platform::MessageIcon icon)
{
    m_log.push_back("QuickMessageBox " + std::string(boxText));
    messageBoxes.push_back(std::string(boxText) + (icon == Platform::MessageIcon::None ? "|no icon" : ""));
}

void FakeQuickWindow::Type(std::string typed)
{
    text = std::move(typed);
    events.OnQuickTextChanged(text);
}

void FakeQuickWindow::Press(Platform::QuickCommand command, std::size_t number)
{
    events.OnQuickCommand(command, number, text);
}

std::vector<std::string> FakeQuickWindow::Names() const
{
    std::vector<std::string> names;
    for (const Platform::QuickRow& row : rows)
        names.push_back(row.name);
    return names;
}

FakeDialogWindow* FakeWindowSystem::WindowOfTemplate(int templateId) const
{
    for (FakeDialogWindow* window : m_windows) {
        if (window->dialogTemplate.id == templateId)
            return window;
    }
    return nullptr;
}

Platform::OpenResult FakeShell::Open(std::string_view path, std::string_view parameters, std::string_view folder)
{
    m_log.push_back("Open " + std::string(path) + "|" + std::string(parameters) + "|" + std::string(folder));
    Platform::OpenResult result = nextOpenResult.value_or(Platform::OpenResult::Started());
    nextOpenResult.reset();
    return result;
}

Platform::Icon FakeShell::ExtractIcon(std::string_view path)
{
    const auto found = icons.find(std::string(path));
    return found == icons.end() ? Platform::Icon() : found->second;
}

namespace {

class FakeRemoteWindow : public Platform::IRemoteWindow {
public:
    FakeRemoteWindow(CallLog& log, bool iconic, bool acceptsFind)
        : m_log(log), m_iconic(iconic), m_acceptsFind(acceptsFind)
    {}
    bool IsIconic() override
    {
        m_log.push_back("IsIconic");
        return m_iconic;
    }
    void ShowWindow(int showCommand) override { m_log.push_back("ShowWindow " + std::to_string(showCommand)); }
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        m_log.push_back("PostMessage " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                        std::to_string(lParam));
    }
    void SetForegroundWindow() override { m_log.push_back("SetForegroundWindow"); }
    bool OpenQuickWindow(std::string_view text) override
    {
        m_log.push_back("OpenQuickWindow " + std::string(text));
        return m_acceptsFind;
    }

private:
    CallLog& m_log;
    bool m_iconic;
    bool m_acceptsFind;
};

} // namespace

bool FakeInstanceRegistry::CreateMutex(std::string_view name)
{
    log.push_back("CreateMutex " + std::string(name));
    return anotherCopyRuns;
}

void FakeInstanceRegistry::ReleaseMutex()
{
    log.push_back("ReleaseMutex");
}

std::unique_ptr<Platform::IRemoteWindow> FakeInstanceRegistry::FindWindow(std::string_view className,
                                                                          std::string_view title)
{
    log.push_back("FindWindow " + std::string(className) + " " + std::string(title));
    if (!windowFound)
        return nullptr;
    return std::make_unique<FakeRemoteWindow>(log, windowIconic, acceptsFind);
}

} // namespace Fake

namespace Fake {

bool FakePopupMenu::AppendItem(uint16_t command, std::string_view text)
{
    m_log.push_back("AppendItem " + std::to_string(command) + " " + std::string(text));
    if (failAppends > 0) {
        --failAppends;
        return false;
    }
    items.emplace_back(command, std::string(text));
    return true;
}

uint16_t FakePopupMenu::TrackAtPointer(Platform::IDialogWindow* owner)
{
    m_log.push_back(std::string("TrackAtPointer") + (owner ? "" : " without owner"));
    return choice;
}

std::unique_ptr<Platform::IPopupMenu> FakeWindowSystem::CreatePopupMenu()
{
    auto menu = std::make_unique<FakePopupMenu>(log);
    menu->failAppends = failAppendsOfNextMenu;
    menus.push_back(menu.get());
    return menu;
}

void FakeGlobalHotkey::Bind(const Platform::Hotkey& key, std::function<void()> pressed,
                            std::function<void(const Platform::HotkeyStatus&)> settled)
{
    m_state.binds.push_back(key);
    m_state.pressed = m_state.answer.state == Platform::HotkeyStatus::State::Bound ? std::move(pressed) : nullptr;
    settled(m_state.answer);
}

void FakeGlobalHotkey::Unbind()
{
    ++m_state.unbinds;
    m_state.pressed = nullptr;
}

std::unique_ptr<Platform::IGlobalHotkey> FakeWindowSystem::CreateGlobalHotkey()
{
    if (!hasHotkey)
        return nullptr;
    return std::make_unique<FakeGlobalHotkey>(hotkey);
}

FakeTimer::FakeTimer(FakeLoop& loop) : m_loop(loop)
{
    m_loop.timers.push_back(this);
}

FakeTimer::~FakeTimer()
{
    std::erase(m_loop.timers, this);
}

void FakeTimer::Start(int milliseconds, bool repeat, std::function<void()> handler)
{
    active = true;
    repeating = repeat;
    interval = milliseconds;
    due = m_loop.now + milliseconds;
    fired = std::move(handler);
    ++starts;
}

FakeFolderWatch::FakeFolderWatch(Platform::IFolderWatchEvents& watchEvents, bool notify, FakeFolderWatch*& owner)
    : events(watchEvents), notifies(notify), m_owner(owner)
{
    m_owner = this;
}

FakeFolderWatch::~FakeFolderWatch()
{
    if (m_owner == this)
        m_owner = nullptr;
}

bool FakeFolderWatch::Watch(const std::string& watched)
{
    ++watches;
    folder = watched;
    return notifies;
}

std::unique_ptr<Platform::IFolderWatch> FakeWindowSystem::CreateFolderWatch(Platform::IFolderWatchEvents& events)
{
    if (!folderWatches)
        return nullptr;
    return std::make_unique<FakeFolderWatch>(events, folderNotifications, folderWatch);
}

std::unique_ptr<Platform::ITimer> FakeWindowSystem::CreateTimer()
{
    return std::make_unique<FakeTimer>(loop);
}

std::unique_ptr<Platform::IAutostart> FakeWindowSystem::CreateAutostart()
{
    return hasAutostart ? std::make_unique<FakeAutostart>(autostart) : nullptr;
}

Platform::AutostartResult FakeAutostart::Set(bool on)
{
    ++m_state.sets;
    if (m_state.nextResult)
        return *std::exchange(m_state.nextResult, std::nullopt);
    m_state.state = on ? Platform::AutostartState::On : Platform::AutostartState::Off;
    return {};
}

void FakeWindowSystem::AdvanceTime(int64_t milliseconds)
{
    const int64_t end = loop.now + milliseconds;
    for (;;) {
        FakeTimer* next = nullptr;
        for (FakeTimer* timer : loop.timers) {
            if (timer->active && timer->due <= end && (!next || timer->due < next->due))
                next = timer;
        }
        if (!next)
            break;
        loop.now = std::max(loop.now, next->due);
        if (next->repeating)
            next->due = loop.now + std::max(next->interval, 1);
        else
            next->active = false;
        // The handler may start, stop or destroy its own timer: it is called from a copy.
        const std::function<void()> fired = next->fired;
        fired();
    }
    loop.now = end;
}

size_t FakeWindowSystem::ActiveTimers() const
{
    return static_cast<size_t>(
        std::count_if(loop.timers.begin(), loop.timers.end(), [](const FakeTimer* timer) { return timer->active; }));
}

} // namespace Fake
