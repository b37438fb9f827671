// SPDX-License-Identifier: MIT
#include "platform/qt/QtWindowSystem.h"

#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtInstanceRegistry.h"
#include "platform/qt/QtPopupMenu.h"

namespace Platform {

QtWindowSystem::QtWindowSystem(QtInstanceRegistry* instances) : m_instances(instances)
{}

void QtWindowSystem::SetApplicationTitle(std::string_view title)
{
    m_title = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

std::unique_ptr<IDialogWindow> QtWindowSystem::CreateDialogWindow(const DialogTemplate& dialog, IDialogEvents& events,
                                                                  IDialogWindow* parent)
{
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
    return std::make_unique<QtPopupMenu>();
}

Size QtWindowSystem::GetStandardIconSize() const
{
    return {kStandardIconSize, kStandardIconSize};
}

} // namespace Platform
