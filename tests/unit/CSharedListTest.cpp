// SPDX-License-Identifier: MIT
#include "app/CSharedList.h"

#include "app/ListMerge.h"
#include "app/ShortcutList.h"
#include "config/ListFile.h"
#include "vorn/ContentHash.h"
#include "vorn/FolderLock.h"
#include "vorn/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

ShortcutEntry E(const std::string& name)
{
    return ShortcutEntry(name, "", "/bin/" + name, "/bin");
}

std::vector<ShortcutEntry> L(std::initializer_list<const char*> names)
{
    std::vector<ShortcutEntry> entries;
    for (const char* name : names)
        entries.push_back(E(name));
    SortShortcuts(entries);
    return entries;
}

std::vector<std::string> Names(const std::vector<ShortcutEntry>& entries)
{
    std::vector<std::string> names;
    for (const ShortcutEntry& entry : entries)
        names.push_back(entry.Name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> N(std::initializer_list<const char*> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CSharedListTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testing::TempDir()) / ("quillrun-shared-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "synced");
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        m_list = (m_folder / "synced" / "list.xml").string();
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        fs::remove_all(m_folder);
    }

    // Another writer that merges nothing: the list file replaced with `entries`.
    static void Write(const std::string& path, const std::vector<ShortcutEntry>& entries)
    {
        ASSERT_TRUE(Config::SaveListFile(path, std::span<const ShortcutEntry>(entries)));
    }
    static std::vector<ShortcutEntry> Read(const std::string& path)
    {
        std::vector<Config::ListFileEntry> read;
        EXPECT_TRUE(Config::LoadListFile(path, read));
        return ShortcutsOfListFile(std::move(read));
    }
    // The list loaded by `shared` from a file that held `entries`.
    std::vector<ShortcutEntry> Loaded(CSharedList& shared, const std::vector<ShortcutEntry>& entries)
    {
        Write(m_list, entries);
        std::vector<ShortcutEntry> ours;
        EXPECT_TRUE(shared.Load(m_list, ours));
        return ours;
    }
    static void Add(std::vector<ShortcutEntry>& ours, const char* name)
    {
        ours.push_back(E(name));
        SortShortcuts(ours);
    }
    ListFileSnapshot Snapshot(const std::vector<ShortcutEntry>& entries)
    {
        Write(m_list, entries);
        ListFileSnapshot snapshot;
        std::string bytes;
        EXPECT_TRUE(Config::LoadListFile(m_list, snapshot.entries, bytes));
        snapshot.hash = Vorn::ContentHash(bytes);
        snapshot.bytes = std::move(bytes);
        return snapshot;
    }

    fs::path m_folder;
    fs::path m_previous;
    std::string m_list;
    CListStore m_store{kListStoreFolder, [] { return int64_t{1'800'000'000}; }};
};

TEST_F(CSharedListTest, LoadMakesWhatWasReadTheBase)
{
    CSharedList shared(m_store);
    const std::vector<ShortcutEntry> ours = Loaded(shared, L({"b", "a"}));
    EXPECT_EQ(Names(ours), N({"a", "b"}));
    EXPECT_EQ(shared.Path(), m_list);
    EXPECT_EQ(shared.BaseHash(), Vorn::ContentHash(ReadBytes(m_list)));
    EXPECT_EQ(m_store.Base(m_list), ReadBytes(m_list));
}

TEST_F(CSharedListTest, ASaveOverAnUnchangedFileMergesNothing)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b"}));
    ours.erase(ours.begin());
    const CSharedList::SaveOutcome saved = shared.Save(ours);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved.merged);
    EXPECT_EQ(Names(Read(m_list)), N({"b"}));
    EXPECT_EQ(shared.BaseHash(), Vorn::ContentHash(ReadBytes(m_list)));
}

// Saves of changes made here copy the lines of the entries their file shares with the last one written: each file is
// still what a save from nothing writes, and the base follows, so that another writer's removal after them is merged
// as a removal.
TEST_F(CSharedListTest, SavesOfChangesHereWriteWhatAFullSaveWritesAndKeepTheirBase)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = L({"b", "d", "f"});
    ASSERT_TRUE(shared.SaveAs(m_list, ours));
    const std::string plain = (m_folder / "plain.xml").string();
    const auto change = [&](const char* what, auto&& edit) {
        SCOPED_TRACE(what);
        edit();
        SortShortcuts(ours);
        const CSharedList::SaveOutcome saved = shared.Save(ours);
        ASSERT_TRUE(saved);
        EXPECT_FALSE(saved.merged);
        Write(plain, ours);
        EXPECT_EQ(ReadBytes(m_list), ReadBytes(plain));
        EXPECT_EQ(shared.BaseHash(), Vorn::ContentHash(ReadBytes(m_list)));
    };
    change("added at the front", [&] { ours.push_back(E("a")); });
    change("added inside", [&] { ours.push_back(E("c")); });
    change("added at the end", [&] { ours.push_back(E("g")); });
    change("a duplicate", [&] { ours.push_back(E("d")); });
    change("changed", [&] { ours[3].Parameter = "--changed"; });
    change("removed", [&] { ours.erase(ours.begin() + 1); });
    change("all removed", [&] { ours.clear(); });
    change("added to none", [&] { ours = L({"a", "e"}); });

    Write(m_list, L({"e", "x"})); // another writer removed a and added x
    Add(ours, "y");
    const CSharedList::SaveOutcome saved = shared.Save(ours);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.merged);
    EXPECT_EQ(Names(Read(m_list)), N({"e", "x", "y"}));
}

