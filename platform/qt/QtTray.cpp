// SPDX-License-Identifier: MIT
#include "platform/qt/QtTray.h"

#include "platform/qt/QtIcons.h"
#include "platform/qt/QtPopupMenu.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace Platform {

namespace {

// The mouse message an icon's activation stands for; 0 for none.
unsigned TrayMouseMessage(QSystemTrayIcon::ActivationReason reason, bool singleClickActivates, bool menuExported)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return kWmLButtonDblClk;
    case QSystemTrayIcon::Trigger:
        return singleClickActivates ? kWmLButtonDblClk : 0;
    case QSystemTrayIcon::Context:
        // A host that has the icon's menu draws it; a menu of the program's own would open beside it.
        return menuExported ? 0 : kWmRButtonDown;
    default:
        return 0;
    }
}

} // namespace

QtTray::QtTray(QWidget& owner, PostFunction post, CommandFunction command)
    : m_owner(owner), m_post(std::move(post)), m_command(std::move(command))
{}

QtTray::~QtTray()
{
    Clear();
}

bool QtTray::IsAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTray::IsStatusNotifierHost()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* busInterface = bus.isConnected() ? bus.interface() : nullptr;
    return busInterface && busInterface->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")).value();
}

bool QtTray::Add(const NotifyIconData& data)
{
    if (m_icons.contains(data.id))
        return false;
    auto* icon = new QSystemTrayIcon(&m_owner);
    if (data.flags & kNifIcon)
        icon->setIcon(ToQIcon(data.icon));
    if (data.flags & kNifTip)
        icon->setToolTip(QString::fromStdString(data.tip));

    // Only a StatusNotifierItem host takes the menu: an XEmbed tray would open it on the right button beside the
    // program's own popup, which it reports as the right button instead.
    const bool statusNotifierHost = IsStatusNotifierHost();
    QMenu* menu = data.menu && statusNotifierHost ? ExportedMenu(*data.menu) : nullptr;
    if (menu)
        icon->setContextMenu(menu);

    if (data.flags & kNifMessage) {
        const unsigned id = data.id;
        const unsigned message = data.callbackMessage;
        const bool menuExported = menu != nullptr;
        // Posted, as the shell posts an icon's messages: the program may delete the icon or open a menu in
        // answer, which it must not do inside the icon's own mouse handling.
        QObject::connect(icon, &QSystemTrayIcon::activated, icon,
                         [this, id, message, statusNotifierHost, menuExported](QSystemTrayIcon::ActivationReason why) {
                             if (const unsigned mouse = TrayMouseMessage(why, statusNotifierHost, menuExported))
                                 m_post(message, id, static_cast<std::intptr_t>(mouse));
                         });
    }
    icon->show();
    m_icons.emplace(data.id, Entry{icon, menu});
    return true;
}

QMenu* QtTray::ExportedMenu(const IPopupMenu& items)
{
    const auto* popup = dynamic_cast<const QtPopupMenu*>(&items);
    if (!popup || !popup->Menu())
        return nullptr;
    // A menu of its own with the popup's texts and numbers: the popup's menu is also tracked at the pointer, and an
    // action shared by both would report one choice twice.
    auto* menu = new QMenu(&m_owner);
    for (const QAction* item : popup->Menu()->actions()) {
        QAction* copy = menu->addAction(item->text());
        copy->setData(item->data());
    }
    QObject::connect(menu, &QMenu::triggered, menu,
                     [this](const QAction* chosen) { m_command(static_cast<int>(chosen->data().toUInt())); });
    return menu;
}

bool QtTray::Delete(unsigned id)
{
    const auto found = m_icons.find(id);
    if (found == m_icons.end())
        return false;
    const Entry entry = found->second;
    m_icons.erase(found);
    entry.icon->hide();
    delete entry.icon;
    delete entry.menu;
    return true;
}

bool QtTray::ShowMessage(unsigned id, const std::string& title, const std::string& text)
{
    const auto found = m_icons.find(id);
    if (found == m_icons.end())
        return false;
    found->second.icon->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                                    QSystemTrayIcon::Warning);
    return true;
}

void QtTray::Clear()
{
    while (!m_icons.empty())
        Delete(m_icons.begin()->first);
}

} // namespace Platform
