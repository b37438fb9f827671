// SPDX-License-Identifier: MIT
#include "platform/qt/QtTray.h"
#include "platform/qt/QtPopupMenu.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

using Platform::QtTray;

namespace {

// Checks how QtTray shows an icon with and without a StatusNotifierItem host: whether the popup is
// exported as the icon's menu, what clicks and choices report, and when menu and balloon are
// available. init makes a new tray for each test, with callbacks that append to m_posted and
// m_commands. BeHost then sets the state of the session bus and has to come before Add. cleanup
// destroys the tray and gives the watcher's name back, so the next test starts without a host.
const QString kStatusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
// Icon() registers this as the icon's callback message, so clicks are expected back in m_posted
// under this number.
constexpr unsigned kTrayMessage = 0x464;

} // namespace

// Runs on a session bus of its own (dbus-run-session), where it plays the StatusNotifierItem host by taking the
// watcher's name.
class QtTrayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuIsExportedToAStatusNotifierHost_data();
    void menuIsExportedToAStatusNotifierHost();
    void exportedMenuGoesWithItsIcon();
    void balloonNeedsItsIcon();

private:
    void BeHost(bool host);
    Platform::NotifyIconData Icon(const Platform::IPopupMenu* menu) const;

    // QtTray parents its QSystemTrayIcon to this widget, which is how the tests reach the icon
    // with findChild.
    QWidget m_owner;
    QStringList m_posted; // "message wParam lParam"
    QList<int> m_commands;
    std::unique_ptr<QtTray> m_tray;
    Platform::QtPopupMenu m_popup;
    // Set only once BeHost has registered the name, so cleanup never releases a name that another
    // process holds.
    bool m_ownsWatcher = false;
};

void QtTrayTest::init()
{
    m_posted.clear();
    m_commands.clear();
    m_tray = std::make_unique<QtTray>(
        m_owner,
        [this](unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
            // A message becomes one string: 0x464 for icon 128 is recorded as "1124 128 " followed
            // by the lParam.
            m_posted << QStringLiteral("%1 %2 %3").arg(message).arg(wParam).arg(lParam);
        },
        [this](int id) { m_commands << id; });
    // The popup outlives the single tests, so it is filled just once; appending each time would
    // give the second test four items instead of two.
    if (m_popup.Menu()->actions().isEmpty()) {
        QVERIFY(m_popup.AppendItem(1524, "&Exit"));
        QVERIFY(m_popup.AppendItem(1525, "Fish && &Chips"));
    }
}

void QtTrayTest::cleanup()
{
    m_tray.reset();
    if (m_ownsWatcher)
        QDBusConnection::sessionBus().unregisterService(kStatusNotifierWatcher);
    m_ownsWatcher = false;
}

void QtTrayTest::BeHost(bool host)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("no session bus: run under dbus-run-session");
    if (host) {
        // Registration fails if another process already owns the name, so the tests need a bus
        // without a real host.
        QVERIFY(bus.registerService(kStatusNotifierWatcher));
        m_ownsWatcher = true;
    } else if (bus.interface()->isServiceRegistered(kStatusNotifierWatcher).value()) {
        QSKIP("a StatusNotifierItem host runs on this session bus");
    }
    // Confirms that QtTray sees the bus as arranged before a test draws conclusions from it.
    QCOMPARE(QtTray::IsStatusNotifierHost(), host);
}

Platform::NotifyIconData QtTrayTest::Icon(const Platform::IPopupMenu* menu) const
{
    Platform::NotifyIconData data{128, Platform::kNifMessage | Platform::kNifIcon | Platform::kNifTip, kTrayMessage,
                                  Platform::Icon::FromResource(128), "Quillrun"};
    data.menu = menu;
    return data;
}

void QtTrayTest::menuIsExportedToAStatusNotifierHost_data()
{
    QTest::addColumn<bool>("host");
    QTest::addColumn<bool>("withMenu");
    QTest::addColumn<bool>("exported");

    // The menu is exported only when there is both a host to draw it and a menu to give; the other
    // two rows each lack one.
    QTest::newRow("host, menu") << true << true << true;
    QTest::newRow("host, no menu") << true << false << false;
    QTest::newRow("XEmbed tray, menu") << false << true << false;
}

