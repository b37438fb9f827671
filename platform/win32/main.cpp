// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"
#include "app/CommandLine.h"
#include "app/SignInStart.h"
#include "app/Texts.h"
#include "platform/win32/Win32DesktopFolder.h"
#include "platform/win32/Win32InstanceRegistry.h"
#include "platform/win32/Win32Language.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowSystem.h"
#include "vorn/Path.h"

#include "platform/win32/Win32Api.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The start's command line. What this program does not take on Windows (--run, --list and the rest), or a wrong
// one, is a plain start with what was read of it, as a program without a console gives no usage text.
CommandLine ReadCommandLine()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> texts;
    for (int index = 1; index < count; ++index)
        texts.push_back(Platform::Narrow(arguments[index]));
    LocalFree(arguments);
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    return ParseCommandLine(views);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    Platform::UseUserInterfaceLanguage();
    // The shell's folder dialog and ShellExecuteW need COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    const CommandLine line = ReadCommandLine();
    if (line.action == CommandLine::Action::Autostart) {
        Platform::Win32WindowSystem windowSystem;
        const Platform::AutostartResult result = windowSystem.CreateAutostart()->Set(line.autostartOn);
        if (!result)
            MessageBoxW(nullptr, Platform::Widen(SignInFailureMessage(result)).c_str(),
                        Platform::Widen(Vorn::GetExecutableBaseName()).c_str(), MB_OK | MB_ICONWARNING);
        return result ? 0 : 1;
    }
    // Started from the Start menu or at sign-in: the folder the program was started in may be one the user cannot
    // write (Program Files, System32).
    std::string warning;
    if (line.desktopStart) {
        if (const std::string error = Platform::EnterDesktopFolder(Platform::DesktopFolder()); !error.empty())
            warning = std::string(Tr(kMsgDesktopFolderUnusable)) + '\n' + error;
    }
    std::optional<std::string> findText;
    if (line.action == CommandLine::Action::Find)
        findText = line.findText;

    Platform::Win32InstanceRegistry instances;
    Platform::Win32WindowSystem windowSystem;
    Platform::Win32Shell shell;
    CQuillrunApp app(windowSystem, shell, instances);
    InitCommonControls();
    if (!HandOverToRunningCopy(instances, findText, line.hiddenStart && !findText)) {
        KeepCrashDumpsInTheLogFolder();
        if (!warning.empty())
            MessageBoxW(nullptr, Platform::Widen(warning).c_str(), Platform::Widen(app.Title()).c_str(),
                        MB_OK | MB_ICONWARNING);
        app.RunMainDialog(findText, line.hiddenStart);
    }

    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
