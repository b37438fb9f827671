// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"
#include "platform/win32/Win32InstanceRegistry.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32WindowSystem.h"

#include "platform/win32/Win32Api.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // The shell's folder dialog and ShellExecuteW need COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    Platform::Win32InstanceRegistry instances;
    Platform::Win32WindowSystem windowSystem;
    Platform::Win32Shell shell;
    CQuillrunApp app(windowSystem, shell, instances);
    InitCommonControls();
    app.InitInstance();

    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
