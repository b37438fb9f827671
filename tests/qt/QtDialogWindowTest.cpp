// SPDX-License-Identifier: MIT
#include "platform/qt/QtDialogWindow.h"
#include "app/Resources.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/qt/RecordingEvents.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

using Platform::ControlKind;
using Platform::Icon;
using Platform::QtDialogWindow;

namespace {

// The dialog-unit rule of Windows dialogs: base units from the dialog font, each value scaled with rounding.
QRect DialogUnitsToPixels(const QWidget& dialog, int x, int y, int width, int height)
{
    const QFontMetrics metrics(dialog.font());
    const int baseX =
        (metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) /
        2;
    const int baseY = metrics.height();
    const auto scale = [](int value, int base, int divisor) { return (value * base + divisor / 2) / divisor; };
    return QRect(scale(x, baseX, 4), scale(y, baseY, 8), scale(width, baseX, 4), scale(height, baseY, 8));
}

const Platform::DialogTemplate& TemplateNamed(const QString& name)
{
    return name == QLatin1String("about") ? Resources::AboutBox() : Resources::MainDialog();
}

// A dialog for the rules of static texts: an access key that leads to the next control, and a text shown as it is.
const Platform::DialogTemplate& LabelDialog()
{
    static const Platform::DialogTemplate dialog{
        500,
        "레이블",
        120,
        60,
        "MS Shell Dlg",
        9,
        true,
        false,
        false,
        {
            {10, ControlKind::Static, "이름(&N)", 5, 5, 40, 8},
            {11, ControlKind::Edit, "", 50, 5, 60, 12},
            {12, ControlKind::Static, "A&B", 5, 25, 40, 8, 0, true},
            {13, ControlKind::Static, "C&&D", 5, 40, 40, 8},
            {14, ControlKind::Edit, "", 50, 40, 60, 12},
        },
    };
    return dialog;
}

constexpr unsigned kTrayMessage = 0x464;
const QString kStatusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

Platform::NotifyIconData TrayIcon(unsigned id, std::string tip,
                                  unsigned flags = Platform::kNifMessage | Platform::kNifIcon | Platform::kNifTip)
{
    return {id, flags, kTrayMessage, Icon::FromResource(Resources::kIdMainIcon), std::move(tip)};
}

QImage Picture(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage();
}

// The widget of the template's control at `index`, found at its place.
QWidget* TemplateControl(QtDialogWindow& window, int index)
{
    const Platform::ControlTemplate& control = window.Template().controls.at(static_cast<size_t>(index));
    const QRect place = DialogUnitsToPixels(window, control.x, control.y, control.width, control.height);
    QWidget* widget = window.childAt(place.topLeft() + QPoint(2, 2));
    while (widget && widget->parentWidget() != &window)
        widget = widget->parentWidget();
    return widget;
}

QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (!accessible)
        qFatal("no accessible interface");
    return accessible;
}

QString WidgetText(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return {};
}

} // namespace

class QtDialogWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void controlsFollowTheTemplate_data();
    void controlsFollowTheTemplate();
    void unaddressableControlsExist();
    void windowFollowsTheTemplate_data();
    void windowFollowsTheTemplate();
    void tabOrderIsTemplateOrder();
    void runButtonIsTheOnlyDefault();
    void enterClicksTheDefaultOrFocusedButton_data();
    void enterClicksTheDefaultOrFocusedButton();
    void accessKeysClickButtons_data();
    void accessKeysClickButtons();
    void escapeIsCancelAndKeepsTheWindow();
    void closeIsWmCloseAndKeepsTheWindow();
    void buttonClicksReachOnCommand_data();
    void buttonClicksReachOnCommand();
    void userSelectionChangesAreReported();
    void programListChangesAreNotReported();
    void listKeepsItsSelection();
    void doubleClickSelectsThenReports();
    void longListIsOneInsertion();
    void leavingAnEditReportsKillFocus_data();
    void leavingAnEditReportsKillFocus();
    void itemTextRoundTrip_data();
    void itemTextRoundTrip();
    void staticTextAccessKeys();
    void controlsAreNamedForScreenReaders_data();
    void controlsAreNamedForScreenReaders();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void namesFollowTheShownTexts();
    void labelsAreKnownAsTheLabelsOfWhatTheyName();
    void theListsItemsAreItsEntries();
    void aScreenReadersChoiceOfAnEntryIsThatEntryAlone();
    void everyControlShowsItsFocus();
    void accessKeyOfTwoButtonsTakesTurnsWithoutClicking();
    void menuKeyOpensTheSystemMenuFromAControl_data();
    void menuKeyOpensTheSystemMenuFromAControl();
    void contextMenuIsTheSystemMenu_data();
    void contextMenuIsTheSystemMenu();
    void systemMenuItemShowsTheMarkSetAsItOpens();
    void contextMenuOnlyOnBackground_data();
    void contextMenuOnlyOnBackground();
    void windowManagerMinimiseIsScMinimize();
    void defaultSysCommands();
    void showWindowHidesAndRestores();
    void showWindowMinimizes();
    void paintDrawsIconsAtClientPixels();
    void iconsAreKept();
    void messageBoxHasTheTitleAndTheAskedIcon_data();
    void messageBoxHasTheTitleAndTheAskedIcon();
    void questionBoxGivesTheChosenButton_data();
    void questionBoxGivesTheChosenButton();
    void setForegroundWindowActivates();
    void postedMessagesArriveLaterInOrder();
    void postedMessagesGoWithTheWindow();
    void notifyIconAddsAndDeletes_data();
    void notifyIconAddsAndDeletes();
    void notifyIconFieldsCountByTheirFlags_data();
    void notifyIconFieldsCountByTheirFlags();
    void trayActivationsArriveAsCallbackMessages_data();
    void trayActivationsArriveAsCallbackMessages();
    void trayIconsGoWithTheWindow();

private:
    QtDialogWindow& Make(const Platform::DialogTemplate& dialog);
    void ShowAndActivate(QtDialogWindow& window);
    QListView& List(QtDialogWindow& window);
    QPoint RowCentre(QListView& view, int row);
    // Waits until everything posted before it has been delivered.
    void DeliverPosted();

    std::unique_ptr<Platform::QtWindowSystem> m_windowSystem;
    RecordingEvents m_events;
    std::unique_ptr<Platform::IDialogWindow> m_window;
    bool m_ownsWatcher = false; // this test took the StatusNotifierItem watcher's name on the session bus
};

void QtDialogWindowTest::init()
{
    m_windowSystem = std::make_unique<Platform::QtWindowSystem>();
    m_windowSystem->SetApplicationTitle("Quillrun");
    m_events = RecordingEvents();
}

void QtDialogWindowTest::cleanup()
{
    m_window.reset();
    m_windowSystem.reset();
    if (m_ownsWatcher)
        QDBusConnection::sessionBus().unregisterService(kStatusNotifierWatcher);
    m_ownsWatcher = false;
}

