// SPDX-License-Identifier: MIT
#include "vorn/Path.h"

#include "tests/unit/NativePath.h"
#include "vorn/CCurrentDirGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAreArray;

using TestSupport::Native;

// Checks the path functions of Vorn: the purely textual ones by tables of cases, and those that
// touch the disk in DirectoryTest, whose fresh folder is the current directory during a test.
// Tables that serve both platforms are written with '/' and pass through Native, while splitting
// has a table for each. Vorn takes and returns UTF-8 strings, so Utf8 turns a filesystem path into
// one before it is passed in or compared.
std::string Utf8(const fs::path& path)
{
    // u8string gives UTF-8 on each platform, whereas string() on Windows would convert to a narrow
    // code page. Its char8_t elements are copied one by one because the two string types do not
    // convert into each other.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

struct SplitCase {
    const char* name;
    std::string path;
    std::vector<std::string> components;
};

class SplitPathTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, GivesTheNonEmptyComponents)
{
    // The entry already in the vector shows that SplitPath appends to it and does not clear it.
    std::vector<std::string> components{"kept"};
    Vorn::SplitPath(GetParam().path, components);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), GetParam().components.begin(), GetParam().components.end());
    EXPECT_THAT(components, ElementsAreArray(expected));
}

#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Paths, SplitPathTest,
                         testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"SeparatorsOnly", "\\\\\\", {}},
                                         SplitCase{"RelativeLogFolder", ".\\Log\\", {".", "Log"}},
                                         SplitCase{"DriveDoubledAndTrailing", "C:\\Tools\\\\x\\", {"C:", "Tools", "x"}},
                                         SplitCase{"NetworkPath", "\\\\server\\share", {"server", "share"}},
                                         SplitCase{"SlashIsOrdinary", "./Log/", {"./Log/"}},
                                         SplitCase{"Korean", "가\\나", {"가", "나"}}),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
#else
// A leading separator leaves no trace in the components: "/home//user/" and "home/user" split
// alike, so a caller that needs to know whether the path was absolute must look at the path
// itself.
INSTANTIATE_TEST_SUITE_P(Paths, SplitPathTest,
                         testing::Values(SplitCase{"Empty", "", {}}, SplitCase{"SeparatorsOnly", "///", {}},
                                         SplitCase{"RelativeLogFolder", "./Log/", {".", "Log"}},
                                         SplitCase{"AbsoluteDoubledAndTrailing", "/home//user/", {"home", "user"}},
                                         SplitCase{"LeadingDoubled", "//server/share", {"server", "share"}},
                                         SplitCase{"BackslashIsOrdinary", "C:\\Tools\\x", {"C:\\Tools\\x"}},
                                         SplitCase{"Korean", "가/나", {"가", "나"}}),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });
#endif

struct FolderCase {
    const char* name;
    std::string path; // '/' stands for the platform's separator
    std::string folder;
};

class FolderOfPathTest : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfPathTest, KeepsEverythingUpToTheLastSeparator)
{
    // Path and expected folder both pass through Native, so one table serves both platforms.
    EXPECT_EQ(Vorn::FolderOfPath(Native(GetParam().path)), Native(GetParam().folder));
}

// The separator stays on the folder, so a file name can be appended directly; a doubled one stays
// doubled, and a path without any gives an empty folder, not ".".
INSTANTIATE_TEST_SUITE_P(Paths, FolderOfPathTest,
                         testing::Values(FolderCase{"Empty", "", ""}, FolderCase{"NameOnly", "notepad.exe", ""},
                                         FolderCase{"Absolute", "/usr/bin/app", "/usr/bin/"},
                                         FolderCase{"Root", "/", "/"}, FolderCase{"TrailingSeparator", "a/b/", "a/b/"},
                                         FolderCase{"Doubled", "a//b", "a//"},
                                         FolderCase{"Relative", "./Log/x.log", "./Log/"},
                                         FolderCase{"Korean", "문서/메모.txt", "문서/"}),
                         [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(Path, FolderOfPathTakesTheOtherPlatformsSeparatorForAnOrdinaryCharacter)
{
    // With '/' as the separator this is "a\b", a single name without a folder; below "x/" only
    // that part is the folder.
    const std::string path = std::string("a") + TestSupport::kForeignSeparator + "b";
    EXPECT_EQ(Vorn::FolderOfPath(path), "");
    EXPECT_EQ(Vorn::FolderOfPath(Native("x/") + path), Native("x/"));
}

// Each test runs in a fresh temporary folder, which is the current directory meanwhile.
class DirectoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart. Tests within one
        // process share the name, so anything left over is removed first.
        m_root = fs::path(testing::TempDir()) / ("quillrun-path-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        m_previous = fs::current_path();
        fs::current_path(m_root);
    }
    void TearDown() override
    {
        // The test folder must be left before it is removed: Windows does not delete a current
        // directory, and the next test's SetUp needs one that exists.
        fs::current_path(m_previous);
        // The rights are added to the test folder alone, not to folders below it, so a test that
        // locks a folder with entries inside must unlock it itself.
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_root);
    }

    fs::path m_root;
    fs::path m_previous;
};

