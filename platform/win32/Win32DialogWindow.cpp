// SPDX-License-Identifier: MIT
#include "platform/win32/Win32DialogWindow.h"

#include "platform/win32/Win32Icons.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Platform {

namespace {

// Modal runs going on, outermost first: a quit message that ends an inner one is passed on to the next.
int g_modalDepth = 0;

// The dialog resource of this number, as the dialog manager takes it, but never shown by its creation: the window
// system shows a window when its modal run starts.
std::vector<BYTE> LoadHiddenTemplate(HINSTANCE module, int id)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5)); // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes)
        return {};
    std::vector<BYTE> copy(bytes, bytes + SizeofResource(module, found));
    // DLGTEMPLATEEX begins with version 1 and the signature 0xFFFF; its style follows the help id and the extended
    // style. A DLGTEMPLATE begins with its style.
    const bool extended = copy.size() >= 16 && copy[0] == 1 && copy[1] == 0 && copy[2] == 0xFF && copy[3] == 0xFF;
    const size_t styleOffset = extended ? 12 : 0;
    if (copy.size() < styleOffset + sizeof(DWORD))
        return {};
    DWORD style;
    std::memcpy(&style, copy.data() + styleOffset, sizeof style);
    style &= ~static_cast<DWORD>(WS_VISIBLE);
    std::memcpy(copy.data() + styleOffset, &style, sizeof style);
    return copy;
}

// "Name|*.ext|...||" as the file dialogs take it: NUL-separated pairs ending in two NULs.
std::wstring ToFilterList(std::string_view filter)
{
    std::wstring list = Widen(filter);
    std::replace(list.begin(), list.end(), L'|', L'\0');
    list.append(2, L'\0');
    return list;
}

struct FolderBrowse {
    BrowseCallback callback;
    const void* data;
};

class Win32FolderDialog : public IFolderDialog {
public:
    explicit Win32FolderDialog(HWND window) : m_window(window) {}
    void SetSelection(std::string_view folder) override
    {
        const std::wstring path = Widen(folder);
        SendMessageW(m_window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
    }

private:
    HWND m_window;
};

int CALLBACK FolderBrowseProc(HWND window, UINT message, LPARAM parameter, LPARAM data)
{
    const auto* browse = reinterpret_cast<const FolderBrowse*>(data);
    if (!browse || !browse->callback)
        return 0;
    Win32FolderDialog dialog(window);
    return browse->callback(dialog, message, parameter, browse->data);
}

} // namespace

Win32DialogWindow::Win32DialogWindow(const DialogTemplate& dialog, IDialogEvents& events,
                                     const Win32WindowSystem& windowSystem, Win32DialogWindow* parent)
    : m_template(dialog), m_events(&events), m_windowSystem(windowSystem)
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    const std::vector<BYTE> resource = LoadHiddenTemplate(module, dialog.id);
    if (resource.empty())
        return;
    // WM_INITDIALOG stores the window in m_window.
    CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(resource.data()),
                               parent ? parent->Handle() : nullptr, &Win32DialogWindow::DialogProc,
                               reinterpret_cast<LPARAM>(this));
    if (m_window)
        ShowTemplateTexts();
    // Events begin once the window is whole: the program learns of the window only when this returns.
    m_created = m_window != nullptr;
}

Win32DialogWindow::~Win32DialogWindow()
{
    m_events = nullptr;
    if (m_window) {
        SetWindowLongPtrW(m_window, DWLP_USER, 0);
        DestroyWindow(m_window);
    }
    for (HICON icon : m_ownedIcons)
        if (icon)
            DestroyIcon(icon);
}

INT_PTR CALLBACK Win32DialogWindow::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32DialogWindow*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->m_window = window;
        return TRUE; // the dialog manager puts the focus on the first control that takes it
    }
    auto* self = reinterpret_cast<Win32DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!self || !self->m_events || !self->m_created)
        return FALSE;
    return self->HandleMessage(message, wParam, lParam);
}

