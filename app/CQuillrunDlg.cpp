// SPDX-License-Identifier: MIT
#include "app/CQuillrunDlg.h"

#include "app/CAboutDlg.h"
#include "app/DesktopEntry.h"
#include "app/DroppedItem.h"
#include "app/Installation.h"
#include "app/NameOrder.h"
#include "app/Resources.h"
#include "app/ShortcutList.h"
#include "app/Texts.h"
#include "app/Tray.h"
#include "app/Usage.h"
#include "config/ListFile.h"
#include "config/ListFileReader.h"
#include "config/SettingRecord.h"
#include "vorn/CAtomicFile.h"
#include "vorn/CCurrentDirGuard.h"
#include "vorn/Path.h"
#include "vorn/log/Log.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

static_assert(Config::kMaxListEntries == 150000, "kMsgListFull names the cap");
static_assert(Config::kMaxListFileSize == 32u << 20, "kMsgListFileTooLarge names the cap");
static_assert(kExitCommand == Vorn::CPopup::kFirstCommand, "Exit is the tray menu's first item");

namespace {

// The icon area left of the path field, in client pixels.
constexpr Platform::Rect kIconArea{20, 20, 52, 52};

struct CommandRoute {
    int id;
    Platform::Notify code;
    void (CQuillrunDlg::*handler)();
};

constexpr CommandRoute kCommandRoutes[] = {
    {Resources::kIdFindFile, Platform::Notify::Clicked, &CQuillrunDlg::OnFindFile},
    {Resources::kIdRun, Platform::Notify::Clicked, &CQuillrunDlg::OnRun},
    {Resources::kIdSaveList, Platform::Notify::Clicked, &CQuillrunDlg::OnSaveList},
    {Resources::kIdLoadList, Platform::Notify::Clicked, &CQuillrunDlg::OnLoadList},
    {Resources::kIdShortcutList, Platform::Notify::SelChange, &CQuillrunDlg::OnListSelChange},
    {Resources::kIdAdd, Platform::Notify::Clicked, &CQuillrunDlg::OnAdd},
    {Resources::kIdRemove, Platform::Notify::Clicked, &CQuillrunDlg::OnRemove},
    {Resources::kIdModify, Platform::Notify::Clicked, &CQuillrunDlg::OnModify},
    {Resources::kIdPath, Platform::Notify::KillFocus, &CQuillrunDlg::OnPathKillFocus},
    {Resources::kIdParameter, Platform::Notify::KillFocus, &CQuillrunDlg::OnParameterKillFocus},
    {Resources::kIdFindFolder, Platform::Notify::Clicked, &CQuillrunDlg::OnFindFolder},
    {Resources::kIdShortcutList, Platform::Notify::DblClk, &CQuillrunDlg::OnListDblClk},
};

// A failure's message, and the system's reason on a second line when there is one.
std::string WithReason(std::string_view message, const std::string& reason)
{
    std::string text(message);
    if (!reason.empty())
        text.append("\n").append(reason);
    return text;
}

} // namespace

std::string RunFailureMessage(std::string_view path, std::string_view folder, const Platform::OpenResult& result)
{
    using Failure = Platform::OpenResult::Failure;
    std::string detail;
    if (result.failure == Failure::Folder)
        detail.append(Tr(kMsgFolderUnusable)).append(" ").append(folder);
    else if (result.failure == Failure::NoOpener)
        detail.append(Tr(kMsgNoOpener));
    if (!result.reason.empty())
        detail.append(detail.empty() ? "" : "\n").append(result.reason);

    std::string text;
    text.append(Tr(kMsgRunFailed)).append("\n\n").append(path);
    if (!detail.empty())
        text.append("\n\n").append(detail);
    return text;
}

std::string ConflictCopyMessage(size_t entriesIn)
{
    return FormatText(Tr("동기화 프로그램이 남긴 충돌 사본을 목록에 합쳤습니다. 새로 들어온 바로가기: %s개"),
                      {std::to_string(entriesIn)});
}

std::string DesktopEntryFailureMessage(std::string_view path, std::string_view reason)
{
    std::string text;
    text.append(Tr(kMsgDesktopEntryRefused)).append("\n\n").append(path);
    // The reason is one of ReadDesktopEntry's message ids, or the system's own text, which no catalog has.
    if (!reason.empty())
        text.append("\n\n").append(Tr(reason));
    return text;
}

