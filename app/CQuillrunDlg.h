// SPDX-License-Identifier: MIT
// The main dialog: the shortcut list, the fields from which entries are made and into which they are shown,
// and the commands on them.
#pragma once

#include "app/CDialog.h"
#include "app/CSharedList.h"
#include "app/ListFileSnapshot.h"
#include "app/ListStore.h"
#include "app/ShortcutEntry.h"
#include "app/SignInStart.h"
#include "app/Texts.h"
#include "platform/IShell.h"
#include "vorn/CPopup.h"

#include <cstdint>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CUsage;

// The program's own window message: the tray icon's notifications and a second start's restore request.
inline constexpr unsigned WM_TRAYNOTIFY = Platform::kWmTrayNotify;
// Posted to itself by a dialog that started in the tray, to go on once its run has begun.
inline constexpr unsigned WM_STARTINTRAY = Platform::kWmTrayNotify + 1;

// The tip of the program's icon in the notification area.
inline constexpr std::string_view kTrayTip = "Quillrun";

// The messages of refused commands.
inline constexpr std::string_view kMsgNoName = N_("바로가기 이름을 입력해주세요.");
inline constexpr std::string_view kMsgNoSelection = N_("바로가기를 선택하지 않으셨습니다.");
inline constexpr std::string_view kMsgNoPath = N_("프로그램 경로를 입력해주세요.");
inline constexpr std::string_view kMsgTooLong =
    N_("입력한 내용이 너무 깁니다. 각 항목은 259바이트까지 입력할 수 있습니다.");
// A list holds no more entries than a list file that loads again (Config::kMaxListEntries).
inline constexpr std::string_view kMsgListFull =
    N_("바로가기를 더 추가할 수 없습니다. 목록에는 150000개까지 저장할 수 있습니다.");

// A start that failed: the first line, then the path and what stood in its way (see RunFailureMessage).
inline constexpr std::string_view kMsgRunFailed = N_("프로그램을 실행할 수 없습니다.");
inline constexpr std::string_view kMsgFolderUnusable = N_("작업 폴더를 사용할 수 없습니다:");
inline constexpr std::string_view kMsgNoOpener = N_("이 파일을 열 수 있는 프로그램이 없습니다.");

// A dropped desktop entry that fills nothing: the first line, then the file and the reason (see
// DesktopEntryFailureMessage).
inline constexpr std::string_view kMsgDesktopEntryRefused = N_("바탕 화면 항목을 읽을 수 없습니다.");

// Saving and loading lists.
inline constexpr std::string_view kMsgSaveSettingFailed = N_("SaveSetting : File Save Failed");
inline constexpr std::string_view kMsgSaveConfigFailed = N_("SaveConfig : File Save Failed");
// Why a save of a list whose file would be larger than a load takes (Config::kMaxListFileSize) failed.
inline constexpr std::string_view kMsgListFileTooLarge = N_("목록 파일이 불러올 수 있는 크기(32MiB)를 넘게 됩니다.");
inline constexpr std::string_view kListFilter = N_("XML Files(*.xml)|*.xml||");
// Asked before the program ends with entries that no list file holds.
inline constexpr std::string_view kMsgUnsavedList =
    N_("바로가기 목록이 아직 파일로 저장되지 않았습니다.\n종료하기 전에 저장하시겠습니까?");
inline constexpr std::string_view kListExtension = "Xml";
// A list file shared with other writers: what the user is told once when it changes under the program.
inline constexpr std::string_view kMsgListFileGone = N_(
    "목록 파일이 다른 곳에서 삭제되었습니다. 목록은 그대로 있으며, 다음에 바로가기를 바꾸면 파일을 다시 저장합니다.");
inline constexpr std::string_view kMsgListFileUnreadable =
    N_("목록 파일이 읽을 수 없는 내용으로 바뀌었습니다. 파일을 다시 읽을 수 있게 되거나 다른 파일로 저장할 때까지 "
       "이 파일에는 저장하지 않습니다.");
// A sync client's conflict copy merged into the list: the balloon names how many entries came in.
std::string ConflictCopyMessage(size_t entriesIn);

