// SPDX-License-Identifier: MIT
#include "vorn/FolderLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class FolderLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testing::TempDir()) / ("quillrun-folder-lock-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "a");
        fs::create_directories(m_folder / "b");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Folder(const char* name) const { return (m_folder / name).string(); }

    // Whether a lock of `folder` taken on another thread (another holder, as another copy would be) was held.
    static bool HeldElsewhere(const std::string& folder, int waitMilliseconds)
    {
        return std::async(std::launch::async,
                          [&] {
                              const Vorn::CFolderLock lock(folder, waitMilliseconds);
                              return lock.Held();
                          })
            .get();
    }

    fs::path m_folder;
};

TEST_F(FolderLockTest, OneHolderAtATimeAndTheLockGoesWithItsHolder)
{
    {
        const Vorn::CFolderLock lock(Folder("a"), 0);
        ASSERT_TRUE(lock.Held());
        EXPECT_FALSE(HeldElsewhere(Folder("a"), 50));
        EXPECT_TRUE(HeldElsewhere(Folder("b"), 0)) << "another folder's lock is its own";
    }
    EXPECT_TRUE(HeldElsewhere(Folder("a"), 0));
}

TEST_F(FolderLockTest, AWaiterGetsTheLockOnceItsHolderLetsGo)
{
    std::promise<void> taken;
    std::atomic<bool> released{false};
    std::thread holder([&] {
        const Vorn::CFolderLock lock(Folder("a"), 0);
        taken.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
    });
    taken.get_future().wait();
    const Vorn::CFolderLock lock(Folder("a"), 10'000);
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(released) << "held while the other holder still had it";
    holder.join();
}

} // namespace
