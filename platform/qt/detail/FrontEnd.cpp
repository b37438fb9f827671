// SPDX-License-Identifier: MIT
// The entries of the front-end module: the main dialog over Qt, and the desktop's shell.
#include "platform/qt/detail/FrontEnd.h"

#include "app/CQuillrunApp.h"
#include "platform/qt/QtFatalMessage.h"
#include "platform/qt/QtInstanceRegistry.h"
#include "platform/qt/QtShell.h"
#include "platform/qt/QtTranslation.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/detail/ProgramLanguage.h"
#include "vorn/CMiniDumper.h"
#include "vorn/Path.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace {

// The shell with the application that the desktop's opener needs, when there is a display to make one on.
class ShellWithApplication : public Platform::IShell {
public:
    ShellWithApplication(int& argc, char** argv)
    {
        if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            m_application.emplace(argc, argv);
    }
    Platform::OpenResult Open(std::string_view path, std::string_view parameters, std::string_view folder) override
    {
        return m_shell.Open(path, parameters, folder);
    }
    Platform::Icon ExtractIcon(std::string_view path) override { return m_shell.ExtractIcon(path); }

private:
    std::optional<QGuiApplication> m_application;
    Platform::QtShell m_shell;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int QuillrunRunDialog(int* argc, char** argv,
                                                                        Platform::PosixInstanceRegistry* looked,
                                                                        const char* warning, const char* findText,
                                                                        bool hidden)
{
    static_assert(std::is_same_v<decltype(QuillrunRunDialog), Platform::Detail::RunDialogEntry>);
    Platform::Detail::UseProgramLanguage();
    Vorn::SetFatalMessageHandler(&Platform::ShowFatalMessage);
    KeepCrashDumpsInTheLogFolder();

    // The window system makes the application when the first window is made; a warning needs it before.
    std::unique_ptr<QApplication> application;
    if (warning && *warning) {
        application = std::make_unique<QApplication>(*argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        Platform::InstallQtTranslation();
        QMessageBox::warning(nullptr, QString::fromStdString(Vorn::GetExecutableBaseName()),
                             QString::fromUtf8(warning));
    }
    Platform::QtInstanceRegistry instances(std::move(*looked));
    Platform::QtWindowSystem windowSystem(*argc, argv, &instances);
    Platform::QtShell shell;
    CQuillrunApp app(windowSystem, shell, instances);
    app.RunMainDialog(findText ? std::optional<std::string>(findText) : std::nullopt, hidden);
    return 0;
}

extern "C" __attribute__((visibility("default"))) Platform::IShell* QuillrunCreateShell(int* argc, char** argv)
{
    static_assert(std::is_same_v<decltype(QuillrunCreateShell), Platform::Detail::CreateShellEntry>);
    Platform::Detail::UseProgramLanguage();
    return new ShellWithApplication(*argc, argv);
}
