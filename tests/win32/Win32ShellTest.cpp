// SPDX-License-Identifier: MIT
// The Win32 port's shell and texts with paths that code page 949 cannot hold: the port speaks UTF-16 to the system,
// so a program in an emoji folder starts with its arguments and working folder intact, and its icon is looked up.
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Api.h"
#include "platform/win32/Win32Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Failure = Platform::OpenResult::Failure;

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A started program may still run in the folder for a moment after it has written its record (under Wine, with a
// console host beside it), and Windows keeps a process's working folder from being removed. False when the folder
// is still there after half a minute.
bool RemoveWhenFree(const fs::path& dir)
{
    std::error_code error;
    for (int i = 0; i < 600; ++i) {
        fs::remove_all(dir, error);
        if (!error)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(Win32Text, RoundTripsTextsOutsideCp949)
{
    const char* const texts[] = {"", "plain", "메모장", "😀 folder", "Ωmega \xF0\x9F\x8E\x89 끝", "a\\b c"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Platform::Narrow(Platform::Widen(text)), text);
    }
    EXPECT_EQ(Platform::Widen("😀"), std::wstring(L"\xD83D\xDE00")); // one surrogate pair
}

class Win32ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / fs::path(u8"quillrun-shell-😀 폴더");
        ASSERT_TRUE(RemoveWhenFree(m_dir)) << "a folder left by an earlier run is in use: " << m_dir.string();
        fs::create_directories(m_dir);
    }
    // Tidying up is not what is tested: a folder still in use is left to the next run's start, which waits for it.
    void TearDown() override { (void)RemoveWhenFree(m_dir); }

    std::string Utf8(const fs::path& path) const { return Platform::Narrow(path.wstring()); }

    fs::path m_dir;
    Platform::Win32Shell shell;
};

TEST_F(Win32ShellTest, StartsAProgramInAnEmojiFolderWithItsArgumentsAndFolder)
{
    const fs::path program = m_dir / "record_args.exe";
    fs::copy_file(fs::path(QUILLRUN_RECORD_ARGS), program);
    const fs::path record = m_dir / u8"기록 😀.txt";
    ASSERT_TRUE(SetEnvironmentVariableW(L"RECORD_ARGS_OUT", record.wstring().c_str()));

    ASSERT_EQ(shell.Open(Utf8(program), "plain \"two words\" 😀", Utf8(m_dir) + "\\"), Platform::OpenResult::Started());
    for (int i = 0; i < 300 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(record)) << "the program did not start or did not record";
    EXPECT_EQ(ReadBytes(record), "cwd=" + Utf8(m_dir) + "\narg=[plain]\narg=[two words]\narg=[😀]\n");
}

TEST_F(Win32ShellTest, IconsOfProgramsOnly)
{
    // The test program itself carries no icon; a folder and a missing file have none either.
    const fs::path program = m_dir / "record_args.exe";
    fs::copy_file(fs::path(QUILLRUN_RECORD_ARGS), program);
    EXPECT_FALSE(shell.ExtractIcon(Utf8(program)));
    EXPECT_FALSE(shell.ExtractIcon(Utf8(m_dir)));
    EXPECT_FALSE(shell.ExtractIcon(Utf8(m_dir / "missing.exe")));
    EXPECT_FALSE(shell.ExtractIcon(""));

    // This test program carries the program's icons.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path copy = m_dir / "with-icon.exe";
    fs::copy_file(fs::path(self), copy);
    const Platform::Icon icon = shell.ExtractIcon(Utf8(copy));
    EXPECT_EQ(icon.kind, Platform::Icon::Kind::File);
    EXPECT_EQ(icon.file, Utf8(copy));
}

// The shell's own error box is kept away (a box under Wine without a display would hang the test); the result
// carries the system's words instead.
TEST_F(Win32ShellTest, AFailedOpenSaysWhatFailedAndWhy)
{
    const fs::path program = m_dir / "record_args.exe";
    fs::copy_file(fs::path(QUILLRUN_RECORD_ARGS), program);
    const fs::path file = m_dir / "notes.txt";
    std::ofstream(file) << "words\n";
    const struct {
        const char* name;
        fs::path path;
        std::string folder;
        Failure failure;
    } rows[] = {
        {"missing program", m_dir / "missing.exe", "", Failure::Path},
        {"missing program in an emoji folder", m_dir / u8"없는 😀" / "missing.exe", "", Failure::Path},
        {"missing folder", program, Utf8(m_dir / "missing"), Failure::Folder},
        {"folder is a file", program, Utf8(file), Failure::Folder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Platform::OpenResult result = shell.Open(Utf8(row.path), "", row.folder);
        EXPECT_EQ(result.failure, row.failure) << result.reason;
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(result.reason.find_first_of("\r\n"), std::string::npos) << result.reason;
    }
}

// Windows has no program for the type (a NoOpener failure); Wine tries to run the file as a program and says that it
// is none. Either way the system's words name the file, not an insert left open.
TEST_F(Win32ShellTest, AFileOfATypeNothingOpensIsRefusedInTheSystemsWords)
{
    const fs::path unknown = m_dir / u8"자료 😀.quillrun-no-such-type";
    std::ofstream(unknown) << "words\n";

    const Platform::OpenResult result = shell.Open(Utf8(unknown), "", "");

    EXPECT_FALSE(result.IsStarted());
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(result.reason.find("%1"), std::string::npos) << result.reason;
}

} // namespace
