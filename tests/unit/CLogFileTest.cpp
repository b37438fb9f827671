// SPDX-License-Identifier: MIT
#include "vorn/log/CLogFile.h"
#include "tests/unit/LogTestSupport.h"
#include "vorn/Path.h"
#include "vorn/log/LogConfig.h"
#include "vorn/log/WriterFault.h"

#include <gmock/gmock.h>

#ifndef _WIN32
#include "tests/unit/HangGuard.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using LogTest::At;
using LogTest::g_now;
using testing::ElementsAre;
using Vorn::LogRotation;

// Log files are text files of the platform.
#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
// For the tests that compare a file's whole contents byte for byte; those that go through Lines()
// do not spell out line ends.
constexpr const char* kLineEnd = "\n";
#endif

// Checks how CLogFile names, changes, fills and guards its files. A test sets the clock g_now,
// writes with a time of its own and then reads the folder: the clock decides which file is used,
// while the time handed to Write is the stamp on the line. Failures show only in a fault counter
// that is shared by all writers, so a test takes its value first and compares the difference. The
// fixture makes the log folder beforehand, since a missing folder is a failure that is tested
// separately.
class CLogFileTest : public LogTest::LogFolderTest {
protected:
    const std::string m_folder = "logs";
    void SetUp() override
    {
        // The base class prepares the test's own root first, so that the relative folder made next
        // lies inside it.
        LogFolderTest::SetUp();
        std::filesystem::create_directory(m_folder);
    }
};

// The file name expected for one rotation at one fixed moment.
struct NameCase {
    const char* name;
    LogRotation rotation;
    std::string file;
};

class LogFileNameTest : public CLogFileTest, public testing::WithParamInterface<NameCase> {};

TEST_P(LogFileNameTest, NamesTheFileByProgramPeriodAndLevel)
{
    // The name is built from the clock, so it is set before Open.
    g_now = At(9, 5, 7, 42);
    Vorn::CLogFile file("Quillrun", "err", GetParam().rotation, m_folder);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.CurrentName(), "logs" + std::string(1, Vorn::kPathSeparator) + GetParam().file);
    file.Close();
    EXPECT_EQ(file.CurrentName(), "");
    // Nothing was written, yet the file is there: Open alone creates it, and Close leaves it.
    EXPECT_THAT(Files(m_folder), ElementsAre(GetParam().file));
}

// All four names come from 09:05:07,042 on 31 January 2024. The longer the period, the less of the
// time is kept: 090507_042, then 0905, then 09, then the date alone.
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
    // Three milliseconds later, but in another hour, so the same object has to leave its open file
    // and start the next.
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
    // The message is stamped 09:59:59,998 while the clock says 10:00:00,003. It goes to the file
    // of hour 10 and keeps its own stamp; following the stamp instead would send the writer back
    // to a period that is over.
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
    // The name is no finer than a millisecond, so the second message gets the same name, ending in
    // 005, and is appended. One millisecond later the name ends in 006 and a new file starts.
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
        // The block closes the first file before the second object opens the same name, as a new
        // run of the program would. Opening must append, or the first line would be lost.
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
    // An empty text still makes a line, with the stamp and the tab alone.
    file.Write(g_now, "");
    // The text is data and not a format: "%s" must come out as it went in.
    file.Write(g_now, "목록 %s");
    // Long enough to show a cut at a small fixed buffer.
    const std::string longText(1000, 'x');
    file.Write(g_now, longText.c_str());
    const std::string end = kLineEnd;
    EXPECT_EQ(Contents("logs/Quillrun_20240131.err"),
              "01:02:03,004\t" + end + "01:02:03,004\t목록 %s" + end + "01:02:03,004\t" + longText + end);
}

// A text as handed to Write and the form it must have in the file after the stamp and tab.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string written;
};

class LogFileEscapeTest : public CLogFileTest, public testing::WithParamInterface<EscapeCase> {};

// A text from outside (a path read from the record, say) can neither end its line early nor pass off a line of its
// own, nor reach a terminal that shows the file with a control sequence.
TEST_P(LogFileEscapeTest, ControlCharactersAndBackslashesAreEscapedOnOneLine)
{
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, m_folder);
    g_now = At(1, 2, 3, 4);
    file.Write(g_now, GetParam().text);
    // The whole contents are compared, so a line end that slipped through unescaped shows up.
    EXPECT_EQ(Contents("logs/Quillrun_20240131.err"), "01:02:03,004\t" + GetParam().written + kLineEnd);
}