TEST_F(CSharedListTest, AFileChangedBeforeTheSaveIsMergedFirst)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b"}));
    Write(m_list, L({"a", "b", "x"})); // another copy added x
    Add(ours, "y");
    const CSharedList::SaveOutcome saved = shared.Save(ours);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.merged);
    EXPECT_EQ(saved.before, 3u);
    EXPECT_EQ(saved.after, 4u);
    EXPECT_EQ(Names(ours), N({"a", "b", "x", "y"}));
    EXPECT_EQ(Names(Read(m_list)), N({"a", "b", "x", "y"}));
    EXPECT_EQ(shared.BaseHash(), Vorn::ContentHash(ReadBytes(m_list)));
}

TEST_F(CSharedListTest, ASaveThatMergesARemovalKeepsTheVersionReplaced)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b"}));
    const std::string before = ReadBytes(m_list);
    Write(m_list, L({"a"})); // a writer that merges nothing dropped b
    Add(ours, "c");
    ASSERT_TRUE(shared.Save(ours));
    EXPECT_EQ(Names(Read(m_list)), N({"a", "c"}));
    const std::vector<KeptListVersion> history = m_store.History(m_list);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].bytes, before);
}

TEST_F(CSharedListTest, ALoadOfAnotherListForgetsTheBasesOfTheFirst)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"x", "y"}));
    Add(ours, "z");
    ASSERT_TRUE(shared.Save(ours));
    const std::string other = (m_folder / "synced" / "other.xml").string();
    Write(other, L({"a"}));
    ASSERT_TRUE(shared.Load(other, ours));
    // A copy that shares entries only with the first list's bases: nothing known, so it only adds.
    const std::string copy = (m_folder / "synced" / "other.sync-conflict-20260101-120000-ABCDEFG.xml").string();
    Write(copy, L({"x"}));
    ASSERT_EQ(shared.MergeConflictCopy(copy, ours), std::optional<size_t>(1));
    EXPECT_EQ(Names(Read(other)), N({"a", "x"}));
}

TEST_F(CSharedListTest, AFileChangedBetweenTheCheckAndTheRenameIsMergedAgain)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b"}));
    int checks = 0;
    shared.SetBeforeLastCheck([&] {
        // Another writer's rename lands in the window of the first two saves' attempts.
        if (++checks == 1)
            Write(m_list, L({"a", "b", "x"}));
        else if (checks == 2)
            Write(m_list, L({"b", "x", "z"}));
    });
    Add(ours, "y");
    const CSharedList::SaveOutcome saved = shared.Save(ours);
    ASSERT_TRUE(saved);
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(saved.merged);
    EXPECT_EQ(Names(Read(m_list)), N({"b", "x", "y", "z"})) << "x and z added, a removed elsewhere, y added here";
}

TEST_F(CSharedListTest, ASaveWaitsForAnotherCopyOnThisMachineThatIsReplacingTheFile)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    Add(ours, "ours");
    // Another copy holds the folder while it replaces the file (after its own check, as its save does).
    std::promise<void> holding;
    std::thread other([&] {
        const Vorn::CFolderLock lock(Vorn::FolderOfPath(m_list), 0);
        holding.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Write(m_list, L({"a", "theirs"}));
    });
    holding.get_future().wait();
    const CSharedList::SaveOutcome saved = shared.Save(ours);
    other.join();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.merged);
    EXPECT_EQ(Names(Read(m_list)), N({"a", "ours", "theirs"}));
}

