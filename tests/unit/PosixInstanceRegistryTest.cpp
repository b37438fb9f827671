// SPDX-License-Identifier: MIT
#include "platform/posix/PosixInstanceRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Platform::PosixInstanceRegistry;

namespace {

// Checks, with real sockets and file locks, how a start learns whether it is the first copy.
// CreateMutex returns false to the registry that gets the lock and true to one that finds it
// taken; FindWindow then deals with the holder. A null window alone doesn't tell how the wait
// ended, so the tests also ask HoldsLock and let a fresh registry try the same name. The fixture
// moves XDG_RUNTIME_DIR to a new folder, so no lock or socket of a running copy is touched.
constexpr std::string_view kDialogClass = "#32770";
constexpr std::string_view kTitle = "Quillrun";

// A socket bound at `path` that may listen but never answers: what a killed copy leaves (closed), or a copy being
// killed holds (listening).
int SilentSocket(const std::string& path, bool listening)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the bound of one byte less keep the path terminated; a longer path is
    // cut without an error.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding alone creates the socket file, and connections to it are refused. After listen the
    // kernel queues connections by itself, so a client connects although nothing here calls
    // accept.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 8) != 0))
        return -1;
    return fd;
}

// Each test in a private runtime folder of its own.
class InstanceRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_oldRuntime = old;
        std::string pattern = (fs::path(testing::TempDir()) / "quillrun-instances-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the pattern has to be a
        // modifiable string.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_runtime = pattern;
        ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1), 0);
        ASSERT_EQ(PosixInstanceRegistry::RuntimeDirectory(), m_runtime);
    }
    void TearDown() override
    {
        if (m_oldRuntime)
            ::setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_runtime, ignored);
    }

    std::string SocketPath() const { return PosixInstanceRegistry::SocketPath(m_runtime, kTitle); }
    // The forked child locks this file itself, so the name must match the one
    // CreateMutex("Quillrun") uses; otherwise the start would find its lock free.
    std::string LockPath() const { return m_runtime + "/Quillrun.lock"; }

    std::string m_runtime;
    // Empty when the variable was not set, which TearDown must restore by unsetting it, not by
    // setting an empty text.
    std::optional<std::string> m_oldRuntime;
};

struct SilentHolderCase {
    const char* name;
    bool socketFile;
    // Read only when socketFile is true.
    bool listening;
};

class SilentHolderTest : public InstanceRegistryTest, public testing::WithParamInterface<SilentHolderCase> {};

// A holder that keeps the lock and never answers is given up after the wait: this start runs as a copy of its
// own, without the lock.
TEST_P(SilentHolderTest, IsGivenUpAfterTheWait)
{
    const SilentHolderCase& c = GetParam();
    PosixInstanceRegistry holder;
    // The holder lives to the end of the test and so keeps the lock throughout. It has not bound
    // the socket path, which leaves it free for SilentSocket.
    ASSERT_FALSE(holder.CreateMutex("Quillrun"));
    int socket = -1;
    if (c.socketFile) {
        socket = SilentSocket(SocketPath(), c.listening);
        ASSERT_GE(socket, 0);
        // Closing a bound Unix socket leaves its file in place, which gives the case of a file
        // with nobody behind it.
        if (!c.listening) {
            ::close(socket);
            socket = -1;
        }
    }

    PosixInstanceRegistry starting(std::chrono::milliseconds(300));
    ASSERT_TRUE(starting.CreateMutex("Quillrun"));
    EXPECT_EQ(starting.FindWindow(kDialogClass, kTitle), nullptr);
    EXPECT_FALSE(starting.HoldsLock());
    EXPECT_TRUE(PosixInstanceRegistry().CreateMutex("Quillrun"));
    if (socket >= 0)
        ::close(socket);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentHolderTest,
                         testing::Values(SilentHolderCase{"NoSocket", false, false},
                                         SilentHolderCase{"KilledCopysSocketFile", true, false},
                                         SilentHolderCase{"SocketThatNeverAnswers", true, true}),
                         [](const testing::TestParamInfo<SilentHolderCase>& info) { return info.param.name; });

// The holder is killed with SIGKILL while a later start waits on it, its socket still taking connections that it
// never serves: the start takes the lock and becomes the first copy.
TEST_F(InstanceRegistryTest, KilledHolderMakesTheWaitingStartTheFirstCopy)
{
    // Both paths are built before the fork, because building strings allocates memory and the
    // child must not do that.
    const std::string lockPath = LockPath();
    const std::string socketPath = SocketPath();
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls in the child: the test process may have threads.
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
            ::_exit(1);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), std::min(socketPath.size(), sizeof address.sun_path - 1));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char mark = 0;
    // The child writes its byte only once it holds the lock and listens. With the parent's write
    // end closed, a child that exits early makes this read return 0 instead of blocking.
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    ::close(ready[0]);

    // Uses the default wait, which must last longer than the 300 ms below or the start would give
    // up before the kill.
    PosixInstanceRegistry starting;
    ASSERT_TRUE(starting.CreateMutex("Quillrun"));
    auto found = std::async(std::launch::async, [&starting] { return starting.FindWindow(kDialogClass, kTitle); });
    // Kept in a variable and checked after the kill, so that the child is ended and reaped
    // whatever the result.
    const bool waited = found.wait_for(std::chrono::milliseconds(300)) == std::future_status::timeout;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    EXPECT_TRUE(waited);
    EXPECT_EQ(found.get(), nullptr);
    EXPECT_TRUE(starting.HoldsLock());
    EXPECT_EQ(starting.Directory(), m_runtime);
    EXPECT_TRUE(PosixInstanceRegistry().CreateMutex("Quillrun"));
}

TEST_F(InstanceRegistryTest, MovedRegistryKeepsTheLockUntilItEnds)
{
    std::optional<PosixInstanceRegistry> looked(std::in_place);
    ASSERT_FALSE(looked->CreateMutex("Quillrun"));
    // The moved-from registry is destroyed next, while the new one lives: its destructor must not
    // release the lock it gave away.
    std::optional<PosixInstanceRegistry> kept(std::in_place, std::move(*looked));
    looked.reset();
    EXPECT_FALSE(looked.has_value());
    EXPECT_TRUE(kept->HoldsLock());
    EXPECT_EQ(kept->Directory(), m_runtime);
    EXPECT_TRUE(PosixInstanceRegistry().CreateMutex("Quillrun"));
    kept.reset();
    EXPECT_FALSE(PosixInstanceRegistry().CreateMutex("Quillrun"));
}

} // namespace