QtDialogWindow& QtDialogWindowTest::Make(const Platform::DialogTemplate& dialog)
{
    m_window = m_windowSystem->CreateDialogWindow(dialog, m_events, nullptr);
    auto* window = dynamic_cast<QtDialogWindow*>(m_window.get());
    if (!window)
        qFatal("the Qt window system made no Qt dialog window");
    return *window;
}

void QtDialogWindowTest::ShowAndActivate(QtDialogWindow& window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qFatal("the dialog never became active");
    // The focus rests where leaving it reports nothing, so only what a test does is recorded.
    if (QWidget* list = window.Control(Resources::kIdShortcutList))
        list->setFocus(Qt::OtherFocusReason);
    m_events.calls.clear();
}

QListView& QtDialogWindowTest::List(QtDialogWindow& window)
{
    auto* view = qobject_cast<QListView*>(window.Control(Resources::kIdShortcutList));
    if (!view)
        qFatal("the shortcut list is no list view");
    return *view;
}

QPoint QtDialogWindowTest::RowCentre(QListView& view, int row)
{
    return view.visualRect(view.model()->index(row, 0)).center();
}

void QtDialogWindowTest::DeliverPosted()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        this, [&reached] { reached = true; }, Qt::QueuedConnection);
    if (!QTest::qWaitFor([&reached] { return reached; }))
        qFatal("posted events were not delivered");
}

void QtDialogWindowTest::controlsFollowTheTemplate_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("dialogUnits");

    QTest::newRow("path edit") << "main" << 1000 << "QLineEdit"
                               << "" << QRect(42, 23, 246, 12);
    QTest::newRow("parameter edit") << "main" << 1001 << "QLineEdit"
                                    << "" << QRect(7, 49, 281, 12);
    QTest::newRow("parameter label") << "main" << 1006 << "QLabel"
                                     << "파라미터" << QRect(9, 39, 29, 8);
    QTest::newRow("find file button") << "main" << 1002 << "QPushButton"
                                      << "파일 찾기 (&F)" << QRect(187, 12, 49, 12);
    QTest::newRow("run button") << "main" << 1007 << "QPushButton"
                                << "바로가기 실행 (&E)" << QRect(7, 173, 94, 12);
    QTest::newRow("shortcut list") << "main" << 1010 << "QListView"
                                   << "" << QRect(7, 99, 228, 70);
    QTest::newRow("add button") << "main" << 1011 << "QPushButton"
                                << "추가 (&A)" << QRect(239, 98, 49, 22);
    QTest::newRow("current file label") << "main" << 1018 << "QLabel"
                                        << "" << QRect(91, 191, 197, 10);
    QTest::newRow("about OK button") << "about" << 1 << "QPushButton"
                                     << "확인" << QRect(178, 7, 50, 16);
}

void QtDialogWindowTest::controlsFollowTheTemplate()
{
    QFETCH(QString, dialog);
    QFETCH(int, id);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QRect, dialogUnits);

    QtDialogWindow& window = Make(TemplateNamed(dialog));
    QWidget* control = window.Control(id);
    QVERIFY(control);
    QVERIFY2(control->inherits(className.toLatin1().constData()), control->metaObject()->className());
    QCOMPARE(WidgetText(control), text);
    QCOMPARE(control->geometry(),
             DialogUnitsToPixels(window, dialogUnits.x(), dialogUnits.y(), dialogUnits.width(), dialogUnits.height()));
}

void QtDialogWindowTest::unaddressableControlsExist()
{
    QtDialogWindow& main = Make(Resources::MainDialog());
    QCOMPARE(main.GetItemText(-1), std::string());
    main.SetItemText(-1, "바뀜");
    QLabel* caption = nullptr;
    for (QLabel* label : main.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("현재 로드 중인 CFG 파일 :"))
            caption = label;
    }
    QVERIFY(caption);
    QCOMPARE(caption->geometry(), DialogUnitsToPixels(main, 7, 191, 81, 10));

    QtDialogWindow& about = Make(Resources::AboutBox());
    QLabel* version = nullptr;
    QLabel* icon = nullptr;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Quillrun Version 0.7"))
            version = label;
        if (!label->pixmap().isNull())
            icon = label;
    }
    QVERIFY(version);
    QCOMPARE(version->geometry(), DialogUnitsToPixels(about, 40, 10, 119, 8));
    QVERIFY(icon);
    const QRect iconPlace = DialogUnitsToPixels(about, 11, 17, 0, 0);
    QCOMPARE(icon->geometry(), QRect(iconPlace.topLeft(), QSize(32, 32)));
    QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
}

void QtDialogWindowTest::windowFollowsTheTemplate_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("dialogUnits");
    QTest::addColumn<bool>("minimizeBox");
    QTest::addColumn<bool>("ownWindow");

    QTest::newRow("main dialog") << "main"
                                 << "Quillrun" << QSize(295, 209) << true << true;
    QTest::newRow("about box") << "about"
                               << "Quillrun 정보" << QSize(235, 55) << false << false;
}

void QtDialogWindowTest::windowFollowsTheTemplate()
{
    QFETCH(QString, dialog);
    QFETCH(QString, caption);
    QFETCH(QSize, dialogUnits);
    QFETCH(bool, minimizeBox);
    QFETCH(bool, ownWindow);

    QtDialogWindow& window = Make(TemplateNamed(dialog));
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.font().pointSize(), 9);
    QCOMPARE(window.font().family(), QApplication::font().family());

    const QSize size = DialogUnitsToPixels(window, 0, 0, dialogUnits.width(), dialogUnits.height()).size();
    QCOMPARE(window.minimumSize(), size);
    QCOMPARE(window.maximumSize(), size);
    QCOMPARE(window.GetClientSize().width, size.width());
    QCOMPARE(window.GetClientSize().height, size.height());

    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minimizeBox);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(window.windowType(), ownWindow ? Qt::Window : Qt::Dialog);
    QVERIFY(window.HasSystemMenu());
}

void QtDialogWindowTest::tabOrderIsTemplateOrder()
{
    const Platform::DialogTemplate& dialog = Resources::MainDialog();
    QtDialogWindow& window = Make(dialog);
    QList<int> expected;
    for (const Platform::ControlTemplate& control : dialog.controls) {
        if (control.kind != ControlKind::Static && control.kind != ControlKind::Icon)
            expected << control.id;
    }
    ShowAndActivate(window);
    window.Control(expected.first())->setFocus(Qt::TabFocusReason);

    QList<int> visited;
    for (qsizetype step = 0; step <= expected.size(); ++step) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        const auto id = std::find_if(expected.begin(), expected.end(),
                                     [&](int candidate) { return window.Control(candidate) == focus; });
        QVERIFY2(id != expected.end(), qPrintable(QStringLiteral("focus on %1").arg(focus->metaObject()->className())));
        visited << *id;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Once round, and back to the first.
    QCOMPARE(visited, expected + QList<int>{expected.first()});
}

