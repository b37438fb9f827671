// SPDX-License-Identifier: MIT
#include "vorn/log/CLogWriter.h"
#include "tests/unit/LogTestSupport.h"
#include "tests/unit/NativePath.h"
#include "vorn/log/WriterFault.h"

#include <gmock/gmock.h>

namespace {

using LogTest::At;
using LogTest::g_now;
using testing::ElementsAre;

class CLogWriterTest : public LogTest::LogFolderTest {
protected:
    // The text must outlive the call that queues the message, as a caller's own buffer does.
    static Vorn::LogMessage Message(uint32_t level, std::string_view text) { return {level, text, g_now}; }
};

TEST_F(CLogWriterTest, CreatesTheConfiguredFolderAndWritesEachLevelToItsFile)
{
    std::filesystem::create_directory("CFG");
    std::ofstream("CFG/LogConfig.xml") << "<LogConfig><Log Path=\"" << TestSupport::Native("out/logs")
                                       << "\"/></LogConfig>";
    g_now = At(14, 15, 16, 170);
    {
        Vorn::CLogWriter writer;
        EXPECT_EQ(Vorn::CSingleton<Vorn::CLogWriter>::GetInstance(), &writer);
        EXPECT_TRUE(std::filesystem::is_directory("out/logs"));
        ASSERT_TRUE(writer.AddTarget("err", 3, Vorn::LogRotation::Day, "Quillrun"));
        ASSERT_TRUE(writer.AddTarget("log", 1, Vorn::LogRotation::Hour, "Quillrun"));
        EXPECT_TRUE(writer.Enqueue(Message(3, "first error")));
        EXPECT_TRUE(writer.Enqueue(Message(1, "a note")));
        EXPECT_TRUE(writer.Enqueue(Message(3, "second error")));
    }
    EXPECT_EQ(Vorn::CSingleton<Vorn::CLogWriter>::GetInstance(), nullptr);
    EXPECT_THAT(Lines("out/logs/Quillrun_20240131.err"),
                ElementsAre("14:15:16,170\tfirst error", "14:15:16,170\tsecond error"));
    EXPECT_THAT(Lines("out/logs/Quillrun_20240131_14.log"), ElementsAre("14:15:16,170\ta note"));
}

// Lines go to the folder of the working folder the writer started in, wherever the working folder is when they are
// written.
TEST_F(CLogWriterTest, LinesGoToTheFolderOfTheStartWhereverTheWorkingFolderMoved)
{
    g_now = At(5, 0, 0, 0);
    std::filesystem::create_directory("elsewhere");
    {
        Vorn::CLogWriter writer;
        ASSERT_TRUE(writer.AddTarget("err", 3, Vorn::LogRotation::Day, "Quillrun"));
        std::filesystem::current_path("elsewhere");
        writer.Enqueue(Message(3, "written after the move"));
    }
    std::filesystem::current_path("..");
    EXPECT_THAT(Lines("Log/Quillrun_20240131.err"), ElementsAre("05:00:00,000\twritten after the move"));
    EXPECT_FALSE(std::filesystem::exists("elsewhere/Log"));
}

TEST_F(CLogWriterTest, SecondTargetOfALevelIsRefused)
{
    g_now = At(1, 0, 0, 0);
    {
        Vorn::CLogWriter writer;
        ASSERT_TRUE(writer.AddTarget("err", 3, Vorn::LogRotation::Day, "First"));
        const uint64_t faults = Vorn::WriterFaultCount();
        EXPECT_FALSE(writer.AddTarget("other", 3, Vorn::LogRotation::Hour, "Second"));
        EXPECT_EQ(Vorn::WriterFaultCount(), faults + 1);
        EXPECT_EQ(Vorn::LastWriterFault(), Vorn::kFaultInvalidHandle);
        writer.Enqueue(Message(3, "x"));
    }
    // The first target stays: the level's message is in its file, and the refused one made none.
    EXPECT_THAT(Files("Log"), ElementsAre("First_20240131.err"));
    EXPECT_THAT(Lines("Log/First_20240131.err"), ElementsAre("01:00:00,000\tx"));
}

TEST_F(CLogWriterTest, MessagesWithoutATargetAreDroppedAndTheRestWritten)
{
    g_now = At(2, 0, 0, 0);
    const uint64_t faults = Vorn::WriterFaultCount();
    {
        Vorn::CLogWriter writer;
        writer.AddTarget("err", 3, Vorn::LogRotation::Day, "Quillrun");
        writer.Enqueue(Message(3, "before"));
        writer.Enqueue(Message(7, "nowhere"));
        writer.Enqueue(Message(3, "after"));
    }
    EXPECT_EQ(Vorn::WriterFaultCount(), faults + 1);
    EXPECT_THAT(Files("Log"), ElementsAre("Quillrun_20240131.err"));
    EXPECT_THAT(Lines("Log/Quillrun_20240131.err"), ElementsAre("02:00:00,000\tbefore", "02:00:00,000\tafter"));
}

TEST_F(CLogWriterTest, NothingQueuedIsLostAtDestruction)
{
    constexpr int kMessages = 5000;
    g_now = At(3, 0, 0, 0);
    {
        Vorn::CLogWriter writer;
        writer.AddTarget("err", 3, Vorn::LogRotation::Day, "Quillrun");
        for (int i = 0; i < kMessages; ++i)
            writer.Enqueue(Message(3, std::to_string(i)));
    }
    const std::vector<std::string> lines = Lines("Log/Quillrun_20240131.err");
    ASSERT_EQ(lines.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i)
        ASSERT_EQ(lines[static_cast<size_t>(i)], "03:00:00,000\t" + std::to_string(i));
}

} // namespace
