// SPDX-License-Identifier: MIT
#include "platform/qt/QtInstanceRegistry.h"

#include "platform/Types.h"
#include "platform/posix/PosixRemoteWindow.h"
#include "platform/qt/QtDialogWindow.h"
#include "platform/qt/QtQuickWindow.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The longest request: the quick window's, with a token and the longest text.
constexpr qsizetype kMaxRequestLength = 16 + PosixRemoteWindow::kMaxActivationToken + kMaxFindText;

} // namespace

struct QtInstanceRegistry::Connection {
    QByteArray pending;
    bool discarding = false; // the rest of an over-long line is still to come
};

QtInstanceRegistry::QtInstanceRegistry(std::chrono::milliseconds handOverWait) : PosixInstanceRegistry(handOverWait)
{}

QtInstanceRegistry::QtInstanceRegistry(PosixInstanceRegistry&& looked) : PosixInstanceRegistry(std::move(looked))
{}

QtInstanceRegistry::~QtInstanceRegistry()
{
    // The listening socket goes before the locks, so a copy that takes a lock never finds it alive.
    StopListening();
}

void QtInstanceRegistry::StopListening()
{
    // Connections closed from this end report nothing.
    if (m_server) {
        for (QLocalSocket* socket : m_server->findChildren<QLocalSocket*>())
            QObject::disconnect(socket, nullptr, nullptr, nullptr);
    }
    m_server.reset();
    m_window.clear();
}

void QtInstanceRegistry::Publish(QtDialogWindow& window)
{
    if (!HoldsLock() || m_server)
        return;
    const std::string path = SocketPath(Directory(), window.Template().caption);

    // The lock proves that no live copy listens here: a socket left behind is a killed copy's.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        ::unlink(path.c_str());

    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(QFile::decodeName(QByteArray::fromStdString(path))))
        return;
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(), [this] { AcceptConnections(); });
    // Nothing is left to hand over to once the window is gone: later starts wait for the lock instead.
    QObject::connect(&window, &QObject::destroyed, server.get(), [this] { StopListening(); });
    m_server = std::move(server);
    m_window = &window;
}

void QtInstanceRegistry::PublishQuickWindow(QtQuickWindow& window)
{
    m_quickWindow = &window;
}

void QtInstanceRegistry::AcceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(static_cast<int>(socket->socketDescriptor()))) {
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
    // Only what a later start sends to hand over is carried out; any other line is dropped. Each request is carried
    // out from the event loop, in the order the requests came, as posted messages are.
    const QPointer<QtDialogWindow> window = m_window;
    if (line == PosixRemoteWindow::kIconicRequest) {
        const QPointer<QLocalSocket> client = &socket;
        QMetaObject::invokeMethod(
            &socket,
            [window, client] {
                if (client)
                    client->write(window && window->IsIconic() ? "1\n" : "0\n");
            },
            Qt::QueuedConnection);
    } else if (!window) {
        return;
    } else if (const std::optional<PosixRemoteWindow::Find> find = PosixRemoteWindow::ParseFindRequest(line)) {
        const QPointer<QtQuickWindow> quick = m_quickWindow;
        const QString text = QString::fromStdString(find->text);
        const QByteArray token = QByteArray::fromStdString(find->token);
        QMetaObject::invokeMethod(
            window.data(),
            [window, quick, text, token] {
                if (quick)
                    quick->RequestOpen(text, token);
                else if (window)
                    window->BringToFront(token);
            },
            Qt::QueuedConnection);
    } else if (line == PosixRemoteWindow::kForegroundRequest) {
        QMetaObject::invokeMethod(
            window.data(), [window] { window->BringToFront(); }, Qt::QueuedConnection);
    } else if (line.starts_with(PosixRemoteWindow::kActivatePrefix) &&
               PosixRemoteWindow::IsActivationToken(line.substr(PosixRemoteWindow::kActivatePrefix.size()))) {
        const QByteArray token =
            QByteArray::fromStdString(std::string(line.substr(PosixRemoteWindow::kActivatePrefix.size())));
        QMetaObject::invokeMethod(
            window.data(), [window, token] { window->BringToFront(token); }, Qt::QueuedConnection);
    } else if (line == PosixRemoteWindow::ShowRequest(kSwShowDefault)) {
        QMetaObject::invokeMethod(
            window.data(), [window] { window->ShowWindow(kSwShowDefault); }, Qt::QueuedConnection);
    } else if (line == PosixRemoteWindow::PostRequest(kWmTrayNotify, 0, kWmLButtonDblClk)) {
        QMetaObject::invokeMethod(
            window.data(), [window] { window->DeliverMessage(kWmTrayNotify, 0, kWmLButtonDblClk); },
            Qt::QueuedConnection);
    }
}

} // namespace Platform
