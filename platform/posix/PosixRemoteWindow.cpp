// SPDX-License-Identifier: MIT
#include "platform/posix/PosixRemoteWindow.h"

#include "platform/posix/PosixInstanceRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr std::chrono::milliseconds kTimeout{1000};

// Waits until `socket` is ready for `events` or `until` has passed; false on the deadline.
bool WaitFor(int socket, short events, PosixRemoteWindow::Clock::time_point until)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - PosixRemoteWindow::Clock::now()).count();
        pollfd entry{socket, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::clamp<long long>(left, 0, 60000)));
        if (ready > 0)
            return true;
        if (ready == 0 && left <= 0)
            return false;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

std::string PosixRemoteWindow::ShowRequest(int showCommand)
{
    return "show " + std::to_string(showCommand);
}

std::string PosixRemoteWindow::PostRequest(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return "post " + std::to_string(message) + ' ' + std::to_string(wParam) + ' ' + std::to_string(lParam);
}

std::string PosixRemoteWindow::ActivateRequest(std::string_view token)
{
    return std::string(kActivatePrefix).append(token);
}

std::string PosixRemoteWindow::FindRequest(std::string_view token, std::string_view text)
{
    if (token.empty())
        return std::string(kFindPrefix).append(text);
    return std::string(kFindActivatePrefix).append(token).append(" ").append(text);
}

std::optional<PosixRemoteWindow::Find> PosixRemoteWindow::ParseFindRequest(std::string_view line)
{
    Find find;
    if (line.starts_with(kFindActivatePrefix)) {
        line.remove_prefix(kFindActivatePrefix.size());
        const size_t space = line.find(' ');
        if (space == std::string_view::npos || !IsActivationToken(line.substr(0, space)))
            return std::nullopt;
        find.token = line.substr(0, space);
        line.remove_prefix(space + 1);
    } else if (line.starts_with(kFindPrefix)) {
        line.remove_prefix(kFindPrefix.size());
    } else {
        return std::nullopt;
    }
    if (!IsFindText(line))
        return std::nullopt;
    find.text = line;
    return find;
}

bool PosixRemoteWindow::IsActivationToken(std::string_view token)
{
    return !token.empty() && token.size() <= kMaxActivationToken &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

std::string PosixRemoteWindow::StartActivationToken()
{
    return StartActivationToken(std::getenv("XDG_ACTIVATION_TOKEN"), std::getenv("DESKTOP_STARTUP_ID"));
}

std::string PosixRemoteWindow::StartActivationToken(const char* xdgActivationToken, const char* desktopStartupId)
{
    for (const char* token : {xdgActivationToken, desktopStartupId}) {
        if (token && IsActivationToken(token))
            return token;
    }
    return {};
}

std::unique_ptr<PosixRemoteWindow> PosixRemoteWindow::Connect(const std::string& path)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos)
        return nullptr;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return nullptr;
    // A local connection is made at once or not at all: refused where nothing listens (a killed copy's socket
    // file), EAGAIN while the listener's queue is full.
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !PosixInstanceRegistry::PeerIsThisUser(socket)) {
        ::close(socket);
        return nullptr;
    }
    return std::unique_ptr<PosixRemoteWindow>(new PosixRemoteWindow(socket));
}

PosixRemoteWindow::PosixRemoteWindow(int socket) : m_socket(socket)
{}

PosixRemoteWindow::~PosixRemoteWindow()
{
    ::close(m_socket);
}

bool PosixRemoteWindow::IsIconic()
{
    return AskIsIconic() && AwaitIsIconic(Clock::now() + kTimeout) == Reply::Iconic;
}

void PosixRemoteWindow::ShowWindow(int showCommand)
{
    Send(ShowRequest(showCommand));
}

void PosixRemoteWindow::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    Send(PostRequest(message, wParam, lParam));
}

void PosixRemoteWindow::SetForegroundWindow()
{
    const std::string token = StartActivationToken();
    Send(token.empty() ? std::string(kForegroundRequest) : ActivateRequest(token));
}

bool PosixRemoteWindow::OpenQuickWindow(std::string_view text)
{
    return IsFindText(text) && Send(FindRequest(StartActivationToken(), text));
}

bool PosixRemoteWindow::AskIsIconic()
{
    return Send(kIconicRequest);
}

PosixRemoteWindow::Reply PosixRemoteWindow::AwaitIsIconic(Clock::time_point until)
{
    for (;;) {
        const size_t end = m_received.find('\n');
        if (end != std::string::npos) {
            const bool iconic = m_received.compare(0, end, "1") == 0;
            m_received.erase(0, end + 1);
            return iconic ? Reply::Iconic : Reply::NotIconic;
        }
        char buffer[64];
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            m_received.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return Reply::Closed;
        if (errno != EINTR && !WaitFor(m_socket, POLLIN, until))
            return Reply::Pending;
    }
}

bool PosixRemoteWindow::Send(std::string_view request)
{
    std::string line(request);
    line += '\n';
    const Clock::time_point until = Clock::now() + kTimeout;
    size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL: a copy that went away must not end this one with SIGPIPE.
        const ssize_t written = ::send(m_socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (written > 0) {
            sent += static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(m_socket, POLLOUT, until))
            return false;
    }
    return true;
}

} // namespace Platform
