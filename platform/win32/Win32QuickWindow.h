// SPDX-License-Identifier: MIT
// The quick window on Windows: a popup without caption above the other windows, centred on the monitor with the
// cursor, with an edit field and an owner-drawn list of the result rows below it.
#pragma once

#include "platform/IQuickWindow.h"

#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Icons.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Win32WindowSystem;

// The window class by which a later start finds the running copy's quick window.
inline constexpr wchar_t kQuickWindowClass[] = L"QuillrunQuickWindow";
// The WM_COPYDATA tag of a later start's request for the quick window; the data is the field's text in UTF-8.
inline constexpr ULONG_PTR kQuickOpenRequestTag = 0x51524644;

class Win32QuickWindow : public IQuickWindow {
public:
    // Handle() is null when no window could be made.
    Win32QuickWindow(std::string_view title, IQuickWindowEvents& events, const Win32WindowSystem& windowSystem);
    ~Win32QuickWindow() override;
    Win32QuickWindow(const Win32QuickWindow&) = delete;
    Win32QuickWindow& operator=(const Win32QuickWindow&) = delete;

    void Show(std::string_view text) override;
    void Hide() override;
    bool IsVisible() const override;
    void SetRows(const std::vector<QuickRow>& rows, std::size_t chosen, std::string_view message) override;
    void ShowMessageBox(std::string_view text, MessageIcon icon) override;

    HWND Handle() const { return m_window; }
    HWND Field() const { return m_field; }
    HWND Results() const { return m_results; }
    HWND MessageLine() const { return m_message; }
    // What the user sees in the field, in UTF-8: its text, with the input method's composition at the caret where
    // the input method shows it apart from the field.
    std::string FieldText() const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleFieldMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // True when the key was one of the window's commands.
    bool HandleCommandKey(WPARAM key);
    void DrawRow(const DRAWITEMSTRUCT& item) const;
    void ReadComposition(LPARAM lParam);
    void CancelComposition();
    void ReplaceFieldText(std::string_view text);
    void CentreOnCursorMonitor();
    void ReportText();
    // The activation went elsewhere: hides the window when the user moved on, takes the activation back when not.
    void CheckActivationLost();

    IQuickWindowEvents& m_events;
    const Win32WindowSystem& m_windowSystem;
    HWND m_window = nullptr;
    HWND m_field = nullptr;
    HWND m_results = nullptr;
    HWND m_message = nullptr;
    WNDPROC m_fieldProc = nullptr;
    HFONT m_font = nullptr;
    HFONT m_smallFont = nullptr;
    std::vector<QuickRow> m_rows;
    std::vector<std::unique_ptr<IconHandle>> m_icons;
    std::wstring m_composition;
    std::string m_requestedText;
    bool m_settingText = false;
    bool m_inComposition = false; // the field handles an input method's composition message
    bool m_fieldChanged = false;  // the field's own text changed while it did
    bool m_lostByClick = false;   // a mouse button was down when the activation went
    int m_activationChecks = 0;   // looks at where the activation went since it was lost
    int m_takenBack = 0;          // activations taken back in this showing
};

} // namespace Platform