void QtDialogWindowTest::runButtonIsTheOnlyDefault()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    QList<QPushButton*> defaults;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        QVERIFY(button->autoDefault());
        if (button->isDefault())
            defaults << button;
    }
    QCOMPARE(defaults, QList<QPushButton*>{qobject_cast<QPushButton*>(window.Control(Resources::kIdRun))});
}

void QtDialogWindowTest::enterClicksTheDefaultOrFocusedButton_data()
{
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("clicked");

    QTest::newRow("in the path edit") << 1000 << 1007;
    QTest::newRow("in the name edit") << 1012 << 1007;
    QTest::newRow("in the list") << 1010 << 1007;
    QTest::newRow("on the find file button") << 1002 << 1002;
    QTest::newRow("on the add button") << 1011 << 1011;
}

void QtDialogWindowTest::enterClicksTheDefaultOrFocusedButton()
{
    QFETCH(int, focused);
    QFETCH(int, clicked);

    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);
    window.Control(focused)->setFocus(Qt::TabFocusReason);
    m_events.calls.clear();

    QTest::keyClick(window.Control(focused), Qt::Key_Return);
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command %1 Clicked").arg(clicked)});
}

void QtDialogWindowTest::accessKeysClickButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicked");

    QTest::newRow("F finds a file") << int(Qt::Key_F) << 1002;
    QTest::newRow("E runs") << int(Qt::Key_E) << 1007;
    QTest::newRow("S saves") << int(Qt::Key_S) << 1008;
    QTest::newRow("L loads") << int(Qt::Key_L) << 1009;
    QTest::newRow("A adds") << int(Qt::Key_A) << 1011;
    QTest::newRow("M modifies") << int(Qt::Key_M) << 1022;
}

void QtDialogWindowTest::accessKeysClickButtons()
{
    QFETCH(int, key);
    QFETCH(int, clicked);

    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);
    // From a list, which has no use for letters with Alt.
    window.Control(Resources::kIdShortcutList)->setFocus(Qt::TabFocusReason);
    m_events.calls.clear();

    QTest::keyClick(window.windowHandle(), Qt::Key(key), Qt::AltModifier);
    // A button pressed by its access key shows itself pressed for a moment before it clicks.
    QTRY_COMPARE(m_events.calls, QStringList{QStringLiteral("Command %1 Clicked").arg(clicked)});
}

void QtDialogWindowTest::escapeIsCancelAndKeepsTheWindow()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);
    window.Control(Resources::kIdPath)->setFocus(Qt::TabFocusReason);
    m_events.calls.clear();

    QTest::keyClick(window.Control(Resources::kIdPath), Qt::Key_Escape);
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command 2 Clicked")});
    QCoreApplication::processEvents();
    QVERIFY(window.isVisible());
}

void QtDialogWindowTest::closeIsWmCloseAndKeepsTheWindow()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);

    QVERIFY(!window.close());
    QCOMPARE(m_events.calls, QStringList{RecordingEvents::Message(Platform::kWmClose, 0, 0)});
    QVERIFY(window.isVisible());
}

void QtDialogWindowTest::buttonClicksReachOnCommand_data()
{
    QTest::addColumn<int>("id");
    for (int id : {1002, 1003, 1007, 1008, 1009, 1011, 1013, 1022})
        QTest::addRow("button %d", id) << id;
}

void QtDialogWindowTest::buttonClicksReachOnCommand()
{
    QFETCH(int, id);

    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);

    QTest::mouseClick(window.Control(id), Qt::LeftButton);
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command %1 Clicked").arg(id)});
}

void QtDialogWindowTest::userSelectionChangesAreReported()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.AppendListStrings(Resources::kIdShortcutList, {"가방", "나무", "다리"});
    ShowAndActivate(window);
    QListView& view = List(window);
    m_events.calls.clear();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, RowCentre(view, 1));
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command 1010 SelChange")});
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 1);

    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(m_events.calls,
             (QStringList{QStringLiteral("Command 1010 SelChange"), QStringLiteral("Command 1010 SelChange")}));
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 2);
}

void QtDialogWindowTest::programListChangesAreNotReported()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);
    QListView& view = List(window);
    QCOMPARE(window.GetListCount(Resources::kIdShortcutList), 0);
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), -1);

    window.AppendListStrings(Resources::kIdShortcutList, {"하나", "둘"});
    window.AppendListStrings(Resources::kIdShortcutList, {"셋"});
    QCOMPARE(window.GetListCount(Resources::kIdShortcutList), 3);
    QCOMPARE(view.model()->index(2, 0).data().toString(), QStringLiteral("셋"));
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), -1);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, RowCentre(view, 2));
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 2);
    m_events.calls.clear();

    // Appending keeps the selection; resetting clears it; neither is the user's doing.
    window.AppendListStrings(Resources::kIdShortcutList, {"넷"});
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 2);
    window.ResetList(Resources::kIdShortcutList);
    QCOMPARE(window.GetListCount(Resources::kIdShortcutList), 0);
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), -1);
    window.AppendListStrings(Resources::kIdShortcutList, {"다섯", "여섯"});
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), -1);
    QCoreApplication::processEvents();
    QCOMPARE(m_events.calls, QStringList());
}

void QtDialogWindowTest::listKeepsItsSelection()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.AppendListStrings(Resources::kIdShortcutList, {"가", "나"});
    ShowAndActivate(window);
    QListView& view = List(window);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, RowCentre(view, 0));
    m_events.calls.clear();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(view, 0));
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, view.viewport()->height() - 3));
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 0);
    QCOMPARE(m_events.calls, QStringList());
}

void QtDialogWindowTest::doubleClickSelectsThenReports()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.AppendListStrings(Resources::kIdShortcutList, {"가", "나", "다"});
    ShowAndActivate(window);
    QListView& view = List(window);
    m_events.calls.clear();

    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, view.viewport()->mapTo(&window, RowCentre(view, 2)));
    QCOMPARE(m_events.calls,
             (QStringList{QStringLiteral("Command 1010 SelChange"), QStringLiteral("Command 1010 DblClk")}));
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 2);

    // On the item already selected, only the double click.
    m_events.calls.clear();
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, view.viewport()->mapTo(&window, RowCentre(view, 2)));
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command 1010 DblClk")});
}

void QtDialogWindowTest::longListIsOneInsertion()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    QAbstractItemModel* model = List(window).model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i)
        names.push_back("바로가기 " + std::to_string(i));
    std::vector<std::string_view> views(names.begin(), names.end());
    window.AppendListStrings(Resources::kIdShortcutList, views);
    window.AppendListStrings(Resources::kIdShortcutList, {"끝"});

    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 9999);
    QCOMPARE(inserted.at(1).at(1).toInt(), 10000);
    QCOMPARE(window.GetListCount(Resources::kIdShortcutList), 10001);
    QCOMPARE(model->index(1234, 0).data().toString(), QStringLiteral("바로가기 1234"));
}