TEST_F(CSharedListTest, AFileThatNeverStopsMovingIsNotWrittenOver)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    int checks = 0;
    shared.SetBeforeLastCheck([&] {
        ++checks;
        std::vector<ShortcutEntry> theirs = L({"a"});
        theirs.push_back(E("t" + std::to_string(checks)));
        Write(m_list, theirs);
    });
    Add(ours, "y");
    const CSharedList::SaveOutcome saved = shared.Save(ours);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.result.status, Config::ListFileStatus::Declined);
    EXPECT_EQ(checks, CSharedList::kSaveAttempts);
    EXPECT_EQ(Names(Read(m_list)), N({"a", "t8"}));
    // Each writer's version dropped the one before it; ours keeps its own change.
    EXPECT_EQ(Names(ours), N({"a", "t7", "y"}));
}

TEST_F(CSharedListTest, AFileGoneIsWrittenAgainByTheNextChange)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b"}));
    fs::remove(m_list);
    Add(ours, "c");
    const CSharedList::SaveOutcome saved = shared.Save(ours);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved.merged);
    EXPECT_EQ(Names(Read(m_list)), N({"a", "b", "c"}));
}

struct UnreadableCase {
    const char* name;
    std::string bytes;
};

class CSharedListUnreadableTest : public CSharedListTest, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(CSharedListUnreadableTest, AFileThatDoesNotParseIsNotWrittenOverUntilItParsesAgain)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    fs::remove(m_list);
    std::ofstream(m_list, std::ios::binary) << GetParam().bytes;
    Add(ours, "b");
    const CSharedList::SaveOutcome refused = shared.Save(ours);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.unreadable);
    EXPECT_EQ(ReadBytes(m_list), GetParam().bytes);
    EXPECT_EQ(Names(ours), N({"a", "b"}));

    Write(m_list, L({"a", "x"}));
    ASSERT_TRUE(shared.Save(ours));
    EXPECT_EQ(Names(Read(m_list)), N({"a", "b", "x"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CSharedListUnreadableTest,
    testing::Values(UnreadableCase{"Empty", ""}, UnreadableCase{"NotXml", "<<< half a file"},
                    UnreadableCase{"CutShort", "<?xml version=\"1.0\"?>\r\n<ShortCutList>\r\n\t<ShortCut Path = \""},
                    UnreadableCase{"NoList", "<?xml version=\"1.0\"?><Other/>"},
                    UnreadableCase{"OverTheSizeCap", std::string(Config::kMaxListFileSize + 1, ' ')}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

TEST_F(CSharedListTest, SaveAsReplacesThePickedFileAndMakesItCurrent)
{
    CSharedList shared(m_store);
    (void)Loaded(shared, L({"a"}));
    const std::string picked = (m_folder / "picked.xml").string();
    Write(picked, L({"z"}));
    ASSERT_TRUE(shared.SaveAs(picked, L({"a", "b"})));
    EXPECT_EQ(Names(Read(picked)), N({"a", "b"})) << "a plain replace: z is not merged in";
    EXPECT_EQ(shared.Path(), picked);
    EXPECT_EQ(shared.BaseHash(), Vorn::ContentHash(ReadBytes(picked)));
    EXPECT_EQ(Names(Read(m_list)), N({"a"}));
}

TEST_F(CSharedListTest, AChangeFromElsewhereIsMergedAndWhatItDroppedIsKept)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b"}));
    const std::string replaced = ReadBytes(m_list);
    ListFileSnapshot theirs = Snapshot(L({"a", "c"}));
    const uint64_t hash = theirs.hash;
    const CSharedList::TakeOutcome taken = shared.Take(std::move(theirs), ours);
    EXPECT_TRUE(taken.changed);
    EXPECT_TRUE(taken.kept);
    EXPECT_FALSE(taken.rewrite.has_value()) << "the file holds the merge already";
    EXPECT_EQ(Names(ours), N({"a", "c"}));
    EXPECT_EQ(shared.BaseHash(), hash);
    const std::vector<KeptListVersion> history = m_store.History(m_list);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].bytes, replaced);
}

TEST_F(CSharedListTest, AChangeThatOnlyAddsKeepsNothing)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    const CSharedList::TakeOutcome taken = shared.Take(Snapshot(L({"a", "c"})), ours);
    EXPECT_TRUE(taken.changed);
    EXPECT_FALSE(taken.kept);
    EXPECT_TRUE(m_store.History(m_list).empty());
}

