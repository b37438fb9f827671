// SPDX-License-Identifier: MIT
#include "app/Usage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks how starts of shortcuts are counted in a file and turned into weights for ordering them.
// Each check builds a fresh CUsage on the same relative path, so what one call counted reaches the
// next only through the file. The fixture moves the process into a folder of its own, which places
// that file there, and supplies the clock through m_now, so a test sets the time before it counts
// or asks. The parameterised suites cover ageing, what identifies an entry, and damaged files.
constexpr int64_t kStart = 1'800'000'000;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;

// Weights come back in this order, and the cases name entries by index. The third holds a tab, a
// line end and backslashes, which the file itself uses to part fields, end records and escape.
const std::vector<ShortcutEntry> kEntries = {
    {"Terminal", "", "/usr/bin/xterm", "/home"},
    {"Editor", "-n", "/usr/bin/gedit", ""},
    {"탭\t과 줄\n바꿈 \\", "a\tb", "/opt/x y", "/tmp"},
};

class UsageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = fs::path(testing::TempDir()) / ("quillrun-usage-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left, so that no old
        // counts are read.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        m_list = (m_folder / "list.xml").string();
    }
    void TearDown() override
    {
        // The process leaves the folder before it is deleted; a current folder that is gone would
        // break later relative paths.
        fs::current_path(m_previous);
        fs::remove_all(m_folder);
    }

    // The clock captures the fixture and not a time, so it gives m_now as it stands when CUsage
    // asks.
    CUsage Usage(double maxTotal = CUsage::kDefaultMaxTotal)
    {
        return CUsage(
            m_file.string(), [this] { return m_now; }, maxTotal);
    }
    std::vector<double> Weights() { return Usage().Weights(m_list, kEntries); }
    void Write(const std::string& text)
    {
        fs::create_directories(m_file.parent_path());
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it. Binary mode keeps the line ends as given.
        std::ofstream(m_file, std::ios::binary) << text;
    }
    std::string Read() const
    {
        std::ifstream in(m_file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
    fs::path m_previous;
    fs::path m_file = fs::path("CFG") / "Usage.dat";
    std::string m_list;
    int64_t m_now = kStart;
};

// Starts (entry, seconds after the first), then the weights a given time after the first start.
struct AgingCase {
    // Becomes part of the test's name, so it must be unique in its suite and hold only letters and
    // digits.
    const char* name;
    std::vector<std::pair<size_t, int64_t>> starts;
    // Seconds after kStart, not after the last start.
    int64_t askedAfter;
    std::vector<double> expected;
};

// UsageTest already derives from testing::Test, so the parameter comes in through the interface
// class instead of TestWithParam.
class UsageAgingTest : public UsageTest, public testing::WithParamInterface<AgingCase> {};

TEST_P(UsageAgingTest, RecentStartsWeighMore)
{
    const AgingCase& c = GetParam();
    for (const auto& [entry, after] : c.starts) {
        m_now = kStart + after;
        ASSERT_TRUE(Usage().Count(m_list, kEntries[entry]));
    }
    m_now = kStart + c.askedAfter;
    EXPECT_EQ(Weights(), c.expected);
}

// The weight is the count times a factor for the age of the last start: 4 under an hour, 2 under a
// day, 0.5 under a week, 0.25 from then on. Each limit belongs to the older step: exactly 3600
// seconds gives 2. Three starts within 30 seconds give 3 * 4 = 12. Two starts 30 days apart, asked
// about at the second, give 2 * 4 = 8, because only the last one sets the age.
INSTANTIATE_TEST_SUITE_P(Cases, UsageAgingTest,
                         testing::Values(AgingCase{"NeverStarted", {}, 0, {0, 0, 0}},
                                         AgingCase{"WithinTheHour", {{0, 0}}, kHour - 1, {4, 0, 0}},
                                         AgingCase{"WithinTheDay", {{0, 0}}, kHour, {2, 0, 0}},
                                         AgingCase{"WithinTheWeek", {{0, 0}}, kDay, {0.5, 0, 0}},
                                         AgingCase{"Older", {{0, 0}}, 7 * kDay, {0.25, 0, 0}},
                                         AgingCase{"StartsAdd", {{1, 0}, {1, 10}, {1, 20}}, 30, {0, 12, 0}},
                                         AgingCase{"TheLastStartDates", {{1, 0}, {1, 30 * kDay}}, 30 * kDay, {0, 8, 0}},
                                         AgingCase{"TabsLineEndsAndBackslashesKept", {{2, 0}, {0, 0}}, 0, {4, 0, 4}}),
                         [](const testing::TestParamInfo<AgingCase>& info) { return std::string(info.param.name); });

TEST_F(UsageTest, PassingTheCapScalesAllDownAndDropsTheSmallest)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Usage(10).Count(m_list, kEntries[0]));
    // Ten starts reach the cap of 10 without passing it, so nothing is scaled: 10 * 4 = 40.
    EXPECT_EQ(Weights()[0], 40);
    ASSERT_TRUE(Usage(10).Count(m_list, kEntries[1]));
    const std::vector<double> weights = Weights();
    // The eleventh start makes the total 11, and all counts are multiplied by 9/11. Ten becomes
    // about 8.18, which weighs about 32.73.
    EXPECT_NEAR(weights[0], 4 * 10 * 9.0 / 11, 1e-9);
    EXPECT_EQ(weights[1], 0); // 9/11 of one start is dropped
}

// An entry counts only with the same list file and all four values.
struct KeyCase {
    const char* name;
    ShortcutEntry asked;
    std::string list; // empty: the counted list
    double expected;
};