Platform::Icon IconOfPath(Platform::IShell& shell, std::string_view path, const Platform::Icon& programIcon)
{
    Platform::Icon extracted = shell.ExtractIcon(path);
    if (extracted)
        return extracted;
    if (Vorn::IsExistingFile(std::string(path)))
        return programIcon;
    return Platform::Icon::FromResource(Resources::kIdFolderIcon);
}

int BrowseFolderCallback(Platform::IFolderDialog& dialog, unsigned message, std::intptr_t, const void* data)
{
    if (message == Platform::kBffmInitialized && data)
        dialog.SetSelection(static_cast<const char*>(data));
    return 0;
}

CQuillrunDlg::CQuillrunDlg(Platform::IWindowSystem& windowSystem, Platform::IShell& shell, CDialog* parent)
    : CDialog(Resources::MainDialog(), windowSystem, parent), m_shell(shell),
      m_icon(Platform::Icon::FromResource(Resources::kIdMainIcon)), m_popup(windowSystem, WindowHandle())
{
    (void)m_popup.Add(std::string(Tr("&Exit")), [this] { return OnExit(); });
}

CQuillrunDlg::~CQuillrunDlg() = default;

void CQuillrunDlg::DoDataExchange(CDataExchange& dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, Resources::kIdPath, m_pathText);
    DDX_Text(dx, Resources::kIdParameter, m_parameterText);
    DDX_Control(dx, Resources::kIdShortcutList, m_listBox);
    DDX_Text(dx, Resources::kIdName, m_nameText);
    DDX_Control(dx, Resources::kIdCurrentFile, m_currentFileLabel);
}

bool CQuillrunDlg::ExchangeData(bool saveAndValidate)
{
    // Every exchange may change the path text, so the icon drawn for it is repainted.
    if (Window())
        Window()->InvalidateRect(kIconArea, true);
    return UpdateData(saveAndValidate);
}

bool CQuillrunDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    Platform::IDialogWindow& window = *Window();
    if (window.HasSystemMenu()) {
        const std::string_view aboutText = Tr(Resources::LoadString(Resources::kIdsAboutBox));
        if (!aboutText.empty()) {
            window.AppendSystemMenuSeparator();
            window.AppendSystemMenuItem(Resources::kIdmAboutBox, aboutText);
        }
        m_signIn = CSignInItem(WindowSystem().CreateAutostart());
        m_signIn.Append(window);
    }
    window.SetIcon(m_icon, true);
    window.SetIcon(m_icon, false);
    window.DragAcceptFiles(true);
    LoadSetting();
    // In the tray from the first. Where there is none, minimised, or only hidden when another window shows instead
    // (a later start brings it back, as from the tray); what follows runs once the dialog's run has begun.
    if (m_startInTray) {
        if (m_startedInTray && !window.IsNotificationAreaAvailable())
            window.ShowWindow(Platform::kSwHide);
        else
            MinimizeToTray();
        if (m_startedInTray)
            window.PostMessage(WM_STARTINTRAY, 0, 0);
    }
    return true;
}

void CQuillrunDlg::OnCommand(int id, Platform::Notify code)
{
    for (const CommandRoute& route : kCommandRoutes) {
        if (route.id == id && route.code == code) {
            (this->*route.handler)();
            return;
        }
    }
    // An item of the tray icon's menu chosen where the desktop draws that menu itself.
    if (code == Platform::Notify::Clicked && id >= Vorn::CPopup::kFirstCommand && id <= 0xFFFF &&
        m_popup.Dispatch(static_cast<uint16_t>(id)))
        return;
    CDialog::OnCommand(id, code);
}

void CQuillrunDlg::OnSysCommand(unsigned command, std::intptr_t param)
{
    if ((command & 0xFFF0) == Resources::kIdmAboutBox) {
        CAboutDlg about(WindowSystem(), this);
        about.DoModal();
        return;
    }
    if ((command & 0xFFF0) == Platform::kScMinimize) {
        MinimizeToTray();
        return;
    }
    if ((command & 0xFFF0) == CSignInItem::kCommand) {
        if (const std::string failure = m_signIn.Toggle(*Window()); !failure.empty())
            MessageBox(failure, Platform::MessageIcon::Warning);
        return;
    }
    CDialog::OnSysCommand(command, param);
}