void QtTrayTest::menuIsExportedToAStatusNotifierHost()
{
    QFETCH(bool, host);
    QFETCH(bool, withMenu);
    QFETCH(bool, exported);

    BeHost(host);
    QVERIFY(m_tray->Add(Icon(withMenu ? &m_popup : nullptr)));
    auto* icon = m_owner.findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    QMenu* menu = icon->contextMenu();
    QCOMPARE(menu != nullptr, exported);

    // The right button opens the program's own popup only where the host has no menu to draw.
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    // The double click is posted in every row, after the right button, so the order of the
    // expected list matters.
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    const QString restore = QStringLiteral("%1 128 %2").arg(kTrayMessage).arg(Platform::kWmLButtonDblClk);
    const QString rightButton = QStringLiteral("%1 128 %2").arg(kTrayMessage).arg(Platform::kWmRButtonDown);
    QCOMPARE(m_posted, (exported ? QStringList{restore} : QStringList{rightButton, restore}));
    if (!exported)
        return;

    // The popup's texts and numbers, in a menu of its own: a choice there is the item's command, and tracking the
    // popup reports nothing through it.
    QStringList texts;
    QList<uint> numbers;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
        numbers << action->data().toUInt();
        // The exported actions must be separate objects, or triggering the popup's own would also
        // report a command through the tray.
        QVERIFY(!m_popup.Menu()->actions().contains(action));
    }
    QCOMPARE(texts, (QStringList{"&Exit", "Fish && &Chips"}));
    QCOMPARE(numbers, (QList<uint>{1524, 1525}));
    // The items are triggered last first, so the expected 1525, 1524 cannot be mistaken for menu
    // order. The popup's own action is triggered after them and must add no third entry.
    menu->actions().at(1)->trigger();
    menu->actions().at(0)->trigger();
    m_popup.Menu()->actions().at(0)->trigger();
    QCOMPARE(m_commands, (QList<int>{1525, 1524}));
}

void QtTrayTest::exportedMenuGoesWithItsIcon()
{
    BeHost(true);
    QVERIFY(m_tray->Add(Icon(&m_popup)));
    // QPointer turns null when the menu is destroyed, so it can be tested afterwards where a raw
    // pointer would dangle.
    const QPointer<QMenu> menu = m_owner.findChild<QSystemTrayIcon*>()->contextMenu();
    QVERIFY(menu);
    QVERIFY(m_tray->Delete(128));
    // No event loop runs in between, so Delete has to destroy the menu and the icon at once; a
    // deferred deletion would fail here.
    QVERIFY(!menu);
    QVERIFY(!m_owner.findChild<QSystemTrayIcon*>());
    QVERIFY(m_tray->Add(Icon(&m_popup)));
    const QPointer<QMenu> again = m_owner.findChild<QSystemTrayIcon*>()->contextMenu();
    QVERIFY(again);
    // This time the icon is still there, so the tray's destructor has to take the menu with it.
    m_tray.reset();
    QVERIFY(!again);
}

// The balloon itself is seen on a real tray host by the X11 key's end-to-end test.
void QtTrayTest::balloonNeedsItsIcon()
{
    QVERIFY(!m_tray->ShowMessage(128, "Quillrun", "no icon yet"));
    QVERIFY(m_tray->Add(Icon(nullptr)));
    // The id must match an added icon: 129 was never added, so the call fails although 128 is
    // there.
    QVERIFY(!m_tray->ShowMessage(129, "Quillrun", "another icon's"));
    QVERIFY(m_tray->ShowMessage(128, "Quillrun", "빠른 실행 키를 사용할 수 없습니다"));
    QVERIFY(m_tray->Delete(128));
    QVERIFY(!m_tray->ShowMessage(128, "Quillrun", "gone"));
}

QTEST_MAIN(QtTrayTest)
#include "QtTrayTest.moc"
