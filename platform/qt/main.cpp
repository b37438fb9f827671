// SPDX-License-Identifier: MIT
#include "app/CQuillrunApp.h"
#include "platform/qt/QtFatalMessage.h"
#include "platform/qt/QtInstanceRegistry.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtWindowSystem.h"
#include "vorn/CMiniDumper.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The main dialog hides into the tray: the program ends when its modal run does, not with its last window.
    QApplication::setQuitOnLastWindowClosed(false);
    Vorn::SetFatalMessageHandler(&Platform::ShowFatalMessage);

    Platform::QtInstanceRegistry instances;
    Platform::QtWindowSystem windowSystem(&instances);
    Platform::QtShell shell;
    CQuillrunApp app(windowSystem, shell, instances);
    app.InitInstance();
    return 0;
}
