// SPDX-License-Identifier: MIT
#include "vorn/CAtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

unsigned long ThisProcessId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(::getpid());
#endif
}

// The id of no running process.
unsigned long EndedProcessId()
{
#ifdef _WIN32
    // The system hands out ids that are multiples of four, from the bottom up.
    return 0xFFFFFFF8;
#else
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return static_cast<unsigned long>(child);
#endif
}

class CAtomicFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(testing::TempDir()) / ("quillrun-atomic-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

    fs::path m_dir;
};

TEST_F(CAtomicFileTest, NewFileGetsTheContentsAndNothingElseIsLeft)
{
    const fs::path target = m_dir / "list.xml";
    Vorn::CAtomicFile file;
    ASSERT_TRUE(file.Open(Utf8(target)));
    ASSERT_TRUE(file.Commit(std::string("first\r\nsecond\0third", 19)));
    EXPECT_EQ(ReadBytes(target), std::string("first\r\nsecond\0third", 19));
    EXPECT_EQ(FileCount(), 1u);
}

struct ReplaceCheckCase {
    const char* name;
    bool allow;
    const char* expected; // the file after the commit
};

class CAtomicFileCheckTest : public CAtomicFileTest, public testing::WithParamInterface<ReplaceCheckCase> {};

TEST_P(CAtomicFileCheckTest, TheCheckSeesTheWrittenFileJustBeforeTheRenameAndMayKeepTheOldOne)
{
    const fs::path target = m_dir / "list.xml";
    std::ofstream(target, std::ios::binary) << "old";
    Vorn::CAtomicFile file;
    ASSERT_TRUE(file.Open(Utf8(target)));
    std::string seen;
    size_t filesAtCheck = 0;
    std::string targetAtCheck;
    const bool committed = file.Commit("new", [&](std::string_view contents) {
        seen = contents;
        filesAtCheck = FileCount();
        targetAtCheck = ReadBytes(target);
        return GetParam().allow;
    });
    EXPECT_EQ(committed, GetParam().allow);
    EXPECT_EQ(file.Declined(), !GetParam().allow);
    EXPECT_EQ(file.Error(), 0);
    EXPECT_EQ(seen, "new");
    EXPECT_EQ(filesAtCheck, 2u) << "the temporary file is written and beside the target";
    EXPECT_EQ(targetAtCheck, "old");
    EXPECT_EQ(ReadBytes(target), GetParam().expected);
    EXPECT_EQ(FileCount(), 1u) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Cases, CAtomicFileCheckTest,
                         testing::Values(ReplaceCheckCase{"Allowed", true, "new"},
                                         ReplaceCheckCase{"Refused", false, "old"}),
                         [](const testing::TestParamInfo<ReplaceCheckCase>& info) { return info.param.name; });

