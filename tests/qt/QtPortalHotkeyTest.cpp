// SPDX-License-Identifier: MIT
#include "platform/qt/QtPortalHotkey.h"
#include "platform/qt/detail/PortalTrigger.h"

#include "app/CHotkeyBinding.h"
#include "app/HotkeyText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QTest>

#include <vector>

using Platform::Hotkey;
using Platform::HotkeyStatus;
using Platform::QtPortalHotkey;
using State = HotkeyStatus::State;

Q_DECLARE_METATYPE(Platform::Hotkey)
Q_DECLARE_METATYPE(Platform::HotkeyStatus::State)

namespace {

// The fake desktop side of the portal (tests/qt/portal/fake_global_shortcuts.py) and its control interface.
const QString kFakeService = QStringLiteral("org.freedesktop.impl.portal.desktop.quillrunfake");
const QString kFakePath = QStringLiteral("/org/quillrun/test");
const QString kFakeInterface = QStringLiteral("org.quillrun.test.FakeShortcuts");
// How long the portal and its backend may take to pass an answer along.
constexpr int kAnswerWaitMs = 5000;

const Hotkey kCtrlAltSpace{Hotkey::kCtrl | Hotkey::kAlt, "Space"};

// What the port reported.
struct Recorder {
    std::vector<HotkeyStatus> settled;
    int pressed = 0;

    void Bind(QtPortalHotkey& hotkey, const Hotkey& key)
    {
        hotkey.Bind(
            key, [this] { ++pressed; }, [this](const HotkeyStatus& status) { settled.push_back(status); });
    }
};

} // namespace

// The translation functions run anywhere. The others need the scene that tests/qt/portal/run_with_portal.sh sets up:
// a session bus of its own with the real portal service and the fake backend (or without them).
class QtPortalHotkeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void triggerText_data();
    void triggerText();
    void settingsForm_data();
    void settingsForm();

    // With the fake backend.
    void init();
    void boundKeyIsTheOneTheDesktopSettledOn_data();
    void boundKeyIsTheOneTheDesktopSettledOn();
    void eachActivationPressesOnce();
    void declinedOrFailedAnswers_data();
    void declinedOrFailedAnswers();
    void aNewKeyReplacesTheOldSession();
    void aSessionOpenedForAReplacedKeyIsClosed();
    void eachKeyHearsItsOwnSessionOnly();
    void unbindClosesTheSession();
    // With the portal but no backend for the interface on this desktop.
    void portalWithoutShortcutsIsUnsupported();
    // With no portal on the bus.
    void noPortalIsUnsupported();
    // With a newer portal's host registry.
    void theDesktopEntryIsRegisteredFirst();

private:
    QVariant Control(const QString& method, const QVariant& argument = {});
    QVariant ControlPortal(const QString& method, const QVariant& argument = {});
    bool FakeRuns();
    void Flush();
};

void QtPortalHotkeyTest::triggerText_data()
{
    QTest::addColumn<Hotkey>("key");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("the default") << kCtrlAltSpace << "CTRL+ALT+space";
    QTest::newRow("a letter is its lowercase keysym") << Hotkey{Hotkey::kSuper | Hotkey::kShift, "K"} << "SHIFT+LOGO+k";
    QTest::newRow("a digit") << Hotkey{Hotkey::kCtrl, "7"} << "CTRL+7";
    QTest::newRow("a function key alone") << Hotkey{Hotkey::kNone, "F12"} << "F12";
    QTest::newRow("all modifiers in one order")
        << Hotkey{Hotkey::kSuper | Hotkey::kShift | Hotkey::kAlt | Hotkey::kCtrl, "Return"}
        << "CTRL+ALT+SHIFT+LOGO+Return";
    QTest::newRow("backspace's keysym") << Hotkey{Hotkey::kCtrl, "Backspace"} << "CTRL+BackSpace";
    QTest::newRow("page up's keysym") << Hotkey{Hotkey::kAlt, "PageUp"} << "ALT+Page_Up";
}

void QtPortalHotkeyTest::triggerText()
{
    QFETCH(Hotkey, key);
    QFETCH(QString, trigger);
    QCOMPARE(QString::fromStdString(Platform::detail::ToPortalTrigger(key)), trigger);
}