void CQuillrunDlg::OnPaint()
{
    Platform::IDialogWindow* window = Window();
    if (!window)
        return;
    if (window->IsIconic()) {
        window->EraseIconBackground();
        const Platform::Size icon = WindowSystem().GetStandardIconSize();
        const Platform::Size client = window->GetClientSize();
        const int x = (client.width - icon.width + 1) / 2;
        const int y = (client.height - icon.height + 1) / 2;
        window->DrawIcon(m_icon, x, y);
    } else {
        window->DefaultPaint();
    }
    DrawProgramIcon();
}

void CQuillrunDlg::DrawProgramIcon()
{
    Platform::IDialogWindow* window = Window();
    if (!window)
        return;
    window->DrawIcon(IconOfPath(m_shell, m_pathText, window->GetIcon(true)), kIconArea.left, kIconArea.top);
}

void CQuillrunDlg::OnPathKillFocus()
{
    ExchangeData(true);
    if (m_droppedPath && m_droppedPath->path == m_pathText)
        m_folderText = m_droppedPath->folder;
    else
        m_folderText = Vorn::FolderOfPath(m_pathText);
    ExchangeData(false);
}

void CQuillrunDlg::OnDropFiles(const std::vector<std::string>& items)
{
    if (items.empty())
        return;
    const std::string& item = items.front();
    if (IsDesktopEntryFile(item)) {
        DropDesktopEntry(item);
        return;
    }
    ExchangeData(true);
    if (m_nameText.empty())
        m_nameText = SuggestedName(item);
    // A URL goes to the desktop's opener, which has no use for a working folder.
    DropPath(item, IsUrl(item) ? std::optional<std::string>("") : std::nullopt);
}

void CQuillrunDlg::DropPath(const std::string& path, std::optional<std::string> folder)
{
    m_pathText = path;
    ExchangeData(false);
    if (folder)
        m_droppedPath = DroppedPath{path, std::move(*folder)};
    else
        m_droppedPath.reset();
    OnPathKillFocus();
}

void CQuillrunDlg::DropDesktopEntry(const std::string& path)
{
    const DesktopEntryResult read = ReadDesktopEntry(path);
    if (!read.error.empty()) {
        MessageBox(DesktopEntryFailureMessage(path, read.error));
        return;
    }
    const DesktopEntry& entry = read.entry;
    ExchangeData(true);
    m_nameText = entry.name;
    m_parameterText = entry.parameters;
    if (entry.link || !entry.folder.empty())
        DropPath(entry.program, entry.folder);
    else
        DropPath(entry.program, std::nullopt);
}

void CQuillrunDlg::OnParameterKillFocus()
{
    ExchangeData(true);
}

void CQuillrunDlg::OnListDblClk()
{
    OnRun();
}

void CQuillrunDlg::SortEntries()
{
    SortShortcuts(m_entries);
}

void CQuillrunDlg::RefreshList()
{
    m_listBox.ResetContent();
    SortEntries();
    std::vector<std::string_view> names;
    names.reserve(m_entries.size());
    for (const ShortcutEntry& entry : m_entries)
        names.emplace_back(entry.Name);
    m_listBox.AppendStrings(names);
    if (m_listChanged)
        m_listChanged();
}

void CQuillrunDlg::ClearFields()
{
    m_pathText.clear();
    m_nameText.clear();
    m_parameterText.clear();
    m_lastChosenPath.clear();
    ExchangeData(false);
}

void CQuillrunDlg::ClearAll()
{
    m_entries.clear();
    m_listBox.ResetContent();
    ClearFields();
    if (m_listChanged)
        m_listChanged();
}

void CQuillrunDlg::ShowEntryInList(size_t position)
{
    if (position >= m_entries.size())
        return;
    RestoreFromTray();
    m_listBox.SetCurSel(static_cast<int>(position));
    OnListSelChange();
}

void CQuillrunDlg::ShowEntry(const ShortcutEntry& entry)
{
    m_parameterText = entry.Parameter;
    m_nameText = entry.Name;
    m_pathText = entry.Path;
    m_folderText = entry.Folder;
    m_lastChosenPath = entry.Path;
}