void QtDialogWindowTest::leavingAnEditReportsKillFocus_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("path") << 1000;
    QTest::newRow("parameter") << 1001;
    QTest::newRow("name") << 1012;
}

void QtDialogWindowTest::leavingAnEditReportsKillFocus()
{
    QFETCH(int, id);

    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);
    window.Control(id)->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), window.Control(id));
    m_events.calls.clear();

    QTest::keyClick(window.Control(id), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != window.Control(id));
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command %1 KillFocus").arg(id)});
}

void QtDialogWindowTest::itemTextRoundTrip_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");

    QTest::newRow("path edit") << 1000 << "/home/사용자/프로그램/실행기";
    QTest::newRow("name edit") << 1012 << "바로가기 이름 & 설명";
    QTest::newRow("long parameter") << 1001 << QString(40000, u'가');
    QTest::newRow("current file label") << 1018 << "./CFG/목록.xml";
    QTest::newRow("label with an ampersand") << 1018 << "A&B 목록";
    QTest::newRow("label with markup") << 1018 << "<b>굵게</b>";
    QTest::newRow("button") << 1007 << "실행 (&R)";
    QTest::newRow("emptied edit") << 1000 << "";
}

void QtDialogWindowTest::itemTextRoundTrip()
{
    QFETCH(int, id);
    QFETCH(QString, text);

    QtDialogWindow& window = Make(Resources::MainDialog());
    window.SetItemText(Resources::kIdPath, "먼저");
    window.SetItemText(id, text.toStdString());
    QCOMPARE(window.GetItemText(id), text.toStdString());
    // Shown as given: no markup, no access key read into a label's text.
    QCOMPARE(WidgetText(window.Control(id)), text);
    if (auto* label = qobject_cast<QLabel*>(window.Control(id)))
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

void QtDialogWindowTest::staticTextAccessKeys()
{
    QtDialogWindow& window = Make(LabelDialog());
    auto* withKey = qobject_cast<QLabel*>(window.Control(10));
    auto* noPrefix = qobject_cast<QLabel*>(window.Control(12));
    auto* escaped = qobject_cast<QLabel*>(window.Control(13));
    QVERIFY(withKey && noPrefix && escaped);
    QCOMPARE(withKey->buddy(), window.Control(11));
    QCOMPARE(noPrefix->buddy(), nullptr);
    QCOMPARE(noPrefix->text(), QStringLiteral("A&B"));
    QCOMPARE(window.GetItemText(12), std::string("A&B"));
    // Without an access key there is no buddy, and a doubled '&' shows as one.
    QCOMPARE(escaped->buddy(), nullptr);
    QCOMPARE(escaped->text(), QStringLiteral("C&D"));

    ShowAndActivate(window);
    window.Control(14)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), window.Control(11));

    // A program's text in a label with a buddy is shown literally too.
    window.SetItemText(10, "A&B");
    QCOMPARE(window.GetItemText(10), std::string("A&B"));
    QCOMPARE(withKey->text(), QStringLiteral("A&&B"));
}

void QtDialogWindowTest::controlsAreNamedForScreenReaders_data()
{
    // Each control of the templates, by its place in the template: its role and the name a screen reader says.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");

    const int edit = QAccessible::EditableText;
    const int text = QAccessible::StaticText;
    const int button = QAccessible::Button;
    QTest::newRow("path edit") << "main" << 0 << edit << "프로그램 경로";
    QTest::newRow("parameter edit") << "main" << 1 << edit << "파라미터";
    QTest::newRow("path label") << "main" << 2 << text << "프로그램 경로";
    QTest::newRow("parameter label") << "main" << 3 << text << "파라미터";
    QTest::newRow("find file") << "main" << 4 << button << "파일 찾기";
    QTest::newRow("run") << "main" << 5 << button << "바로가기 실행";
    QTest::newRow("save") << "main" << 6 << button << "설정 저장";
    QTest::newRow("load") << "main" << 7 << button << "설정 불러오기";
    QTest::newRow("list") << "main" << 8 << int(QAccessible::List) << "바로가기 목록";
    QTest::newRow("add") << "main" << 9 << button << "추가";
    QTest::newRow("remove") << "main" << 10 << button << "제거";
    QTest::newRow("name edit") << "main" << 11 << edit << "바로가기 이름";
    QTest::newRow("name label") << "main" << 12 << text << "바로가기 이름";
    QTest::newRow("modify") << "main" << 13 << button << "수정";
    QTest::newRow("list label") << "main" << 14 << text << "바로가기 목록";
    QTest::newRow("current file caption") << "main" << 15 << text << "현재 로드 중인 CFG 파일 :";
    QTest::newRow("current file, none loaded") << "main" << 16 << text << "현재 로드 중인 CFG 파일 :";
    QTest::newRow("find folder") << "main" << 17 << button << "폴더 찾기";
    QTest::newRow("about icon") << "about" << 0 << int(QAccessible::Graphic) << "Quillrun";
    QTest::newRow("about version") << "about" << 1 << text << "Quillrun Version 0.7";
    QTest::newRow("about OK") << "about" << 2 << button << "확인";
}

void QtDialogWindowTest::controlsAreNamedForScreenReaders()
{
    QFETCH(QString, dialog);
    QFETCH(int, index);
    QFETCH(int, role);
    QFETCH(QString, name);

    QtDialogWindow& window = Make(TemplateNamed(dialog));
    QCOMPARE(window.Template().controls.size(), dialog == QLatin1String("main") ? size_t(18) : size_t(3));
    QWidget* control = TemplateControl(window, index);
    QVERIFY(control);
    QAccessibleInterface* accessible = Accessible(control);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // The window itself by its caption.
    QCOMPARE(int(Accessible(&window)->role()), int(QAccessible::Dialog));
    QCOMPARE(Accessible(&window)->text(QAccessible::Name), QString::fromUtf8(window.Template().caption.data()));
}

void QtDialogWindowTest::everyControlHasAName_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("main") << "main";
    QTest::newRow("about") << "about";
}

void QtDialogWindowTest::everyControlHasAName()
{
    QFETCH(QString, dialog);

    QtDialogWindow& window = Make(TemplateNamed(dialog));
    ShowAndActivate(window);
    QAccessibleInterface* accessible = Accessible(&window);
    int controls = 0;
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (!child || child->state().invisible)
            continue;
        ++controls;
        QVERIFY2(!child->text(QAccessible::Name).isEmpty(), child->object()->metaObject()->className());
    }
    QCOMPARE(size_t(controls), window.Template().controls.size());
}