// The browse commands' dialogs.
inline constexpr std::string_view kProgramFilter = N_("Execute Files(*.exe)|*.exe|All Files(*.*)|*.*||");
inline constexpr std::string_view kFolderDialogTitle = N_("원하는 폴더를 선택 하세요..");

// Opens the folder dialog at the folder text it was given as `data`.
int BrowseFolderCallback(Platform::IFolderDialog& dialog, unsigned message, std::intptr_t param, const void* data);

// What the user is told when `path` could not be started in `folder`: the path and, below it, the working folder
// when that was what failed, and the system's reason.
std::string RunFailureMessage(std::string_view path, std::string_view folder, const Platform::OpenResult& result);

// The icon shown for the file at `path`: the file's own, `programIcon` for a file without one, the folder icon for
// anything else.
Platform::Icon IconOfPath(Platform::IShell& shell, std::string_view path, const Platform::Icon& programIcon);

// What the user is told when the desktop entry at `path` was refused for `reason`.
std::string DesktopEntryFailureMessage(std::string_view path, std::string_view reason);

class CQuillrunDlg : public CDialog, public IListFileEvents {
public:
    CQuillrunDlg(Platform::IWindowSystem& windowSystem, Platform::IShell& shell, CDialog* parent = nullptr);
    ~CQuillrunDlg() override;

    virtual bool ExchangeData(bool saveAndValidate);
    // Where a start of an entry of the current list file is counted; none (the default) counts nothing.
    void SetUsage(CUsage* usage) { m_usage = usage; }

    void OnCommand(int id, Platform::Notify code) override;
    void OnSysCommand(unsigned command, std::intptr_t param) override;
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnPaint() override;
    // The first item dropped fills the fields as if the user had typed it; nothing is added until Add.
    void OnDropFiles(const std::vector<std::string>& items) override;
    Platform::Icon OnQueryDragIcon() const { return m_icon; }

    void OnListSelChange();
    void OnAdd();
    void OnRemove();
    void OnModify();
    void OnRun();
    void OnPathKillFocus();
    void OnParameterKillFocus();
    void OnListDblClk();
    void OnFindFile();
    void OnFindFolder();
    void OnSaveList();
    void OnLoadList();