void CQuillrunDlg::UpdateEntry(ShortcutEntry& entry)
{
    // An empty text never clears a field.
    if (!m_parameterText.empty())
        ShortcutEntry::SetField(entry.Parameter, m_parameterText);
    if (!m_nameText.empty())
        ShortcutEntry::SetField(entry.Name, m_nameText);
    if (!m_pathText.empty())
        ShortcutEntry::SetField(entry.Path, m_pathText);
    if (!m_folderText.empty())
        ShortcutEntry::SetField(entry.Folder, m_folderText);
}

void CQuillrunDlg::Refuse(std::string_view message)
{
    MessageBox(Tr(message));
}

bool CQuillrunDlg::TextsFit()
{
    for (const std::string* text : {&m_nameText, &m_parameterText, &m_pathText, &m_folderText}) {
        if (!ShortcutEntry::Fits(*text)) {
            Refuse(kMsgTooLong);
            return false;
        }
    }
    return true;
}

void CQuillrunDlg::OnListSelChange()
{
    ExchangeData(true);
    const std::optional<size_t> selection = SelectedPosition();
    if (!selection)
        return;
    ShowEntry(m_entries[*selection]);
    ExchangeData(false);
}

void CQuillrunDlg::OnAdd()
{
    ExchangeData(true);
    if (m_nameText.empty()) {
        Refuse(kMsgNoName);
        return;
    }
    if (!TextsFit())
        return;
    if (m_entries.size() >= Config::kMaxListEntries) {
        Refuse(kMsgListFull);
        return;
    }
    m_entries.insert(m_entries.begin(), ShortcutEntry(m_nameText, m_parameterText, m_pathText, m_folderText));
    RefreshList();
    ClearFields();
    SaveCurrentConfig();
}

std::optional<size_t> CQuillrunDlg::SelectedPosition() const
{
    const int selection = m_listBox.GetCurSel();
    if (selection < 0 || static_cast<size_t>(selection) >= m_entries.size())
        return std::nullopt;
    return static_cast<size_t>(selection);
}

void CQuillrunDlg::OnRemove()
{
    ExchangeData(true);
    const std::optional<size_t> selection = SelectedPosition();
    if (!selection) {
        Refuse(kMsgNoSelection);
        return;
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(*selection));
    RefreshList();
    ClearFields();
    SaveCurrentConfig();
}

void CQuillrunDlg::OnModify()
{
    ExchangeData(true);
    const std::optional<size_t> selection = SelectedPosition();
    if (!selection) {
        Refuse(kMsgNoSelection);
        return;
    }
    if (!TextsFit())
        return;
    UpdateEntry(m_entries[*selection]);
    RefreshList();
    ExchangeData(false);
    SaveCurrentConfig();
}

void CQuillrunDlg::OnRun()
{
    ExchangeData(true);
    if (m_pathText.empty()) {
        Refuse(kMsgNoPath);
        return;
    }
    // Nothing else tells the user when a start fails: no system box, and a started program's window is all that
    // success looks like.
    const Platform::OpenResult result = m_shell.Open(m_pathText, m_parameterText, m_folderText);
    if (!result.IsStarted()) {
        MessageBox(RunFailureMessage(m_pathText, m_folderText, result), Platform::MessageIcon::Warning);
        return;
    }
    if (m_usage && !m_currentListPath.empty()) {
        const auto started = std::find_if(m_entries.begin(), m_entries.end(), [&](const ShortcutEntry& entry) {
            return m_nameText == std::string_view(entry.Name) && m_parameterText == std::string_view(entry.Parameter) &&
                   m_pathText == std::string_view(entry.Path) && m_folderText == std::string_view(entry.Folder);
        });
        if (started != m_entries.end())
            (void)m_usage->Count(m_currentListPath, *started);
    }
}

void CQuillrunDlg::OnFindFile()
{
    Platform::FileDialogOptions options;
    options.open = true;
    options.filter = Tr(kProgramFilter);
    options.overwritePrompt = true;
    Platform::FileDialogResult chosen;
    {
        // Browsing may move the current directory; relative paths of the program rest on the one it started in.
        Vorn::CCurrentDirGuard guard;
        options.initialFolder = m_lastChosenPath;
        if (!Window() || !Window()->RunFileDialog(options, chosen))
            return;
    }
    ClearFields();
    m_lastChosenPath = chosen.path;
    m_pathText = chosen.path;
    m_folderText = chosen.path.substr(0, chosen.path.size() - std::min(chosen.fileName.size(), chosen.path.size()));
    ExchangeData(false);
}