struct EnsureCase {
    const char* name;
    std::string path;               // relative paths below the test folder; "@" stands for its absolute path
    std::vector<std::string> exist; // directories made before, relative to the test folder
    std::vector<std::string> after; // directories that exist afterwards
};

class EnsureDirectoryTest : public DirectoryTest, public testing::WithParamInterface<EnsureCase> {};

TEST_P(EnsureDirectoryTest, CreatesWhatIsMissing)
{
    for (const std::string& dir : GetParam().exist)
        fs::create_directories(m_root / dir);
    std::string path = Native(GetParam().path);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with "@". "@/first/second" becomes the test folder followed by "/first/second".
    if (path.rfind("@", 0) == 0)
        path = Utf8(m_root) + path.substr(1);

    Vorn::EnsureDirectory(path);
    Vorn::EnsureDirectory(path); // a second call finds it and does nothing

    for (const std::string& dir : GetParam().after)
        EXPECT_TRUE(fs::is_directory(m_root / dir)) << dir;
    // Creating the folders, from relative or absolute paths, must not leave the program in another
    // current directory.
    EXPECT_EQ(fs::current_path(), m_root);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EnsureDirectoryTest,
    testing::Values(EnsureCase{"DotLog", "./Log/", {}, {"Log"}},
                    EnsureCase{"DotAndThreeNames", "./a/b/c", {}, {"a", "a/b", "a/b/c"}},
                    EnsureCase{"AbsoluteSecondOnly", "@/first/second", {"first"}, {"first/second"}},
                    EnsureCase{"AbsoluteBoth", "@/first/second", {}, {"first", "first/second"}},
                    EnsureCase{"RelativeNameCreatesItsFirstComponent", "Log/sub", {}, {"Log", "Log/sub"}},
                    EnsureCase{"DoubledSeparators", ".//x//y/", {}, {"x", "x/y"}}),
    [](const testing::TestParamInfo<EnsureCase>& info) { return std::string(info.param.name); });

TEST_F(DirectoryTest, AFileInTheWayIsLeftAloneAndNothingIsReported)
{
    std::ofstream("taken") << "file";
    Vorn::EnsureDirectory(Native("./taken"));
    // This would need "taken" to be a folder; the call has to return without throwing and without
    // replacing the file.
    Vorn::EnsureDirectory(Native("./taken/below"));
    EXPECT_TRUE(fs::is_regular_file(m_root / "taken"));
    EXPECT_FALSE(fs::exists(m_root / "taken/below"));
}

TEST_F(DirectoryTest, ChainGoesOnPastAFailure)
{
    std::ofstream("file") << "x";
    Vorn::CreateDirectoryChain({".", "file", "sub"}); // "file" cannot be made, "file/sub" cannot either
    Vorn::CreateDirectoryChain({".", "ok", "sub"});
    // An empty chain has nothing to create; the call only has to return.
    Vorn::CreateDirectoryChain({});
    EXPECT_TRUE(fs::is_directory(m_root / "ok/sub"));
}

