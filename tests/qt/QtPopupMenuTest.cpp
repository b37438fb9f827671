// SPDX-License-Identifier: MIT
#include "platform/qt/QtPopupMenu.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/qt/RecordingEvents.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using Platform::QtPopupMenu;

namespace {

// Drives a real popup menu the way a user would and checks which command number comes back. Track
// fills the menu, queues a callback and then blocks in TrackAtPointer; the callback runs inside
// the menu's own event loop, plays the user and makes sure the menu closes. The other tests cover
// the item texts, the position, a menu deleted from outside and the menu's temporary tie to its
// owner's window.
struct Item {
    uint16_t command;
    const char* text;
};

// "&" marks the access key and "&&" is a literal ampersand, so the second item shows as "Fish &
// Chips" and answers to C.
const Item kItems[] = {{1524, "&Exit"}, {1525, "Fish && &Chips"}, {7, "Seven"}};

} // namespace

class QtPopupMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsKeepTheirTexts();
    void tracking_data();
    void tracking();
    void showsAtThePointer();
    void goneMenuTakesNothing();
    void belongsToTheOwnersWindowWhileShown();

private:
    // Fills `popup` with kItems and tracks it over `owner`, running `user` on the open menu: the chosen number.
    uint16_t Track(QtPopupMenu& popup, const std::function<void(QMenu&)>& user,
                   Platform::IDialogWindow* owner = nullptr);
};

uint16_t QtPopupMenuTest::Track(QtPopupMenu& popup, const std::function<void(QMenu&)>& user,
                                Platform::IDialogWindow* owner)
{
    for (const Item& item : kItems) {
        // This function returns a number, so it cannot leave through QVERIFY's plain return;
        // qFatal ends the program.
        if (!popup.AppendItem(item.command, item.text))
            qFatal("an item could not be appended");
    }
    bool opened = false;
    // Queued before the menu opens, because TrackAtPointer does not return until the menu has
    // closed.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        opened = menu == popup.Menu();
        if (menu)
            user(*menu);
        // Whatever the user did, the menu must not stay open and block the test.
        if (menu && menu->isVisible())
            menu->close();
    });
    const uint16_t chosen = popup.TrackAtPointer(owner);
    // If the callback never ran, stopping here also keeps it from running later with references to
    // this finished call.
    if (!opened)
        qFatal("the menu did not open");
    return chosen;
}

void QtPopupMenuTest::itemsKeepTheirTexts()
{
    QtPopupMenu popup;
    QStringList expected;
    for (const Item& item : kItems) {
        QVERIFY(popup.AppendItem(item.command, item.text));
        expected << QString::fromUtf8(item.text);
    }
    QVERIFY(popup.AppendItem(8, "바로가기(&S)"));
    expected << QStringLiteral("바로가기(&S)");

    QStringList texts;
    for (const QAction* action : popup.Menu()->actions())
        texts << action->text();
    QCOMPARE(texts, expected);
}

void QtPopupMenuTest::tracking_data()
{
    // How the user leaves the menu: "click N", "key K", "return N" (Return on item N), "escape", "close".
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("chosen");

    QTest::newRow("click the first item") << "click 0" << 1524;
    QTest::newRow("click the last item") << "click 2" << 7;
    // Would give 0 if the "&&" in front were taken for the access key.
    QTest::newRow("access key") << "key c" << 1525;
    QTest::newRow("access key of the first item") << "key e" << 1524;
    QTest::newRow("Return on an item") << "return 2" << 7;
    // 0 means that nothing was chosen.
    QTest::newRow("Escape") << "escape" << 0;
    QTest::newRow("closed") << "close" << 0;
}

void QtPopupMenuTest::tracking()
{
    QFETCH(QString, how);
    QFETCH(int, chosen);

    const QStringList words = how.split(u' ');
    QtPopupMenu popup;
    const uint16_t result = Track(popup, [&words](QMenu& menu) {
        const QString& what = words.at(0);
        const QList<QAction*> actions = menu.actions();
        if (what == QLatin1String("click")) {
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(actions.at(words.at(1).toInt())).center());
        } else if (what == QLatin1String("key")) {
            QTest::keyClick(&menu, words.at(1).at(0).toLatin1());
        } else if (what == QLatin1String("return")) {
            // Return acts on the highlighted item, so that has to be set first.
            menu.setActiveAction(actions.at(words.at(1).toInt()));
            QTest::keyClick(&menu, Qt::Key_Return);
        } else if (what == QLatin1String("escape")) {
            QTest::keyClick(&menu, Qt::Key_Escape);
        } else {
            menu.close();
        }
    });
    QCOMPARE(int(result), chosen);
    QVERIFY(!popup.Menu()->isVisible());
}

void QtPopupMenuTest::showsAtThePointer()
{
    // The middle of the screen leaves room for the menu, which Qt would shift away from a nearby
    // edge.
    const QPoint pointer = QGuiApplication::primaryScreen()->availableGeometry().center();
    QCursor::setPos(pointer);
    QtPopupMenu popup;
    QPoint shownAt;
    // The position is read while the menu is open; the callback chooses nothing, so Track closes
    // the menu.
    Track(popup, [&shownAt](QMenu& menu) { shownAt = menu.geometry().topLeft(); });
    QCOMPARE(shownAt, pointer);
}

void QtPopupMenuTest::goneMenuTakesNothing()
{
    QtPopupMenu popup;
    // Deleted behind the popup's back: later calls must report failure, and the popup's own
    // destructor must cope as well.
    delete popup.Menu();
    QVERIFY(!popup.AppendItem(1524, "&Exit"));
    QCOMPARE(int(popup.TrackAtPointer(nullptr)), 0);
}

void QtPopupMenuTest::belongsToTheOwnersWindowWhileShown()
{
    // On Wayland a menu without a window opens as a window of its own.
    Platform::QtWindowSystem windowSystem;
    RecordingEvents events;
    const Platform::DialogTemplate dialog{1, "Owner", 100, 50, "font", 9, true, false, false, {}};
    std::unique_ptr<Platform::IDialogWindow> owner = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    // A cross cast: the interface is not a widget, but the object behind it is.
    auto* ownerWindow = dynamic_cast<QWidget*>(owner.get());
    QVERIFY(ownerWindow);

    QtPopupMenu popup;
    QWidget* parentWhileShown = nullptr;
    bool popupWhileShown = false;
    const uint16_t chosen = Track(
        popup,
        [&](QMenu& menu) {
            parentWhileShown = menu.parentWidget();
            // Changing a widget's parent can clear its window flags, so the menu must still be a
            // popup after being attached to the owner.
            popupWhileShown = menu.windowType() == Qt::Popup;
            QTest::keyClick(&menu, 'e');
        },
        owner.get());
    QCOMPARE(int(chosen), 1524);
    QCOMPARE(parentWhileShown, ownerWindow);
    QVERIFY(popupWhileShown);
    // The menu outlives the window it was shown over.
    QVERIFY(!popup.Menu()->parentWidget());
    // A Qt parent deletes its children. Were the menu still attached, it would go with the owner
    // here.
    owner.reset();
    QVERIFY(popup.Menu());
}

QTEST_MAIN(QtPopupMenuTest)
#include "QtPopupMenuTest.moc"
