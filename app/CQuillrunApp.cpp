// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"

#include "app/CQuillrunDlg.h"
#include "vorn/Path.h"

namespace {

constexpr std::string_view kMutexName = "Quillrun";
constexpr std::string_view kDialogClass = "#32770";
constexpr std::string_view kMainWindowTitle = "Quillrun";

} // namespace

CQuillrunApp::CQuillrunApp(Platform::IWindowSystem& windowSystem, Platform::IShell& shell,
                           Platform::IInstanceRegistry& instances)
    : m_windowSystem(windowSystem), m_shell(shell), m_instances(instances), m_title(Vorn::GetExecutableBaseName())
{
    m_windowSystem.SetApplicationTitle(m_title);
}

bool CQuillrunApp::InitInstance()
{
    const bool alreadyRunning = m_instances.CreateMutex(kMutexName);
    m_instances.ReleaseMutex();

    if (alreadyRunning) {
        // Without a window to hand over to (the other copy is still starting), this copy runs as well.
        if (auto running = m_instances.FindWindow(kDialogClass, kMainWindowTitle)) {
            if (running->IsIconic())
                running->ShowWindow(Platform::kSwShowDefault);
            else
                running->PostMessage(WM_TRAYNOTIFY, 0, Platform::kWmLButtonDblClk);
            running->SetForegroundWindow();
            running->PostMessage(WM_TRAYNOTIFY, 0, Platform::kWmLButtonDblClk);
            return false;
        }
    }

    CQuillrunDlg dialog(m_windowSystem, m_shell);
    dialog.DoModal();
    return false;
}