void CQuillrunDlg::OnFindFolder()
{
    std::string folder;
    if (!Window() ||
        !Window()->BrowseForFolder(Tr(kFolderDialogTitle), BrowseFolderCallback, m_folderText.c_str(), folder))
        return;
    ClearFields();
    m_lastChosenPath = folder;
    m_pathText = folder;
    m_folderText.clear();
    ExchangeData(false);
}

void CQuillrunDlg::ReportSaveFailure(const Config::ListFileResult& result, bool unreadable)
{
    if (unreadable) {
        Vorn::CLogError().Format("CQuillrunDlg: %s does not parse; not written over", m_currentListPath.c_str());
        if (!std::exchange(m_toldUnreadable, true))
            MessageBox(Tr(kMsgListFileUnreadable), Platform::MessageIcon::Warning);
        return;
    }
    const std::string reason =
        result.status == Config::ListFileStatus::TooLarge ? std::string(Tr(kMsgListFileTooLarge)) : result.systemError;
    MessageBox(WithReason(Tr(kMsgSaveConfigFailed), reason), Platform::MessageIcon::None);
}

bool CQuillrunDlg::SaveConfig(const std::string& path)
{
    const Config::ListFileResult saved = m_sharedList.SaveAs(path, m_entries);
    // A file that could not be created or written leaves the old one whole, and everything as it was.
    if (!saved) {
        ReportSaveFailure(saved, false);
        return false;
    }
    m_currentListPath = path;
    m_currentFileLabel.SetWindowText(path);
    m_toldUnreadable = false;
    m_toldGone = false;
    WatchCurrentList();
    SaveSetting();
    return true;
}

void CQuillrunDlg::LoadConfig(const std::string& path)
{
    std::vector<ShortcutEntry> entries;
    ShortcutEntry lastRead;
    const Config::ListFileResult loaded = m_sharedList.Load(path, entries, &lastRead);
    if (loaded.status == Config::ListFileStatus::NoRoot)
        return;
    if (!loaded) {
        Vorn::CLogError().Format("%s Load Failed CFG. %s", "CQuillrunDlg::LoadConfig", path.c_str());
        return;
    }

    ClearAll();
    // The working texts hold the entry read last.
    if (!entries.empty()) {
        m_pathText = lastRead.Path;
        m_folderText = lastRead.Folder;
        m_nameText = lastRead.Name;
        m_parameterText = lastRead.Parameter;
    }
    m_entries = std::move(entries);
    RefreshList();

    m_currentFileLabel.SetWindowText(path);
    m_currentListPath = path;
    m_toldUnreadable = false;
    m_toldGone = false;
    WatchCurrentList();
    SaveSetting();
}

void CQuillrunDlg::SaveSetting()
{
    if (m_currentListPath.empty())
        return;
    // Every change of a list rewrites it: a record that names it already stays as it is.
    if (Config::ReadSettingRecord(Config::kSettingRecordPath) == m_currentListPath)
        return;
    Vorn::EnsureDirectory(Vorn::GetCurrentDir() + Vorn::kPathSeparator + "CFG");
    Vorn::CAtomicFile record;
    if (record.Open(Config::kSettingRecordPath, Vorn::CAtomicFile::Target::OwnFile) &&
        Config::WriteSettingRecord(record, m_currentListPath)) {
        m_unrecordedPath.clear();
        return;
    }
    // A path the record cannot hold, or a start folder closed to us, fails again at each change of the list.
    if (m_unrecordedPath == m_currentListPath)
        return;
    m_unrecordedPath = m_currentListPath;
    MessageBox(WithReason(Tr(kMsgSaveSettingFailed), record.ErrorText()), Platform::MessageIcon::None);
}

void CQuillrunDlg::LoadSetting()
{
    const std::string path = Config::ReadSettingRecord(Config::kSettingRecordPath);
    if (!path.empty())
        LoadConfig(path);
}

