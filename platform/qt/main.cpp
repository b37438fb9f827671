// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"
#include "platform/qt/QtFatalMessage.h"
#include "platform/qt/QtInstanceRegistry.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtWindowSystem.h"
#include "vorn/CMiniDumper.h"

int main(int argc, char* argv[])
{
    Vorn::SetFatalMessageHandler(&Platform::ShowFatalMessage);

    // The lock is taken and a running copy looked for before anything of the window system is set up: the window
    // system makes the application only when this start runs the dialog.
    Platform::QtInstanceRegistry instances;
    Platform::QtWindowSystem windowSystem(argc, argv, &instances);
    Platform::QtShell shell;
    CQuillrunApp app(windowSystem, shell, instances);
    app.InitInstance();
    return 0;
}