INT_PTR Win32DialogWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        HandleCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_SYSCOMMAND:
        m_events->OnSysCommand(static_cast<unsigned>(wParam), lParam);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        m_paintContext = BeginPaint(m_window, &paint);
        m_events->OnPaint();
        m_paintContext = nullptr;
        EndPaint(m_window, &paint);
        return TRUE;
    }
    case WM_QUERYDRAGICON: {
        const IconHandle icon(m_bigIcon, GetSystemMetrics(SM_CXICON));
        // Only the program's own icons are shared copies that stay valid after this answer.
        return m_bigIcon.kind == Icon::Kind::Resource ? reinterpret_cast<INT_PTR>(icon.Get()) : 0;
    }
    case WM_DROPFILES:
        HandleDropFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_CLOSE:
        SetWindowLongPtrW(m_window, DWLP_MSGRESULT, m_events->OnMessage(message, wParam, lParam));
        return TRUE;
    case WM_INITMENUPOPUP:
        // The system menu: its items' marks are brought up to date before it shows.
        if (HIWORD(lParam))
            m_events->OnMessage(kWmInitMenuPopup, 0, 1);
        return FALSE;
    default:
        // The program's own messages; the dialog manager's (DM_GETDEFID and the like) stay its own.
        if (message >= WM_USER + 100 && message < 0xC000) {
            SetWindowLongPtrW(m_window, DWLP_MSGRESULT, m_events->OnMessage(message, wParam, lParam));
            return TRUE;
        }
        return FALSE;
    }
}

void Win32DialogWindow::HandleDropFiles(HDROP drop)
{
    std::vector<std::string> items;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        items.push_back(Narrow(path));
    }
    DragFinish(drop);
    m_events->OnDropFiles(items);
}

void Win32DialogWindow::HandleCommand(int id, unsigned code)
{
    const ControlTemplate* control = FindControl(id);
    const ControlKind kind = control ? control->kind : ControlKind::PushButton; // OK and cancel without a button
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        if (code == BN_CLICKED)
            m_events->OnCommand(id, Notify::Clicked);
        break;
    case ControlKind::ListBox:
        if (code == LBN_SELCHANGE)
            m_events->OnCommand(id, Notify::SelChange);
        else if (code == LBN_DBLCLK)
            m_events->OnCommand(id, Notify::DblClk);
        break;
    case ControlKind::Edit:
        if (code == EN_KILLFOCUS)
            m_events->OnCommand(id, Notify::KillFocus);
        break;
    case ControlKind::Static:
    case ControlKind::Icon:
        break;
    }
}

void Win32DialogWindow::ShowTemplateTexts()
{
    SetWindowTextW(m_window, Widen(m_template.caption).c_str());
    // The dialog manager makes the controls in template order, each after the one before.
    HWND child = GetWindow(m_window, GW_CHILD);
    for (const ControlTemplate& control : m_template.controls) {
        if (!child)
            break;
        if (control.kind == ControlKind::Static || control.kind == ControlKind::PushButton ||
            control.kind == ControlKind::DefPushButton)
            SetWindowTextW(child, Widen(control.text).c_str());
        child = GetWindow(child, GW_HWNDNEXT);
    }
}

const ControlTemplate* Win32DialogWindow::FindControl(int id) const
{
    if (id == -1 || id == 0xFFFF)
        return nullptr;
    const auto found = std::find_if(m_template.controls.begin(), m_template.controls.end(),
                                    [id](const ControlTemplate& control) { return control.id == id; });
    return found == m_template.controls.end() ? nullptr : &*found;
}

LRESULT Win32DialogWindow::SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return SendDlgItemMessageW(m_window, id, message, wParam, lParam);
}

