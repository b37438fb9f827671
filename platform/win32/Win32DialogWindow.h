// SPDX-License-Identifier: MIT
// A dialog window made from the program's dialog resource of the template's number (class "#32770"), its messages
// turned into calls of the dialog's IDialogEvents, and its own modal run.
#pragma once

#include "platform/DialogTemplate.h"
#include "platform/IDialogEvents.h"
#include "platform/IDialogWindow.h"

#include "platform/win32/Win32Api.h"

namespace Platform {

class Win32WindowSystem;

class Win32DialogWindow : public IDialogWindow {
public:
    // `dialog` is kept by reference and must outlive the window. Handle() is null when no window could be made.
    Win32DialogWindow(const DialogTemplate& dialog, IDialogEvents& events, const Win32WindowSystem& windowSystem,
                      Win32DialogWindow* parent);
    ~Win32DialogWindow() override;
    Win32DialogWindow(const Win32DialogWindow&) = delete;
    Win32DialogWindow& operator=(const Win32DialogWindow&) = delete;

    std::string GetItemText(int id) const override;
    void SetItemText(int id, std::string_view text) override;
    void ResetList(int id) override;
    int GetListCount(int id) const override;
    void AppendListStrings(int id, const std::vector<std::string_view>& strings) override;
    int GetListSelection(int id) const override;
    void SetListSelection(int id, int position) override;
    bool HasSystemMenu() const override;
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned command, std::string_view text) override;
    void CheckSystemMenuItem(unsigned command, bool checked) override;
    void DefaultSysCommand(unsigned command, std::intptr_t param) override;
    void SetIcon(const Icon& icon, bool big) override;
    Icon GetIcon(bool big) const override;
    void DragAcceptFiles(bool accept) override;
    bool IsIconic() const override;
    Size GetClientSize() const override;
    void InvalidateRect(const Rect& rect, bool erase) override;
    void DefaultPaint() override;
    void EraseIconBackground() override;
    void DrawIcon(const Icon& icon, int x, int y) override;
    void ShowWindow(int showCommand) override;
    bool SetForegroundWindow() override;
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool NotifyIcon(unsigned action, const NotifyIconData& data) override;
    bool IsNotificationAreaAvailable() const override;
    void ShowMessageBox(std::string_view text, MessageIcon icon) override;
    Answer ShowQuestionBox(std::string_view text) override;
    bool RunFileDialog(const FileDialogOptions& options, FileDialogResult& result) override;
    bool BrowseForFolder(std::string_view title, BrowseCallback callback, const void* data,
                         std::string& folder) override;
    void EndDialog(int result) override;

    // Shows the window and runs a message loop until EndDialog; gives its result, -1 when a quit message ended the
    // run (the quit is passed on to an outer run).
    int RunModal();
    HWND Handle() const { return m_window; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleCommand(int id, unsigned code);
    // The paths of a WM_DROPFILES message, handed to the events; the drop's memory is freed.
    void HandleDropFiles(HDROP drop);
    const ControlTemplate* FindControl(int id) const;
    // The resource holds the source texts; the caption and the controls show the template's, which are in the
    // program's language.
    void ShowTemplateTexts();
    LRESULT SendItem(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    const DialogTemplate& m_template;
    IDialogEvents* m_events; // null once the window is being destroyed
    const Win32WindowSystem& m_windowSystem;
    HWND m_window = nullptr;
    Icon m_bigIcon;
    Icon m_smallIcon;
    HICON m_ownedIcons[2] = {nullptr, nullptr}; // a file's icon set as the big or small icon
    HDC m_paintContext = nullptr;
    bool m_created = false;
    bool m_ended = false;
    bool m_keptFromView = false; // the last ShowWindow the program asked for hid or minimised the window
    int m_result = 0;
};

} // namespace Platform