void QtPortalHotkeyTest::settingsForm_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("settings"); // empty: cannot be read back
    QTest::newRow("the portal's own form") << "CTRL+ALT+space"
                                           << "Ctrl+Alt+Space";
    QTest::newRow("as KDE prints it") << "Ctrl+Alt+Space"
                                      << "Ctrl+Alt+Space";
    QTest::newRow("modifiers in another order") << "Shift+Ctrl+F5"
                                                << "Ctrl+Shift+F5";
    QTest::newRow("logo is super") << "LOGO+a"
                                   << "Super+A";
    QTest::newRow("keysym aliases") << "Control+Prior"
                                    << "Ctrl+PageUp";
    QTest::newRow("spaces around the parts") << "Ctrl + Alt + Space"
                                             << "Ctrl+Alt+Space";
    QTest::newRow("a key alone") << "F24"
                                 << "F24";
    QTest::newRow("no such function key") << "Ctrl+F25"
                                          << "";
    QTest::newRow("an unknown modifier") << "Hyper+Space"
                                         << "";
    QTest::newRow("an unknown key") << "Ctrl+XF86AudioPlay"
                                    << "";
    QTest::newRow("the plus key") << "Ctrl++"
                                  << "";
    QTest::newRow("words, not a key") << "Press the button twice"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void QtPortalHotkeyTest::settingsForm()
{
    QFETCH(QString, description);
    QFETCH(QString, settings);
    const std::optional<Hotkey> key = ParseHotkey(description.toStdString());
    QCOMPARE(key.has_value(), !settings.isEmpty());
    if (key)
        QCOMPARE(QString::fromStdString(FormatHotkey(*key)), settings);
}

namespace {

QVariant CallFake(const QString& service, const QString& interface, const QString& method, const QVariant& argument)
{
    QDBusInterface fake(service, kFakePath, interface);
    const QDBusMessage reply = argument.isValid() ? fake.call(method, argument) : fake.call(method);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qWarning() << "the fake backend refused" << method << reply.errorMessage();
        return {};
    }
    // A call that gives nothing back (an empty list, or one invalid value) answers true: it was done.
    const QVariant value = reply.arguments().value(0);
    return value.isValid() ? value : QVariant(true);
}

} // namespace

QVariant QtPortalHotkeyTest::Control(const QString& method, const QVariant& argument)
{
    return CallFake(kFakeService, kFakeInterface, method, argument);
}

QVariant QtPortalHotkeyTest::ControlPortal(const QString& method, const QVariant& argument)
{
    return CallFake(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("org.quillrun.test.FakePortal"),
                    method, argument);
}

bool QtPortalHotkeyTest::FakeRuns()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(kFakeService).value();
}

// Delivers whatever the portal sent before: its answer to a call comes after all of it.
void QtPortalHotkeyTest::Flush()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.GlobalShortcuts") << QStringLiteral("version");
    QCOMPARE(QDBusConnection::sessionBus().call(get).type(), QDBusMessage::ReplyMessage);
    QCoreApplication::processEvents();
}

void QtPortalHotkeyTest::init()
{
    if (!FakeRuns())
        return;
    QVERIFY(Control(QStringLiteral("SetAnswer"), QStringLiteral("accept")).isValid());
    QVERIFY(Control(QStringLiteral("SetSettled"), QString()).isValid());
    QVERIFY(Control(QStringLiteral("Hold"), false).isValid());
}

void QtPortalHotkeyTest::boundKeyIsTheOneTheDesktopSettledOn_data()
{
    QTest::addColumn<QString>("settledOn"); // empty: the desktop takes the preferred trigger
    QTest::addColumn<QString>("reported");
    QTest::newRow("the key asked for") << ""
                                       << "Ctrl+Alt+Space";
    QTest::newRow("another key, KDE's form") << "Ctrl+Shift+F12"
                                             << "Ctrl+Shift+F12";
    QTest::newRow("another key, the portal's form") << "LOGO+x"
                                                    << "Super+X";
    QTest::newRow("a description only") << "Hyper+Mystery"
                                        << "Hyper+Mystery";
}

void QtPortalHotkeyTest::boundKeyIsTheOneTheDesktopSettledOn()
{
    QFETCH(QString, settledOn);
    QFETCH(QString, reported);
    QVERIFY2(FakeRuns(), "run by run_with_portal.sh with the fake backend");
    QVERIFY(Control(QStringLiteral("SetSettled"), settledOn).isValid());

    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder recorder;
    recorder.Bind(hotkey, kCtrlAltSpace);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(recorder.settled[0].state, State::Bound);
    QCOMPARE(QString::fromStdString(recorder.settled[0].key), reported);

    // What the desktop was asked.
    QDBusInterface fake(kFakeService, kFakePath, kFakeInterface);
    const QDBusMessage binding = fake.call(QStringLiteral("LastBinding"));
    QCOMPARE(binding.arguments().size(), 3);
    QCOMPARE(binding.arguments()[0].toString(), QStringLiteral("find"));
    QCOMPARE(binding.arguments()[1].toString(),
             QString::fromUtf8(kHotkeyDescription.data(), kHotkeyDescription.size()));
    QCOMPARE(binding.arguments()[2].toString(), QStringLiteral("CTRL+ALT+space"));
    QCOMPARE(recorder.pressed, 0);
}

