// SPDX-License-Identifier: MIT
// Runs on a virtual X display of its own (xvfb-run) with Qt on xcb: real grabs, keys pressed with xdotool.
#include "platform/qt/QtX11Hotkey.h"
#include "platform/qt/QtWindowSystem.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using Platform::Hotkey;
using Platform::HotkeyStatus;
using Platform::QtX11Hotkey;

namespace {

const Hotkey kKey{Hotkey::kCtrl | Hotkey::kAlt, "Space"};

void Run(const QString& program, const QStringList& arguments)
{
    QCOMPARE(QProcess::execute(program, arguments), 0);
}

void Xdotool(const QStringList& arguments)
{
    Run(QStringLiteral("xdotool"), arguments);
}

// Whether the keyboard's lock of that name ("Caps Lock", "Num Lock") is on, as xset reports it.
bool LockIsOn(const QString& name)
{
    QProcess xset;
    xset.start(QStringLiteral("xset"), {QStringLiteral("q")});
    xset.waitForFinished();
    const QString report = QString::fromLocal8Bit(xset.readAllStandardOutput());
    const qsizetype at = report.indexOf(name + QLatin1Char(':'));
    return at >= 0 && report.mid(at + name.size() + 1).trimmed().startsWith(QLatin1String("on"));
}

// The display's key code for the space bar.
uint8_t SpaceKeycode(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<uint8_t>(count)), nullptr),
        &std::free);
    if (!reply)
        return 0;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    for (int row = 0; row < count; ++row) {
        if (keysyms[row * reply->keysyms_per_keycode] == 0x20)
            return static_cast<uint8_t>(setup->min_keycode + row);
    }
    return 0;
}

} // namespace

class QtX11HotkeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void pressWithAnyLockOn_data();
    void pressWithAnyLockOn();
    void otherModifiersAreNotThePress();
    void aHeldKeyCountsOnce();
    void aKeyAnotherClientHoldsIsTaken();
    void theKeyIsGrabbedAgainWhenNumLockMoves();
    void unbindGivesTheKeyBack();
    void theWindowSystemGivesTheKeyOnX11Only();

private:
    // Binds the key with presses counted; the state it settled in.
    HotkeyStatus::State Bind(QtX11Hotkey& hotkey);
    // Presses the key until a press arrives; false when none did.
    bool PressUntilSeen();

    int m_presses = 0;
    QProcess m_holder;
};

void QtX11HotkeyTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(!LockIsOn(QStringLiteral("Num Lock")));
    Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    QVERIFY(LockIsOn(QStringLiteral("Num Lock"))); // the lock check itself sees a lock that is on
    Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
}

void QtX11HotkeyTest::cleanup()
{
    m_presses = 0;
    // A test that failed half-way leaves no lock on for the next.
    if (LockIsOn(QStringLiteral("Num Lock")))
        Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    if (LockIsOn(QStringLiteral("Caps Lock")))
        Xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")});
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.kill();
        m_holder.waitForFinished();
    }
}

HotkeyStatus::State QtX11HotkeyTest::Bind(QtX11Hotkey& hotkey)
{
    HotkeyStatus::State state = HotkeyStatus::State::Failed;
    int settled = 0;
    hotkey.Bind(
        kKey, [this] { ++m_presses; },
        [&](const HotkeyStatus& status) {
            ++settled;
            state = status.state;
        });
    [&] { QCOMPARE(settled, 1); }();
    return state;
}

bool QtX11HotkeyTest::PressUntilSeen()
{
    for (int attempt = 0; attempt < 50 && m_presses == 0; ++attempt) {
        Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
        QTest::qWait(100);
    }
    return m_presses > 0;
}

