// SPDX-License-Identifier: MIT
// The dialog framework the program's windows derive from: it makes the window from a template through the
// window system, runs it modally, exchanges texts with controls and gives the default answers to commands
// and messages that a dialog does not handle itself.
#pragma once

#include "platform/IDialogEvents.h"
#include "platform/IWindowSystem.h"

#include <memory>
#include <string>
#include <string_view>

class CDialog;

// One direction of a data exchange and the window it talks to.
struct CDataExchange {
    Platform::IDialogWindow& window;
    bool saveAndValidate; // true: controls into members; false: members into controls
};

// Binds an edit control to a text member: the whole text each way, no check.
void DDX_Text(CDataExchange& dx, int id, std::string& text);

// A control the program addresses by id, attached to its window by the first exchange.
class CControl {
public:
    bool IsAttached() const { return m_window != nullptr; }
    int Id() const { return m_id; }

protected:
    friend void DDX_Control(CDataExchange& dx, int id, CControl& control);
    Platform::IDialogWindow* m_window = nullptr;
    int m_id = 0;
};

void DDX_Control(CDataExchange& dx, int id, CControl& control);

class CListBox : public CControl {
public:
    void ResetContent();
    int GetCount() const;
    // Inserts each string at the end, in order.
    void AppendStrings(const std::vector<std::string_view>& strings);
    int GetCurSel() const;
    // Selects `position`; -1 clears the selection. No selection change is reported.
    void SetCurSel(int position);
};

class CStatic : public CControl {
public:
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
};

// The template with its caption and texts in the program's language, as a dialog resource is loaded in the user's.
Platform::DialogTemplate TranslatedTemplate(const Platform::DialogTemplate& dialogTemplate);

class CDialog : public Platform::IDialogEvents {
public:
    // The window is made from `dialogTemplate` in the program's language.
    CDialog(const Platform::DialogTemplate& dialogTemplate, Platform::IWindowSystem& windowSystem, CDialog* parent);
    ~CDialog() override;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Makes the window and initialises it (OnInitDialog); false when no window could be made.
    bool Create();
    // Create, show and run until EndDialog; gives the result, -1 when no window could be made.
    int DoModal();
    void EndDialog(int result);

    // Null before Create and after the modal run.
    Platform::IDialogWindow* Window() const { return m_window.get(); }
    // The variable that holds the window: for those that must see the window the dialog has at the moment.
    Platform::IDialogWindow* const& WindowHandle() const { return m_handle; }
    Platform::IWindowSystem& WindowSystem() const { return m_windowSystem; }

    void OnCommand(int id, Platform::Notify code) override;
    void OnSysCommand(unsigned command, std::intptr_t param) override;
    void OnPaint() override;
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    // A dialog that accepts dropped files handles them; others never get any.
    void OnDropFiles(const std::vector<std::string>&) override {}

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();

    bool UpdateData(bool saveAndValidate);
    void MessageBox(std::string_view text, Platform::MessageIcon icon = Platform::MessageIcon::Warning);
    // Cancel when there is no window to ask over.
    Platform::Answer QuestionBox(std::string_view text);

private:
    const Platform::DialogTemplate m_template;
    Platform::IWindowSystem& m_windowSystem;
    CDialog* m_parent;
    std::unique_ptr<Platform::IDialogWindow> m_window;
    Platform::IDialogWindow* m_handle = nullptr;
};