void QtPortalHotkeyTest::eachActivationPressesOnce()
{
    QVERIFY2(FakeRuns(), "run by run_with_portal.sh with the fake backend");
    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder recorder;
    recorder.Bind(hotkey, kCtrlAltSpace);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(recorder.settled[0].state, State::Bound);

    // Each activation comes with its deactivation; a second press reported for one would show at the next count.
    for (int activation = 1; activation <= 3; ++activation) {
        QCOMPARE(Control(QStringLiteral("Activate"), QStringLiteral("find")).toUInt(), 1u);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.pressed, activation, kAnswerWaitMs);
    }
    // A shortcut of another id is not ours.
    QCOMPARE(Control(QStringLiteral("Activate"), QStringLiteral("other")).toUInt(), 1u);
    Flush();
    QCOMPARE(recorder.pressed, 3);
    QCOMPARE(recorder.settled.size(), size_t(1));
}

void QtPortalHotkeyTest::declinedOrFailedAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<State>("state");
    QTest::newRow("the user cancels") << "decline" << State::Declined;
    QTest::newRow("the desktop fails") << "fail" << State::Failed;
}

void QtPortalHotkeyTest::declinedOrFailedAnswers()
{
    QFETCH(QString, answer);
    QFETCH(State, state);
    QVERIFY2(FakeRuns(), "run by run_with_portal.sh with the fake backend");
    QVERIFY(Control(QStringLiteral("SetAnswer"), answer).isValid());

    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder recorder;
    recorder.Bind(hotkey, kCtrlAltSpace);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(recorder.settled[0].state, state);
    QVERIFY(recorder.settled[0].key.empty());
    QVERIFY(!recorder.settled[0].reason.empty());
}

void QtPortalHotkeyTest::aNewKeyReplacesTheOldSession()
{
    QVERIFY2(FakeRuns(), "run by run_with_portal.sh with the fake backend");
    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder first;
    Recorder second;
    first.Bind(hotkey, kCtrlAltSpace);
    second.Bind(hotkey, Hotkey{Hotkey::kSuper, "F2"});
    QTRY_COMPARE_WITH_TIMEOUT(second.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(second.settled[0].state, State::Bound);
    QCOMPARE(QString::fromStdString(second.settled[0].key), QStringLiteral("Super+F2"));
    // The session opened for the first key is closed once the portal has answered for it.
    QTRY_COMPARE_WITH_TIMEOUT(Control(QStringLiteral("OpenSessions")).toUInt(), 1u, kAnswerWaitMs);

    QCOMPARE(Control(QStringLiteral("Activate"), QStringLiteral("find")).toUInt(), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(second.pressed, 1, kAnswerWaitMs);
    QCOMPARE(first.pressed, 0);
    QVERIFY(first.settled.empty());
}

void QtPortalHotkeyTest::aSessionOpenedForAReplacedKeyIsClosed()
{
    QVERIFY2(FakeRuns(), "run by run_with_portal.sh with the fake backend");
    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder first;
    Recorder second;
    QVERIFY(Control(QStringLiteral("Hold"), true).isValid());
    first.Bind(hotkey, kCtrlAltSpace);
    QTRY_COMPARE_WITH_TIMEOUT(Control(QStringLiteral("HeldSessions")).toUInt(), 1u, kAnswerWaitMs);
    second.Bind(hotkey, Hotkey{Hotkey::kSuper, "F2"});
    QTRY_COMPARE_WITH_TIMEOUT(Control(QStringLiteral("HeldSessions")).toUInt(), 2u, kAnswerWaitMs);
    // Both sessions open at once; the first key's is closed when its answer comes.
    QVERIFY(Control(QStringLiteral("Hold"), false).isValid());
    QTRY_COMPARE_WITH_TIMEOUT(second.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(second.settled[0].state, State::Bound);
    QCOMPARE(QString::fromStdString(second.settled[0].key), QStringLiteral("Super+F2"));
    QTRY_COMPARE_WITH_TIMEOUT(Control(QStringLiteral("OpenSessions")).toUInt(), 1u, kAnswerWaitMs);

    QCOMPARE(Control(QStringLiteral("Activate"), QStringLiteral("find")).toUInt(), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(second.pressed, 1, kAnswerWaitMs);
    Flush();
    QCOMPARE(second.pressed, 1);
    QCOMPARE(first.pressed, 0);
    QVERIFY(first.settled.empty());
}

void QtPortalHotkeyTest::eachKeyHearsItsOwnSessionOnly()
{
    QVERIFY2(FakeRuns(), "run by run_with_portal.sh with the fake backend");
    QtPortalHotkey one(QStringLiteral("quillrun"));
    QtPortalHotkey other(QStringLiteral("quillrun"));
    Recorder oneRecorder;
    Recorder otherRecorder;
    oneRecorder.Bind(one, kCtrlAltSpace);
    otherRecorder.Bind(other, kCtrlAltSpace);
    QTRY_COMPARE_WITH_TIMEOUT(oneRecorder.settled.size() + otherRecorder.settled.size(), size_t(2), kAnswerWaitMs);

    // The portal sends both activations to this connection: each key takes its own session's.
    QCOMPARE(Control(QStringLiteral("Activate"), QStringLiteral("find")).toUInt(), 2u);
    QTRY_COMPARE_WITH_TIMEOUT(oneRecorder.pressed + otherRecorder.pressed, 2, kAnswerWaitMs);
    Flush();
    QCOMPARE(oneRecorder.pressed, 1);
    QCOMPARE(otherRecorder.pressed, 1);
}

void QtPortalHotkeyTest::unbindClosesTheSession()
{
    QVERIFY2(FakeRuns(), "run by run_with_portal.sh with the fake backend");
    {
        QtPortalHotkey hotkey(QStringLiteral("quillrun"));
        Recorder recorder;
        recorder.Bind(hotkey, kCtrlAltSpace);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(1), kAnswerWaitMs);
        QCOMPARE(Control(QStringLiteral("OpenSessions")).toUInt(), 1u);
        hotkey.Unbind();
        QTRY_COMPARE_WITH_TIMEOUT(Control(QStringLiteral("OpenSessions")).toUInt(), 0u, kAnswerWaitMs);

        recorder.Bind(hotkey, kCtrlAltSpace);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(2), kAnswerWaitMs);
        QCOMPARE(recorder.settled[1].state, State::Bound);
    }
    // Going away gives the key back too.
    QTRY_COMPARE_WITH_TIMEOUT(Control(QStringLiteral("OpenSessions")).toUInt(), 0u, kAnswerWaitMs);
}

void QtPortalHotkeyTest::portalWithoutShortcutsIsUnsupported()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected() &&
                 bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value(),
             "run by run_with_portal.sh with a portal for another desktop");
    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder recorder;
    recorder.Bind(hotkey, kCtrlAltSpace);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(recorder.settled[0].state, State::Unsupported);
    QVERIFY2(QString::fromStdString(recorder.settled[0].reason).contains(QStringLiteral("GlobalShortcuts")),
             recorder.settled[0].reason.c_str());
}