    // The notification area: minimise and close hide the window there; a double click on the icon, or a second
    // start of the program, brings it back; the icon's menu ends the program.
    void MinimizeToTray();
    void RestoreFromTray();
    std::intptr_t OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnCloseMessage(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnDestroyMessage(std::uintptr_t wParam, std::intptr_t lParam);
    // Ends the program, once the user agrees when the list holds entries that no list file holds.
    bool OnExit();
    bool InTray() const { return m_inTray != 0; }
    // Shows `text` in a balloon over the tray icon: at once while the window is in the tray, otherwise when it next
    // goes there.
    void ShowTrayBalloon(std::string_view text);

    // For the quick window beside the dialog: `changed` runs after each change of the list; the dialog shows the
    // entry at `position`, selected.
    void SetListChangedHandler(std::function<void()> changed) { m_listChanged = std::move(changed); }
    void ShowEntryInList(size_t position);
    // A start that begins hidden in the tray. Where there is none, the window is minimised; with `started`, which
    // runs once the dialog's run has begun (the quick window showing in its place), it is only hidden instead.
    void StartInTray(std::function<void()> started = {})
    {
        m_startInTray = true;
        m_startedInTray = std::move(started);
    }

    // The watch of the current list file (none: not watched); it is pointed at each list loaded or saved.
    void SetListFileWatch(IListFileWatch* watch);
    // What the watch tells: a change made elsewhere is merged into the list shown, keeping the fields and the
    // selected entry; a file gone or unreadable is told once; a conflict copy is merged and told in a balloon.
    void OnListFileChanged(ListFileSnapshot&& snapshot) override;
    void OnListFileGone() override;
    void OnListFileUnreadable() override;
    void OnConflictCopy(const std::string& path) override;

    // The list file: written whole, read whole; each success makes its path the current list path. A save that
    // fails tells the user and gives false.
    bool SaveConfig(const std::string& path);
    void LoadConfig(const std::string& path);
    // The record of the list loaded or saved last; the list it names is loaded again at start-up.
    void SaveSetting();
    void LoadSetting();
    // Writes the list back to the current list file, when there is one.
    void SaveCurrentConfig();

    void RefreshList();
    void ClearFields();
    void ClearAll();
    void ShowEntry(const ShortcutEntry& entry);
    void UpdateEntry(ShortcutEntry& entry);
    void DrawProgramIcon();

    // For the list file and tests: the list and the working texts as they stand.
    std::vector<ShortcutEntry>& Entries() { return m_entries; }
    const std::string& PathText() const { return m_pathText; }
    const std::string& ParameterText() const { return m_parameterText; }
    const std::string& FolderText() const { return m_folderText; }
    const std::string& NameText() const { return m_nameText; }
    const std::string& LastChosenPath() const { return m_lastChosenPath; }
    const std::string& CurrentListPath() const { return m_currentListPath; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    // Escape: ends the dialog, once the user agrees when the list holds entries that no list file holds.
    void OnCancel() override;

private:
    // Shows the message of a refused command, given by its message id.
    void Refuse(std::string_view message);
    // True when every text fits an entry's field; otherwise the user is told.
    bool TextsFit();
    void SortEntries();
    // Runs a list file dialog at <start directory>/xml/; the chosen path, or empty when cancelled.
    std::string ChooseListFile(bool open);
    // The save command: true when the list was saved to the file the user chose.
    bool SaveListAs();
    // True when the program may end: the list is in a file or empty, or the user saved it or chose to drop it.
    bool MayEnd();
    // Fills the fields from a dropped desktop entry, or tells the user why it cannot.
    void DropDesktopEntry(const std::string& path);
    // Puts `path` into the path field as typed, then leaves the field; `folder`, when given, is the folder that
    // leaving the field gives for this path instead of the one derived from it.
    void DropPath(const std::string& path, std::optional<std::string> folder);
    // The selected list position; none when nothing is selected.
    std::optional<size_t> SelectedPosition() const;
    // The selected entry's values; none when nothing is selected.
    std::optional<ShortcutEntry> SelectedEntry() const;
    // Shows the list anew after a merge, with the entry that was selected (by its values) selected again.
    void RefreshKeepingSelection(const std::optional<ShortcutEntry>& selected);
    // Points the watch at the current list file as last read or written here.
    void WatchCurrentList();
    // Tells the user why a save failed; a file that does not parse is told once until it parses again.
    void ReportSaveFailure(const Config::ListFileResult& result, bool unreadable);

    Platform::IShell& m_shell;

    std::vector<ShortcutEntry> m_entries;
    Platform::Icon m_icon;
    std::string m_pathText;
    std::string m_parameterText;
    std::string m_folderText;
    CListBox m_listBox;
    std::string m_nameText;
    std::string m_lastChosenPath;
    std::string m_currentListPath;
    // The list path whose record could not be written, once the user was told: the saves after each change of the
    // list do not tell again.
    std::string m_unrecordedPath;
    // A dropped path whose working folder is not the one its text gives (a URL's, a desktop entry's Path): kept
    // while the path field holds that path, so that leaving the field does not replace the folder.
    struct DroppedPath {
        std::string path;
        std::string folder;
    };
    std::optional<DroppedPath> m_droppedPath;
    CStatic m_currentFileLabel;
    int32_t m_inTray = 0;
    std::string m_pendingBalloon;
    std::function<void()> m_listChanged;
    bool m_startInTray = false;
    std::function<void()> m_startedInTray;
    // While the user is asked whether to save before the program ends: a second request to end waits for that answer.
    bool m_askingToEnd = false;
    Vorn::CPopup m_popup;
    CSignInItem m_signIn;
    CUsage* m_usage = nullptr;
    CListStore m_listStore;
    CSharedList m_sharedList{m_listStore};
    IListFileWatch* m_listWatch = nullptr;
    bool m_toldGone = false;
    bool m_toldUnreadable = false;
};
