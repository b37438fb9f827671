// SPDX-License-Identifier: MIT
#include "platform/qt/QtWindowSystem.h"

#include "app/Installation.h"
#include "platform/posix/XdgAutostart.h"

#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtFolderWatch.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtInstanceRegistry.h"
#include "platform/qt/QtPopupMenu.h"
#include "platform/qt/QtPortalHotkey.h"
#ifdef QUILLRUN_HAVE_XCB
#include "platform/qt/QtX11Hotkey.h"
#endif
#include "platform/qt/QtQuickWindow.h"
#include "platform/qt/QtTimer.h"
#include "platform/qt/QtTranslation.h"

#include <QApplication>

namespace Platform {

QtWindowSystem::QtWindowSystem(QtInstanceRegistry* instances) : m_instances(instances)
{}

QtWindowSystem::QtWindowSystem(int& argc, char** argv, QtInstanceRegistry* instances)
    : m_instances(instances), m_argc(&argc), m_argv(argv)
{}

QtWindowSystem::~QtWindowSystem() = default;

void QtWindowSystem::EnsureApplication()
{
    if (m_argc && !QCoreApplication::instance()) {
        m_application = std::make_unique<QApplication>(*m_argc, m_argv);
        // The main dialog hides into the tray: the program ends when its modal run does, not with its last window.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    InstallQtTranslation();
}

void QtWindowSystem::SetApplicationTitle(std::string_view title)
{
    m_title = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

std::unique_ptr<IDialogWindow> QtWindowSystem::CreateDialogWindow(const DialogTemplate& dialog, IDialogEvents& events,
                                                                  IDialogWindow* parent)
{
    EnsureApplication();
    auto* parentWindow = dynamic_cast<QtDialogWindow*>(parent);
    auto window = std::make_unique<QtDialogWindow>(dialog, events, *this, parentWindow);
    if (m_instances && !parentWindow && !dialog.caption.empty())
        m_instances->Publish(*window);
    return window;
}

int QtWindowSystem::RunModal(IDialogWindow& window)
{
    auto* qtWindow = dynamic_cast<QtDialogWindow*>(&window);
    return qtWindow ? qtWindow->RunModal() : -1;
}

std::unique_ptr<IPopupMenu> QtWindowSystem::CreatePopupMenu()
{
    EnsureApplication();
    return std::make_unique<QtPopupMenu>();
}

std::unique_ptr<IQuickWindow> QtWindowSystem::CreateQuickWindow(std::string_view title, std::string_view resultsName,
                                                                IQuickWindowEvents& events)
{
    EnsureApplication();
    auto window = std::make_unique<QtQuickWindow>(title, resultsName, events, *this);
    if (m_instances)
        m_instances->PublishQuickWindow(*window);
    return window;
}

Size QtWindowSystem::GetStandardIconSize() const
{
    return {kStandardIconSize, kStandardIconSize};
}

std::unique_ptr<IGlobalHotkey> QtWindowSystem::CreateGlobalHotkey()
{
    EnsureApplication();
    // A Wayland compositor hands keys to programs only through the desktop portal.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return CreatePortalHotkey();
#ifdef QUILLRUN_HAVE_XCB
    return QtX11Hotkey::Create();
#else
    return nullptr;
#endif
}

std::unique_ptr<IFolderWatch> QtWindowSystem::CreateFolderWatch(IFolderWatchEvents& events)
{
    EnsureApplication();
    return std::make_unique<QtFolderWatch>(events);
}

std::unique_ptr<ITimer> QtWindowSystem::CreateTimer()
{
    EnsureApplication();
    return std::make_unique<QtTimer>();
}

std::unique_ptr<IAutostart> QtWindowSystem::CreateAutostart()
{
    return std::make_unique<Posix::XdgAutostart>(kSignInArguments);
}

} // namespace Platform
