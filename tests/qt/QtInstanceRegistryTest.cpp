// SPDX-License-Identifier: MIT
#include "platform/qt/QtInstanceRegistry.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtWindowSystem.h"
#include "tests/qt/RecordingEvents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <memory>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Platform::QtDialogWindow;
using Platform::QtInstanceRegistry;

namespace {

constexpr std::string_view kDialogClass = "#32770";

Platform::DialogTemplate Titled(std::string_view caption)
{
    return {7, caption, 100,  40,   "MS Shell Dlg",
            9, true,    true, true, {{1, Platform::ControlKind::DefPushButton, "확인", 10, 10, 40, 14}}};
}

const QString kRestore = RecordingEvents::Message(Platform::kWmTrayNotify, 0, Platform::kWmLButtonDblClk);

// Runs `work` on a thread of its own, as another process would, while this thread's event loop serves the windows:
// a window is found only once it answers.
template <typename Work> auto WhileServing(Work work)
{
    auto result = std::async(std::launch::async, std::move(work));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

std::unique_ptr<Platform::IRemoteWindow> Find(QtInstanceRegistry& registry, std::string_view title)
{
    return WhileServing([&registry, title] { return registry.FindWindow(kDialogClass, title); });
}

std::unique_ptr<Platform::IRemoteWindow> Find(std::string_view title)
{
    QtInstanceRegistry registry;
    return Find(registry, title);
}

// A remote window's question answered while this thread's event loop serves the window.
std::optional<bool> RemoteIsIconic(std::string_view title)
{
    return WhileServing([title]() -> std::optional<bool> {
        QtInstanceRegistry registry;
        const auto remote = registry.FindWindow(kDialogClass, title);
        if (!remote)
            return std::nullopt;
        return remote->IsIconic();
    });
}

void Restore(Platform::IRemoteWindow& remote)
{
    remote.PostMessage(Platform::kWmTrayNotify, 0, Platform::kWmLButtonDblClk);
}

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace

class QtInstanceRegistryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void lockIsHeldByTheFirstOnly();
    void runtimeDirectory_data();
    void runtimeDirectory();
    void firstCaptionedTopLevelWindowIsFound();
    void windowsWithoutTheLockAreNotFound();
    void onlyTheRestoreMessageArrives_data();
    void onlyTheRestoreMessageArrives();
    void onlyTheHandOversShowAndForegroundRequests();
    void iconicIsAnswered();
    void malformedRequestsAreIgnored();
    void activationTokenTravelsWithTheForegroundRequest();
    void findRequestsOpenTheQuickWindow();
    void staleSocketDoesNotStopANewCopy();
    void liveSocketIsKept();
    void socketGoesWithTheRegistry();
    void socketGoesWithTheWindow();
    void laterStartWaitsForTheHolderToPublish();

private:
    QTemporaryDir m_runtime;
};

void QtInstanceRegistryTest::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(QString::fromStdString(QtInstanceRegistry::RuntimeDirectory()), m_runtime.path());
}

void QtInstanceRegistryTest::lockIsHeldByTheFirstOnly()
{
    auto first = std::make_unique<QtInstanceRegistry>();
    QtInstanceRegistry second;
    QCOMPARE(first->CreateMutex("LockTest"), false);
    first->ReleaseMutex();
    // Each registry opens the file anew, and flock locks belong to the open file: they conflict in one process.
    QCOMPARE(second.CreateMutex("LockTest"), true);
    QCOMPARE(second.CreateMutex("OtherName"), false);

    const QString lockFile = m_runtime.filePath(QStringLiteral("LockTest.lock"));
    QVERIFY(QFile::exists(lockFile));
    QCOMPARE(ModeOf(lockFile) & 0077, mode_t(0));

    first.reset();
    QtInstanceRegistry third;
    QCOMPARE(third.CreateMutex("LockTest"), false);
    QCOMPARE(second.CreateMutex("LockTest"), true);
}