void QtDialogWindowTest::namesFollowTheShownTexts()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    QAccessibleInterface* currentFile = Accessible(window.Control(Resources::kIdCurrentFile));

    window.SetItemText(Resources::kIdCurrentFile, "/home/사용자/목록 & 설정.xml");
    QCOMPARE(currentFile->text(QAccessible::Name),
             QStringLiteral("현재 로드 중인 CFG 파일 : /home/사용자/목록 & 설정.xml"));
    window.SetItemText(Resources::kIdCurrentFile, "");
    QCOMPARE(currentFile->text(QAccessible::Name), QStringLiteral("현재 로드 중인 CFG 파일 :"));

    // A label's new text names its field, shown as given: a program's '&' is no access key.
    window.SetItemText(Resources::kIdPathLabel, "실행 파일 (&X)");
    QCOMPARE(Accessible(window.Control(Resources::kIdPath))->text(QAccessible::Name), QStringLiteral("실행 파일 (&X)"));
    window.SetItemText(Resources::kIdListLabel, "목록");
    QCOMPARE(Accessible(window.Control(Resources::kIdShortcutList))->text(QAccessible::Name), QStringLiteral("목록"));

    // A button reads its own new text, its access key said apart.
    window.SetItemText(Resources::kIdRun, "시작 (&R)");
    QAccessibleInterface* run = Accessible(window.Control(Resources::kIdRun));
    QCOMPARE(run->text(QAccessible::Name), QStringLiteral("시작"));
    QVERIFY(run->actionInterface());
    QCOMPARE(run->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
             QStringList{QKeySequence(Qt::ALT | Qt::Key_R).toString(QKeySequence::NativeText)});
}

void QtDialogWindowTest::labelsAreKnownAsTheLabelsOfWhatTheyName()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    const auto labelOf = [&](QWidget* named) -> QObject* {
        const auto labels = Accessible(named)->relations(QAccessible::Label);
        return labels.size() == 1 ? labels.first().first->object() : nullptr;
    };
    QCOMPARE(labelOf(window.Control(Resources::kIdPath)), window.Control(Resources::kIdPathLabel));
    QCOMPARE(labelOf(window.Control(Resources::kIdParameter)), window.Control(Resources::kIdParameterLabel));
    QCOMPARE(labelOf(window.Control(Resources::kIdName)), window.Control(Resources::kIdNameLabel));
    QCOMPARE(labelOf(window.Control(Resources::kIdCurrentFile)), TemplateControl(window, 15));
    // Labels take no focus and no access key from it.
    QCOMPARE(window.Control(Resources::kIdPathLabel)->focusPolicy(), Qt::NoFocus);
}

void QtDialogWindowTest::theListsItemsAreItsEntries()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.AppendListStrings(Resources::kIdShortcutList, {"가방", "나무 & 숲"});
    QAccessibleInterface* list = Accessible(&List(window));
    QCOMPARE(list->childCount(), 2);
    QCOMPARE(int(list->child(0)->role()), int(QAccessible::ListItem));
    QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("가방"));
    QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("나무 & 숲"));
    QVERIFY(list->tableInterface());
    QCOMPARE(list->tableInterface()->rowCount(), 2);
}

void QtDialogWindowTest::aScreenReadersChoiceOfAnEntryIsThatEntryAlone()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.AppendListStrings(Resources::kIdShortcutList, {"가방", "나무", "다리"});
    ShowAndActivate(window);
    QListView& view = List(window);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, RowCentre(view, 0));
    m_events.calls.clear();
    QAccessibleInterface* list = Accessible(&view);

    // A row chosen through the table, as AT-SPI's selection of a row does it: the old one goes.
    QVERIFY(list->tableInterface()->selectRow(2));
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command 1010 SelChange")});
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 2);
    QCOMPARE(view.selectionModel()->selectedIndexes().size(), 1);

    // An item toggled by its own action.
    m_events.calls.clear();
    QAccessibleInterface* item = list->child(1);
    QVERIFY(item->actionInterface());
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("Command 1010 SelChange")});
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 1);
    QCOMPARE(view.selectionModel()->selectedIndexes().size(), 1);

    // The one selection stays, as against the mouse.
    m_events.calls.clear();
    QVERIFY(!list->tableInterface()->unselectRow(1));
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(window.GetListSelection(Resources::kIdShortcutList), 1);
    QCOMPARE(m_events.calls, QStringList());
}

void QtDialogWindowTest::everyControlShowsItsFocus()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.AppendListStrings(Resources::kIdShortcutList, {"가방", "나무"});
    ShowAndActivate(window);
    QList<QWidget*> focusable;
    for (int i = 0; i < int(window.Template().controls.size()); ++i) {
        QWidget* control = TemplateControl(window, i);
        QVERIFY(control);
        if (control->focusPolicy() & Qt::TabFocus)
            focusable << control;
    }
    QCOMPARE(focusable.size(), 12);
    // Each control drawn with the focus and without it differs: the style shows where the focus is.
    for (qsizetype i = 0; i < focusable.size(); ++i) {
        QWidget* control = focusable[i];
        QWidget* other = focusable[(i + 1) % focusable.size()];
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(!control->hasFocus());
        const QImage without = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QVERIFY(control->hasFocus());
        const QImage with = control->grab().toImage();
        QVERIFY2(with != without, control->metaObject()->className());
    }
}

void QtDialogWindowTest::accessKeyOfTwoButtonsTakesTurnsWithoutClicking()
{
    // Remove and Find folder both have D: each press moves the focus to the next of them; Space then clicks it.
    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);
    const QList<QWidget*> both{window.Control(Resources::kIdRemove), window.Control(Resources::kIdFindFolder)};
    QTest::keyClick(window.windowHandle(), Qt::Key_D, Qt::AltModifier);
    QWidget* first = QApplication::focusWidget();
    QVERIFY(both.contains(first));
    QTest::keyClick(window.windowHandle(), Qt::Key_D, Qt::AltModifier);
    QWidget* second = QApplication::focusWidget();
    QVERIFY(both.contains(second));
    QVERIFY(second != first);
    QCoreApplication::processEvents();
    QCOMPARE(m_events.calls, QStringList());
    QTest::keyClick(second, Qt::Key_Space);
    const int id = second == both.first() ? Resources::kIdRemove : Resources::kIdFindFolder;
    QTRY_COMPARE(m_events.calls, QStringList{QStringLiteral("Command %1 Clicked").arg(id)});
}

void QtDialogWindowTest::menuKeyOpensTheSystemMenuFromAControl_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("shiftF10"); // the key that stands for the menu key, or the menu key's own event
    QTest::addColumn<QString>("menu");  // whose menu opens: the window's or the control's own

    QTest::newRow("from a button") << 1002 << false << "window";
    QTest::newRow("from the list") << 1010 << false << "window";
    QTest::newRow("from an edit") << 1000 << false << "control";
    QTest::newRow("Shift+F10 from a button") << 1007 << true << "window";
    QTest::newRow("Shift+F10 from the list") << 1010 << true << "window";
    QTest::newRow("Shift+F10 from an edit") << 1012 << true << "control";
}

