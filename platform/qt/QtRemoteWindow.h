// SPDX-License-Identifier: MIT
// The main window of another running copy, reached over its local socket: one text line per request.
#pragma once

#include "platform/IInstanceRegistry.h"

#include <QByteArray>

#include <memory>

class QLocalSocket;

namespace Platform {

class QtRemoteWindow : public IRemoteWindow {
public:
    // `socket` is connected.
    explicit QtRemoteWindow(std::unique_ptr<QLocalSocket> socket);
    ~QtRemoteWindow() override;

    // False also when the other copy does not answer within a second.
    bool IsIconic() override;
    void ShowWindow(int showCommand) override;
    void PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void SetForegroundWindow() override;

private:
    bool Send(const QByteArray& line);

    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace Platform
