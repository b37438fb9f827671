// SPDX-License-Identifier: MIT
#include "platform/win32/Win32QuickWindow.h"

#include "platform/IInstanceRegistry.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowSystem.h"

#include <imm.h>

#include <algorithm>

namespace Platform {

namespace {

constexpr int kWindowWidth = 640;
constexpr int kFieldHeight = 30;
constexpr int kRowHeight = 44;
constexpr int kVisibleRows = 9;
constexpr int kMargin = 8;
constexpr int kIconSize = 32;
constexpr int kFieldId = 1;
constexpr int kResultsId = 2;
constexpr int kMessageId = 3;
// Posted to itself: a later start's request, carried out once the sender has its answer.
constexpr UINT kOpenRequested = WM_APP + 1;
// Posted to itself when the window lost the activation: whether the user moved on is decided then.
constexpr UINT kActivationLost = WM_APP + 2;
// Looks again while no window has the activation, every kActivationRetryMs up to kActivationRetries times.
constexpr UINT_PTR kActivationTimer = 1;
constexpr UINT kActivationRetryMs = 25;
constexpr int kActivationRetries = 40;
// The most activations taken back from the notification area in one showing.
constexpr int kMaxTakenBack = 3;

bool AnyMouseButtonDown()
{
    return GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0 || GetAsyncKeyState(VK_MBUTTON) < 0;
}

// A window of the notification area's program that the user does not pick as a window to work in: the windows
// that host its icons (Wine docks each icon in a window of its own in an X tray, and activates it as the tray
// embeds it), not the notification area itself nor the desktop.
bool IsNotificationAreaHelper(HWND window)
{
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray || !window || window == tray || window == GetDesktopWindow() || IsChild(tray, window))
        return false;
    DWORD trayProcess = 0;
    DWORD windowProcess = 0;
    GetWindowThreadProcessId(tray, &trayProcess);
    GetWindowThreadProcessId(window, &windowProcess);
    return trayProcess != 0 && trayProcess == windowProcess;
}

void RegisterWindowClassOnce(WNDPROC procedure)
{
    static const bool registered = [procedure] {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kQuickWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// `part` of the way from `from` to `to`, per colour channel.
COLORREF Blend(COLORREF from, COLORREF to, int partPercent)
{
    const auto mix = [partPercent](int a, int b) { return static_cast<BYTE>(a + (b - a) * partPercent / 100); };
    return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
               mix(GetBValue(from), GetBValue(to)));
}

} // namespace

Win32QuickWindow::Win32QuickWindow(std::string_view title, IQuickWindowEvents& events,
                                   const Win32WindowSystem& windowSystem)
    : m_events(events), m_windowSystem(windowSystem)
{
    RegisterWindowClassOnce(WindowProc);
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        m_font = CreateFontIndirectW(&metrics.lfMessageFont);
        LOGFONTW small = metrics.lfMessageFont;
        small.lfHeight = small.lfHeight * 85 / 100;
        m_smallFont = CreateFontIndirectW(&small);
    }

    const int height = 2 * kMargin + kFieldHeight + kMargin / 2 + kVisibleRows * kRowHeight + 2;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kQuickWindowClass, Widen(title).c_str(),
                               WS_POPUP | WS_BORDER, 0, 0, kWindowWidth, height, nullptr, nullptr, instance, this);
    if (!m_window)
        return;
    RECT client = {};
    GetClientRect(m_window, &client);
    const int innerWidth = client.right - 2 * kMargin;
    const int rowsTop = kMargin + kFieldHeight + kMargin / 2;
    m_field = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, kMargin, kMargin,
                              innerWidth, kFieldHeight, m_window, reinterpret_cast<HMENU>(kFieldId), instance, nullptr);
    m_results =
        CreateWindowExW(0, L"LISTBOX", L"",
                        WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                        kMargin, rowsTop, innerWidth, client.bottom - rowsTop - kMargin, m_window,
                        reinterpret_cast<HMENU>(kResultsId), instance, nullptr);
    // In the rows' place, which it has alone: a notice longer than a line wraps.
    m_message = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX, kMargin, rowsTop + kMargin,
                                innerWidth, client.bottom - rowsTop - 2 * kMargin, m_window,
                                reinterpret_cast<HMENU>(kMessageId), instance, nullptr);
    for (HWND child : {m_field, m_results, m_message})
        if (child && m_font)
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    if (m_field) {
        SetWindowLongPtrW(m_field, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_fieldProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32QuickWindow::FieldProc)));
    }
    if (m_results)
        SendMessageW(m_results, LB_SETITEMHEIGHT, 0, kRowHeight);
}