void QtDialogWindowTest::menuKeyOpensTheSystemMenuFromAControl()
{
    QFETCH(int, id);
    QFETCH(bool, shiftF10);
    QFETCH(QString, menu);

    QtDialogWindow& window = Make(Resources::MainDialog());
    window.AppendSystemMenuSeparator();
    window.AppendSystemMenuItem(Resources::kIdmAboutBox, "Quillrun 정보(&A)...");
    ShowAndActivate(window);
    QWidget* target = window.Control(id);
    target->setFocus(Qt::TabFocusReason);
    m_events.calls.clear();

    QString opened = QStringLiteral("none");
    QTimer::singleShot(0, this, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        if (popup->parentWidget() == &window) {
            opened = QStringLiteral("window");
            // Up to the about item and Enter, as the keyboard does it.
            QTest::keyClick(popup, Qt::Key_Up);
            QTest::keyClick(popup, Qt::Key_Return);
        } else if (popup->parentWidget() == target) {
            opened = QStringLiteral("control");
        }
        if (popup->isVisible())
            popup->close();
    });
    if (shiftF10) {
        QTest::keyClick(target, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        const QPoint centre = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, centre, target->mapToGlobal(centre));
        QApplication::sendEvent(target, &event);
    }
    QCoreApplication::processEvents();
    QCOMPARE(opened, menu);
    QCOMPARE(m_events.calls.contains(QStringLiteral("SysCommand 16 0")), menu == QLatin1String("window"));
}

void QtDialogWindowTest::contextMenuIsTheSystemMenu_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("expected");

    // The menu's marks are brought up to date before it shows, as a system menu's are.
    const QString init = RecordingEvents::Message(Platform::kWmInitMenuPopup, 0, 1);
    QTest::newRow("minimise") << "main" << 0 << QStringList{init, QStringLiteral("SysCommand 61472 0")};
    QTest::newRow("appended item") << "main" << 2 << QStringList{init, QStringLiteral("SysCommand 16 0")};
    QTest::newRow("minimise without a minimise box") << "about" << 0 << QStringList{init};
    QTest::newRow("appended item without a minimise box")
        << "about" << 2 << QStringList{init, QStringLiteral("SysCommand 16 0")};
}

void QtDialogWindowTest::contextMenuIsTheSystemMenu()
{
    QFETCH(QString, dialog);
    QFETCH(int, item);
    QFETCH(QStringList, expected);

    QtDialogWindow& window = Make(TemplateNamed(dialog));
    window.AppendSystemMenuSeparator();
    window.AppendSystemMenuItem(Resources::kIdmAboutBox, "Quillrun 정보(&A)...");
    ShowAndActivate(window);
    m_events.calls.clear();

    const QPoint background(window.width() - 3, window.height() - 3);
    QVERIFY(!window.childAt(background));

    QStringList texts;
    QList<bool> enabled;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const QList<QAction*> actions = menu->actions();
        for (QAction* action : actions) {
            texts << action->text();
            enabled << action->isEnabled();
        }
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(actions.at(item)).center());
        if (menu->isVisible())
            menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, background, window.mapToGlobal(background));
    QApplication::sendEvent(&window, &event);

    QCOMPARE(texts, (QStringList{QStringLiteral("최소화(&N)"), QString(), QStringLiteral("Quillrun 정보(&A)...")}));
    QCOMPARE(enabled.at(0), window.Template().minimizeBox);
    QCOMPARE(m_events.calls, expected);
}

// An item the program marks shows its mark as the program set it while the menu was about to show.
void QtDialogWindowTest::systemMenuItemShowsTheMarkSetAsItOpens()
{
    QtDialogWindow& window = Make(TemplateNamed("main"));
    window.AppendSystemMenuItem(32, "로그인할 때 시작");
    window.CheckSystemMenuItem(32, false);
    ShowAndActivate(window);
    for (const bool mark : {true, false}) {
        m_events.onMessage = [&window, mark](unsigned message) {
            if (message == Platform::kWmInitMenuPopup)
                window.CheckSystemMenuItem(32, mark);
        };
        bool checkable = false;
        bool checked = !mark;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            const QAction* item = menu->actions().back();
            checkable = item->isCheckable();
            checked = item->isChecked();
            menu->close();
        });
        const QPoint background(window.width() - 3, window.height() - 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, background, window.mapToGlobal(background));
        QApplication::sendEvent(&window, &event);
        QVERIFY(checkable);
        QCOMPARE(checked, mark);
    }
    m_events.onMessage = nullptr;
}

void QtDialogWindowTest::contextMenuOnlyOnBackground_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("opens");

    QTest::newRow("on a button") << 1002 << false;
    QTest::newRow("on the list") << 1010 << false;
    QTest::newRow("on a static text") << 1017 << true;
}

void QtDialogWindowTest::contextMenuOnlyOnBackground()
{
    QFETCH(int, id);
    QFETCH(bool, opens);

    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);
    QWidget* target = window.Control(id);
    if (auto* view = qobject_cast<QListView*>(target))
        target = view->viewport();

    bool opened = false;
    QTimer::singleShot(0, this, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = qobject_cast<QMenu*>(popup) && popup->parentWidget() == &window;
            popup->close();
        }
    });
    const QPoint centre = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, target->mapToGlobal(centre));
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
    QCOMPARE(opened, opens);
}

void QtDialogWindowTest::windowManagerMinimiseIsScMinimize()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);

    // As a window manager does it: the state changes from outside the widget.
    window.windowHandle()->setWindowStates(Qt::WindowMinimized);
    QTRY_VERIFY(window.IsIconic());
    QCOMPARE(m_events.calls, QStringList{QStringLiteral("SysCommand 61472 0")});
}

void QtDialogWindowTest::defaultSysCommands()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    ShowAndActivate(window);

    window.DefaultSysCommand(Platform::kScMinimize, 0);
    QVERIFY(window.IsIconic());
    window.DefaultSysCommand(Platform::kScMinimize, 0);
    QVERIFY(window.IsIconic());
    QCoreApplication::processEvents();
    // The program's own minimising is not reported back to it.
    QCOMPARE(m_events.calls, QStringList());

    window.DefaultSysCommand(Platform::kScClose, 0);
    QCOMPARE(m_events.calls, QStringList{RecordingEvents::Message(Platform::kWmClose, 0, 0)});
}

void QtDialogWindowTest::showWindowHidesAndRestores()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.ShowWindow(Platform::kSwShow);
    QVERIFY(window.isVisible());
    window.ShowWindow(Platform::kSwHide);
    QVERIFY(!window.isVisible());

    window.ShowWindow(Platform::kSwShowDefault);
    QVERIFY(window.isVisible());
    window.DefaultSysCommand(Platform::kScMinimize, 0);
    QVERIFY(window.IsIconic());
    window.ShowWindow(Platform::kSwShowNormal);
    QVERIFY(window.isVisible());
    QVERIFY(!window.IsIconic());
}

