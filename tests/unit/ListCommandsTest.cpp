// SPDX-License-Identifier: MIT
#include "app/ListCommands.h"
#include "app/CQuillrunDlg.h"
#include "config/ListFile.h"
#include "config/SettingRecord.h"
#include "tests/fake/FakePort.h"
#include "vorn/CAtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Not in the window's order, so the command must put it in that order as the window does.
const std::vector<Config::ListFileEntry> kList = {
    {"/bin/zeta", "", "Zeta", ""},
    {"/usr/bin/editor", "/work/", "editor", "-n 'a b'"},
    {"/usr/bin/Editor", "", "Editor", "upper"},
    {"/bin/apple", "", "apple pie", ""},
    {"", "", "Empty", ""},
    {"/bin/bag", "", "가방", "bag"},
};

class ListCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_start = fs::path(testing::TempDir()) / ("quillrun-commands-" + std::to_string(::getpid()));
        fs::remove_all(m_start);
        fs::create_directories(m_start);
        m_previous = fs::current_path();
        fs::current_path(m_start);
        m_list = (m_start / "list.xml").string();
        ASSERT_TRUE(Config::SaveListFile(m_list, std::span<const Config::ListFileEntry>(kList)));
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        fs::remove_all(m_start);
    }
    void Record(const std::string& list)
    {
        fs::create_directories("CFG");
        Vorn::CAtomicFile record;
        ASSERT_TRUE(record.Open(Config::kSettingRecordPath, Vorn::CAtomicFile::Target::OwnFile));
        ASSERT_TRUE(Config::WriteSettingRecord(record, list));
    }
    CommandOutcome Run(const std::string& file, const std::string& name, CUsage* usage = nullptr)
    {
        return RunNamed(
            file, name,
            [this] {
                ++m_shellsAsked;
                return &m_shell;
            },
            usage);
    }

    fs::path m_start;
    fs::path m_previous;
    std::string m_list;
    Fake::CallLog m_log;
    Fake::FakeShell m_shell{m_log};
    int m_shellsAsked = 0;
};

TEST_F(ListCommandsTest, ListsTheNamesInTheWindowsOrderFromTheRecordOrTheFile)
{
    const std::string names = "apple pie\nEditor\neditor\nEmpty\nZeta\n가방\n";
    // Names that sort alike are in the order the window gives them: the file's reversed.
    EXPECT_EQ(ListNames(m_list).output, names);
    Record(m_list);
    const CommandOutcome outcome = ListNames("");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, names);
    EXPECT_EQ(outcome.error, "");
}

struct MatchCase {
    const char* name;
    std::string text;
    std::string output;
};

class MatchNamesTest : public ListCommandsTest, public testing::WithParamInterface<MatchCase> {};

