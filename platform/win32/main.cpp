// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"
#include "app/CommandLine.h"
#include "platform/win32/Win32InstanceRegistry.h"
#include "platform/win32/Win32Language.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Text.h"
#include "platform/win32/Win32WindowSystem.h"

#include "platform/win32/Win32Api.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The text of `--find [TEXT]` on the command line; nothing for any other start.
std::optional<std::string> FindTextOfCommandLine()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return std::nullopt;
    std::vector<std::string> texts;
    for (int index = 1; index < count; ++index)
        texts.push_back(Platform::Narrow(arguments[index]));
    LocalFree(arguments);
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const CommandLine line = ParseCommandLine(views);
    if (line.action != CommandLine::Action::Find)
        return std::nullopt;
    return line.findText;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    Platform::UseUserInterfaceLanguage();
    // The shell's folder dialog and ShellExecuteW need COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    const std::optional<std::string> findText = FindTextOfCommandLine();
    Platform::Win32InstanceRegistry instances;
    Platform::Win32WindowSystem windowSystem;
    Platform::Win32Shell shell;
    CQuillrunApp app(windowSystem, shell, instances);
    InitCommonControls();
    if (!HandOverToRunningCopy(instances, findText))
        app.RunMainDialog(findText);

    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