void QtPortalHotkeyTest::noPortalIsUnsupported()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "run by run_with_portal.sh without a portal");
    QVERIFY(!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")).value());
    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder recorder;
    recorder.Bind(hotkey, kCtrlAltSpace);
    // The bus answers at once, well before the port would give up waiting for a portal to start.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(recorder.settled[0].state, State::Unsupported);
    QVERIFY(!recorder.settled[0].reason.empty());
}

void QtPortalHotkeyTest::theDesktopEntryIsRegisteredFirst()
{
    QVERIFY2(ControlPortal(QStringLiteral("RegisteredIds")).isValid(), "run by run_with_portal.sh with a newer portal");
    QtPortalHotkey hotkey(QStringLiteral("quillrun"));
    Recorder recorder;
    recorder.Bind(hotkey, kCtrlAltSpace);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(1), kAnswerWaitMs);
    QCOMPARE(recorder.settled[0].state, State::Bound);
    QCOMPARE(QString::fromStdString(recorder.settled[0].key), QStringLiteral("Ctrl+Alt+Space"));
    QCOMPARE(ControlPortal(QStringLiteral("RegisteredIds")).toStringList(), QStringList{QStringLiteral("quillrun")});

    // The portal refuses to register the connection again; the next key is had all the same.
    recorder.Bind(hotkey, Hotkey{Hotkey::kCtrl, "F3"});
    QTRY_COMPARE_WITH_TIMEOUT(recorder.settled.size(), size_t(2), kAnswerWaitMs);
    QCOMPARE(recorder.settled[1].state, State::Bound);
    QCOMPARE(QString::fromStdString(recorder.settled[1].key), QStringLiteral("Ctrl+F3"));
    QCOMPARE(ControlPortal(QStringLiteral("Activate"), QStringLiteral("find")).toUInt(), 1u);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.pressed, 1, kAnswerWaitMs);
}

QTEST_MAIN(QtPortalHotkeyTest)
#include "QtPortalHotkeyTest.moc"
