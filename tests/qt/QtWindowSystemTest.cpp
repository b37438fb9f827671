// SPDX-License-Identifier: MIT
#include "platform/qt/QtWindowSystem.h"
#include "app/Resources.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtPopupMenu.h"
#include "tests/qt/RecordingEvents.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using Platform::QtDialogWindow;

class QtWindowSystemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noDesktopKeyOffX11();
    void runModalGivesEndDialogResult_data();
    void runModalGivesEndDialogResult();
    void runModalShowsWithFocusOnFirstControl();
    void hidingDoesNotEndTheRun();
    void aWindowHiddenBeforeItsRunStaysHidden();
    void aWindowMinimisedBeforeItsRunStaysMinimised();
    void endDialogBeforeTheRunNeverShows();
    void nestedRunsEndInnermostFirst();
    void parentTakesNoInputDuringChildRun();
    void childWindowsBelongToTheirParent();
    void postedQuitEndsTheRun_data();
    void postedQuitEndsTheRun();
    void quitOutsideARunIsDropped();
    void popupMenusAreQtMenus();
    void standardIconSize();

private:
    static QtDialogWindow& AsQt(Platform::IDialogWindow& window) { return dynamic_cast<QtDialogWindow&>(window); }

    Platform::QtWindowSystem m_windowSystem;
};

void QtWindowSystemTest::runModalGivesEndDialogResult_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << Platform::kIdOk;
    QTest::newRow("cancel") << Platform::kIdCancel;
    QTest::newRow("any number") << 1234;
    QTest::newRow("negative") << -7;
}

void QtWindowSystemTest::runModalGivesEndDialogResult()
{
    QFETCH(int, result);

    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    bool visibleDuringRun = false;
    QTimer::singleShot(0, this, [&] {
        visibleDuringRun = AsQt(*window).isVisible();
        window->EndDialog(result);
    });
    QCOMPARE(m_windowSystem.RunModal(*window), result);
    QVERIFY(visibleDuringRun);
    QVERIFY(!AsQt(*window).isVisible());
}

void QtWindowSystemTest::runModalShowsWithFocusOnFirstControl()
{
    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    QWidget* focus = nullptr;
    bool active = false;
    QTimer::singleShot(0, this, [&] {
        active = QTest::qWaitForWindowActive(&AsQt(*window));
        focus = QApplication::focusWidget();
        window->EndDialog(1);
    });
    m_windowSystem.RunModal(*window);
    QVERIFY(active);
    QCOMPARE(focus, AsQt(*window).Control(Resources::kIdPath));
}

void QtWindowSystemTest::aWindowHiddenBeforeItsRunStaysHidden()
{
    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    window->ShowWindow(Platform::kSwHide);
    bool visibleDuringRun = true;
    QTimer::singleShot(0, this, [&] {
        visibleDuringRun = AsQt(*window).isVisible();
        // Brought back later, as from the tray.
        window->ShowWindow(Platform::kSwShow);
        QTimer::singleShot(0, this, [&] { window->EndDialog(3); });
    });
    QCOMPARE(m_windowSystem.RunModal(*window), 3);
    QVERIFY(!visibleDuringRun);
}

void QtWindowSystemTest::aWindowMinimisedBeforeItsRunStaysMinimised()
{
    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    window->ShowWindow(Platform::kSwMinimize);
    bool minimisedDuringRun = false;
    QTimer::singleShot(0, this, [&] {
        minimisedDuringRun = AsQt(*window).isMinimized();
        window->EndDialog(4);
    });
    QCOMPARE(m_windowSystem.RunModal(*window), 4);
    QVERIFY(minimisedDuringRun);
}

void QtWindowSystemTest::hidingDoesNotEndTheRun()
{
    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    bool returned = false;
    bool runningAfterHide = false;
    QTimer::singleShot(0, this, [&] {
        window->ShowWindow(Platform::kSwHide);
        QTimer::singleShot(0, this, [&] {
            runningAfterHide = !returned;
            window->ShowWindow(Platform::kSwShow);
            window->EndDialog(5);
        });
    });
    const int result = m_windowSystem.RunModal(*window);
    returned = true;
    QVERIFY(runningAfterHide);
    QCOMPARE(result, 5);
}

void QtWindowSystemTest::endDialogBeforeTheRunNeverShows()
{
    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::AboutBox(), events, nullptr);
    window->EndDialog(3);
    QCOMPARE(m_windowSystem.RunModal(*window), 3);
    // A widget gets its native window when first shown.
    QVERIFY(!AsQt(*window).windowHandle());
}

void QtWindowSystemTest::nestedRunsEndInnermostFirst()
{
    RecordingEvents mainEvents;
    RecordingEvents aboutEvents;
    const auto main = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), mainEvents, nullptr);
    QStringList order;
    QTimer::singleShot(0, this, [&] {
        const auto about = m_windowSystem.CreateDialogWindow(Resources::AboutBox(), aboutEvents, main.get());
        QTimer::singleShot(0, this, [&] {
            order << QStringLiteral("about running, modal: %1")
                         .arg(QApplication::activeModalWidget() == &AsQt(*about) ? "yes" : "no");
            about->EndDialog(Platform::kIdOk);
        });
        order << QStringLiteral("about ended %1").arg(m_windowSystem.RunModal(*about));
        order << QStringLiteral("main visible: %1").arg(AsQt(*main).isVisible() ? "yes" : "no");
        main->EndDialog(Platform::kIdCancel);
    });
    order << QStringLiteral("main ended %1").arg(m_windowSystem.RunModal(*main));

    QCOMPARE(order, (QStringList{QStringLiteral("about running, modal: yes"), QStringLiteral("about ended 1"),
                                 QStringLiteral("main visible: yes"), QStringLiteral("main ended 2")}));
}