TEST_F(CAtomicFileTest, OldFileIsReplacedWhole)
{
    const fs::path target = m_dir / "list.xml";
    std::ofstream(target, std::ios::binary) << std::string(4096, 'o');
    Vorn::CAtomicFile file;
    ASSERT_TRUE(file.Open(Utf8(target)));
    // Until the commit the old file is there as it was.
    EXPECT_EQ(ReadBytes(target), std::string(4096, 'o'));
    ASSERT_TRUE(file.Commit("new"));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(CAtomicFileTest, ReplacementNotCommittedLeavesTheOldFileAndNoTemporary)
{
    const fs::path target = m_dir / "list.xml";
    std::ofstream(target, std::ios::binary) << "old";
    {
        Vorn::CAtomicFile file;
        ASSERT_TRUE(file.Open(Utf8(target)));
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FileCount(), 1u);
}

// Parts written ahead of the commit come first in the file; until the commit the old file stays, and a replacement
// dropped after some parts leaves no temporary.
TEST_F(CAtomicFileTest, PartsWrittenAheadComeBeforeTheCommitsContents)
{
    const fs::path target = m_dir / "kept.base";
    std::ofstream(target, std::ios::binary) << "old";
    {
        Vorn::CAtomicFile dropped;
        ASSERT_TRUE(dropped.Open(Utf8(target)));
        ASSERT_TRUE(dropped.Write("never"));
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FileCount(), 1u);

    Vorn::CAtomicFile file;
    ASSERT_TRUE(file.Open(Utf8(target)));
    ASSERT_TRUE(file.Write("header\n"));
    ASSERT_TRUE(file.Write(""));
    ASSERT_TRUE(file.Write(std::string("path\0", 5)));
    EXPECT_EQ(ReadBytes(target), "old");
    ASSERT_TRUE(file.Commit("bytes"));
    EXPECT_EQ(ReadBytes(target), std::string("header\npath\0bytes", 17));
    EXPECT_EQ(FileCount(), 1u);
    // Nothing is open once the replacement is over.
    EXPECT_FALSE(file.Write("more"));
    EXPECT_NE(file.Error(), 0);
}

TEST_F(CAtomicFileTest, SecondOpenDropsTheFirstReplacement)
{
    const fs::path first = m_dir / "first.xml";
    const fs::path second = m_dir / "second.xml";
    Vorn::CAtomicFile file;
    ASSERT_TRUE(file.Open(Utf8(first)));
    ASSERT_TRUE(file.Open(Utf8(second)));
    ASSERT_TRUE(file.Commit("2"));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(ReadBytes(second), "2");
    EXPECT_EQ(FileCount(), 1u);
    // A committed replacement is over: committing again has nothing to put in place.
    EXPECT_FALSE(file.Commit("again"));
    EXPECT_EQ(ReadBytes(second), "2");
}

TEST_F(CAtomicFileTest, PathsThatCannotBeWrittenAreRefusedWithTheSystemsError)
{
    Vorn::CAtomicFile file;
    EXPECT_FALSE(file.Open(Utf8(m_dir / "missing" / "list.xml")));
    EXPECT_NE(file.Error(), 0);
    EXPECT_FALSE(file.Open(Utf8(m_dir)));
    EXPECT_NE(file.Error(), 0);
    EXPECT_EQ(FileCount(), 0u);
}

TEST_F(CAtomicFileTest, ReadOnlyFileIsNotReplaced)
{
#ifndef _WIN32
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    const fs::path target = m_dir / "locked.xml";
    std::ofstream(target, std::ios::binary) << "old";
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Vorn::CAtomicFile file;
    EXPECT_FALSE(file.Open(Utf8(target)));
    EXPECT_NE(file.Error(), 0);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(FileCount(), 1u);
}

// A save killed between making its temporary file and renaming it leaves the file behind. The next replacement in
// that folder removes such files of processes that are gone, and nothing else.
TEST_F(CAtomicFileTest, TemporariesOfEndedProcessesAreRemovedAtTheNextReplacement)
{
    const std::string ended = std::to_string(EndedProcessId());
    const std::string running = std::to_string(ThisProcessId());
    const std::vector<std::string> stale{".quillrun-" + ended + "-0.tmp", ".quillrun-" + ended + "-17.tmp"};
    std::set<std::string> kept{".quillrun-" + running + "-0.tmp",
                               ".quillrun-" + ended + "-0.tmp.bak",
                               "quillrun-" + ended + "-0.tmp",
                               ".quillrun-" + ended + ".tmp",
                               ".quillrun-" + ended + "-x.tmp",
                               ".quillrun-0" + ended + "-0.tmp",
                               ".quillrun--0.tmp",
                               "list.xml"};
    for (const std::string& name : stale)
        std::ofstream(m_dir / name) << "left by a killed save";
    for (const std::string& name : kept)
        std::ofstream(m_dir / name) << "kept";
#ifndef _WIN32
    // Links and folders of that name are not ours to remove, nor is another user's file.
    const std::string link = ".quillrun-" + ended + "-1.tmp";
    fs::create_symlink(m_dir / "list.xml", m_dir / link);
    const std::string folder = ".quillrun-" + ended + "-2.tmp";
    fs::create_directory(m_dir / folder);
    kept.insert({link, folder});
    if (::geteuid() == 0) {
        const std::string others = ".quillrun-" + ended + "-3.tmp";
        std::ofstream(m_dir / others) << "another user's";
        ASSERT_EQ(::chown((m_dir / others).c_str(), 65534, 65534), 0);
        kept.insert(others);
    }
#endif

    Vorn::CAtomicFile file;
    ASSERT_TRUE(file.Open(Utf8(m_dir / "list.xml")));
    ASSERT_TRUE(file.Commit("new"));
    EXPECT_EQ(Names(), kept);
    EXPECT_EQ(ReadBytes(m_dir / "list.xml"), "new");
}

TEST_F(CAtomicFileTest, KoreanNamesAreTheFilesOwn)
{
    const fs::path target = m_dir / fs::path(u8"바로가기 목록.xml");
    Vorn::CAtomicFile file;
    ASSERT_TRUE(file.Open(Utf8(target)));
    ASSERT_TRUE(file.Commit("목록"));
    EXPECT_EQ(ReadBytes(target), "목록");
    EXPECT_EQ(FileCount(), 1u);
}

#ifndef _WIN32
// A file of the program's own, in a folder that someone else may write to: whatever they put at its name is
// replaced, never written through or waited on, and the new file is the user's alone.
TEST_F(CAtomicFileTest, OwnFileReplacesWhateverIsAtItsNameWithAFileOfTheUsersAlone)
{
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim, std::ios::binary) << "the user's own";
    const fs::path link = m_dir / "link.dat";
    fs::create_symlink(victim, link);
    const fs::path fifo = m_dir / "fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const fs::path readable = m_dir / "readable.dat";
    std::ofstream(readable, std::ios::binary) << "old";
    ::chmod(readable.c_str(), 0644);

    for (const fs::path& target : {link, fifo, readable, m_dir / "new.dat"}) {
        SCOPED_TRACE(target);
        Vorn::CAtomicFile file;
        ASSERT_TRUE(file.Open(Utf8(target), Vorn::CAtomicFile::Target::OwnFile));
        ASSERT_TRUE(file.Commit("record"));
        struct stat status {};
        ASSERT_EQ(::lstat(target.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadBytes(target), "record");
    }
    EXPECT_EQ(ReadBytes(victim), "the user's own");
    EXPECT_EQ(FileCount(), 5u);
}
#endif

} // namespace
