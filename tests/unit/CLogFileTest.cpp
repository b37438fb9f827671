// SPDX-License-Identifier: MIT
#include "vorn/log/CLogFile.h"
#include "tests/unit/LogTestSupport.h"
#include "vorn/Path.h"
#include "vorn/log/LogConfig.h"
#include "vorn/log/WriterFault.h"

#include <gmock/gmock.h>

namespace {

using LogTest::At;
using LogTest::g_now;
using testing::ElementsAre;
using Vorn::LogRotation;

// Log files are text files of the platform.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

class CLogFileTest : public LogTest::LogFolderTest {
protected:
    const std::string m_folder = "logs";
    void SetUp() override
    {
        LogFolderTest::SetUp();
        std::filesystem::create_directory(m_folder);
    }
};

struct NameCase {
    const char* name;
    LogRotation rotation;
    std::string file;
};

class LogFileNameTest : public CLogFileTest, public testing::WithParamInterface<NameCase> {};

TEST_P(LogFileNameTest, NamesTheFileByProgramPeriodAndLevel)
{
    g_now = At(9, 5, 7, 42);
    Vorn::CLogFile file("Quillrun", "err", GetParam().rotation, m_folder);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.CurrentName(), "logs" + std::string(1, Vorn::kPathSeparator) + GetParam().file);
    file.Close();
    EXPECT_EQ(file.CurrentName(), "");
    EXPECT_THAT(Files(m_folder), ElementsAre(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(Rotations, LogFileNameTest,
                         testing::Values(NameCase{"EachMessage", LogRotation::EachMessage,
                                                  "Quillrun_20240131_090507_042.err"},
                                         NameCase{"Minute", LogRotation::Minute, "Quillrun_20240131_0905.err"},
                                         NameCase{"Hour", LogRotation::Hour, "Quillrun_20240131_09.err"},
                                         NameCase{"Day", LogRotation::Day, "Quillrun_20240131.err"}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST_F(CLogFileTest, HourChangeStartsANewFile)
{
    Vorn::CLogFile file("Quillrun", "log", LogRotation::Hour, m_folder);
    g_now = At(9, 59, 59, 998);
    file.Write(g_now, "before");
    g_now = At(10, 0, 0, 1);
    file.Write(g_now, "after");
    EXPECT_THAT(Files(m_folder), ElementsAre("Quillrun_20240131_09.log", "Quillrun_20240131_10.log"));
    EXPECT_THAT(Lines("logs/Quillrun_20240131_09.log"), ElementsAre("09:59:59,998\tbefore"));
    EXPECT_THAT(Lines("logs/Quillrun_20240131_10.log"), ElementsAre("10:00:00,001\tafter"));
}

TEST_F(CLogFileTest, MessageFromAnEarlierHourGoesToTheFileOfNow)
{
    Vorn::CLogFile file("Quillrun", "log", LogRotation::Hour, m_folder);
    g_now = At(10, 0, 0, 3);
    file.Write(At(9, 59, 59, 998), "late");
    file.Write(At(10, 0, 0, 1), "next");
    EXPECT_THAT(Files(m_folder), ElementsAre("Quillrun_20240131_10.log"));
    EXPECT_THAT(Lines("logs/Quillrun_20240131_10.log"), ElementsAre("09:59:59,998\tlate", "10:00:00,001\tnext"));
}

TEST_F(CLogFileTest, EachMessageWithinOneMillisecondSharesAFile)
{
    Vorn::CLogFile file("Quillrun", "dbg", LogRotation::EachMessage, m_folder);
    g_now = At(12, 0, 0, 5);
    file.Write(g_now, "one");
    file.Write(g_now, "two");
    g_now = At(12, 0, 0, 6);
    file.Write(g_now, "three");
    EXPECT_THAT(Files(m_folder), ElementsAre("Quillrun_20240131_120000_005.dbg", "Quillrun_20240131_120000_006.dbg"));
    EXPECT_THAT(Lines("logs/Quillrun_20240131_120000_005.dbg"), ElementsAre("12:00:00,005\tone", "12:00:00,005\ttwo"));
}

TEST_F(CLogFileTest, TwoRunsOfOneDayAppendToOneFile)
{
    g_now = At(8, 0, 0, 0);
    {
        Vorn::CLogFile first("Quillrun", "err", LogRotation::Day, m_folder);
        first.Write(g_now, "first run");
    }
    g_now = At(17, 30, 0, 0);
    {
        Vorn::CLogFile second("Quillrun", "err", LogRotation::Day, m_folder);
        second.Write(g_now, "second run");
    }
    EXPECT_THAT(Lines("logs/Quillrun_20240131.err"),
                ElementsAre("08:00:00,000\tfirst run", "17:30:00,000\tsecond run"));
}

TEST_F(CLogFileTest, TextsAreWrittenAsTheyAre)
{
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, m_folder);
    g_now = At(1, 2, 3, 4);
    file.Write(g_now, "");
    file.Write(g_now, "two\nlines");
    file.Write(g_now, "목록 %s");
    const std::string longText(1000, 'x');
    file.Write(g_now, longText.c_str());
    const std::string end = kLineEnd;
    EXPECT_EQ(Contents("logs/Quillrun_20240131.err"), "01:02:03,004\t" + end + "01:02:03,004\ttwo" + end + "lines" +
                                                          end + "01:02:03,004\t목록 %s" + end + "01:02:03,004\t" +
                                                          longText + end);
}

TEST_F(CLogFileTest, FolderWithoutTrailingSeparatorAndTheDefaultOne)
{
    g_now = At(1, 0, 0, 0);
    const std::string absolute = (m_root / m_folder).string();
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, absolute);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.CurrentName(), absolute + Vorn::kPathSeparator + "Quillrun_20240131.err");

    std::filesystem::create_directory("Log");
    const std::string defaultFolder = Vorn::kDefaultLogFolder;
    Vorn::CLogFile inDefault("Quillrun", "err", LogRotation::Day, defaultFolder);
    ASSERT_TRUE(inDefault.Open());
    EXPECT_TRUE(std::filesystem::exists("Log/Quillrun_20240131.err"));
}

TEST_F(CLogFileTest, AFileThatCannotBeOpenedLosesOnlyThatMessage)
{
    const std::string missing = "not-yet";
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, missing);
    g_now = At(3, 0, 0, 0);
    const uint64_t faults = Vorn::WriterFaultCount();
    file.Write(g_now, "lost");
    EXPECT_EQ(Vorn::WriterFaultCount(), faults + 2); // the open, then the write that needed it
    EXPECT_EQ(Vorn::LastWriterFault(), Vorn::kFaultAccessViolation);
    EXPECT_EQ(file.CurrentName(), "");

    std::filesystem::create_directory(missing);
    file.Write(g_now, "kept");
    EXPECT_THAT(Lines("not-yet/Quillrun_20240131.err"), ElementsAre("03:00:00,000\tkept"));
}

TEST_F(CLogFileTest, BadRotationAndOverlongNamesOpenNothing)
{
    const uint64_t faults = Vorn::WriterFaultCount();
    Vorn::CLogFile badRotation("Quillrun", "err", static_cast<LogRotation>(5), m_folder);
    EXPECT_FALSE(badRotation.Open());
    EXPECT_EQ(Vorn::WriterFaultCount(), faults + 2); // the rotation, then the open without a name

    // The folder is there; only the name's length stands in the way.
    std::string longWay = m_folder;
    for (int i = 0; i < 120; ++i)
        longWay += std::string(1, Vorn::kPathSeparator) + ".";
    Vorn::CLogFile tooLong("Quillrun", "err", LogRotation::Day, longWay); // 244 + 22 characters
    EXPECT_FALSE(tooLong.Open());
    EXPECT_EQ(Files(m_folder).size(), 0u);
}

} // namespace
