// SPDX-License-Identifier: MIT
#include "platform/qt/QtInstanceRegistry.h"

#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtRemoteWindow.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Every dialog is of the one Windows dialog class; windows of no other class are published.
constexpr std::string_view kDialogClassName = "#32770";
constexpr int kConnectTimeoutMs = 1000;
constexpr qsizetype kMaxRequestLength = 256;

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A name as one file name in the runtime folder.
QString FileName(std::string_view name)
{
    QString file = ToQString(name);
    file.replace(u'/', u'_');
    file.replace(QChar(0), u'_');
    return file;
}

QString SocketPath(const QString& directory, std::string_view title)
{
    return directory + u'/' + FileName(title) + QStringLiteral(".socket");
}

bool IsPrivateDirectory(const struct stat& info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0 &&
           (info.st_mode & 0700) == 0700;
}

bool PeerIsThisUser(QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) ==
               0 &&
           credentials.uid == ::getuid();
}

template <typename Number> bool ParseNumber(std::string_view text, Number& number)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return !text.empty() && error == std::errc() && stop == end;
}

std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    for (;;) {
        const size_t space = line.find(' ', start);
        words.push_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

} // namespace

struct QtInstanceRegistry::Connection {
    QByteArray pending;
    bool discarding = false; // the rest of an over-long line is still to come
};

QtInstanceRegistry::QtInstanceRegistry() = default;

QtInstanceRegistry::~QtInstanceRegistry()
{
    // Connections closed from this end report nothing. The listening socket goes before the locks, so a copy
    // that takes a lock never finds it alive.
    if (m_server) {
        for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>())
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
    }
    m_server.reset();
    for (int fd : m_lockFds)
        ::close(fd);
}

QString QtInstanceRegistry::RuntimeDirectory()
{
    return RuntimeDirectory(std::getenv("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"));
}

QString QtInstanceRegistry::RuntimeDirectory(const char* xdgRuntimeDir, const QString& fallbackParent)
{
    struct stat info {};
    if (xdgRuntimeDir && xdgRuntimeDir[0] == '/' && ::stat(xdgRuntimeDir, &info) == 0 && IsPrivateDirectory(info))
        return QFile::decodeName(xdgRuntimeDir);

    const QString fallback = fallbackParent + QStringLiteral("/quillrun-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(fallback);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Anyone may have made it first in a shared folder: it counts only as this user's own closed directory.
    if (::lstat(path.constData(), &info) != 0 || !IsPrivateDirectory(info))
        return {};
    return fallback;
}

bool QtInstanceRegistry::CreateMutex(std::string_view name)
{
    // Without a safe folder there is no name to hold: this copy runs as a copy of its own.
    const QString directory = RuntimeDirectory();
    if (directory.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(directory + u'/' + FileName(name) + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // A lock of its own open file description: a second open, even in this process, finds it held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return heldElsewhere;
    }
    m_directory = directory;
    m_lockFds.push_back(fd);
    return false;
}

void QtInstanceRegistry::ReleaseMutex()
{}

std::unique_ptr<IRemoteWindow> QtInstanceRegistry::FindWindow(std::string_view className, std::string_view title)
{
    if (className != kDialogClassName)
        return nullptr;
    const QString directory = RuntimeDirectory();
    if (directory.isEmpty())
        return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(SocketPath(directory, title));
    if (!socket->waitForConnected(kConnectTimeoutMs))
        return nullptr;
    return std::make_unique<QtRemoteWindow>(std::move(socket));
}

void QtInstanceRegistry::Publish(QtDialogWindow& window)
{
    if (m_lockFds.empty() || m_server)
        return;
    const QString path = SocketPath(m_directory, window.Template().caption);

    // The lock proves that no live copy listens here: a socket left behind is a killed copy's.
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(encoded.constData());

    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
        return;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] { AcceptConnections(); });
    m_server = std::move(server);
    m_window = &window;
}

void QtInstanceRegistry::AcceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_shared<Connection>();
        const auto read = [this, socket, connection] { ReadRequests(*socket, *connection); };
        QObject::connect(socket, &QLocalSocket::readyRead, socket, read);
        // A copy writes its requests and goes; what it wrote still counts.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, read);
        if (socket->bytesAvailable() > 0)
            read();
    }
}

void QtInstanceRegistry::ReadRequests(QLocalSocket& socket, Connection& connection)
{
    if (!socket.isReadable())
        return;
    connection.pending += socket.readAll();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = connection.pending.indexOf('\n', start);
        if (end < 0)
            break;
        if (connection.discarding)
            connection.discarding = false;
        else if (end - start <= kMaxRequestLength)
            HandleRequest(socket,
                          std::string_view(connection.pending.constData() + start, static_cast<size_t>(end - start)));
        start = end + 1;
    }
    connection.pending.remove(0, start);
    if (connection.pending.size() > kMaxRequestLength) {
        connection.pending.clear();
        connection.discarding = true;
    }
}

void QtInstanceRegistry::HandleRequest(QLocalSocket& socket, std::string_view line)
{
    // Each request is carried out from the event loop, in the order the requests came, as posted messages are.
    const QPointer<QtDialogWindow> window = m_window;
    const std::vector<std::string_view> words = SplitWords(line);

    if (words.size() == 1 && words[0] == "iconic?") {
        const QPointer<QLocalSocket> client = &socket;
        QMetaObject::invokeMethod(
            &socket,
            [window, client] {
                if (client)
                    client->write(window && window->IsIconic() ? "1\n" : "0\n");
            },
            Qt::QueuedConnection);
        return;
    }
    if (!window)
        return;
    if (words.size() == 1 && words[0] == "foreground") {
        QMetaObject::invokeMethod(
            window.data(), [window] { window->BringToFront(); }, Qt::QueuedConnection);
        return;
    }
    int showCommand = 0;
    if (words.size() == 2 && words[0] == "show" && ParseNumber(words[1], showCommand)) {
        QMetaObject::invokeMethod(
            window.data(), [window, showCommand] { window->ShowWindow(showCommand); }, Qt::QueuedConnection);
        return;
    }
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    if (words.size() == 4 && words[0] == "post" && ParseNumber(words[1], message) && ParseNumber(words[2], wParam) &&
        ParseNumber(words[3], lParam)) {
        QMetaObject::invokeMethod(
            window.data(), [window, message, wParam, lParam] { window->DeliverMessage(message, wParam, lParam); },
            Qt::QueuedConnection);
    }
}

} // namespace Platform