std::string Win32DialogWindow::GetItemText(int id) const
{
    HWND item = GetDlgItem(m_window, id);
    if (!item)
        return {};
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void Win32DialogWindow::SetItemText(int id, std::string_view text)
{
    SetDlgItemTextW(m_window, id, Widen(text).c_str());
}

void Win32DialogWindow::ResetList(int id)
{
    SendItem(id, LB_RESETCONTENT);
}

int Win32DialogWindow::GetListCount(int id) const
{
    const LRESULT count = SendItem(id, LB_GETCOUNT);
    return count == LB_ERR ? 0 : static_cast<int>(count);
}

void Win32DialogWindow::AppendListStrings(int id, const std::vector<std::string_view>& strings)
{
    HWND list = GetDlgItem(m_window, id);
    if (!list)
        return;
    // One repaint for the whole refill.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (std::string_view text : strings) {
        const LRESULT end = SendMessageW(list, LB_GETCOUNT, 0, 0);
        const std::wstring wide = Widen(text);
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(end), reinterpret_cast<LPARAM>(wide.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

void Win32DialogWindow::SetListSelection(int id, int position)
{
    SendItem(id, LB_SETCURSEL, static_cast<WPARAM>(position));
}

int Win32DialogWindow::GetListSelection(int id) const
{
    const LRESULT selected = SendItem(id, LB_GETCURSEL);
    return selected < 0 ? -1 : static_cast<int>(selected);
}

bool Win32DialogWindow::HasSystemMenu() const
{
    return GetSystemMenu(m_window, FALSE) != nullptr;
}

void Win32DialogWindow::AppendSystemMenuSeparator()
{
    if (HMENU menu = GetSystemMenu(m_window, FALSE))
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

void Win32DialogWindow::AppendSystemMenuItem(unsigned command, std::string_view text)
{
    if (HMENU menu = GetSystemMenu(m_window, FALSE))
        AppendMenuW(menu, MF_STRING, command, Widen(text).c_str());
}

void Win32DialogWindow::CheckSystemMenuItem(unsigned command, bool checked)
{
    if (HMENU menu = GetSystemMenu(m_window, FALSE))
        CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void Win32DialogWindow::DefaultSysCommand(unsigned command, std::intptr_t param)
{
    DefWindowProcW(m_window, WM_SYSCOMMAND, command, param);
}

void Win32DialogWindow::SetIcon(const Icon& icon, bool big)
{
    const int size = GetSystemMetrics(big ? SM_CXICON : SM_CXSMICON);
    HICON handle = nullptr;
    if (icon.kind == Icon::Kind::File)
        handle = ExtractFileIcon(icon.file);
    else if (icon)
        handle = IconHandle(icon, size).Get(); // a shared copy: it outlives the handle object
    (big ? m_bigIcon : m_smallIcon) = icon;
    SendMessageW(m_window, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(handle));
    HICON& owned = m_ownedIcons[big ? 0 : 1];
    if (owned)
        DestroyIcon(owned);
    owned = icon.kind == Icon::Kind::File ? handle : nullptr;
}

Icon Win32DialogWindow::GetIcon(bool big) const
{
    return big ? m_bigIcon : m_smallIcon;
}

void Win32DialogWindow::DragAcceptFiles(bool accept)
{
    ::DragAcceptFiles(m_window, accept ? TRUE : FALSE);
}

bool Win32DialogWindow::IsIconic() const
{
    return ::IsIconic(m_window) != FALSE;
}

Size Win32DialogWindow::GetClientSize() const
{
    RECT client{};
    GetClientRect(m_window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

void Win32DialogWindow::InvalidateRect(const Rect& rect, bool erase)
{
    const RECT area{rect.left, rect.top, rect.right, rect.bottom};
    ::InvalidateRect(m_window, &area, erase ? TRUE : FALSE);
}

void Win32DialogWindow::DefaultPaint()
{
    // The dialog's background was erased as the painting began, and the controls paint themselves.
}

void Win32DialogWindow::EraseIconBackground()
{
    if (m_paintContext)
        SendMessageW(m_window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(m_paintContext), 0);
}

void Win32DialogWindow::DrawIcon(const Icon& icon, int x, int y)
{
    if (!m_paintContext)
        return;
    const IconHandle handle(icon, GetSystemMetrics(SM_CXICON));
    if (handle)
        ::DrawIcon(m_paintContext, x, y, handle.Get());
}

void Win32DialogWindow::ShowWindow(int showCommand)
{
    m_keptFromView = showCommand == SW_HIDE || showCommand == SW_MINIMIZE;
    ::ShowWindow(m_window, showCommand);
}

bool Win32DialogWindow::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_window) != FALSE;
}

void Win32DialogWindow::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    PostMessageW(m_window, message, wParam, lParam);
}

bool Win32DialogWindow::NotifyIcon(unsigned action, const NotifyIconData& data)
{
    // data.menu is not used: the notification area draws no menus of its own; the right button opens the popup.
    NOTIFYICONDATAW notify{};
    notify.cbSize = NOTIFYICONDATAW_V3_SIZE; // the layout that ends with the item's GUID
    notify.hWnd = m_window;
    notify.uID = data.id;
    notify.uFlags = data.flags & (NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO);
    notify.uCallbackMessage = data.callbackMessage;
    const IconHandle icon(data.icon, GetSystemMetrics(SM_CXSMICON));
    notify.hIcon = icon.Get();
    // Each text cut to its field, which keeps its terminating NUL.
    const auto copyInto = [](std::string_view text, auto& field) {
        const std::wstring wide = Widen(text);
        std::copy_n(wide.begin(), std::min(wide.size(), std::size(field) - 1), field);
    };
    copyInto(data.tip, notify.szTip);
    if (notify.uFlags & NIF_INFO) {
        copyInto(data.info, notify.szInfo);
        copyInto(data.infoTitle, notify.szInfoTitle);
        notify.dwInfoFlags = NIIF_INFO;
    }
    const DWORD command = action == kNimAdd ? NIM_ADD : action == kNimDelete ? NIM_DELETE : NIM_MODIFY;
    return Shell_NotifyIconW(command, &notify) != FALSE;
}

bool Win32DialogWindow::IsNotificationAreaAvailable() const
{
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

void Win32DialogWindow::ShowMessageBox(std::string_view text, MessageIcon icon)
{
    MessageBoxW(m_window, Widen(text).c_str(), m_windowSystem.ApplicationTitle().c_str(),
                MB_OK | (icon == MessageIcon::Warning ? MB_ICONEXCLAMATION : 0));
}

Answer Win32DialogWindow::ShowQuestionBox(std::string_view text)
{
    switch (MessageBoxW(m_window, Widen(text).c_str(), m_windowSystem.ApplicationTitle().c_str(),
                        MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return Answer::Yes;
    case IDNO:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

bool Win32DialogWindow::RunFileDialog(const FileDialogOptions& options, FileDialogResult& result)
{
    const std::wstring filter = ToFilterList(options.filter);
    const std::wstring initialFolder = Widen(options.initialFolder);
    const std::wstring defaultExtension = Widen(options.defaultExtension);
    std::wstring file(32768, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_window;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
    dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | (options.overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen = options.open ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
    if (!chosen)
        return false;
    file.resize(wcslen(file.c_str()));
    result.path = Narrow(file);
    result.fileName = Narrow(std::wstring_view(file).substr(std::min<size_t>(dialog.nFileOffset, file.size())));
    return true;
}

bool Win32DialogWindow::BrowseForFolder(std::string_view title, BrowseCallback callback, const void* data,
                                        std::string& folder)
{
    const std::wstring wideTitle = Widen(title);
    FolderBrowse browse{callback, data};
    BROWSEINFOW info{};
    info.hwndOwner = m_window;
    info.lpszTitle = wideTitle.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = &FolderBrowseProc;
    info.lParam = reinterpret_cast<LPARAM>(&browse);
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    if (!item)
        return false;
    wchar_t path[MAX_PATH] = {};
    const bool hasPath = SHGetPathFromIDListW(item, path) != FALSE;
    CoTaskMemFree(item);
    if (!hasPath)
        return false;
    folder = Narrow(path);
    return true;
}

void Win32DialogWindow::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    // Wakes the modal loop, which sees the end.
    PostMessageW(m_window, WM_NULL, 0, 0);
}

int Win32DialogWindow::RunModal()
{
    bool quit = false;
    WPARAM quitCode = 0;
    HWND owner = GetWindow(m_window, GW_OWNER);
    // A dialog ended before its run (while it initialised) is never shown.
    if (!m_ended) {
        if (owner)
            EnableWindow(owner, FALSE);
        // A window the program hid or minimised while it initialised (one that starts in the tray) runs so.
        if (!m_keptFromView) {
            ::ShowWindow(m_window, SW_SHOWNORMAL);
            ::SetForegroundWindow(m_window);
            HWND focus = GetFocus();
            if (!focus || (focus != m_window && !IsChild(m_window, focus)))
                SetFocus(GetNextDlgTabItem(m_window, nullptr, FALSE));
        }

        ++g_modalDepth;
        MSG message;
        while (!m_ended) {
            const BOOL got = GetMessageW(&message, nullptr, 0, 0);
            if (got == 0) {
                quit = true;
                quitCode = message.wParam;
                break;
            }
            if (got == -1)
                break;
            if (!IsDialogMessageW(m_window, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        --g_modalDepth;
        // The owner takes input again before this window goes, so it is the one activated.
        if (owner)
            EnableWindow(owner, TRUE);
    }
    const int result = m_ended ? m_result : -1;
    ::ShowWindow(m_window, SW_HIDE);
    m_ended = false;
    m_keptFromView = false;
    if (quit && g_modalDepth > 0)
        PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

} // namespace Platform