void QtX11HotkeyTest::pressWithAnyLockOn_data()
{
    QTest::addColumn<QStringList>("locks");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("NumLock") << QStringList{QStringLiteral("Num_Lock")};
    QTest::newRow("CapsLock") << QStringList{QStringLiteral("Caps_Lock")};
    QTest::newRow("NumLock and CapsLock") << QStringList{QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")};
}

void QtX11HotkeyTest::pressWithAnyLockOn()
{
    QFETCH(QStringList, locks);
    QtX11Hotkey hotkey(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    QCOMPARE(Bind(hotkey), HotkeyStatus::State::Bound);
    for (const QString& lock : locks)
        Xdotool({QStringLiteral("key"), lock});
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
    QTRY_COMPARE(m_presses, 1);
}

void QtX11HotkeyTest::otherModifiersAreNotThePress()
{
    QtX11Hotkey hotkey(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    QCOMPARE(Bind(hotkey), HotkeyStatus::State::Bound);
    // Events arrive in order: had any of these counted, the count would pass 1 by the time the real one arrives.
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+space"), QStringLiteral("alt+space"),
             QStringLiteral("ctrl+alt+shift+space"), QStringLiteral("space")});
    Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")});
    QTRY_COMPARE(m_presses, 1);
    QTest::qWait(0);
    QCOMPARE(m_presses, 1);
}

void QtX11HotkeyTest::aHeldKeyCountsOnce()
{
    xcb_connection_t* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    QtX11Hotkey hotkey(connection);
    QCOMPARE(Bind(hotkey), HotkeyStatus::State::Bound);
    const uint8_t space = SpaceKeycode(connection);
    QVERIFY(space != 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const QByteArray type("xcb_generic_event_t");
    const auto send = [&](uint8_t kind, uint32_t time, uint16_t state) {
        xcb_key_press_event_t event{};
        event.response_type = kind;
        event.detail = space;
        event.time = time;
        event.root = root;
        event.event = root;
        event.state = state;
        return hotkey.nativeEventFilter(type, &event, nullptr);
    };
    const uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    QVERIFY(send(XCB_KEY_PRESS, 100, ctrlAlt));
    QCOMPARE(m_presses, 1);
    // Repeats as a server with detectable repeat sends them: presses alone.
    QVERIFY(send(XCB_KEY_PRESS, 130, ctrlAlt));
    QVERIFY(send(XCB_KEY_PRESS, 160, ctrlAlt));
    QCOMPARE(m_presses, 1);
    // And as a server without it sends them: a release and a press at one time.
    QVERIFY(send(XCB_KEY_RELEASE, 190, ctrlAlt));
    QVERIFY(send(XCB_KEY_PRESS, 190, ctrlAlt));
    QCOMPARE(m_presses, 1);
    // Let go, then pressed again, with Num Lock on this time.
    QVERIFY(send(XCB_KEY_RELEASE, 220, ctrlAlt));
    QVERIFY(send(XCB_KEY_PRESS, 400, ctrlAlt | XCB_MOD_MASK_2));
    QCOMPARE(m_presses, 2);
    QVERIFY(send(XCB_KEY_RELEASE, 450, ctrlAlt));
    // Space with Ctrl alone is not the key.
    send(XCB_KEY_PRESS, 500, XCB_MOD_MASK_CONTROL);
    QCOMPARE(m_presses, 2);
}

void QtX11HotkeyTest::aKeyAnotherClientHoldsIsTaken()
{
    m_holder.start(QStringLiteral(QUILLRUN_HOLD_KEY), {});
    QVERIFY(m_holder.waitForReadyRead(10000));
    QCOMPARE(m_holder.readLine().trimmed(), QByteArray("ready"));

    QtX11Hotkey hotkey(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    HotkeyStatus status;
    hotkey.Bind(
        kKey, [this] { ++m_presses; }, [&](const HotkeyStatus& settled) { status = settled; });
    QCOMPARE(status.state, HotkeyStatus::State::Taken);
    QVERIFY(status.reason.find("BadAccess") != std::string::npos);

    // The combinations that were granted are given back: once the holder is gone, another client gets them all.
    m_holder.kill();
    m_holder.waitForFinished();
    QProcess again;
    again.start(QStringLiteral(QUILLRUN_HOLD_KEY), {});
    QVERIFY(again.waitForReadyRead(10000));
    QCOMPARE(again.readLine().trimmed(), QByteArray("ready"));
    again.kill();
    again.waitForFinished();
    QCOMPARE(m_presses, 0);
}

void QtX11HotkeyTest::theKeyIsGrabbedAgainWhenNumLockMoves()
{
    QtX11Hotkey hotkey(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    QCOMPARE(Bind(hotkey), HotkeyStatus::State::Bound);
    // Num Lock moves from Mod2 to Mod3: a press with it on carries Mod3, which the first grabs did not cover.
    Run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("clear mod2"), QStringLiteral("-e"),
                                    QStringLiteral("add mod3 = Num_Lock")});
    Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    const bool seen = PressUntilSeen();
    Xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")});
    QProcess::execute(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("clear mod3"),
                                                  QStringLiteral("-e"), QStringLiteral("add mod2 = Num_Lock")});
    QVERIFY(seen);
}

void QtX11HotkeyTest::unbindGivesTheKeyBack()
{
    QtX11Hotkey hotkey(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection());
    QCOMPARE(Bind(hotkey), HotkeyStatus::State::Bound);
    hotkey.Unbind();
    m_holder.start(QStringLiteral(QUILLRUN_HOLD_KEY), {});
    QVERIFY(m_holder.waitForReadyRead(10000));
    QCOMPARE(m_holder.readLine().trimmed(), QByteArray("ready"));
}

void QtX11HotkeyTest::theWindowSystemGivesTheKeyOnX11Only()
{
    Platform::QtWindowSystem system;
    qunsetenv("WAYLAND_DISPLAY");
    QVERIFY(dynamic_cast<QtX11Hotkey*>(system.CreateGlobalHotkey().get()));
    // An X server that is XWayland.
    qputenv("WAYLAND_DISPLAY", "wayland-1");
    QVERIFY(!system.CreateGlobalHotkey());
    qunsetenv("WAYLAND_DISPLAY");
}

QTEST_MAIN(QtX11HotkeyTest)
#include "QtX11HotkeyTest.moc"