class UsageKeyTest : public UsageTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(UsageKeyTest, KeyedByListAndFourValues)
{
    const KeyCase& c = GetParam();
    ASSERT_TRUE(Usage().Count(m_list, kEntries[0]));
    // Relative lists resolve against the fixture's folder, where m_list lies too. Neither the list
    // file nor the folder "sub" is ever created, so matching the paths cannot depend on their
    // existing.
    const std::string list = c.list.empty() ? m_list : c.list;
    EXPECT_EQ(Usage().Weights(list, std::vector<ShortcutEntry>{c.asked})[0], c.expected);
}

// The changed values differ in one field each, the name only in the case of its first letter, and
// a single difference is enough for a weight of 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageKeyTest,
    testing::Values(KeyCase{"Same", kEntries[0], "", 4}, KeyCase{"SameListByRelativePath", kEntries[0], "list.xml", 4},
                    KeyCase{"SameListByDottedPath", kEntries[0], "./sub/../list.xml", 4},
                    KeyCase{"OtherList", kEntries[0], "other.xml", 0},
                    KeyCase{"OtherName", {"terminal", "", "/usr/bin/xterm", "/home"}, "", 0},
                    KeyCase{"OtherParameters", {"Terminal", "-e", "/usr/bin/xterm", "/home"}, "", 0},
                    KeyCase{"OtherPath", {"Terminal", "", "/usr/bin/uxterm", "/home"}, "", 0},
                    KeyCase{"OtherFolder", {"Terminal", "", "/usr/bin/xterm", "/"}, "", 0}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// A file that cannot be read loses the order and nothing else: it is begun anew at the next start.
struct DamagedCase {
    const char* name;
    std::string text;
};

class UsageDamagedTest : public UsageTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(UsageDamagedTest, IgnoredThenWrittenAnew)
{
    // Terminal counted twice and Editor once, a minute ago, in a sound file. The file writes a backslash (in a
    // Windows path) as two.
    std::string list;
    for (const char c : m_list)
        list += c == '\\' ? std::string("\\\\") : std::string(1, c);
    // A header line, then a record of seven tab-separated fields: count, time of the last start,
    // list, name, parameters, path and folder. The empty parameters leave two tabs in a row.
    const std::string sound =
        "Quillrun usage 1\n2\t" + std::to_string(kStart - 60) + "\t" + list + "\tTerminal\t\t/usr/bin/xterm\t/home\n";
    Write(sound);
    // Two starts a minute ago weigh 2 * 4 = 8. Without this check, the zeros below could come from
    // a record that never matched.
    ASSERT_EQ(Weights(), (std::vector<double>{8, 0, 0})) << "the sound file must be read";

    Write(GetParam().text);
    EXPECT_EQ(Weights(), (std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(Usage().Count(m_list, kEntries[1]));
    // Only the new start counts: Editor has 1 * 4, and nothing of Terminal returns.
    EXPECT_EQ(Weights(), (std::vector<double>{0, 4, 0}));
    EXPECT_TRUE(Read().starts_with("Quillrun usage 1\n"));
}

// The first literal is split because E is a hexadecimal digit and would otherwise be taken into
// the escape before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageDamagedTest,
    testing::Values(DamagedCase{"Garbage", "\x7f"
                                           "ELF\x01\x02"},
                    DamagedCase{"Empty", ""}, DamagedCase{"NoHeader", "2\t0\ta\tb\tc\td\te\n"},
                    DamagedCase{"CutOff", "Quillrun usage 1\n2\t1800000000\t/l.xml\tTerminal\t\t/usr/bi"},
                    DamagedCase{"MissingField", "Quillrun usage 1\n2\t1800000000\t/l.xml\tTerminal\t/usr/bin\n"},
                    DamagedCase{"BadCount", "Quillrun usage 1\nnan\t1800000000\ta\tb\tc\td\te\n"},
                    DamagedCase{"NegativeCount", "Quillrun usage 1\n-3\t1800000000\ta\tb\tc\td\te\n"},
                    DamagedCase{"BadEscape", "Quillrun usage 1\n2\t1800000000\ta\\q\tb\tc\td\te\n"},
                    DamagedCase{"NewerVersion", "Quillrun usage 2\nwhatever a newer program writes\n"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
TEST_F(UsageTest, ASymbolicLinkIsNeitherReadNorWrittenThrough)
{
    const fs::path target = m_folder / "elsewhere.dat";
    const std::string counted =
        "Quillrun usage 1\n2\t" + std::to_string(kStart) + "\t" + m_list + "\tTerminal\t\t/usr/bin/xterm\t/home\n";
    std::ofstream(target, std::ios::binary) << counted;
    fs::create_directories(m_file.parent_path());
    fs::create_symlink(target, m_file);

    // The target is a sound file whose record would give Terminal 8, so zeros show that the link
    // was not followed.
    EXPECT_EQ(Weights(), (std::vector<double>{0, 0, 0}));
    ASSERT_TRUE(Usage().Count(m_list, kEntries[1]));
    // Saving puts a regular file in the link's place, readable and writable by the owner alone.
    EXPECT_FALSE(fs::is_symlink(m_file));
    EXPECT_EQ(fs::status(m_file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(target, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), counted);
}
#endif

TEST_F(UsageTest, ASaveThatFailsOnlyReportsIt)
{
    // With a file named CFG in the way, the folder for the usage file cannot be made, so Count
    // returns false and no start is kept.
    std::ofstream("CFG") << "a file where the folder would be";
    EXPECT_FALSE(Usage().Count(m_list, kEntries[0]));
    EXPECT_EQ(Weights(), (std::vector<double>{0, 0, 0}));
}

} // namespace