Win32QuickWindow::~Win32QuickWindow()
{
    // No event reaches the owner while the window goes.
    if (m_field && m_fieldProc)
        SetWindowLongPtrW(m_field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_fieldProc));
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    if (m_font)
        DeleteObject(m_font);
    if (m_smallFont)
        DeleteObject(m_smallFont);
}

std::string Win32QuickWindow::FieldText() const
{
    if (!m_field)
        return {};
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_field)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(m_field, text.data(), static_cast<int>(text.size()))));
    if (!m_composition.empty()) {
        DWORD start = 0;
        SendMessageW(m_field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
        text.insert(std::min<std::size_t>(start, text.size()), m_composition);
    }
    return Narrow(text);
}

void Win32QuickWindow::ReportText()
{
    m_events.OnQuickTextChanged(FieldText());
}

void Win32QuickWindow::ReadComposition(LPARAM lParam)
{
    if (!(lParam & GCS_COMPSTR)) {
        m_composition.clear();
        return;
    }
    HIMC context = ImmGetContext(m_field);
    if (!context)
        return;
    const LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
    std::wstring composition(bytes > 0 ? static_cast<std::size_t>(bytes) / sizeof(wchar_t) : 0, L'\0');
    if (!composition.empty())
        ImmGetCompositionStringW(context, GCS_COMPSTR, composition.data(), static_cast<DWORD>(bytes));
    ImmReleaseContext(m_field, context);
    m_composition = std::move(composition);
}

void Win32QuickWindow::CancelComposition()
{
    if (m_composition.empty())
        return;
    if (HIMC context = ImmGetContext(m_field)) {
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
        ImmReleaseContext(m_field, context);
    }
    m_composition.clear();
}

void Win32QuickWindow::ReplaceFieldText(std::string_view text)
{
    CancelComposition();
    // Only what the user typed is reported, not a text put in here.
    m_settingText = true;
    SetWindowTextW(m_field, Widen(text).c_str());
    m_settingText = false;
}