void QtDialogWindowTest::showWindowMinimizes()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.ShowWindow(Platform::kSwShow);
    QCoreApplication::processEvents();

    // Minimised, the window stays where the user finds it again; the program's own minimising is not reported.
    window.ShowWindow(Platform::kSwMinimize);
    QVERIFY(window.IsIconic());
    QVERIFY(window.isVisible());
    QCoreApplication::processEvents();
    QVERIFY(window.IsIconic());
    window.ShowWindow(Platform::kSwShow);
    QVERIFY(!window.IsIconic());
    QCoreApplication::processEvents();
    QVERIFY(!window.IsIconic());
    QCOMPARE(m_events.calls, QStringList());
}

void QtDialogWindowTest::paintDrawsIconsAtClientPixels()
{
    QtDialogWindow& window = Make(Resources::AboutBox());
    const QImage plain = window.grab().toImage();
    QVERIFY(m_events.paints > 0);

    // A place on the background: the controls paint over their parent, as they do on Windows.
    const QRect place(window.width() / 2 - 16, window.height() - 33, 32, 32);
    for (const QPoint corner : {place.topLeft(), place.topRight(), place.bottomLeft(), place.bottomRight()})
        QVERIFY(!window.childAt(corner));
    m_events.onPaint = [&] {
        window.DefaultPaint();
        window.EraseIconBackground();
        window.DrawIcon(Icon::FromResource(Resources::kIdFolderIcon), place.x(), place.y());
    };
    const QImage drawn = window.grab().toImage();

    QImage expected = plain;
    {
        QPainter painter(&expected);
        QIcon(QStringLiteral(":/icons/132.png")).paint(&painter, place);
    }
    QVERIFY(drawn != plain);
    QCOMPARE(drawn, expected);

    // Outside a paint there is nothing to draw on.
    window.DrawIcon(Icon::FromResource(Resources::kIdFolderIcon), 0, 0);
}

void QtDialogWindowTest::iconsAreKept()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    QCOMPARE(window.GetIcon(true), Icon());

    const Icon main = Icon::FromResource(Resources::kIdMainIcon);
    window.SetIcon(main, true);
    QCOMPARE(window.GetIcon(true), main);
    QCOMPARE(window.GetIcon(false), Icon());
    window.SetIcon(main, false);
    QCOMPARE(window.GetIcon(false), main);

    const QImage shown = window.windowIcon().pixmap(QSize(32, 32)).toImage();
    const QImage resource = QIcon(QStringLiteral(":/icons/128.png")).pixmap(QSize(32, 32)).toImage();
    QVERIFY(!resource.isNull());
    QCOMPARE(shown, resource);
}

void QtDialogWindowTest::messageBoxHasTheTitleAndTheAskedIcon_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("shown");
    QTest::newRow("warning") << static_cast<int>(Platform::MessageIcon::Warning)
                             << static_cast<int>(QMessageBox::Warning);
    QTest::newRow("none") << static_cast<int>(Platform::MessageIcon::None) << static_cast<int>(QMessageBox::NoIcon);
}

void QtDialogWindowTest::messageBoxHasTheTitleAndTheAskedIcon()
{
    QFETCH(int, asked);
    QFETCH(int, shown);
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Critical;
    qsizetype buttons = 0;
    QWidget* parent = nullptr;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    window.ShowMessageBox("프로그램 경로를 입력해주세요. <b>", static_cast<Platform::MessageIcon>(asked));

    QCOMPARE(title, QStringLiteral("Quillrun"));
    QCOMPARE(text, QStringLiteral("프로그램 경로를 입력해주세요. <b>"));
    QCOMPARE(static_cast<int>(icon), shown);
    QCOMPARE(buttons, 1);
    QCOMPARE(parent, &window);
}

void QtDialogWindowTest::questionBoxGivesTheChosenButton_data()
{
    QTest::addColumn<int>("button"); // 0: the Escape key
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << static_cast<int>(QMessageBox::Yes) << static_cast<int>(Platform::Answer::Yes);
    QTest::newRow("no") << static_cast<int>(QMessageBox::No) << static_cast<int>(Platform::Answer::No);
    QTest::newRow("cancel") << static_cast<int>(QMessageBox::Cancel) << static_cast<int>(Platform::Answer::Cancel);
    QTest::newRow("escape") << 0 << static_cast<int>(Platform::Answer::Cancel);
}

void QtDialogWindowTest::questionBoxGivesTheChosenButton()
{
    QFETCH(int, button);
    QFETCH(int, answer);
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        defaultButton = box->standardButton(box->defaultButton());
        parent = box->parentWidget();
        if (button == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(static_cast<QMessageBox::StandardButton>(button))->click();
    });
    const Platform::Answer given = window.ShowQuestionBox("저장하시겠습니까? <b>");

    QCOMPARE(static_cast<int>(given), answer);
    QCOMPARE(title, QStringLiteral("Quillrun"));
    QCOMPARE(text, QStringLiteral("저장하시겠습니까? <b>"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(defaultButton, QMessageBox::Yes);
    QCOMPARE(parent, &window);
}

void QtDialogWindowTest::setForegroundWindowActivates()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    RecordingEvents otherEvents;
    const auto other = m_windowSystem->CreateDialogWindow(Resources::MainDialog(), otherEvents, nullptr);
    auto& otherWindow = dynamic_cast<QtDialogWindow&>(*other);
    window.show();
    otherWindow.show();
    otherWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&otherWindow));

    QVERIFY(window.SetForegroundWindow());
    QTRY_COMPARE(QApplication::activeWindow(), &window);
}

void QtDialogWindowTest::postedMessagesArriveLaterInOrder()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.PostMessage(Platform::kWmUser + 1, 1, 2);
    window.PostMessage(Platform::kWmUser + 2, 3, -4);
    window.PostMessage(Platform::kWmClose, 0, 0);
    QCOMPARE(m_events.calls, QStringList());

    DeliverPosted();
    QCOMPARE(m_events.calls, (QStringList{RecordingEvents::Message(Platform::kWmUser + 1, 1, 2),
                                          RecordingEvents::Message(Platform::kWmUser + 2, 3, -4),
                                          RecordingEvents::Message(Platform::kWmClose, 0, 0)}));
}

void QtDialogWindowTest::postedMessagesGoWithTheWindow()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    window.PostMessage(Platform::kWmUser, 5, 6);
    m_window.reset();
    DeliverPosted();
    QCOMPARE(m_events.calls, QStringList());
}