// A line feed turns into a backslash and an n, and controls without a short form into \x and two
// hex digits, so byte 0x1f becomes \x1f. Backslashes are doubled, which keeps a typed \x41 apart
// from an escaped byte. The text of controls needs its length of 4 because it begins with a zero
// byte. UTF-8 bytes above 0x7f stay as they are, and the long text has its line feed after 300
// characters, so escaping must not stop early.
INSTANTIATE_TEST_SUITE_P(
    Texts, LogFileEscapeTest,
    testing::Values(EscapeCase{"ForgedLine", "Load Failed CFG. /x\n10:00:00,000\tforged",
                               "Load Failed CFG. /x\\n10:00:00,000\\tforged"},
                    EscapeCase{"TerminalEscape", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
                    EscapeCase{"CarriageReturnAndTab", "a\rb\tc", "a\\rb\\tc"},
                    EscapeCase{"OtherControlsAndDelete", std::string("\x00\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
                    EscapeCase{"BackslashCannotForgeAnEscape", "C:\\new\\x41", "C:\\\\new\\\\x41"},
                    EscapeCase{"KoreanAndUtf8Untouched", "목록\n😀", "목록\\n😀"},
                    EscapeCase{"LongTextLikeAShortOne", std::string(300, 'x') + "\n" + std::string(300, 'y'),
                               std::string(300, 'x') + "\\n" + std::string(300, 'y')}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST_F(CLogFileTest, FolderWithoutTrailingSeparatorAndTheDefaultOne)
{
    g_now = At(1, 0, 0, 0);
    // The folder is given without a separator at its end; the name expected below shows that one
    // is put in between.
    const std::string absolute = (m_root / m_folder).string();
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, absolute);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.CurrentName(), absolute + Vorn::kPathSeparator + "Quillrun_20240131.err");

    // Made by hand, as opening a log file does not create its folder.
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
    // The count runs on across tests in one process, so only the difference means something.
    const uint64_t faults = Vorn::WriterFaultCount();
    file.Write(g_now, "lost");
    EXPECT_EQ(Vorn::WriterFaultCount(), faults + 2); // the open, then the write that needed it
    EXPECT_EQ(Vorn::LastWriterFault(), Vorn::kFaultAccessViolation);
    EXPECT_EQ(file.CurrentName(), "");

    // The same object is used again: a failed open must not stop later tries. The lost text is not
    // kept for then, so the file holds one line.
    std::filesystem::create_directory(missing);
    file.Write(g_now, "kept");
    EXPECT_THAT(Lines("not-yet/Quillrun_20240131.err"), ElementsAre("03:00:00,000\tkept"));
}

TEST_F(CLogFileTest, BadRotationAndOverlongNamesOpenNothing)
{
    const uint64_t faults = Vorn::WriterFaultCount();
    // A value outside the enumeration, for which no file name can be built.
    Vorn::CLogFile badRotation("Quillrun", "err", static_cast<LogRotation>(5), m_folder);
    EXPECT_FALSE(badRotation.Open());
    EXPECT_EQ(Vorn::WriterFaultCount(), faults + 2); // the rotation, then the open without a name

    // The folder is there; only the name's length stands in the way.
    std::string longWay = m_folder;
    // Each turn adds a separator and a dot, two characters that stay in the same folder: 4 + 120 *
    // 2 = 244.
    for (int i = 0; i < 120; ++i)
        longWay += std::string(1, Vorn::kPathSeparator) + ".";
    Vorn::CLogFile tooLong("Quillrun", "err", LogRotation::Day, longWay); // 244 + 22 characters
    EXPECT_FALSE(tooLong.Open());
    EXPECT_EQ(Files(m_folder).size(), 0u);
}

#ifndef _WIN32

// A file of someone else's, planted in the log folder or aimed at through a link there.
class LogFileAtAPlantedName : public CLogFileTest {
protected:
    // The name that a Day log of level "err" gets at the time set below, so the planted entry
    // stands exactly where the log wants to go.
    const std::string m_logName = "logs/Quillrun_20240131.err";
    uint64_t m_faults = 0;
    void SetUp() override
    {
        CLogFileTest::SetUp();
        g_now = At(3, 0, 0, 0);
        // Taken last in the setup, so that only faults from the test itself count.
        m_faults = Vorn::WriterFaultCount();
    }
    // The message went nowhere: the open failed, and so did the write that needed it.
    void ExpectLost(Vorn::CLogFile& file)
    {
        EXPECT_EQ(Vorn::WriterFaultCount(), m_faults + 2);
        EXPECT_EQ(file.CurrentName(), "");
    }
};

TEST_F(LogFileAtAPlantedName, ALinkIsNotWrittenThrough)
{
    std::ofstream("victim") << "the user's own\n";
    // The link's target is given as a full path, because a relative one would be looked up from
    // the logs folder, where there is no such file.
    std::filesystem::create_symlink(m_root / "victim", m_logName);
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, m_folder);
    file.Write(g_now, "Load Failed CFG. /x");
    ExpectLost(file);
    EXPECT_EQ(Contents("victim"), "the user's own\n");
    // The link has to survive as well: the log file refuses the name and does not replace what is
    // there.
    EXPECT_TRUE(std::filesystem::is_symlink(m_logName));
}

TEST_F(LogFileAtAPlantedName, AFifoIsNotWaitedOn)
{
    ASSERT_EQ(::mkfifo(m_logName.c_str(), 0666), 0);
    // Opening a FIFO for writing can block until a reader comes. The guard is made before the log
    // file, so it covers that open.
    TestSupport::HangGuard guard("a log file that is a FIFO");
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, m_folder);
    file.Write(g_now, "Load Failed CFG. /x");
    ExpectLost(file);
}

TEST_F(LogFileAtAPlantedName, AnotherUsersFileIsNotAppendedTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";
    std::ofstream(m_logName) << "planted\n";
    // Open to everyone, so the mode bits give no reason to refuse; the owner has to be what
    // decides.
    ASSERT_EQ(::chmod(m_logName.c_str(), 0666), 0);
    ASSERT_EQ(::chown(m_logName.c_str(), 65534, 65534), 0);
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, m_folder);
    file.Write(g_now, "Load Failed CFG. /home/user/secret.xml");
    ExpectLost(file);
    EXPECT_EQ(Contents(m_logName), "planted\n");
}

TEST_F(CLogFileTest, NewLogFilesAreTheUsersAlone)
{
    Vorn::CLogFile file("Quillrun", "err", LogRotation::Day, m_folder);
    g_now = At(3, 0, 0, 0);
    file.Write(g_now, "one");
    struct stat status {};
    ASSERT_EQ(::stat("logs/Quillrun_20240131.err", &status), 0);
    // The exact mode is checked: under the common umask of 022 an ordinary new file would be 0644
    // and readable by others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

#endif

} // namespace
