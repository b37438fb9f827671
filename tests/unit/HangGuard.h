// SPDX-License-Identifier: MIT
// Ends the test program with a message when the code under test blocks for longer than a generous limit, so that a
// regression that makes it wait (on a FIFO, say) fails instead of hanging the test run. POSIX systems only.
#pragma once

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace TestSupport {

class HangGuard {
public:
    // `what` names what blocked in the message; it must outlive the guard.
    explicit HangGuard(const char* what, unsigned seconds = 30)
    {
        s_what = what;
        struct sigaction action {};
        action.sa_handler = OnAlarm;
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &m_previous);
        alarm(seconds);
    }
    ~HangGuard()
    {
        alarm(0);
        sigaction(SIGALRM, &m_previous, nullptr);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    static void OnAlarm(int)
    {
        static constexpr char kPrefix[] = "blocked: ";
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
        written = write(STDERR_FILENO, s_what, std::strlen(s_what));
        written = write(STDERR_FILENO, "\n", 1);
        _exit(1);
    }

    static inline const char* s_what = "";
    struct sigaction m_previous {};
};

} // namespace TestSupport
