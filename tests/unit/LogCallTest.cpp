// SPDX-License-Identifier: MIT
#include "tests/unit/LogTestSupport.h"
#include "tests/unit/NativePath.h"
#include "vorn/log/Log.h"

#include <gmock/gmock.h>

#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace {

using testing::IsEmpty;
using TestSupport::Native;

// Keeps what Format hands to Output.
class CapturedText : public Vorn::CVariantArgumentString {
public:
    std::string output;
    int outputs = 0;

protected:
    void Output() override
    {
        output = Text();
        ++outputs;
    }
};

TEST(LogCall, FormatReplacesTheTextAndCallsOutputOnce)
{
    CapturedText text;
    EXPECT_STREQ(text.Text(), "");
    text.Format("%s Error. [%d, %s]", "Vorn::CPopup::Add", 1524, "&Exit");
    EXPECT_EQ(text.output, "Vorn::CPopup::Add Error. [1524, &Exit]");
    text.Format("%s", "");
    EXPECT_EQ(text.output, "");
    EXPECT_EQ(text.outputs, 2);
}

TEST(LogCall, OverlongTextsAreCutToTheBuffer)
{
    CapturedText text;
    const std::string ascii(20000, 'a');
    text.Format("%s", ascii.c_str());
    EXPECT_EQ(text.output, std::string(Vorn::CVariantArgumentString::kBufferSize - 1, 'a'));

    // A three-byte character across the end is left out whole.
    std::string korean(Vorn::CVariantArgumentString::kBufferSize - 2, 'b');
    korean += "가나";
    text.Format("%s", korean.c_str());
    EXPECT_EQ(text.output, std::string(Vorn::CVariantArgumentString::kBufferSize - 2, 'b'));
}

// Runs the log child in a folder of its own below the test's and gives its exit status. This process logs too, and
// its writer may put a line of an earlier test into the test's folder: what the child wrote is kept apart from it.
constexpr const char* kChildFolder = "child";
#ifdef _WIN32
// The child is built beside this program.
int RunLogChild(const std::string& count, const std::string& level)
{
    std::filesystem::create_directories(kChildFolder);
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
    const std::filesystem::path program =
        std::filesystem::path(std::wstring(self, length)).parent_path() / "quillrun_log_child.exe";
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + std::filesystem::path(count).wstring() + L" " +
                               std::filesystem::path(level).wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const std::wstring folder = std::filesystem::absolute(kChildFolder).wstring();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &child))
        return -1;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return static_cast<int>(status);
}
#else
int RunLogChild(const std::string& count, const std::string& level)
{
    std::filesystem::create_directories(kChildFolder);
    const std::string program = QUILLRUN_LOG_CHILD;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(count.c_str()),
                            const_cast<char*>(level.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, kChildFolder);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

std::string Today()
{
    const time_t now = time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return date;
}

class LogCallProcessTest : public LogTest::LogFolderTest {};

TEST_F(LogCallProcessTest, EverythingLoggedBeforeReturningFromMainIsWritten)
{
    constexpr int kMessages = 300;
    const std::string before = Today();
    ASSERT_EQ(RunLogChild(std::to_string(kMessages), "3"), 0);
    std::string file = "child/Log/quillrun_log_child_" + before + ".err";
    if (!std::filesystem::exists(file))
        file = "child/Log/quillrun_log_child_" + Today() + ".err"; // the run crossed midnight
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        ASSERT_EQ(line.size() > 13 ? line.substr(12) : line,
                  "\tCQuillrunDlg::LoadConfig Load Failed CFG. " + std::to_string(i));
        ASSERT_EQ(line[2], ':');
        ASSERT_EQ(line[8], ',');
    }
}

TEST_F(LogCallProcessTest, AMenuItemThatCannotBeAppendedIsLogged)
{
    const std::string before = Today();
    ASSERT_EQ(RunLogChild("popup", ""), 0);
    std::string file = "child/Log/quillrun_log_child_" + before + ".err";
    if (!std::filesystem::exists(file))
        file = "child/Log/quillrun_log_child_" + Today() + ".err";
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(12), "\tVorn::CPopup::Add Error. [1524, &Exit]");
}

// A worker's crash dump that the executable's folder takes none of goes into the working folder's Log/, and a line
// of the log names it.
TEST_F(LogCallProcessTest, ADumpMovedToTheLogFolderIsNamedInTheLog)
{
    const std::string before = Today();
    ASSERT_EQ(RunLogChild("dump", ""), 0);
    std::vector<std::filesystem::path> dumps;
    for (const auto& entry : std::filesystem::directory_iterator("child/Log")) {
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path().filename());
    }
    ASSERT_EQ(dumps.size(), 1u) << "in Log: " << testing::PrintToString(Files("child/Log"));
    std::string file = "child/Log/quillrun_log_child_" + before + ".err";
    if (!std::filesystem::exists(file))
        file = "child/Log/quillrun_log_child_" + Today() + ".err";
    const std::vector<std::string> lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    // As logged: a backslash (Windows' separator) is written as two, as the log escapes control characters.
    std::string dump;
    for (const char c : (std::filesystem::current_path() / kChildFolder / "Log" / dumps[0]).string())
        dump += c == '\\' ? std::string(2, c) : std::string(1, c);
    EXPECT_EQ(lines[0].substr(12), "\tCMiniDumper::WriteDump DumpFile '" + dump +
                                       "' Written In The Log Folder: None Could Be Made Beside The Executable");
    EXPECT_FALSE(std::filesystem::exists("child/missing"));
}

TEST_F(LogCallProcessTest, ARunWithoutLogCallsCreatesNothing)
{
    ASSERT_EQ(RunLogChild("0", "3"), 0);
    EXPECT_FALSE(std::filesystem::exists("child/Log"));
}

TEST_F(LogCallProcessTest, DisabledAndUnknownLevelsWriteNothingButStartTheLibrary)
{
    for (const char* level : {"0", "5"}) {
        ASSERT_EQ(RunLogChild("3", level), 0);
        EXPECT_TRUE(std::filesystem::is_directory("child/Log")) << level;
        EXPECT_THAT(Files("child/Log"), IsEmpty()) << level;
    }
}

TEST_F(LogCallProcessTest, TheConfiguredFolderIsCreatedOnTheFirstCall)
{
    std::filesystem::create_directories("child/CFG");
    std::ofstream("child/CFG/LogConfig.xml")
        << "<LogConfig><Log Path=\"" << Native("deep/er/logs") << "\"/></LogConfig>";
    ASSERT_EQ(RunLogChild("1", "3"), 0);
    EXPECT_EQ(Files("child/deep/er/logs").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("child/Log"));
}

} // namespace
