// SPDX-License-Identifier: MIT
#include "app/CDialog.h"

#include "app/Texts.h"

void DDX_Text(CDataExchange& dx, int id, std::string& text)
{
    if (dx.saveAndValidate)
        text = dx.window.GetItemText(id);
    else
        dx.window.SetItemText(id, text);
}

void DDX_Control(CDataExchange& dx, int id, CControl& control)
{
    if (control.IsAttached())
        return;
    control.m_window = &dx.window;
    control.m_id = id;
}

void CListBox::ResetContent()
{
    m_window->ResetList(m_id);
}

int CListBox::GetCount() const
{
    return m_window->GetListCount(m_id);
}

void CListBox::AppendStrings(const std::vector<std::string_view>& strings)
{
    m_window->AppendListStrings(m_id, strings);
}

int CListBox::GetCurSel() const
{
    return m_window->GetListSelection(m_id);
}

void CListBox::SetCurSel(int position)
{
    if (m_window)
        m_window->SetListSelection(m_id, position);
}

void CStatic::SetWindowText(std::string_view text)
{
    m_window->SetItemText(m_id, text);
}

std::string CStatic::GetWindowText() const
{
    return m_window->GetItemText(m_id);
}

Platform::DialogTemplate TranslatedTemplate(const Platform::DialogTemplate& dialogTemplate)
{
    Platform::DialogTemplate translated = dialogTemplate;
    translated.caption = Tr(dialogTemplate.caption);
    for (Platform::ControlTemplate& control : translated.controls)
        control.text = Tr(control.text);
    return translated;
}

CDialog::CDialog(const Platform::DialogTemplate& dialogTemplate, Platform::IWindowSystem& windowSystem, CDialog* parent)
    : m_template(TranslatedTemplate(dialogTemplate)), m_windowSystem(windowSystem), m_parent(parent)
{}

CDialog::~CDialog() = default;

bool CDialog::Create()
{
    Platform::IDialogWindow* parentWindow = m_parent ? m_parent->Window() : nullptr;
    m_window = m_windowSystem.CreateDialogWindow(m_template, *this, parentWindow);
    m_handle = m_window.get();
    if (!m_window)
        return false;
    OnInitDialog();
    return true;
}

int CDialog::DoModal()
{
    if (!Create())
        return -1;
    const int result = m_windowSystem.RunModal(*m_window);
    // The window goes before the modal run returns to the caller, as a destroyed window would.
    OnMessage(Platform::kWmDestroy, 0, 0);
    m_handle = nullptr;
    m_window.reset();
    return result;
}

void CDialog::EndDialog(int result)
{
    if (m_window)
        m_window->EndDialog(result);
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange&)
{}

bool CDialog::UpdateData(bool saveAndValidate)
{
    if (!m_window)
        return false;
    CDataExchange dx{*m_window, saveAndValidate};
    DoDataExchange(dx);
    return true;
}

void CDialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(Platform::kIdOk);
}

void CDialog::OnCancel()
{
    EndDialog(Platform::kIdCancel);
}

void CDialog::OnCommand(int id, Platform::Notify code)
{
    if (code != Platform::Notify::Clicked)
        return;
    if (id == Platform::kIdOk)
        OnOK();
    else if (id == Platform::kIdCancel)
        OnCancel();
}

void CDialog::OnSysCommand(unsigned command, std::intptr_t param)
{
    if (m_window)
        m_window->DefaultSysCommand(command, param);
}

void CDialog::OnPaint()
{
    if (m_window)
        m_window->DefaultPaint();
}

std::intptr_t CDialog::OnMessage(unsigned message, std::uintptr_t, std::intptr_t)
{
    // A dialog that is told to close ends as if cancelled.
    if (message == Platform::kWmClose)
        OnCancel();
    return 0;
}

void CDialog::MessageBox(std::string_view text, Platform::MessageIcon icon)
{
    if (m_window)
        m_window->ShowMessageBox(text, icon);
}

Platform::Answer CDialog::QuestionBox(std::string_view text)
{
    return m_window ? m_window->ShowQuestionBox(text) : Platform::Answer::Cancel;
}
