// SPDX-License-Identifier: MIT
#include "platform/qt/QtPopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QWidget>

namespace Platform {

QtPopupMenu::QtPopupMenu() : m_menu(new QMenu)
{}

QtPopupMenu::~QtPopupMenu()
{
    delete m_menu.data();
}

bool QtPopupMenu::AppendItem(uint16_t command, std::string_view text)
{
    if (!m_menu)
        return false;
    // QMenu reads '&' as the access key and "&&" as '&', as Windows menus do.
    QAction* item = m_menu->addAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    item->setData(static_cast<uint>(command));
    return true;
}

uint16_t QtPopupMenu::TrackAtPointer(IDialogWindow* owner)
{
    if (!m_menu)
        return 0;
    // A popup belongs to a window: on Wayland a menu without one opens as a window of its own. The menu lives
    // longer than the owner's window, so it is the window's child only while it is shown.
    const Qt::WindowFlags flags = m_menu->windowFlags();
    auto* window = dynamic_cast<QWidget*>(owner);
    if (window)
        m_menu->setParent(window, flags);
    const QAction* chosen = m_menu->exec(QCursor::pos());
    const uint16_t command = chosen ? static_cast<uint16_t>(chosen->data().toUInt()) : 0;
    if (window && m_menu)
        m_menu->setParent(nullptr, flags);
    return command;
}

} // namespace Platform