TEST_F(CSharedListTest, TheSameBytesAgainChangeNothing)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    const CSharedList::TakeOutcome taken = shared.Take(Snapshot(L({"a"})), ours);
    EXPECT_FALSE(taken.changed);
    EXPECT_EQ(Names(ours), N({"a"}));
}

TEST_F(CSharedListTest, AMergeThatHoldsMoreThanTheFileIsWrittenBack)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    Add(ours, "b"); // a change whose save has not happened yet
    const CSharedList::TakeOutcome taken = shared.Take(Snapshot(L({"a", "c"})), ours);
    ASSERT_TRUE(taken.rewrite.has_value());
    EXPECT_TRUE(*taken.rewrite);
    EXPECT_EQ(Names(Read(m_list)), N({"a", "b", "c"}));
}

TEST_F(CSharedListTest, AConflictCopyIsMergedWithTheBaseItGrewFromAndMovedOut)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b", "c"}));
    Add(ours, "d");
    ASSERT_TRUE(shared.Save(ours));
    // The other machine removed b and added e to the version before d.
    const std::string copy = (m_folder / "synced" / "list.sync-conflict-20260101-120000-ABCDEFG.xml").string();
    Write(copy, L({"a", "c", "e"}));
    const std::optional<size_t> cameIn = shared.MergeConflictCopy(copy, ours);
    ASSERT_TRUE(cameIn.has_value());
    EXPECT_EQ(*cameIn, 1u);
    EXPECT_EQ(Names(ours), N({"a", "c", "d", "e"}));
    EXPECT_EQ(Names(Read(m_list)), N({"a", "c", "d", "e"}));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(fs::exists(m_folder / "CFG" / "Conflicts" / fs::path(copy).filename()));
}

TEST_F(CSharedListTest, AConflictCopyOfTheVersionThatLostIsMergedWithTheVersionBeforeBoth)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a", "b", "c"}));
    Add(ours, "d");
    ASSERT_TRUE(shared.Save(ours));
    // The other machine's version won: it removed b and added e, and d came back as the conflict copy.
    ASSERT_TRUE(shared.Take(Snapshot(L({"a", "c", "e"})), ours).changed);
    EXPECT_EQ(Names(ours), N({"a", "c", "e"}));
    const std::string copy = (m_folder / "synced" / "list (Someone's conflicted copy 2026-01-01).xml").string();
    Write(copy, L({"a", "b", "c", "d"}));
    const std::optional<size_t> cameIn = shared.MergeConflictCopy(copy, ours);
    ASSERT_TRUE(cameIn.has_value());
    EXPECT_EQ(*cameIn, 1u);
    EXPECT_EQ(Names(Read(m_list)), N({"a", "c", "d", "e"}));
}

TEST_F(CSharedListTest, AConflictCopyThatSharesNothingKnownAddsOnlyAndNeverOverwritesAMovedCopy)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    const std::string name = "list (conflicted copy 2026-01-01 120000).xml";
    fs::create_directories(m_folder / "CFG" / "Conflicts");
    std::ofstream(m_folder / "CFG" / "Conflicts" / name) << "moved before";
    const std::string copy = (m_folder / "synced" / name).string();
    Write(copy, L({"x", "y"}));
    const std::optional<size_t> cameIn = shared.MergeConflictCopy(copy, ours);
    ASSERT_TRUE(cameIn.has_value());
    EXPECT_EQ(*cameIn, 2u);
    EXPECT_EQ(Names(Read(m_list)), N({"a", "x", "y"}));
    EXPECT_EQ(ReadBytes(m_folder / "CFG" / "Conflicts" / name), "moved before");
    EXPECT_TRUE(fs::exists(m_folder / "CFG" / "Conflicts" / (name + ".1")));
}

#ifndef _WIN32
// Wine makes no symbolic links.
TEST_F(CSharedListTest, AConflictCopyThatIsALinkIsLeftAlone)
{
    CSharedList shared(m_store);
    std::vector<ShortcutEntry> ours = Loaded(shared, L({"a"}));
    const std::string target = (m_folder / "elsewhere.xml").string();
    Write(target, L({"x"}));
    const fs::path copy = m_folder / "synced" / "list.sync-conflict-20260101-120000-ABCDEFG.xml";
    fs::create_symlink(target, copy);
    EXPECT_FALSE(shared.MergeConflictCopy(copy.string(), ours).has_value());
    EXPECT_EQ(Names(ours), N({"a"}));
    EXPECT_TRUE(fs::is_symlink(copy));
}
#endif

} // namespace
