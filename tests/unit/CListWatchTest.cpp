// SPDX-License-Identifier: MIT
#include "app/CListWatch.h"

#include "config/ListFile.h"
#include "config/ListFileReader.h"
#include "tests/fake/FakePort.h"
#include "vorn/ContentHash.h"
#include "vorn/RegularFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("quillrun-watch-" + std::to_string(random()));
            std::error_code error;
            if (fs::create_directory(candidate, error))
                m_path = candidate;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

class RecordingListEvents : public IListFileEvents {
public:
    void OnListFileChanged(ListFileSnapshot&& snapshot) override
    {
        calls.push_back("Changed");
        changes.push_back(std::move(snapshot));
    }
    void OnListFileGone() override { calls.push_back("Gone"); }
    void OnListFileUnreadable() override { calls.push_back("Unreadable"); }
    void OnConflictCopy(const std::string& path) override { calls.push_back("Copy " + path); }

    std::vector<std::string> calls;
    std::vector<ListFileSnapshot> changes;
};

using Entries = std::vector<Config::ListFileEntry>;

Entries EntriesNamed(std::initializer_list<std::string> names)
{
    Entries entries;
    for (const std::string& name : names)
        entries.push_back({"/usr/bin/" + name, "/tmp", name, "--" + name});
    return entries;
}

std::string ReadBytes(const fs::path& path)
{
    std::string bytes;
    EXPECT_TRUE(Vorn::ReadRegularFile(path.string(), Vorn::LinkPolicy::Refuse, 1u << 26, bytes)) << path;
    return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CListWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_listPath = m_folder.Path() / "List.xml";
    }

    // The bytes of a list file holding `entries`, as the program saves it.
    std::string ListBytes(const Entries& entries)
    {
        const fs::path scratch = m_folder.Path() / ".scratch";
        EXPECT_TRUE(Config::SaveListFile(scratch.string(), std::span<const Config::ListFileEntry>(entries)));
        std::string bytes = ReadBytes(scratch);
        fs::remove(scratch);
        return bytes;
    }

    // The list file as the window loaded it, watched from then on.
    void StartWatching(const Entries& entries)
    {
        const std::string bytes = ListBytes(entries);
        WriteBytes(m_listPath, bytes);
        m_watch.WatchListFile(m_listPath.string(), Vorn::ContentHash(bytes));
    }

    // The folder's notification of an entry, as the system would give it.
    void Notify(const std::string& name = "List.xml")
    {
        if (m_port.folderWatch && m_port.folderWatch->notifies)
            m_port.folderWatch->events.OnFolderChanged(name);
    }

    // A sync client's way: a hidden temporary file renamed over the list file.
    void RenameIn(const std::string& bytes)
    {
        const fs::path temporary = m_folder.Path() / ".List.xml.tmp";
        WriteBytes(temporary, bytes);
        fs::rename(temporary, m_listPath);
        Notify();
    }

    void Rewrite(const std::string& bytes)
    {
        WriteBytes(m_listPath, bytes);
        Notify();
    }

    std::vector<std::string> Changes() const { return m_events.calls; }

    TempFolder m_folder;
    fs::path m_listPath;
    Fake::FakeWindowSystem m_port;
    RecordingListEvents m_events;
    CListWatch m_watch{m_port, m_events, [this] { return m_port.loop.now; }};
};

using Strings = std::vector<std::string>;

TEST_F(CListWatchTest, OwnSaveTellsNothing)
{
    StartWatching(EntriesNamed({"a"}));
    const std::string saved = ListBytes(EntriesNamed({"a", "b"}));
    RenameIn(saved);
    m_watch.WatchListFile(m_listPath.string(), Vorn::ContentHash(saved));
    m_port.AdvanceTime(3000);
    EXPECT_EQ(Changes(), Strings{});
    EXPECT_GE(m_watch.ContentReads(), 1u);
}