void CQuillrunDlg::SaveCurrentConfig()
{
    if (m_currentListPath.empty())
        return;
    const std::optional<ShortcutEntry> selected = SelectedEntry();
    const CSharedList::SaveOutcome saved = m_sharedList.Save(m_entries);
    if (saved.merged)
        RefreshKeepingSelection(selected);
    if (!saved) {
        ReportSaveFailure(saved.result, saved.unreadable);
        return;
    }
    m_toldUnreadable = false;
    m_toldGone = false;
    WatchCurrentList();
    SaveSetting();
}

void CQuillrunDlg::SetListFileWatch(IListFileWatch* watch)
{
    if (m_listWatch && m_listWatch != watch)
        m_listWatch->StopWatching();
    m_listWatch = watch;
    WatchCurrentList();
}

void CQuillrunDlg::WatchCurrentList()
{
    if (!m_listWatch)
        return;
    if (m_currentListPath.empty())
        m_listWatch->StopWatching();
    else
        m_listWatch->WatchListFile(m_currentListPath, m_sharedList.BaseHash());
}

std::optional<ShortcutEntry> CQuillrunDlg::SelectedEntry() const
{
    const std::optional<size_t> selection = SelectedPosition();
    return selection ? std::optional<ShortcutEntry>(m_entries[*selection]) : std::nullopt;
}

void CQuillrunDlg::RefreshKeepingSelection(const std::optional<ShortcutEntry>& selected)
{
    RefreshList();
    if (!selected)
        return;
    const auto same = std::find(m_entries.begin(), m_entries.end(), *selected);
    if (same != m_entries.end())
        m_listBox.SetCurSel(static_cast<int>(same - m_entries.begin()));
}

void CQuillrunDlg::OnListFileChanged(ListFileSnapshot&& snapshot)
{
    if (m_currentListPath.empty())
        return;
    // The fields are not touched: what the user is typing stays.
    const std::optional<ShortcutEntry> selected = SelectedEntry();
    const CSharedList::TakeOutcome taken = m_sharedList.Take(std::move(snapshot), m_entries);
    if (taken.changed)
        RefreshKeepingSelection(selected);
    m_toldGone = false;
    m_toldUnreadable = false;
    if (taken.rewrite && !*taken.rewrite)
        ReportSaveFailure(taken.rewrite->result, taken.rewrite->unreadable);
    WatchCurrentList();
    SaveSetting();
}

void CQuillrunDlg::OnListFileGone()
{
    Vorn::CLogInfo().Format("CQuillrunDlg: %s was deleted elsewhere", m_currentListPath.c_str());
    if (!std::exchange(m_toldGone, true))
        ShowTrayBalloon(Tr(kMsgListFileGone));
}

void CQuillrunDlg::OnListFileUnreadable()
{
    Vorn::CLogError().Format("CQuillrunDlg: %s changed and does not parse; the list stays as it was",
                             m_currentListPath.c_str());
    if (!std::exchange(m_toldUnreadable, true))
        ShowTrayBalloon(Tr(kMsgListFileUnreadable));
}

void CQuillrunDlg::OnConflictCopy(const std::string& path)
{
    const std::optional<ShortcutEntry> selected = SelectedEntry();
    const std::optional<size_t> entriesIn = m_sharedList.MergeConflictCopy(path, m_entries);
    if (!entriesIn)
        return;
    RefreshKeepingSelection(selected);
    WatchCurrentList();
    ShowTrayBalloon(ConflictCopyMessage(*entriesIn));
}

std::string CQuillrunDlg::ChooseListFile(bool open)
{
    Platform::FileDialogOptions options;
    options.open = open;
    options.defaultExtension = open ? "" : kListExtension;
    options.filter = Tr(kListFilter);
    options.overwritePrompt = true;
    Platform::FileDialogResult chosen;
    Vorn::CCurrentDirGuard guard;
    options.initialFolder = Vorn::GetCurrentDir() + Vorn::kPathSeparator + "xml" + Vorn::kPathSeparator;
    if (!Window() || !Window()->RunFileDialog(options, chosen))
        return {};
    return chosen.path;
}

void CQuillrunDlg::OnSaveList()
{
    (void)SaveListAs();
}

