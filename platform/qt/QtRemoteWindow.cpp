// SPDX-License-Identifier: MIT
#include "platform/qt/QtRemoteWindow.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace Platform {

namespace {

constexpr int kTimeoutMs = 1000;

} // namespace

QtRemoteWindow::QtRemoteWindow(std::unique_ptr<QLocalSocket> socket) : m_socket(std::move(socket))
{}

QtRemoteWindow::~QtRemoteWindow()
{
    m_socket->disconnectFromServer();
}

bool QtRemoteWindow::IsIconic()
{
    if (!Send("iconic?\n"))
        return false;
    const QDeadlineTimer deadline(kTimeoutMs);
    while (!m_socket->canReadLine()) {
        if (deadline.hasExpired() || !m_socket->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return m_socket->readLine() == "1\n";
}

void QtRemoteWindow::ShowWindow(int showCommand)
{
    Send("show " + QByteArray::number(showCommand) + '\n');
}

void QtRemoteWindow::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    Send("post " + QByteArray::number(message) + ' ' + QByteArray::number(static_cast<qulonglong>(wParam)) + ' ' +
         QByteArray::number(static_cast<qlonglong>(lParam)) + '\n');
}

void QtRemoteWindow::SetForegroundWindow()
{
    Send("foreground\n");
}

bool QtRemoteWindow::Send(const QByteArray& line)
{
    if (m_socket->state() != QLocalSocket::ConnectedState || m_socket->write(line) != line.size())
        return false;
    // No event loop runs for this socket: the line is in the other copy's hands only once written out.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(kTimeoutMs))
            return false;
    }
    return true;
}

} // namespace Platform