#ifndef _WIN32
// Windows has no such rights on folders to take away: its read-only attribute does not close a folder.
TEST_F(DirectoryTest, NoRightsCreateNothing)
{
    fs::create_directory(m_root / "locked");
    // Without the write right nothing can be created inside. The execute right stays, since the
    // check at the end has to look into the folder.
    fs::permissions(m_root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string target = (m_root / "locked/a/b").string();
    // Root is not held back by permission bits, so the direct call proves something only for
    // another user.
    if (::geteuid() != 0) {
        Vorn::EnsureDirectory(target);
    } else {
        // Root may write anywhere: try as the unprivileged user instead.
        const pid_t child = ::fork();
        // Giving up root cannot be undone, so it happens in a child process and the test program
        // keeps its rights for the tests that follow.
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: once the user has changed, the process may no longer change
            // its group. The child leaves by _exit, so it runs neither TearDown nor the remaining
            // tests.
            const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            if (dropped)
                Vorn::EnsureDirectory(target);
            ::_exit(dropped ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // An exit status other than 0 means that the rights were not dropped; the missing folder
        // would then prove nothing.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(fs::exists(m_root / "locked/a"));
}
#endif

TEST_F(DirectoryTest, GuardPutsTheDirectoryBack)
{
    fs::create_directory(m_root / "elsewhere");
    {
        // The guard goes out of scope at the end of the block, and the directory is compared after
        // that.
        Vorn::CCurrentDirGuard guard;
        ASSERT_TRUE(Vorn::SetCurrentDir(Utf8(m_root / "elsewhere")));
        EXPECT_EQ(Vorn::GetCurrentDir(), Utf8(m_root / "elsewhere"));
    }
    EXPECT_EQ(Vorn::GetCurrentDir(), Utf8(m_root));
    EXPECT_FALSE(Vorn::SetCurrentDir(Utf8(m_root / "missing")));
}

TEST_F(DirectoryTest, GuardOfARemovedDirectoryLeavesTheCurrentOne)
{
    fs::create_directory(m_root / "doomed");
    fs::current_path(m_root / "doomed");
    {
        // The guard is made while "doomed" is current, and the folder is gone when the guard ends.
        // It then has nowhere to return to and must leave the test folder as the current
        // directory.
        Vorn::CCurrentDirGuard guard;
        fs::current_path(m_root);
        fs::remove(m_root / "doomed");
    }
    EXPECT_EQ(fs::current_path(), m_root);
}

TEST_F(DirectoryTest, ExistingFileIsAFileAndNothingElse)
{
    std::ofstream("program") << "x";
    // FileSystemPath makes a path from the UTF-8 name; a plain narrow string would be read in the
    // code page on Windows.
    std::ofstream(Vorn::FileSystemPath("프로그램")) << "x";
    fs::create_directory(m_root / "folder");
    EXPECT_TRUE(Vorn::IsExistingFile("program"));
    EXPECT_TRUE(Vorn::IsExistingFile(Utf8(m_root / "program")));
    EXPECT_TRUE(Vorn::IsExistingFile("프로그램"));
    EXPECT_FALSE(Vorn::IsExistingFile("folder"));
    EXPECT_FALSE(Vorn::IsExistingFile(Utf8(m_root)));
    EXPECT_FALSE(Vorn::IsExistingFile("missing"));
    EXPECT_FALSE(Vorn::IsExistingFile(Native("program/below"))); // a file is no folder
    EXPECT_FALSE(Vorn::IsExistingFile(""));
#ifndef _WIN32
    // A link counts as what it leads to.
    fs::create_symlink("program", m_root / "link");
    // The link's target is relative to the folder that holds the link, here the test folder.
    fs::create_symlink("folder", m_root / "folder-link");
    fs::create_symlink("missing", m_root / "dangling");
    EXPECT_TRUE(Vorn::IsExistingFile("link"));
    EXPECT_FALSE(Vorn::IsExistingFile("folder-link"));
    EXPECT_FALSE(Vorn::IsExistingFile("dangling"));
#endif
}

// Only the last dot counts, even as the first character: ".hidden" gives an empty name, where
// std::filesystem's stem would keep it whole.
TEST(Path, BaseNameCutsTheLastExtension)
{
    EXPECT_EQ(Vorn::BaseNameOf("Quillrun.exe"), "Quillrun");
    EXPECT_EQ(Vorn::BaseNameOf("Quillrun.beta.exe"), "Quillrun.beta");
    EXPECT_EQ(Vorn::BaseNameOf("Quillrun"), "Quillrun");
    EXPECT_EQ(Vorn::BaseNameOf(".hidden"), "");
}

// The expected names are those of the built test program, so renaming it means changing them here.
TEST(Path, ExecutableNamesAreThoseOfThisTestProgram)
{
#ifdef _WIN32
    EXPECT_EQ(Vorn::GetExecutableFileName(), "quillrun_unit_tests.exe");
#else
    EXPECT_EQ(Vorn::GetExecutableFileName(), "quillrun_unit_tests");
#endif
    EXPECT_EQ(Vorn::GetExecutableBaseName(), "quillrun_unit_tests");
}

TEST_F(DirectoryTest, KoreanNamesReachTheFileSystemUnchanged)
{
    const std::string folder = Utf8(m_root) + Vorn::kPathSeparator + "목록" + Vorn::kPathSeparator + "설정";
    Vorn::EnsureDirectory(folder);
    // The expected path is built from u8 literals, without the functions under test, so a wrong
    // conversion in them cannot hide itself.
    EXPECT_TRUE(fs::is_directory(m_root / fs::path(u8"목록") / fs::path(u8"설정")));
    ASSERT_TRUE(Vorn::SetCurrentDir(folder));
    EXPECT_EQ(Vorn::GetCurrentDir(), folder);
    std::ofstream(Vorn::FileSystemPath("파일.xml")) << "x";
    EXPECT_TRUE(fs::is_regular_file(m_root / fs::path(u8"목록") / fs::path(u8"설정") / fs::path(u8"파일.xml")));
}

} // namespace