bool CQuillrunDlg::SaveListAs()
{
    const std::string path = ChooseListFile(false);
    if (path.empty())
        return false;
    ExchangeData(true);
    // The user's own command hears of a record that cannot be written, even when told before.
    m_unrecordedPath.clear();
    return SaveConfig(path);
}

void CQuillrunDlg::OnLoadList()
{
    const std::string path = ChooseListFile(true);
    if (path.empty())
        return;
    m_unrecordedPath.clear();
    LoadConfig(path);
    ExchangeData(false);
}

bool CQuillrunDlg::MayEnd()
{
    // With a list file, every change is on disk already.
    if (!m_currentListPath.empty() || m_entries.empty())
        return true;
    if (m_askingToEnd)
        return false;
    m_askingToEnd = true;
    // The question and the save dialog belong to the window; over a hidden one, some desktops would show them as
    // windows of their own. Bring it out of the tray while they are asked, and back if the program stays.
    const bool wasInTray = m_inTray != 0;
    if (wasInTray)
        RestoreFromTray();
    bool mayEnd = false;
    switch (QuestionBox(Tr(kMsgUnsavedList))) {
    case Platform::Answer::Yes:
        mayEnd = SaveListAs();
        break;
    case Platform::Answer::No:
        mayEnd = true;
        break;
    case Platform::Answer::Cancel:
        break;
    }
    m_askingToEnd = false;
    if (!mayEnd && wasInTray)
        MinimizeToTray();
    return mayEnd;
}

void CQuillrunDlg::OnCancel()
{
    if (MayEnd())
        CDialog::OnCancel();
}

std::intptr_t CQuillrunDlg::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    switch (message) {
    case Platform::kWmClose:
        return OnCloseMessage(wParam, lParam);
    case WM_TRAYNOTIFY:
        return OnTrayNotify(wParam, lParam);
    case WM_STARTINTRAY:
        if (m_startedInTray)
            m_startedInTray();
        return 0;
    case Platform::kWmDestroy:
        return OnDestroyMessage(wParam, lParam);
    case Platform::kWmInitMenuPopup:
        if (lParam != 0 && Window())
            m_signIn.Refresh(*Window());
        return 0;
    default:
        return CDialog::OnMessage(message, wParam, lParam);
    }
}

void CQuillrunDlg::MinimizeToTray()
{
    Platform::IDialogWindow* window = Window();
    if (!window)
        return;
    // Hidden where there is no notification area, the window could not be reached again: minimise it instead.
    if (!window->IsNotificationAreaAvailable()) {
        window->ShowWindow(Platform::kSwMinimize);
        return;
    }
    TrayAddIcon(*window, m_icon, kTrayTip, m_popup.Menu());
    m_inTray = 1;
    if (!m_pendingBalloon.empty())
        ShowTrayBalloon(std::exchange(m_pendingBalloon, {}));
}

void CQuillrunDlg::ShowTrayBalloon(std::string_view text)
{
    Platform::IDialogWindow* window = Window();
    if (window && m_inTray != 0)
        (void)TrayShowBalloon(*window, kTrayTip, text);
    else
        m_pendingBalloon = text;
}

void CQuillrunDlg::RestoreFromTray()
{
    if (Platform::IDialogWindow* window = Window())
        TrayDeleteIconAndShow(*window);
    m_inTray = 0;
}

std::intptr_t CQuillrunDlg::OnTrayNotify(std::uintptr_t, std::intptr_t lParam)
{
    if (lParam == Platform::kWmLButtonDblClk)
        RestoreFromTray();
    else if (lParam == Platform::kWmRButtonDown)
        (void)m_popup.Track();
    return 0;
}

std::intptr_t CQuillrunDlg::OnCloseMessage(std::uintptr_t, std::intptr_t)
{
    MinimizeToTray();
    return 0;
}

std::intptr_t CQuillrunDlg::OnDestroyMessage(std::uintptr_t, std::intptr_t)
{
    if (m_inTray != 0 && Window())
        TrayDeleteIcon(*Window());
    return 0;
}

bool CQuillrunDlg::OnExit()
{
    if (!MayEnd())
        return true;
    if (Platform::IDialogWindow* window = Window())
        window->PostMessage(Platform::kWmQuit, 0, 0);
    return true;
}