void QtWindowSystemTest::parentTakesNoInputDuringChildRun()
{
    RecordingEvents mainEvents;
    RecordingEvents aboutEvents;
    const auto main = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), mainEvents, nullptr);
    QtDialogWindow& mainWindow = AsQt(*main);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    // Away from the edits, whose losing the focus to the child would be reported.
    mainWindow.Control(Resources::kIdShortcutList)->setFocus(Qt::OtherFocusReason);
    mainEvents.calls.clear();
    QWidget* add = mainWindow.Control(Resources::kIdAdd);
    const QPoint addInWindow = add->mapTo(&mainWindow, add->rect().center());

    // A click through the window system, as a user's: the blocked parent must not see it.
    const auto about = m_windowSystem.CreateDialogWindow(Resources::AboutBox(), aboutEvents, main.get());
    bool exposed = false;
    QTimer::singleShot(0, this, [&] {
        exposed = QTest::qWaitForWindowExposed(&AsQt(*about));
        QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {}, addInWindow);
        QCoreApplication::processEvents();
        about->EndDialog(Platform::kIdOk);
    });
    QCOMPARE(m_windowSystem.RunModal(*about), Platform::kIdOk);
    QVERIFY(exposed);
    QCOMPARE(mainEvents.calls, QStringList());

    // The same click once the child is gone reaches the parent.
    QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {}, addInWindow);
    QCOMPARE(mainEvents.calls, QStringList{QStringLiteral("Command 1011 Clicked")});
}

void QtWindowSystemTest::childWindowsBelongToTheirParent()
{
    RecordingEvents events;
    const auto main = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    const auto about = m_windowSystem.CreateDialogWindow(Resources::AboutBox(), events, main.get());
    QCOMPARE(AsQt(*about).parentWidget(), &AsQt(*main));
    QVERIFY(AsQt(*about).isWindow());
    QCOMPARE(AsQt(*main).parentWidget(), nullptr);
}

void QtWindowSystemTest::postedQuitEndsTheRun_data()
{
    QTest::addColumn<bool>("beforeTheRun");
    QTest::newRow("posted during the run") << false;
    QTest::newRow("posted just before the run") << true;
}

void QtWindowSystemTest::postedQuitEndsTheRun()
{
    QFETCH(bool, beforeTheRun);

    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    const auto post = [&] {
        window->PostMessage(Platform::kWmUser, 1, 2);
        window->PostMessage(Platform::kWmQuit, 0, 0);
    };
    bool visibleDuringRun = false;
    if (beforeTheRun)
        post();
    QTimer::singleShot(0, this, [&] {
        visibleDuringRun = AsQt(*window).isVisible();
        if (!beforeTheRun)
            post();
    });
    // A run that nothing ends would block the test: a late EndDialog ends it with a result of its own.
    QTimer::singleShot(10000, this, [&] { window->EndDialog(99); });

    QCOMPARE(m_windowSystem.RunModal(*window), -1);
    QVERIFY(visibleDuringRun);
    QVERIFY(!AsQt(*window).isVisible());
    // The quit itself is no message for the dialog.
    QCOMPARE(events.calls.filter(QStringLiteral("Message")),
             QStringList{RecordingEvents::Message(Platform::kWmUser, 1, 2)});
}

void QtWindowSystemTest::quitOutsideARunIsDropped()
{
    RecordingEvents events;
    const auto window = m_windowSystem.CreateDialogWindow(Resources::MainDialog(), events, nullptr);
    window->PostMessage(Platform::kWmQuit, 0, 0);
    window->PostMessage(Platform::kWmUser, 0, 0);
    QTRY_COMPARE(events.calls, QStringList{RecordingEvents::Message(Platform::kWmUser, 0, 0)});

    QTimer::singleShot(0, this, [&] { window->EndDialog(4); });
    QCOMPARE(m_windowSystem.RunModal(*window), 4);
}

void QtWindowSystemTest::popupMenusAreQtMenus()
{
    const std::unique_ptr<Platform::IPopupMenu> first = m_windowSystem.CreatePopupMenu();
    const std::unique_ptr<Platform::IPopupMenu> second = m_windowSystem.CreatePopupMenu();
    auto* firstMenu = dynamic_cast<Platform::QtPopupMenu*>(first.get());
    auto* secondMenu = dynamic_cast<Platform::QtPopupMenu*>(second.get());
    QVERIFY(firstMenu && firstMenu->Menu());
    QVERIFY(secondMenu && secondMenu->Menu());
    QVERIFY(firstMenu->Menu() != secondMenu->Menu());
    QVERIFY(firstMenu->Menu()->actions().isEmpty());
}

void QtWindowSystemTest::standardIconSize()
{
    const Platform::Size size = m_windowSystem.GetStandardIconSize();
    QCOMPARE(size.width, 32);
    QCOMPARE(size.height, 32);
}

void QtWindowSystemTest::noDesktopKeyOffX11()
{
    Platform::QtWindowSystem system;
    QVERIFY(!system.CreateGlobalHotkey());
}

QTEST_MAIN(QtWindowSystemTest)
#include "QtWindowSystemTest.moc"
