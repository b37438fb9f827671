// SPDX-License-Identifier: MIT
// The window system on the Qt desktop: dialog windows from templates, their modal runs, popup menus, the message-box
// caption.
#pragma once

#include "platform/IWindowSystem.h"

#include <QString>

#include <memory>

class QApplication;

namespace Platform {

class QtInstanceRegistry;

class QtWindowSystem : public IWindowSystem {
public:
    // With `instances`, the first top-level dialog with a caption is published there, so later copies find it.
    explicit QtWindowSystem(QtInstanceRegistry* instances = nullptr);
    // Also makes the application from the command line, unless one exists, when the first window or menu is made:
    // a start that only hands over to a running copy sets up none of the window system. `argc` and `argv` must
    // outlive this object.
    QtWindowSystem(int& argc, char** argv, QtInstanceRegistry* instances);
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    void SetApplicationTitle(std::string_view title) override;
    std::unique_ptr<IDialogWindow> CreateDialogWindow(const DialogTemplate& dialog, IDialogEvents& events,
                                                      IDialogWindow* parent) override;
    int RunModal(IDialogWindow& window) override;
    std::unique_ptr<IPopupMenu> CreatePopupMenu() override;
    Size GetStandardIconSize() const override;
    // The portal's key when Qt runs on Wayland, X11's on xcb outside a Wayland session; null elsewhere.
    std::unique_ptr<IGlobalHotkey> CreateGlobalHotkey() override;
    // With the registry, the window is where later starts' requests for it go.
    std::unique_ptr<IQuickWindow> CreateQuickWindow(std::string_view title, std::string_view resultsName,
                                                    IQuickWindowEvents& events) override;
    std::unique_ptr<IFolderWatch> CreateFolderWatch(IFolderWatchEvents& events) override;
    std::unique_ptr<ITimer> CreateTimer() override;
    std::unique_ptr<IAutostart> CreateAutostart() override;

    const QString& ApplicationTitle() const { return m_title; }

private:
    void EnsureApplication();

    QtInstanceRegistry* m_instances;
    QString m_title;
    int* m_argc = nullptr;
    char** m_argv = nullptr;
    std::unique_ptr<QApplication> m_application;
};

} // namespace Platform
