// SPDX-License-Identifier: MIT
// The window system on the Qt desktop: dialog windows from templates, their modal runs, popup menus, the message-box
// caption.
#pragma once

#include "platform/IWindowSystem.h"

#include <QString>

namespace Platform {

class QtInstanceRegistry;

class QtWindowSystem : public IWindowSystem {
public:
    // With `instances`, the first top-level dialog with a caption is published there, so later copies find it.
    explicit QtWindowSystem(QtInstanceRegistry* instances = nullptr);

    void SetApplicationTitle(std::string_view title) override;
    std::unique_ptr<IDialogWindow> CreateDialogWindow(const DialogTemplate& dialog, IDialogEvents& events,
                                                      IDialogWindow* parent) override;
    int RunModal(IDialogWindow& window) override;
    std::unique_ptr<IPopupMenu> CreatePopupMenu() override;
    Size GetStandardIconSize() const override;

    const QString& ApplicationTitle() const { return m_title; }

private:
    QtInstanceRegistry* m_instances;
    QString m_title;
};

} // namespace Platform
