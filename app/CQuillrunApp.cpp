// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"

#include "app/CHotkeyBinding.h"
#include "app/CListWatch.h"
#include "app/CQuickWindow.h"
#include "app/CQuillrunDlg.h"
#include "config/Settings.h"
#include "vorn/CMiniDumper.h"
#include "vorn/Path.h"
#include "vorn/log/Log.h"

#include <functional>
#include <utility>

namespace {

constexpr std::string_view kMutexName = "Quillrun";
constexpr std::string_view kDialogClass = "#32770";
constexpr std::string_view kMainWindowTitle = "Quillrun";

// The main dialog, with a call made once its window is there and before it runs.
class CMainDialog final : public CQuillrunDlg {
public:
    CMainDialog(Platform::IWindowSystem& windowSystem, Platform::IShell& shell, std::function<void()> onWindow)
        : CQuillrunDlg(windowSystem, shell), m_onWindow(std::move(onWindow))
    {}

protected:
    bool OnInitDialog() override
    {
        const bool focusSet = CQuillrunDlg::OnInitDialog();
        m_onWindow();
        return focusSet;
    }

private:
    std::function<void()> m_onWindow;
};

// Brings the main dialog back from the tray, or from being minimised, to the front.
void ShowMainDialog(CQuillrunDlg& dialog)
{
    Platform::IDialogWindow* window = dialog.Window();
    if (!window)
        return;
    if (dialog.InTray())
        dialog.RestoreFromTray();
    else if (window->IsIconic())
        window->ShowWindow(Platform::kSwShowDefault);
    (void)window->SetForegroundWindow();
}

void LogRelocatedDump(const char* path)
{
    Vorn::CLogError().Format("CMiniDumper::WriteDump DumpFile '%s' Written In The Log Folder: None Could Be Made "
                             "Beside The Executable",
                             path);
}

} // namespace

void KeepCrashDumpsInTheLogFolder()
{
    Vorn::CMiniDumper::SetFallbackFolder(Vorn::AbsolutePath("Log").c_str());
    Vorn::SetRelocatedDumpHandler(LogRelocatedDump);
}

bool HandOverToRunningCopy(Platform::IInstanceRegistry& instances, const std::optional<std::string>& findText,
                           bool quiet)
{
    const bool alreadyRunning = instances.CreateMutex(kMutexName);
    instances.ReleaseMutex();
    if (!alreadyRunning)
        return false;
    // Without a window to hand over to (the other copy is still starting), this copy runs as well.
    auto running = instances.FindWindow(kDialogClass, kMainWindowTitle);
    if (!running)
        return false;
    if (quiet)
        return true;
    if (findText && running->OpenQuickWindow(*findText))
        return true;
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

void CQuillrunApp::RunMainDialog(const std::optional<std::string>& findText, bool hidden)
{
    std::unique_ptr<CHotkeyBinding> hotkey;
    CQuickWindow* quickWindow = nullptr;
    CMainDialog dialog(m_windowSystem, m_shell, [&] {
        HotkeyReport report;
        report.trayAvailable = [&dialog] { return dialog.Window() && dialog.Window()->IsNotificationAreaAvailable(); };
        report.balloon = [&dialog](std::string_view text) { dialog.ShowTrayBalloon(text); };
        report.line = [&quickWindow](std::string_view text) { quickWindow->SetNotice(text); };
        // What the key does: the quick window, or the main dialog where the window system has no quick window.
        std::function<void()> onHotkey = [&dialog, &quickWindow] {
            if (quickWindow->HasWindow())
                quickWindow->Open({});
            else
                ShowMainDialog(dialog);
        };
        hotkey = std::make_unique<CHotkeyBinding>(m_windowSystem.CreateGlobalHotkey(), std::move(onHotkey),
                                                  std::move(report));
        hotkey->Start(Config::LoadSettings().findKey);
    });
    dialog.SetUsage(&m_usage);
    // The list file is watched while it is loaded: changes made elsewhere are merged into the list shown.
    CListWatch listWatch(m_windowSystem, dialog);
    dialog.SetListFileWatch(&listWatch);
    CQuickWindow quick(
        m_windowSystem, m_shell, dialog,
        [this, &dialog] { return m_usage.Weights(dialog.CurrentListPath(), dialog.Entries()); },
        [this, &dialog](const ShortcutEntry& entry) {
            if (!dialog.CurrentListPath().empty())
                m_usage.Count(dialog.CurrentListPath(), entry);
        });
    quickWindow = &quick;
    if (findText && quick.HasWindow())
        dialog.StartInTray([&quick, text = *findText] { quick.Open(text); });
    else if (hidden)
        dialog.StartInTray();
    dialog.DoModal();
    dialog.SetListFileWatch(nullptr);
    hotkey.reset();
}
