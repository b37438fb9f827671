// SPDX-License-Identifier: MIT
// One running copy per user: the POSIX lock and look-up, plus the listening side. The first window of the copy
// that holds the lock listens on a local socket beside it, open to this user alone, for the hand-over requests of
// later starts, while the window lives.
#pragma once

#include "platform/posix/PosixInstanceRegistry.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <string_view>

class QLocalServer;
class QLocalSocket;

namespace Platform {

class QtDialogWindow;
class QtQuickWindow;

class QtInstanceRegistry : public PosixInstanceRegistry {
public:
    explicit QtInstanceRegistry(std::chrono::milliseconds handOverWait = kHandOverWait);
    // Listens for what `looked` found: the lock it took makes this registry's first window the one later starts find.
    explicit QtInstanceRegistry(PosixInstanceRegistry&& looked);
    ~QtInstanceRegistry() override;

    // Makes `window` findable under its caption, when this registry holds a lock; only the first window is.
    void Publish(QtDialogWindow& window);
    bool IsListening() const { return m_server != nullptr; }
    // Where later starts' requests for the quick window go, while it lives; without one they bring back the
    // published window instead.
    void PublishQuickWindow(QtQuickWindow& window);

private:
    struct Connection;

    void StopListening();
    void AcceptConnections();
    void ReadRequests(QLocalSocket& socket, Connection& connection);
    void HandleRequest(QLocalSocket& socket, std::string_view line);

    std::unique_ptr<QLocalServer> m_server;
    QPointer<QtDialogWindow> m_window;
    QPointer<QtQuickWindow> m_quickWindow;
};

} // namespace Platform