class CListWatchSameContentTest : public CListWatchTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CListWatchSameContentTest, TellsNothing)
{
    const Entries entries = EntriesNamed({"a", "b"});
    StartWatching(entries);
    const std::string bytes = ListBytes(entries);
    if (GetParam() == "Touch") {
        fs::last_write_time(m_listPath, fs::last_write_time(m_listPath) + std::chrono::seconds(5));
        Notify();
    } else if (GetParam() == "IdenticalRewrite") {
        Rewrite(bytes);
    } else {
        RenameIn(bytes);
    }
    m_port.AdvanceTime(5000);
    EXPECT_EQ(Changes(), Strings{});
    // The file was looked at, and found the same.
    EXPECT_GE(m_watch.ContentReads(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Writes, CListWatchSameContentTest,
                         ::testing::Values("Touch", "IdenticalRewrite", "IdenticalRenameIn"));

TEST_F(CListWatchTest, RenameInOfNewContentIsOneChange)
{
    StartWatching(EntriesNamed({"a"}));
    const Entries theirs = EntriesNamed({"a", "x"});
    const std::string bytes = ListBytes(theirs);
    RenameIn(bytes);
    m_port.AdvanceTime(CListWatch::kSettleMilliseconds - 1);
    EXPECT_EQ(Changes(), Strings{}) << "read before the file settled";
    m_port.AdvanceTime(10000);
    ASSERT_EQ(Changes(), Strings{"Changed"});
    const ListFileSnapshot& snapshot = m_events.changes[0];
    EXPECT_EQ(snapshot.bytes, bytes);
    EXPECT_EQ(snapshot.hash, Vorn::ContentHash(bytes));
    ASSERT_EQ(snapshot.entries.size(), 2u);
    EXPECT_EQ(snapshot.entries[1].Name, "x");
    EXPECT_EQ(snapshot.entries[1].Parameter, "--x");
}

TEST_F(CListWatchTest, PollAloneSeesAChangeWithinItsBound)
{
    m_port.folderNotifications = false;
    StartWatching(EntriesNamed({"a"}));
    EXPECT_FALSE(m_watch.HasNotification());
    RenameIn(ListBytes(EntriesNamed({"a", "y"})));
    m_port.AdvanceTime(CListWatch::kPollMilliseconds + CListWatch::kSettleMilliseconds);
    EXPECT_EQ(Changes(), Strings{"Changed"});
}

TEST_F(CListWatchTest, TornWriteThatBecomesWholeIsOneChange)
{
    StartWatching(EntriesNamed({"a"}));
    const std::string whole = ListBytes(EntriesNamed({"a", "b", "c"}));
    Rewrite(whole.substr(0, whole.size() / 2));
    m_port.AdvanceTime(CListWatch::kSettleMilliseconds + CListWatch::kRetryMilliseconds);
    EXPECT_EQ(Changes(), Strings{});
    Rewrite(whole);
    m_port.AdvanceTime(10000);
    ASSERT_EQ(Changes(), Strings{"Changed"});
    EXPECT_EQ(m_events.changes[0].entries.size(), 3u);
}

TEST_F(CListWatchTest, FileThatNeverParsesIsToldOnceUntilItParsesAgain)
{
    StartWatching(EntriesNamed({"a"}));
    Rewrite("<ShortCutList><Item");
    m_port.AdvanceTime(CListWatch::kRetryForMilliseconds - 100);
    EXPECT_EQ(Changes(), Strings{}) << "told before the retries ended";
    m_port.AdvanceTime(2000);
    EXPECT_EQ(Changes(), Strings{"Unreadable"});
    Rewrite("still not a list");
    m_port.AdvanceTime(10000);
    EXPECT_EQ(Changes(), Strings{"Unreadable"});
    RenameIn(ListBytes(EntriesNamed({"b"})));
    m_port.AdvanceTime(2000);
    Rewrite("broken again");
    m_port.AdvanceTime(10000);
    EXPECT_EQ(Changes(), (Strings{"Unreadable", "Changed", "Unreadable"}));
}

struct BadContentRow {
    std::string what;
    std::string bytes;
};

class CListWatchBadContentTest : public CListWatchTest, public ::testing::WithParamInterface<BadContentRow> {};

TEST_P(CListWatchBadContentTest, IsUnreadableNeverAnEmptyList)
{
    StartWatching(EntriesNamed({"a"}));
    RenameIn(GetParam().bytes);
    m_port.AdvanceTime(10000);
    EXPECT_EQ(Changes(), Strings{"Unreadable"});
    EXPECT_TRUE(m_events.changes.empty());
}

INSTANTIATE_TEST_SUITE_P(Contents, CListWatchBadContentTest,
                         ::testing::Values(BadContentRow{"Empty", ""}, BadContentRow{"NotXml", "not a list"},
                                           BadContentRow{"OtherRoot", "<?xml version=\"1.0\"?><Other/>"},
                                           BadContentRow{"CutShort", "<?xml version=\"1.0\"?><ShortCutList><Item Na"}),
                         [](const ::testing::TestParamInfo<BadContentRow>& info) { return info.param.what; });

TEST_F(CListWatchTest, FileOverTheCapIsUnreadableWithoutBeingRead)
{
    StartWatching(EntriesNamed({"a"}));
    fs::resize_file(m_listPath, Config::kMaxListFileSize + 1);
    Notify();
    m_port.AdvanceTime(10000);
    EXPECT_EQ(Changes(), Strings{"Unreadable"});
    EXPECT_EQ(m_watch.ContentReads(), 0u);
}

TEST_F(CListWatchTest, DeletedIsGoneOnceThenWrittenAgainIsAChange)
{
    StartWatching(EntriesNamed({"a"}));
    fs::remove(m_listPath);
    Notify();
    m_port.AdvanceTime(20000);
    EXPECT_EQ(Changes(), Strings{"Gone"});
    RenameIn(ListBytes(EntriesNamed({"a", "z"})));
    m_port.AdvanceTime(2000);
    EXPECT_EQ(Changes(), (Strings{"Gone", "Changed"}));
}

TEST_F(CListWatchTest, DeleteThenRenameInWithinTheRetriesIsOnlyAChange)
{
    StartWatching(EntriesNamed({"a"}));
    fs::remove(m_listPath);
    Notify();
    m_port.AdvanceTime(1000);
    RenameIn(ListBytes(EntriesNamed({"a", "w"})));
    m_port.AdvanceTime(10000);
    EXPECT_EQ(Changes(), Strings{"Changed"});
}

TEST_F(CListWatchTest, FloodIsReadAboutOnceASecondAndNeverStarves)
{
    StartWatching(EntriesNamed({"a"}));
    // A writer that puts another list in place every 10 ms for 5 s.
    constexpr int kFloodMilliseconds = 5000;
    for (int elapsed = 0; elapsed < kFloodMilliseconds; elapsed += 10) {
        RenameIn(ListBytes(EntriesNamed({"a", "n" + std::to_string(elapsed)})));
        m_port.AdvanceTime(10);
    }
    const uint64_t reads = m_watch.ContentReads();
    EXPECT_GE(reads, 4u) << "a writer without pause starved the reads";
    EXPECT_LE(reads, 7u);
    m_port.AdvanceTime(2000);
    EXPECT_LE(m_watch.ContentReads(), reads + 2);
    EXPECT_GE(m_events.changes.size(), 4u);
}

TEST_F(CListWatchTest, IdleWatchWakesOnlyForItsPoll)
{
    StartWatching(EntriesNamed({"a"}));
    m_port.AdvanceTime(60000);
    EXPECT_EQ(m_watch.ContentReads(), 0u);
    ASSERT_EQ(m_port.ActiveTimers(), 1u);
    for (const Fake::FakeTimer* timer : m_port.loop.timers) {
        if (timer->active) {
            EXPECT_TRUE(timer->repeating);
            EXPECT_EQ(timer->interval, CListWatch::kPollMilliseconds);
        }
    }
}

TEST_F(CListWatchTest, StopWatchingEndsEveryTimerAndEvent)
{
    StartWatching(EntriesNamed({"a"}));
    Rewrite(ListBytes(EntriesNamed({"q"})));
    m_watch.StopWatching();
    EXPECT_EQ(m_port.ActiveTimers(), 0u);
    EXPECT_EQ(m_port.folderWatch->folder, "");
    m_port.AdvanceTime(5000);
    EXPECT_EQ(Changes(), Strings{});
}

TEST_F(CListWatchTest, AnotherPathIsWatchedInstead)
{
    StartWatching(EntriesNamed({"a"}));
    const fs::path other = m_folder.Path() / "sub";
    fs::create_directory(other);
    const std::string bytes = ListBytes(EntriesNamed({"o"}));
    WriteBytes(other / "Other.xml", bytes);
    m_watch.WatchListFile((other / "Other.xml").string(), Vorn::ContentHash(bytes));
    EXPECT_EQ(fs::path(m_port.folderWatch->folder), other / "");
    RenameIn(ListBytes(EntriesNamed({"not watched"})));
    m_port.AdvanceTime(5000);
    EXPECT_EQ(Changes(), Strings{});
    WriteBytes(other / "Other.xml", ListBytes(EntriesNamed({"o", "p"})));
    m_port.folderWatch->events.OnFolderChanged("Other.xml");
    m_port.AdvanceTime(1000);
    EXPECT_EQ(Changes(), Strings{"Changed"});
}

TEST_F(CListWatchTest, FolderThatLostItsNotificationIsWatchedAgain)
{
    m_port.folderNotifications = false;
    StartWatching(EntriesNamed({"a"}));
    ASSERT_FALSE(m_watch.HasNotification());
    // The folder gives notifications again (it was moved back, or the system has room for the watch again).
    m_port.folderWatch->notifies = true;
    m_port.AdvanceTime(CListWatch::kFolderScanMilliseconds);
    EXPECT_TRUE(m_watch.HasNotification());
    const int watches = m_port.folderWatch->watches;
    m_port.AdvanceTime(10000);
    EXPECT_EQ(m_port.folderWatch->watches, watches) << "a folder that notifies was watched again";

    // The folder moved away: its watch ended, and the folder now at the list's path is watched.
    m_port.folderWatch->events.OnFolderChanged("");
    EXPECT_EQ(m_port.folderWatch->watches, watches + 1);
    EXPECT_EQ(fs::path(m_port.folderWatch->folder), m_folder.Path() / "");
}

TEST_F(CListWatchTest, ConflictCopyIsToldOnceWhenSettled)
{
    StartWatching(EntriesNamed({"a"}));
    const fs::path copy = m_folder.Path() / "List.sync-conflict-20240102-030405-ABCDEF7.xml";
    WriteBytes(copy, ListBytes(EntriesNamed({"c"})));
    Notify(copy.filename().string());
    WriteBytes(m_folder.Path() / "Notes (conflicted copy 2024-01-02 030405).xml", "other file");
    Notify("Notes (conflicted copy 2024-01-02 030405).xml");
    m_port.AdvanceTime(CListWatch::kSettleMilliseconds - 1);
    EXPECT_EQ(Changes(), Strings{});
    m_port.AdvanceTime(1);
    EXPECT_EQ(Changes(), Strings{"Copy " + copy.string()});
    Notify(copy.filename().string());
    m_port.AdvanceTime(10000);
    EXPECT_EQ(Changes(), Strings{"Copy " + copy.string()});
}

struct CopySeenRow {
    std::string what;
    bool notifications;
    bool presentAtStart;
    bool overflow;
    int withinMilliseconds;
};

class CListWatchCopySeenTest : public CListWatchTest, public ::testing::WithParamInterface<CopySeenRow> {};

TEST_P(CListWatchCopySeenTest, CopyWithoutItsOwnEventIsFound)
{
    const CopySeenRow& row = GetParam();
    m_port.folderNotifications = row.notifications;
    const fs::path copy = m_folder.Path() / "List (Jo's conflicted copy 2024-01-02).xml";
    if (row.presentAtStart)
        WriteBytes(copy, "copy");
    StartWatching(EntriesNamed({"a"}));
    if (!row.presentAtStart)
        WriteBytes(copy, "copy");
    if (row.overflow)
        Notify("");
    m_port.AdvanceTime(row.withinMilliseconds);
    EXPECT_EQ(Changes(), Strings{"Copy " + copy.string()});
    m_port.AdvanceTime(20000);
    EXPECT_EQ(Changes(), Strings{"Copy " + copy.string()});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CListWatchCopySeenTest,
    ::testing::Values(CopySeenRow{"AtStart", true, true, false, CListWatch::kSettleMilliseconds},
                      CopySeenRow{"AfterOverflow", true, false, true, CListWatch::kSettleMilliseconds},
                      CopySeenRow{"ByScanWithoutNotification", false, false, false,
                                  CListWatch::kFolderScanMilliseconds + CListWatch::kPollMilliseconds +
                                      CListWatch::kSettleMilliseconds}),
    [](const ::testing::TestParamInfo<CopySeenRow>& info) { return info.param.what; });

#ifndef _WIN32
// A mount that serves its files' metadata from a cache for 3 s and gives no notification of writes made below it,
// as network and user-space file systems do; the test is skipped where bindfs cannot mount.
class CachingMount {
public:
    CachingMount(const fs::path& source, const fs::path& mountPoint) : m_mountPoint(mountPoint)
    {
        fs::create_directories(mountPoint);
        const std::string command = "bindfs -o attr_timeout=3,entry_timeout=3 '" + source.string() + "' '" +
                                    mountPoint.string() + "' 2>/dev/null";
        m_mounted = std::system(command.c_str()) == 0;
    }
    ~CachingMount()
    {
        if (m_mounted) {
            EXPECT_EQ(std::system(("fusermount -u '" + m_mountPoint.string() + "'").c_str()), 0);
        }
    }
    bool Mounted() const { return m_mounted; }

private:
    fs::path m_mountPoint;
    bool m_mounted = false;
};

TEST_F(CListWatchTest, MountWithStaleMetadataIsReadEveryOtherPoll)
{
    const fs::path source = m_folder.Path() / "source";
    fs::create_directory(source);
    const std::string loaded = ListBytes(EntriesNamed({"a", "b"}));
    WriteBytes(source / "List.xml", loaded);
    CachingMount mount(source, m_folder.Path() / "mount");
    if (!mount.Mounted())
        GTEST_SKIP() << "bindfs cannot mount here";
    const fs::path list = m_folder.Path() / "mount" / "List.xml";
    m_watch.WatchListFile(list.string(), Vorn::ContentHash(loaded));
    // Another machine's write of a list of the same size: the mount's cached size and time stay as they were.
    const std::string theirs = ListBytes(EntriesNamed({"a", "c"}));
    ASSERT_EQ(theirs.size(), loaded.size());
    WriteBytes(source / "List.xml", theirs);
    m_port.AdvanceTime(CListWatch::kStaleContentReadMilliseconds);
    ASSERT_EQ(Changes(), Strings{"Changed"});
    EXPECT_EQ(m_events.changes[0].entries[1].Name, "c");
}
#endif

} // namespace
