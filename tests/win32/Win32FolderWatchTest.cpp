// SPDX-License-Identifier: MIT
// The Win32 port's folder watch and timer on the thread's message loop: a rename into the folder, a write and a
// delete reach the events on this thread; timers fire once or again and again.
#include "platform/win32/Win32FolderWatch.h"
#include "platform/win32/Win32Timer.h"
#include "platform/win32/Win32WindowSystem.h"
#include "tests/win32/MessageLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecordingFolderEvents : public Platform::IFolderWatchEvents {
public:
    void OnFolderChanged(const std::string& name) override
    {
        EXPECT_EQ(std::this_thread::get_id(), thread) << "told on another thread";
        names.push_back(name);
    }
    bool Saw(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }

    std::thread::id thread = std::this_thread::get_id();
    std::vector<std::string> names;
};

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class Win32FolderWatchTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        std::random_device random;
        m_folder = fs::temp_directory_path() / ("quillrun-folder-watch-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directory(m_folder));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path m_folder;
    Platform::Win32WindowSystem m_windowSystem;
};

TEST_P(Win32FolderWatchTest, ChangeReachesTheEventsOnThisThread)
{
    const fs::path list = m_folder / "List.xml";
    Write(list, "old");
    RecordingFolderEvents events;
    std::unique_ptr<Platform::IFolderWatch> watch = m_windowSystem.CreateFolderWatch(events);
    ASSERT_TRUE(watch);
    ASSERT_TRUE(watch->Watch(m_folder.string()));
    if (GetParam() == "RenameIn") {
        Write(m_folder / ".List.xml.tmp", "new");
        fs::rename(m_folder / ".List.xml.tmp", list);
    } else if (GetParam() == "Write") {
        Write(list, "written");
    } else {
        fs::remove(list);
    }
    EXPECT_TRUE(DispatchUntil([&] { return events.Saw("List.xml"); }));

    // Once stopped, nothing of the folder comes: a marker in another folder watched afterwards is seen, and nothing
    // written to the first one before it.
    watch->Stop();
    Write(m_folder / "After.xml", "after the stop");
    const fs::path other = m_folder / "other";
    fs::create_directory(other);
    ASSERT_TRUE(watch->Watch(other.string()));
    Write(other / "marker", "");
    EXPECT_TRUE(DispatchUntil([&] { return events.Saw("marker"); }));
    EXPECT_FALSE(events.Saw("After.xml"));
}

INSTANTIATE_TEST_SUITE_P(Changes, Win32FolderWatchTest, ::testing::Values("RenameIn", "Write", "Delete"));

TEST(Win32FolderWatch, MissingFolderIsRefused)
{
    RecordingFolderEvents events;
    Platform::Win32FolderWatch watch(events);
    EXPECT_FALSE(watch.Watch((fs::temp_directory_path() / "quillrun-no-such-folder").string()));
}

TEST(Win32Timer, FiresOnceOrRepeatedly)
{
    Platform::Win32Timer once;
    Platform::Win32Timer repeating;
    int onceFired = 0;
    int repeatFired = 0;
    once.Start(10, false, [&] { ++onceFired; });
    repeating.Start(10, true, [&] { ++repeatFired; });
    EXPECT_TRUE(once.IsActive());
    EXPECT_TRUE(DispatchUntil([&] { return repeatFired >= 3; }));
    EXPECT_EQ(onceFired, 1);
    EXPECT_FALSE(once.IsActive());
    repeating.Stop();
    const int stoppedAt = repeatFired;
    // A stopped 10 ms timer would have fired by the time a 50 ms one started after it does.
    once.Start(50, false, [&] { ++onceFired; });
    EXPECT_TRUE(DispatchUntil([&] { return onceFired == 2; }));
    EXPECT_EQ(repeatFired, stoppedAt);
}

} // namespace
