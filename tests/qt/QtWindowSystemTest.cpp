// SPDX-License-Identifier: MIT
#include "platform/qt/QtWindowSystem.h"
#include "app/Resources.h"
#include "platform/qt/QtDialogWindow.h"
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
    void runModalGivesEndDialogResult_data();
    void runModalGivesEndDialogResult();
    void runModalShowsWithFocusOnFirstControl();
    void hidingDoesNotEndTheRun();
    void endDialogBeforeTheRunNeverShows();
    void nestedRunsEndInnermostFirst();
    void parentTakesNoInputDuringChildRun();
    void childWindowsBelongToTheirParent();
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

void QtWindowSystemTest::standardIconSize()
{
    const Platform::Size size = m_windowSystem.GetStandardIconSize();
    QCOMPARE(size.width, 32);
    QCOMPARE(size.height, 32);
}

QTEST_MAIN(QtWindowSystemTest)
#include "QtWindowSystemTest.moc"