void Win32QuickWindow::CentreOnCursorMonitor()
{
    POINT cursor = {};
    GetCursorPos(&cursor);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    RECT frame = {};
    GetWindowRect(m_window, &frame);
    const RECT& area = monitor.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(m_window, HWND_TOPMOST, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32QuickWindow::Show(std::string_view text)
{
    if (!m_window)
        return;
    if (FieldText() != text)
        ReplaceFieldText(text);
    if (!IsWindowVisible(m_window))
        CentreOnCursorMonitor();
    m_takenBack = 0;
    ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    SetFocus(m_field);
    SendMessageW(m_field, EM_SETSEL, 0, -1);
}

void Win32QuickWindow::Hide()
{
    if (!m_window)
        return;
    KillTimer(m_window, kActivationTimer);
    ShowWindow(m_window, SW_HIDE);
}

void Win32QuickWindow::CheckActivationLost()
{
    if (!IsWindowVisible(m_window))
        return;
    HWND foreground = GetForegroundWindow();
    if (foreground == m_window && GetActiveWindow() == m_window)
        return; // active again
    // No window has the activation yet: it is on its way somewhere.
    if (!foreground && ++m_activationChecks < kActivationRetries) {
        SetTimer(m_window, kActivationTimer, kActivationRetryMs, nullptr);
        return;
    }
    // The activation came back to this window, went nowhere, or the notification area took it without a click
    // while it showed an icon: the user has not moved on, so the window takes it back, a few times a showing at
    // most.
    const bool notMovedOn =
        foreground == m_window || (!m_lostByClick && (!foreground || IsNotificationAreaHelper(foreground)));
    if (notMovedOn && m_takenBack < kMaxTakenBack) {
        ++m_takenBack;
        SetForegroundWindow(m_window);
        SetActiveWindow(m_window);
        SetFocus(m_field);
        return;
    }
    m_events.OnQuickFocusLost();
}

bool Win32QuickWindow::IsVisible() const
{
    return m_window && IsWindowVisible(m_window);
}

void Win32QuickWindow::SetRows(const std::vector<QuickRow>& rows, std::size_t chosen, std::string_view message)
{
    if (!m_window)
        return;
    m_rows = rows;
    m_icons.clear();
    for (const QuickRow& row : m_rows)
        m_icons.push_back(std::make_unique<IconHandle>(row.icon, kIconSize));
    SendMessageW(m_results, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_results, LB_RESETCONTENT, 0, 0);
    for (const QuickRow& row : m_rows)
        SendMessageW(m_results, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(row.name).c_str()));
    if (chosen < m_rows.size())
        SendMessageW(m_results, LB_SETCURSEL, chosen, 0);
    SendMessageW(m_results, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_results, nullptr, TRUE);

    const bool showMessage = m_rows.empty() && !message.empty();
    SetWindowTextW(m_message, Widen(message).c_str());
    ShowWindow(m_message, showMessage ? SW_SHOW : SW_HIDE);
    ShowWindow(m_results, showMessage ? SW_HIDE : SW_SHOW);
}

void Win32QuickWindow::ShowMessageBox(std::string_view text, MessageIcon icon)
{
    MessageBoxW(nullptr, Widen(text).c_str(), m_windowSystem.ApplicationTitle().c_str(),
                MB_OK | MB_SETFOREGROUND | (icon == MessageIcon::Warning ? MB_ICONEXCLAMATION : 0));
}

void Win32QuickWindow::DrawRow(const DRAWITEMSTRUCT& item) const
{
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= m_rows.size())
        return;
    const QuickRow& row = m_rows[item.itemID];
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF nameColor = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    HDC dc = item.hDC;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &item.rcItem, brush);
    DeleteObject(brush);

    RECT area = item.rcItem;
    area.left += kMargin;
    area.right -= kMargin;
    if (const IconHandle& icon = *m_icons[item.itemID])
        DrawIconEx(dc, area.left, area.top + (area.bottom - area.top - kIconSize) / 2, icon.Get(), kIconSize, kIconSize,
                   0, nullptr, DI_NORMAL);
    RECT text = area;
    text.left += kIconSize + kMargin;
    text.top += 2;
    text.bottom -= 2;
    const int half = (text.bottom - text.top) / 2;
    RECT nameRect = {text.left, text.top, text.right, text.top + half};
    RECT pathRect = {text.left, text.top + half, text.right, text.bottom};
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, nameColor);
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    std::wstring name = Widen(row.name);
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &nameRect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (m_smallFont)
        SelectObject(dc, m_smallFont);
    SetTextColor(dc, Blend(nameColor, background, 40));
    std::wstring path = Widen(row.path);
    DrawTextW(dc, path.c_str(), static_cast<int>(path.size()), &pathRect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
    if (oldFont)
        SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

bool Win32QuickWindow::HandleCommandKey(WPARAM key)
{
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const auto command = [this](QuickCommand which) {
        m_events.OnQuickCommand(which, 0, FieldText());
        return true;
    };
    switch (key) {
    case VK_UP:
        return command(QuickCommand::Previous);
    case VK_DOWN:
        return command(QuickCommand::Next);
    case VK_TAB:
        return command(shift ? QuickCommand::Previous : QuickCommand::Next);
    case VK_RETURN:
        return command(control ? QuickCommand::ShowInDialog : QuickCommand::Start);
    case VK_ESCAPE:
        return command(QuickCommand::Close);
    default:
        return false;
    }
}

LRESULT Win32QuickWindow::HandleFieldMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (HandleCommandKey(wParam))
            return 0;
        break;
    case WM_CHAR:
        // The characters of the command keys would only make the field beep.
        if (wParam == L'\r' || wParam == L'\n' || wParam == L'\t' || wParam == 0x1B)
            return 0;
        break;
    case WM_SYSKEYDOWN:
        if (wParam >= '1' && wParam <= '9' && (lParam & (1L << 29))) {
            m_events.OnQuickCommand(QuickCommand::StartNumber, wParam - '0', FieldText());
            return 0;
        }
        break;
    case WM_SYSCHAR:
        if (wParam >= L'1' && wParam <= L'9')
            return 0;
        break;
    case WM_IME_COMPOSITION: {
        // An edit control that shows the composition in its own text (as it does for Korean) reports it by its own
        // change. Where the input method shows it in a window of its own, the field holds only committed text: the
        // composition is read here and reported at the caret. A commit is reported by the field's change it makes.
        m_inComposition = true;
        m_fieldChanged = false;
        const LRESULT result = CallWindowProcW(m_fieldProc, m_field, message, wParam, lParam);
        m_inComposition = false;
        if (m_fieldChanged) {
            m_composition.clear();
        } else {
            ReadComposition(lParam);
            if (!(lParam & GCS_RESULTSTR))
                ReportText();
        }
        return result;
    }
    case WM_IME_ENDCOMPOSITION: {
        const LRESULT result = CallWindowProcW(m_fieldProc, m_field, message, wParam, lParam);
        if (!m_composition.empty()) {
            m_composition.clear();
            ReportText();
        }
        return result;
    }
    default:
        break;
    }
    return CallWindowProcW(m_fieldProc, m_field, message, wParam, lParam);
}

