// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"

#include "app/CQuillrunDlg.h"
#include "vorn/Path.h"

namespace {

constexpr std::string_view kMutexName = "Quillrun";
constexpr std::string_view kDialogClass = "#32770";
constexpr std::string_view kMainWindowTitle = "Quillrun";

} // namespace

bool HandOverToRunningCopy(Platform::IInstanceRegistry& instances)
{
    const bool alreadyRunning = instances.CreateMutex(kMutexName);
    instances.ReleaseMutex();
    if (!alreadyRunning)
        return false;
    // Without a window to hand over to (the other copy is still starting), this copy runs as well.
    auto running = instances.FindWindow(kDialogClass, kMainWindowTitle);
    if (!running)
        return false;
    if (running->IsIconic())
        running->ShowWindow(Platform::kSwShowDefault);
    else
        running->PostMessage(WM_TRAYNOTIFY, 0, Platform::kWmLButtonDblClk);
    running->SetForegroundWindow();
    running->PostMessage(WM_TRAYNOTIFY, 0, Platform::kWmLButtonDblClk);
    return true;
}

CQuillrunApp::CQuillrunApp(Platform::IWindowSystem& windowSystem, Platform::IShell& shell,
                           Platform::IInstanceRegistry& instances)
    : m_windowSystem(windowSystem), m_shell(shell), m_instances(instances), m_title(Vorn::GetExecutableBaseName())
{
    m_windowSystem.SetApplicationTitle(m_title);
}

bool CQuillrunApp::InitInstance()
{
    if (!HandOverToRunningCopy(m_instances))
        RunMainDialog();
    return false;
}

void CQuillrunApp::RunMainDialog()
{
    CQuillrunDlg dialog(m_windowSystem, m_shell);
    dialog.SetUsage(&m_usage);
    dialog.DoModal();
}