TEST_P(MatchNamesTest, PrintsTheFoundNamesBestFirst)
{
    const MatchCase& c = GetParam();
    const CommandOutcome outcome = MatchNames(m_list, c.text, nullptr);
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(outcome.status, c.output.empty() ? 1 : 0);
    EXPECT_EQ(outcome.error, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchNamesTest,
                         testing::Values(MatchCase{"PrefixThenListOrder", "edit", "Editor\neditor\n"},
                                         MatchCase{"WordOfTheName", "PIE", "apple pie\n"},
                                         MatchCase{"PathOrParameters", "bag", "가방\n"},
                                         MatchCase{"KoreanKeys", "rkqkd", "가방\n"},
                                         MatchCase{"BandsThenLength", "e", "Empty\nEditor\neditor\nZeta\napple pie\n"},
                                         MatchCase{"NothingFound", "zzz", ""}),
                         [](const testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

TEST_F(ListCommandsTest, StartsCountedByRunOrderMatchWithinABand)
{
    CUsage usage;
    EXPECT_EQ(MatchNames(m_list, "edit", &usage).output, "Editor\neditor\n");
    // A start that fails counts nothing.
    m_shell.nextOpenResult = Platform::OpenResult::Failed(Platform::OpenResult::Failure::Path, "No such file");
    EXPECT_EQ(Run(m_list, "editor", &usage).status, 1);
    EXPECT_EQ(MatchNames(m_list, "edit", &usage).output, "Editor\neditor\n");
    m_shell.nextOpenResult = Platform::OpenResult::Started();
    // The list named by the record is the same list as the one given by its path.
    Record(m_list);
    ASSERT_EQ(Run("", "editor", &usage).status, 0);
    EXPECT_EQ(MatchNames(m_list, "edit", &usage).output, "editor\nEditor\n");
    EXPECT_EQ(MatchNames("", "edit", &usage).output, "editor\nEditor\n");
    EXPECT_TRUE(fs::is_regular_file(kUsagePath));
}

struct RunCase {
    const char* name;
    std::string runName;
    std::string opened; // the shell's call, or empty when nothing is started
    std::string errorPart;
};

class RunNamedTest : public ListCommandsTest, public testing::WithParamInterface<RunCase> {};

TEST_P(RunNamedTest, StartsTheOneMatchingEntryAsTheRunButtonDoes)
{
    const RunCase& c = GetParam();
    const CommandOutcome outcome = Run(m_list, c.runName);
    EXPECT_EQ(outcome.output, "");
    if (c.opened.empty()) {
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.error.find(c.errorPart), std::string::npos) << outcome.error;
        EXPECT_TRUE(m_log.empty());
    } else {
        EXPECT_EQ(outcome.status, 0) << outcome.error;
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(m_log, Fake::CallLog{c.opened});
    }
    EXPECT_EQ(m_shellsAsked, c.opened.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunNamedTest,
                         testing::Values(RunCase{"ExactName", "editor", "Open /usr/bin/editor|-n 'a b'|/work/", ""},
                                         RunCase{"ExactNameOfTheOther", "Editor", "Open /usr/bin/Editor|upper|", ""},
                                         RunCase{"OneMatchWithoutCase", "APPLE PIE", "Open /bin/apple||", ""},
                                         RunCase{"Korean", "가방", "Open /bin/bag|bag|", ""},
                                         RunCase{"TwoMatchWithoutCase", "EDITOR", "",
                                                 "matches 2 entries: 'Editor' 'editor'"},
                                         RunCase{"NoSuchName", "apple", "", "no entry named 'apple'"},
                                         RunCase{"NoPath", "Empty", "", std::string(kMsgNoPath)}),
                         [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

TEST_F(ListCommandsTest, FailuresSayWhyAndStartNothing)
{
    // No record, and no list file given.
    CommandOutcome outcome = Run("", "Zeta");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.error.find("no list"), std::string::npos) << outcome.error;
    EXPECT_EQ(ListNames("").status, 1);

    // A list that does not load, named by the record or given.
    Record((m_start / "missing.xml").string());
    outcome = ListNames("");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.error.find("missing.xml"), std::string::npos) << outcome.error;
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(Run("missing.xml", "Zeta").status, 1);
    EXPECT_EQ(m_shellsAsked, 0);

    // A start that fails says what the window would.
    const auto failed = Platform::OpenResult::Failed(Platform::OpenResult::Failure::Path, "No such file");
    m_shell.nextOpenResult = failed;
    outcome = Run(m_list, "zeta");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.error, RunFailureMessage("/bin/zeta", "", failed) + "\n");
}

} // namespace

namespace {

// The kept versions of a list that other writers changed, as --history and --restore see them.
class ListHistoryTest : public ListCommandsTest {
protected:
    static std::string Bytes(const std::vector<Config::ListFileEntry>& entries)
    {
        const std::string scratch = "scratch.xml";
        EXPECT_TRUE(Config::SaveListFile(scratch, std::span<const Config::ListFileEntry>(entries)));
        std::vector<Config::ListFileEntry> read;
        std::string bytes;
        EXPECT_TRUE(Config::LoadListFile(scratch, read, bytes));
        fs::remove(scratch);
        return bytes;
    }

    int64_t m_now = 1'800'000'000; // 2027-01-15 08:00:00 UTC
    CListStore m_store{kListStoreFolder, [this] { return m_now; }};
};

TEST_F(ListHistoryTest, ListsEachVersionNewestFirstWithWhatTheListLacks)
{
    std::vector<Config::ListFileEntry> older = kList;
    older.push_back({"/bin/lost", "", "lost", "-v"});
    ASSERT_TRUE(m_store.KeepVersion(m_list, Bytes(older)));
    m_now += 60;
    ASSERT_TRUE(m_store.KeepVersion(m_list, Bytes(kList)));
    const CommandOutcome outcome = ListHistory(m_list, m_store);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "1  2027-01-15 08:01:00 UTC  0 the list lacks\n"
                              "2  2027-01-15 08:00:00 UTC  1 the list lacks\n"
                              "    lost\t/bin/lost -v\n");
}

TEST_F(ListHistoryTest, AListWithoutVersionsSaysSo)
{
    const CommandOutcome outcome = ListHistory(m_list, m_store);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, "");
    EXPECT_NE(outcome.error.find("no versions"), std::string::npos);
}

TEST_F(ListHistoryTest, RestoreMergesTheMissingEntriesBackIntoTheFile)
{
    std::vector<Config::ListFileEntry> older = kList;
    older.push_back({"/bin/lost", "", "lost", ""});
    older.push_back({"/bin/lost", "", "lost", ""});
    ASSERT_TRUE(m_store.KeepVersion(m_list, Bytes(older)));
    // Since then the list changed: an entry was added, which a restore keeps.
    std::vector<Config::ListFileEntry> now = kList;
    now.push_back({"/bin/new", "", "new", ""});
    ASSERT_TRUE(Config::SaveListFile(m_list, std::span<const Config::ListFileEntry>(now)));

    const CommandOutcome restored = RestoreVersion(m_list, 1, m_store);
    EXPECT_EQ(restored.status, 0) << restored.error;
    EXPECT_NE(restored.output.find("2 entries of version 1"), std::string::npos) << restored.output;
    std::vector<Config::ListFileEntry> read;
    ASSERT_TRUE(Config::LoadListFile(m_list, read));
    EXPECT_EQ(read.size(), kList.size() + 3);
    EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const auto& e) { return e.Name == "lost"; }), 2);
    EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const auto& e) { return e.Name == "new"; }), 1);

    const CommandOutcome again = RestoreVersion(m_list, 1, m_store);
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.output.find("holds every entry"), std::string::npos);
}

TEST_F(ListHistoryTest, RestoreOfAVersionNotKeptFails)
{
    ASSERT_TRUE(m_store.KeepVersion(m_list, Bytes(kList)));
    const CommandOutcome outcome = RestoreVersion(m_list, 2, m_store);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.error.find("no version 2"), std::string::npos);
}

TEST_F(ListHistoryTest, TheRecordsListIsUsedWithoutFile)
{
    Record(m_list);
    ASSERT_TRUE(m_store.KeepVersion(m_list, Bytes({{"/bin/x", "", "x", ""}})));
    const CommandOutcome outcome = ListHistory("", m_store);
    EXPECT_NE(outcome.output.find("    x\t/bin/x\n"), std::string::npos) << outcome.output;
}

} // namespace