void QtDialogWindowTest::notifyIconAddsAndDeletes_data()
{
    // Each step adds ("add <id> <tip>") or deletes ("delete <id>") an icon; the icons left are named by their tips.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("add") << QStringList{"add 128 A"} << QList<bool>{true} << QStringList{"A"};
    QTest::newRow("add two ids") << QStringList{"add 128 A", "add 129 B"} << QList<bool>{true, true}
                                 << QStringList{"A", "B"};
    QTest::newRow("add an id twice") << QStringList{"add 128 A", "add 128 B"} << QList<bool>{true, false}
                                     << QStringList{"A"};
    QTest::newRow("delete") << QStringList{"add 128 A", "delete 128"} << QList<bool>{true, true} << QStringList{};
    QTest::newRow("delete one of two") << QStringList{"add 128 A", "add 129 B", "delete 128"}
                                       << QList<bool>{true, true, true} << QStringList{"B"};
    QTest::newRow("delete when there is none") << QStringList{"delete 128"} << QList<bool>{false} << QStringList{};
    QTest::newRow("delete another id") << QStringList{"add 128 A", "delete 129"} << QList<bool>{true, false}
                                       << QStringList{"A"};
    QTest::newRow("delete twice") << QStringList{"add 128 A", "delete 128", "delete 128"}
                                  << QList<bool>{true, true, false} << QStringList{};
    QTest::newRow("add again after delete")
        << QStringList{"add 128 A", "delete 128", "add 128 B"} << QList<bool>{true, true, true} << QStringList{"B"};
}

void QtDialogWindowTest::notifyIconAddsAndDeletes()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, results);
    QFETCH(QStringList, left);

    QtDialogWindow& window = Make(Resources::MainDialog());
    QList<bool> actual;
    for (const QString& step : steps) {
        const QStringList words = step.split(u' ');
        const unsigned id = words.at(1).toUInt();
        if (words.at(0) == QLatin1String("add"))
            actual << window.NotifyIcon(Platform::kNimAdd, TrayIcon(id, words.at(2).toStdString()));
        else
            actual << window.NotifyIcon(Platform::kNimDelete, TrayIcon(id, {}, 0));
    }
    QCOMPARE(actual, results);

    QStringList tips;
    for (const QSystemTrayIcon* icon : window.findChildren<QSystemTrayIcon*>()) {
        QVERIFY(icon->isVisible());
        tips << icon->toolTip();
    }
    tips.sort();
    QCOMPARE(tips, left);
}

void QtDialogWindowTest::notifyIconFieldsCountByTheirFlags_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<bool>("withIcon");
    QTest::addColumn<bool>("withTip");

    using namespace Platform;
    QTest::newRow("message, icon and tip") << (kNifMessage | kNifIcon | kNifTip) << true << true;
    QTest::newRow("icon") << kNifIcon << true << false;
    QTest::newRow("tip") << kNifTip << false << true;
    QTest::newRow("nothing") << 0U << false << false;
}

void QtDialogWindowTest::notifyIconFieldsCountByTheirFlags()
{
    QFETCH(unsigned, flags);
    QFETCH(bool, withIcon);
    QFETCH(bool, withTip);

    QtDialogWindow& window = Make(Resources::MainDialog());
    QVERIFY(window.NotifyIcon(Platform::kNimAdd, TrayIcon(128, "Quillrun", flags)));
    const auto* icon = window.findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), withTip ? QStringLiteral("Quillrun") : QString());
    QCOMPARE(icon->icon().isNull(), !withIcon);
    if (withIcon)
        QCOMPARE(Picture(icon->icon()), Picture(QIcon(QStringLiteral(":/icons/128.png"))));
}

void QtDialogWindowTest::trayActivationsArriveAsCallbackMessages_data()
{
    QTest::addColumn<bool>("statusNotifierHost");
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("expected");

    using namespace Platform;
    const unsigned all = kNifMessage | kNifIcon | kNifTip;
    const auto message = [](unsigned id, unsigned mouse) {
        return QStringList{RecordingEvents::Message(kTrayMessage, id, mouse)};
    };
    QTest::newRow("double click") << false << 128U << all << int(QSystemTrayIcon::DoubleClick)
                                  << message(128, kWmLButtonDblClk);
    QTest::newRow("right button") << false << 128U << all << int(QSystemTrayIcon::Context)
                                  << message(128, kWmRButtonDown);
    QTest::newRow("another id") << false << 7U << all << int(QSystemTrayIcon::DoubleClick)
                                << message(7, kWmLButtonDblClk);
    QTest::newRow("single click") << false << 128U << all << int(QSystemTrayIcon::Trigger) << QStringList();
    QTest::newRow("middle button") << false << 128U << all << int(QSystemTrayIcon::MiddleClick) << QStringList();
    QTest::newRow("without the message flag")
        << false << 128U << (kNifIcon | kNifTip) << int(QSystemTrayIcon::DoubleClick) << QStringList();
    QTest::newRow("single click on a StatusNotifierItem host")
        << true << 128U << all << int(QSystemTrayIcon::Trigger) << message(128, kWmLButtonDblClk);
    QTest::newRow("right button on a StatusNotifierItem host")
        << true << 128U << all << int(QSystemTrayIcon::Context) << message(128, kWmRButtonDown);
}

void QtDialogWindowTest::trayActivationsArriveAsCallbackMessages()
{
    QFETCH(bool, statusNotifierHost);
    QFETCH(unsigned, id);
    QFETCH(unsigned, flags);
    QFETCH(int, reason);
    QFETCH(QStringList, expected);

    // The host is told by the watcher's name on the session bus: this test's own bus (dbus-run-session) has none
    // until the test takes it.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (statusNotifierHost) {
        if (!bus.isConnected())
            QSKIP("no session bus: run under dbus-run-session");
        QVERIFY(bus.registerService(kStatusNotifierWatcher));
        m_ownsWatcher = true;
    } else if (bus.isConnected() && bus.interface()->isServiceRegistered(kStatusNotifierWatcher).value()) {
        QSKIP("a StatusNotifierItem host runs on this session bus");
    }

    QtDialogWindow& window = Make(Resources::MainDialog());
    QVERIFY(window.NotifyIcon(Platform::kNimAdd, TrayIcon(id, "Quillrun", flags)));
    auto* icon = window.findChild<QSystemTrayIcon*>();
    QVERIFY(icon);

    Q_EMIT icon->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    // Posted, not delivered inside the icon's own signal.
    QCOMPARE(m_events.calls, QStringList());
    DeliverPosted();
    QCOMPARE(m_events.calls, expected);
}

void QtDialogWindowTest::trayIconsGoWithTheWindow()
{
    QtDialogWindow& window = Make(Resources::MainDialog());
    QVERIFY(window.NotifyIcon(Platform::kNimAdd, TrayIcon(128, "A")));
    QVERIFY(window.NotifyIcon(Platform::kNimAdd, TrayIcon(129, "B")));
    const QList<QSystemTrayIcon*> icons = window.findChildren<QSystemTrayIcon*>();
    QCOMPARE(icons.size(), 2);
    const QPointer<QSystemTrayIcon> first = icons.at(0);
    const QPointer<QSystemTrayIcon> second = icons.at(1);

    // An activation still on its way goes too.
    Q_EMIT first->activated(QSystemTrayIcon::DoubleClick);
    m_window.reset();
    QVERIFY(!first);
    QVERIFY(!second);
    DeliverPosted();
    QCOMPARE(m_events.calls, QStringList());
}

QTEST_MAIN(QtDialogWindowTest)
#include "QtDialogWindowTest.moc"