LRESULT Win32QuickWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kFieldId && HIWORD(wParam) == EN_CHANGE) {
            if (m_inComposition) {
                m_fieldChanged = true;
                m_composition.clear();
            }
            if (!m_settingText)
                ReportText();
            return 0;
        }
        if (LOWORD(wParam) == kResultsId && (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)) {
            const LRESULT row = SendMessageW(m_results, LB_GETCURSEL, 0, 0);
            SetFocus(m_field);
            if (row != LB_ERR)
                m_events.OnQuickRowActivated(static_cast<std::size_t>(row), FieldText());
            return 0;
        }
        break;
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRowHeight;
        return TRUE;
    case WM_DRAWITEM:
        DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Decided once the activation has settled: where it went is often not known yet.
            if (IsWindowVisible(m_window)) {
                m_lostByClick = AnyMouseButtonDown();
                m_activationChecks = 0;
                PostMessageW(m_window, kActivationLost, 0, 0);
            }
        } else if (m_field) {
            KillTimer(m_window, kActivationTimer);
            SetFocus(m_field);
        }
        return 0;
    case kActivationLost:
        CheckActivationLost();
        return 0;
    case WM_TIMER:
        if (wParam == kActivationTimer) {
            KillTimer(m_window, kActivationTimer);
            CheckActivationLost();
            return 0;
        }
        break;
    case WM_CLOSE:
        Hide();
        return 0;
    case WM_COPYDATA: {
        // A later start's request: its text is taken only in the form it may have.
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!data || data->dwData != kQuickOpenRequestTag || data->cbData > kMaxFindText ||
            (data->cbData && !data->lpData))
            return FALSE;
        std::string text(static_cast<const char*>(data->lpData), data->cbData);
        if (!IsFindText(text))
            return FALSE;
        m_requestedText = std::move(text);
        PostMessageW(m_window, kOpenRequested, 0, 0);
        return TRUE;
    }
    case kOpenRequested: {
        const std::string text = m_requestedText;
        m_events.OnQuickOpenRequested(text);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wParam, lParam);
}

LRESULT CALLBACK Win32QuickWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32QuickWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_window = window;
    }
    auto* self = reinterpret_cast<Win32QuickWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || !self->m_window)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

LRESULT CALLBACK Win32QuickWindow::FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<Win32QuickWindow*>(GetWindowLongPtrW(field, GWLP_USERDATA));
    return self->HandleFieldMessage(message, wParam, lParam);
}

} // namespace Platform
