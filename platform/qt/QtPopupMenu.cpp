// SPDX-License-Identifier: MIT
#include "platform/qt/QtPopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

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

uint16_t QtPopupMenu::TrackAtPointer(IDialogWindow*)
{
    if (!m_menu)
        return 0;
    const QAction* chosen = m_menu->exec(QCursor::pos());
    return chosen ? static_cast<uint16_t>(chosen->data().toUInt()) : 0;
}

} // namespace Platform