void QtInstanceRegistryTest::runtimeDirectory_data()
{
    QTest::addColumn<QString>("runtimeDir");
    QTest::addColumn<QString>("fallbackDir");
    QTest::addColumn<QString>("expected");

    QTest::newRow("private runtime dir") << "0700"
                                         << "missing"
                                         << "runtime";
    QTest::newRow("runtime dir open to the group") << "0750"
                                                   << "missing"
                                                   << "fallback";
    QTest::newRow("runtime dir of another user") << "foreign"
                                                 << "missing"
                                                 << "fallback";
    QTest::newRow("runtime dir not set") << "unset"
                                         << "missing"
                                         << "fallback";
    QTest::newRow("relative runtime dir") << "relative"
                                          << "missing"
                                          << "fallback";
    QTest::newRow("fallback made before") << "unset"
                                          << "0700"
                                          << "fallback";
    QTest::newRow("fallback is a symlink") << "unset"
                                           << "symlink"
                                           << "none";
    QTest::newRow("fallback open to others") << "unset"
                                             << "0755"
                                             << "none";
    QTest::newRow("fallback of another user") << "unset"
                                              << "foreign"
                                              << "none";
}

void QtInstanceRegistryTest::runtimeDirectory()
{
    QFETCH(QString, runtimeDir);
    QFETCH(QString, fallbackDir);
    QFETCH(QString, expected);

    if ((runtimeDir == QLatin1String("foreign") || fallbackDir == QLatin1String("foreign")) && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString runtime = base.filePath(QStringLiteral("runtime"));
    const QString parent = base.filePath(QStringLiteral("tmp"));
    const QString fallback = parent + QStringLiteral("/quillrun-") + QString::number(::getuid());
    QVERIFY(QDir().mkpath(parent));

    const auto makeDirectory = [](const QString& path, const QString& how) {
        const QByteArray name = QFile::encodeName(path);
        if (how == QLatin1String("missing") || how == QLatin1String("unset") || how == QLatin1String("relative"))
            return true;
        if (how == QLatin1String("symlink"))
            return QDir().mkpath(path + QStringLiteral(".target")) &&
                   ::chmod(QFile::encodeName(path + QStringLiteral(".target")).constData(), 0700) == 0 &&
                   QFile::link(path + QStringLiteral(".target"), path);
        const mode_t mode = how == QLatin1String("foreign") ? 0700 : mode_t(how.toUInt(nullptr, 8));
        return QDir().mkpath(path) && ::chmod(name.constData(), mode) == 0 &&
               (how != QLatin1String("foreign") || ::chown(name.constData(), 65534, 65534) == 0);
    };
    QVERIFY(makeDirectory(runtime, runtimeDir));
    QVERIFY(makeDirectory(fallback, fallbackDir));

    QByteArray runtimeValue = QFile::encodeName(runtime);
    if (runtimeDir == QLatin1String("unset"))
        runtimeValue.clear();
    if (runtimeDir == QLatin1String("relative"))
        runtimeValue = "runtime";

    const QString directory = QString::fromStdString(QtInstanceRegistry::RuntimeDirectory(
        runtimeValue.isEmpty() ? nullptr : runtimeValue.constData(), parent.toStdString()));
    const QString wanted = expected == QLatin1String("runtime")    ? runtime
                           : expected == QLatin1String("fallback") ? fallback
                                                                   : QString();
    QCOMPARE(directory, wanted);
    if (expected == QLatin1String("fallback"))
        QCOMPARE(ModeOf(fallback), mode_t(0700));
}

void QtInstanceRegistryTest::firstCaptionedTopLevelWindowIsFound()
{
    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("FindTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    const Platform::DialogTemplate untitled = Titled("");
    const Platform::DialogTemplate first = Titled("FindFirst");
    const Platform::DialogTemplate second = Titled("FindSecond");
    const Platform::DialogTemplate child = Titled("FindChild");

    const auto noCaption = windowSystem.CreateDialogWindow(untitled, events, nullptr);
    QVERIFY(!registry.IsListening());
    const auto firstWindow = windowSystem.CreateDialogWindow(first, events, nullptr);
    QVERIFY(registry.IsListening());
    const auto childWindow = windowSystem.CreateDialogWindow(child, events, firstWindow.get());
    const auto secondWindow = windowSystem.CreateDialogWindow(second, events, nullptr);

    QtInstanceRegistry other;
    QVERIFY(Find(other, "FindFirst"));
    QVERIFY(!WhileServing([&other] { return other.FindWindow("QWidget", "FindFirst"); }));
    QVERIFY(!Find(other, "FindSecond"));
    QVERIFY(!Find(other, "FindChild"));
    QVERIFY(!Find(other, "Missing"));
}

void QtInstanceRegistryTest::windowsWithoutTheLockAreNotFound()
{
    QtInstanceRegistry holder;
    QVERIFY(!holder.CreateMutex("NoLockTest"));
    QtInstanceRegistry registry;
    QVERIFY(registry.CreateMutex("NoLockTest"));
    QtInstanceRegistry bystander;
    Platform::QtWindowSystem withLockTaken(&registry);
    Platform::QtWindowSystem withoutLock(&bystander);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("NoLockWindow");

    const auto a = withLockTaken.CreateDialogWindow(dialog, events, nullptr);
    const auto b = withoutLock.CreateDialogWindow(dialog, events, nullptr);
    QVERIFY(!registry.IsListening());
    QVERIFY(!bystander.IsListening());
    QVERIFY(!Find("NoLockWindow"));
}

void QtInstanceRegistryTest::onlyTheRestoreMessageArrives_data()
{
    QTest::addColumn<unsigned>("message");
    QTest::addColumn<qulonglong>("wParam");
    QTest::addColumn<qlonglong>("lParam");
    QTest::addColumn<bool>("arrives");

    QTest::newRow("tray double click") << 0x464u << 0ull << 0x203ll << true;
    QTest::newRow("tray right button") << 0x464u << 0ull << 0x204ll << false;
    QTest::newRow("tray double click with the icon id") << 0x464u << 128ull << 0x203ll << false;
    QTest::newRow("close") << 0x10u << 0ull << 0ll << false;
    QTest::newRow("quit") << 0x12u << 0ull << 0ll << false;
    QTest::newRow("largest numbers") << std::numeric_limits<unsigned>::max()
                                     << qulonglong(std::numeric_limits<std::uintptr_t>::max())
                                     << qlonglong(std::numeric_limits<std::intptr_t>::max()) << false;
    QTest::newRow("negative lParam") << 0x464u << 0ull << qlonglong(std::numeric_limits<std::intptr_t>::min()) << false;
}

void QtInstanceRegistryTest::onlyTheRestoreMessageArrives()
{
    QFETCH(unsigned, message);
    QFETCH(qulonglong, wParam);
    QFETCH(qlonglong, lParam);
    QFETCH(bool, arrives);

    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("PostTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("PostWindow");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);

    QtInstanceRegistry second;
    QVERIFY(second.CreateMutex("PostTest"));
    const auto remote = Find(second, "PostWindow");
    QVERIFY(remote);
    remote->PostMessage(message, std::uintptr_t(wParam), std::intptr_t(lParam));
    // Requests of one connection are carried out in order: once the restore is in, so is the message before it.
    remote->PostMessage(0x464, 0, 0x203);
    QStringList expected{kRestore};
    if (arrives)
        expected.prepend(RecordingEvents::Message(message, std::uintptr_t(wParam), std::intptr_t(lParam)));
    QTRY_COMPARE(events.calls, expected);
}

void QtInstanceRegistryTest::onlyTheHandOversShowAndForegroundRequests()
{
    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("ShowTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("ShowWindow");
    const Platform::DialogTemplate otherDialog = Titled("Elsewhere");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    auto& qtWindow = dynamic_cast<QtDialogWindow&>(*window);

    const auto remote = Find("ShowWindow");
    QVERIFY(remote);
    // A later start shows with the default command only; any other is dropped.
    remote->ShowWindow(Platform::kSwShow);
    remote->ShowWindow(Platform::kSwShowNormal);
    remote->ShowWindow(Platform::kSwMinimize);
    Restore(*remote);
    QTRY_COMPARE(events.calls, QStringList{kRestore});
    QVERIFY(!qtWindow.isVisible());
    remote->ShowWindow(Platform::kSwShowDefault);
    QTRY_VERIFY(qtWindow.isVisible());
    QVERIFY(!qtWindow.isMinimized());
    remote->ShowWindow(Platform::kSwHide);
    Restore(*remote);
    QTRY_COMPARE(events.calls, (QStringList{kRestore, kRestore}));
    QVERIFY(qtWindow.isVisible());

    // The foreground request activates, and only that: it shows nothing.
    RecordingEvents otherEvents;
    const auto other = windowSystem.CreateDialogWindow(otherDialog, otherEvents, nullptr);
    auto& otherWindow = dynamic_cast<QtDialogWindow&>(*other);
    otherWindow.show();
    otherWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
    remote->SetForegroundWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &qtWindow);

    qtWindow.hide();
    remote->SetForegroundWindow();
    Restore(*remote);
    QTRY_COMPARE(events.calls, (QStringList{kRestore, kRestore, kRestore}));
    QVERIFY(!qtWindow.isVisible());
}

void QtInstanceRegistryTest::iconicIsAnswered()
{
    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("IconicTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("IconicWindow");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    auto& qtWindow = dynamic_cast<QtDialogWindow&>(*window);

    qtWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&qtWindow));
    QCOMPARE(RemoteIsIconic("IconicWindow"), std::optional<bool>(false));
    window->DefaultSysCommand(Platform::kScMinimize, 0);
    QVERIFY(qtWindow.isMinimized());
    QCOMPARE(RemoteIsIconic("IconicWindow"), std::optional<bool>(true));
    QCOMPARE(RemoteIsIconic("NoSuchWindow"), std::optional<bool>());
}

void QtInstanceRegistryTest::malformedRequestsAreIgnored()
{
    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("GarbageTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("GarbageWindow");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    auto& qtWindow = dynamic_cast<QtDialogWindow&>(*window);

    QLocalSocket client;
    client.connectToServer(m_runtime.filePath(QStringLiteral("GarbageWindow.socket")));
    QVERIFY(client.waitForConnected(1000));
    const auto send = [&client](const QByteArray& bytes) {
        client.write(bytes);
        while (client.bytesToWrite() > 0)
            QVERIFY(client.waitForBytesWritten(1000));
        // Let the window's side read this piece on its own.
        QTest::qWait(20);
    };

    send("bogus\n");
    send("iconic\n");
    send(" iconic?\n");
    send("show 0\n");
    send("show 5\n");
    send("show 10 \n");
    send("post 1124 0 516\n");
    send("post 1124 1 515\n");
    send("post 1124 0 515 \n");
    send("post 1124 0 0515\n");
    send("post 1124 0 515\r\n");
    send("foreground \n");
    send("POST 1 2 3\n");
    send("post 1 2\n");
    send("post 1 2 3 4\n");
    send("post x 2 3\n");
    send("post 1 2 3x\n");
    send("post -1 2 3\n");
    send("post 4294967296 0 0\n");
    send("post 1  2 3\n");
    send("post 1 2 3\r\n");
    send("show\n");
    send("show 1.5\n");
    send("foreground now\n");
    send("post 1 2 " + QByteArray(1300, '3') + "\n");
    // An over-long line in pieces: what follows its first bytes is still part of it.
    send(QByteArray(1000, 'x'));
    send(QByteArray(1000, 'y'));
    send("post 1124 0 515\n");
    send("post 1124 0 515\n");

    QTRY_COMPARE(events.calls, QStringList{kRestore});
    QVERIFY(!qtWindow.isVisible());
}

void QtInstanceRegistryTest::activationTokenTravelsWithTheForegroundRequest()
{
    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("TokenTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    RecordingEvents otherEvents;
    const Platform::DialogTemplate dialog = Titled("TokenWindow");
    const Platform::DialogTemplate otherDialog = Titled("TokenElsewhere");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    auto& qtWindow = dynamic_cast<QtDialogWindow&>(*window);
    const auto other = windowSystem.CreateDialogWindow(otherDialog, otherEvents, nullptr);
    auto& otherWindow = dynamic_cast<QtDialogWindow&>(*other);
    qtWindow.show();
    otherWindow.show();
    otherWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&otherWindow));

    // Tokens that are not bounded printable text are dropped with their request.
    QLocalSocket client;
    client.connectToServer(m_runtime.filePath(QStringLiteral("TokenWindow.socket")));
    QVERIFY(client.waitForConnected(1000));
    for (const QByteArray& line :
         {QByteArray("activate \n"), QByteArray("activate a b\n"), QByteArray("activate a\tb\n"),
          "activate " + QByteArray(201, 'a') + "\n", QByteArray("activate\n"), QByteArray("post 1124 0 515\n")})
        client.write(line);
    QVERIFY(client.waitForBytesWritten(1000));
    QTRY_COMPARE(events.calls, QStringList{kRestore});
    QCOMPARE(QApplication::activeWindow(), &otherWindow);

    // A later start hands over the token the desktop gave it, and the request activates as the foreground one does.
    const QByteArray oldToken = qgetenv("XDG_ACTIVATION_TOKEN");
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray(200, 't'));
    const auto remote = Find("TokenWindow");
    QVERIFY(remote);
    remote->SetForegroundWindow();
    if (oldToken.isNull())
        qunsetenv("XDG_ACTIVATION_TOKEN");
    else
        qputenv("XDG_ACTIVATION_TOKEN", oldToken);
    QTRY_COMPARE(QApplication::activeWindow(), &qtWindow);
}

namespace {

// The quick window's events: the texts later starts asked it for.
class RecordingQuickEvents : public Platform::IQuickWindowEvents {
public:
    void OnQuickTextChanged(std::string_view) override {}
    void OnQuickCommand(Platform::QuickCommand, std::size_t, std::string_view) override {}
    void OnQuickRowActivated(std::size_t, std::string_view) override {}
    void OnQuickFocusLost() override {}
    void OnQuickOpenRequested(std::string_view text) override { opened << QString::fromStdString(std::string(text)); }

    QStringList opened;
};

} // namespace

void QtInstanceRegistryTest::findRequestsOpenTheQuickWindow()
{
    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("FindTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    RecordingQuickEvents quickEvents;
    const Platform::DialogTemplate dialog = Titled("FindWindow");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    const auto quick = windowSystem.CreateQuickWindow("찾기", "찾은 것", quickEvents);
    QVERIFY(quick);

    QLocalSocket client;
    client.connectToServer(m_runtime.filePath(QStringLiteral("FindWindow.socket")));
    QVERIFY(client.waitForConnected(1000));
    for (const QByteArray& line :
         {QByteArray("find \xff\n"), QByteArray("find a\tb\n"), "find " + QByteArray(1025, 'a') + "\n",
          QByteArray("find-activate a\tb x\n"), QByteArray("find\n"), QByteArray("find rec\n"),
          QByteArray("find-activate tok 크롬 rec\n"), QByteArray("find \n")})
        client.write(line);
    QVERIFY(client.waitForBytesWritten(1000));
    QTRY_COMPARE(quickEvents.opened, (QStringList{QStringLiteral("rec"), QStringLiteral("크롬 rec"), QString()}));
    QCOMPARE(events.calls, QStringList());

    // A later start's own request.
    const auto remote = Find("FindWindow");
    QVERIFY(remote);
    QVERIFY(remote->OpenQuickWindow("크롬"));
    QVERIFY(!remote->OpenQuickWindow("a\nshow 10"));
    QTRY_COMPARE(quickEvents.opened.size(), 4);
    QCOMPARE(quickEvents.opened.last(), QStringLiteral("크롬"));
}

void QtInstanceRegistryTest::staleSocketDoesNotStopANewCopy()
{
    // What a copy killed with SIGKILL leaves: a socket file that nothing listens on.
    const QByteArray path = QFile::encodeName(m_runtime.filePath(QStringLiteral("StaleWindow.socket")));
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        ::close(fd);
    }
    QVERIFY(QFile::exists(QFile::decodeName(path)));
    QVERIFY(!Find("StaleWindow"));

    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("StaleTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("StaleWindow");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    QVERIFY(registry.IsListening());

    const auto remote = Find("StaleWindow");
    QVERIFY(remote);
    Restore(*remote);
    QTRY_COMPARE(events.calls, QStringList{kRestore});
}

void QtInstanceRegistryTest::liveSocketIsKept()
{
    QtInstanceRegistry running;
    QVERIFY(!running.CreateMutex("LiveTest"));
    Platform::QtWindowSystem runningSystem(&running);
    RecordingEvents runningEvents;
    const Platform::DialogTemplate dialog = Titled("LiveWindow");
    const auto runningWindow = runningSystem.CreateDialogWindow(dialog, runningEvents, nullptr);

    // A second start that makes its window all the same (as when it found none in time).
    QtInstanceRegistry starting;
    QVERIFY(starting.CreateMutex("LiveTest"));
    Platform::QtWindowSystem startingSystem(&starting);
    RecordingEvents startingEvents;
    const auto startingWindow = startingSystem.CreateDialogWindow(dialog, startingEvents, nullptr);
    QVERIFY(!starting.IsListening());

    const auto remote = Find("LiveWindow");
    QVERIFY(remote);
    Restore(*remote);
    QTRY_COMPARE(runningEvents.calls, QStringList{kRestore});
    QCOMPARE(startingEvents.calls, QStringList());
}

void QtInstanceRegistryTest::socketGoesWithTheRegistry()
{
    const QString socket = m_runtime.filePath(QStringLiteral("GoneWindow.socket"));
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("GoneWindow");
    {
        QtInstanceRegistry registry;
        QVERIFY(!registry.CreateMutex("GoneTest"));
        Platform::QtWindowSystem windowSystem(&registry);
        const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
        QVERIFY(QFile::exists(socket));
        QCOMPARE(ModeOf(socket) & 0077, mode_t(0));
    }
    QVERIFY(!QFile::exists(socket));
    QVERIFY(!Find("GoneWindow"));
    QVERIFY(!QtInstanceRegistry().CreateMutex("GoneTest"));
}

void QtInstanceRegistryTest::socketGoesWithTheWindow()
{
    QtInstanceRegistry registry;
    QVERIFY(!registry.CreateMutex("WindowGoneTest"));
    Platform::QtWindowSystem windowSystem(&registry);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("WindowGoneWindow");
    auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    QVERIFY(registry.IsListening());

    // The copy is ending: a later start finds no window to hand over to and waits for the lock instead.
    window.reset();
    QVERIFY(!registry.IsListening());
    QVERIFY(!QFile::exists(m_runtime.filePath(QStringLiteral("WindowGoneWindow.socket"))));
    QVERIFY(!Find("WindowGoneWindow"));
    QVERIFY(QtInstanceRegistry().CreateMutex("WindowGoneTest"));
}

void QtInstanceRegistryTest::laterStartWaitsForTheHolderToPublish()
{
    QtInstanceRegistry holder;
    QVERIFY(!holder.CreateMutex("WaitTest"));
    QtInstanceRegistry starting;
    QVERIFY(starting.CreateMutex("WaitTest"));

    // The holder is still setting up its window system when the later start looks for its window.
    auto found =
        std::async(std::launch::async, [&starting] { return starting.FindWindow(kDialogClass, "WaitWindow"); });
    QTest::qWait(300);
    QVERIFY(found.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready);

    Platform::QtWindowSystem windowSystem(&holder);
    RecordingEvents events;
    const Platform::DialogTemplate dialog = Titled("WaitWindow");
    const auto window = windowSystem.CreateDialogWindow(dialog, events, nullptr);
    while (found.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const auto remote = found.get();
    QVERIFY(remote);
    Restore(*remote);
    QTRY_COMPARE(events.calls, QStringList{kRestore});
    QVERIFY(!starting.HoldsLock());
}

QTEST_MAIN(QtInstanceRegistryTest)
#include "QtInstanceRegistryTest.moc"
