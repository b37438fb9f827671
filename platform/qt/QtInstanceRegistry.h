// SPDX-License-Identifier: MIT
// One running copy per user: a lock file held for the life of the process marks it, and the copy's main window
// listens on a local socket beside the lock, open to this user alone, for the requests of later copies.
#pragma once

#include "platform/IInstanceRegistry.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <string_view>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace Platform {

class QtDialogWindow;

class QtInstanceRegistry : public IInstanceRegistry {
public:
    QtInstanceRegistry();
    ~QtInstanceRegistry() override;
    QtInstanceRegistry(const QtInstanceRegistry&) = delete;
    QtInstanceRegistry& operator=(const QtInstanceRegistry&) = delete;

    bool CreateMutex(std::string_view name) override;
    // The lock stays held until the process ends, as a handle kept open would.
    void ReleaseMutex() override;
    std::unique_ptr<IRemoteWindow> FindWindow(std::string_view className, std::string_view title) override;

    // Makes `window` findable under its caption, when this process holds a lock; only the first window is.
    void Publish(QtDialogWindow& window);
    bool IsListening() const { return m_server != nullptr; }

    // The private folder of locks and sockets: $XDG_RUNTIME_DIR when it is this user's and closed to others,
    // else <fallbackParent>/quillrun-<uid>, made when missing and checked; empty when neither is safe.
    static QString RuntimeDirectory();
    static QString RuntimeDirectory(const char* xdgRuntimeDir, const QString& fallbackParent);

private:
    struct Connection;

    void AcceptConnections();
    void ReadRequests(QLocalSocket& socket, Connection& connection);
    void HandleRequest(QLocalSocket& socket, std::string_view line);

    QString m_directory; // where the locks were taken
    std::vector<int> m_lockFds;
    std::unique_ptr<QLocalServer> m_server;
    QPointer<QtDialogWindow> m_window;
};

} // namespace Platform
