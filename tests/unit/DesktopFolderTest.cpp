// SPDX-License-Identifier: MIT
#include "platform/posix/DesktopFolder.h"
#include "vorn/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Platform::Posix::DesktopFolder;
using Platform::Posix::EnterOwnFolder;

TEST(DesktopFolderTest, FollowsTheDataHomeOrTheHomeFolder)
{
    EXPECT_EQ(DesktopFolder("/data", "/home/u"), "/data/quillrun");
    EXPECT_EQ(DesktopFolder(nullptr, "/home/u"), "/home/u/.local/share/quillrun");
    EXPECT_EQ(DesktopFolder("", "/home/u"), "/home/u/.local/share/quillrun");
    // A relative data home is not valid and is passed over.
    EXPECT_EQ(DesktopFolder("rel/data", "/home/u"), "/home/u/.local/share/quillrun");
    // Without HOME the password database's home folder counts.
    EXPECT_EQ(DesktopFolder(nullptr, nullptr).rfind('/', 0), 0u);
}

class EnterOwnFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quillrun-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_start = Vorn::GetCurrentDir();
    }
    void TearDown() override
    {
        ASSERT_TRUE(Vorn::SetCurrentDir(m_start));
        fs::remove_all(m_root);
    }

    fs::path m_root;
    std::string m_start;
};

TEST_F(EnterOwnFolderTest, MakesTheMissingFoldersClosedAndWorksInThem)
{
    const fs::path folder = m_root / "share" / "deeper" / "quillrun";
    ASSERT_TRUE(EnterOwnFolder(folder.string()));
    EXPECT_EQ(fs::path(Vorn::GetCurrentDir()), fs::canonical(folder));
    for (const fs::path& made : {m_root / "share", m_root / "share" / "deeper", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made;
    }
    // An existing folder is entered as it is.
    ASSERT_TRUE(Vorn::SetCurrentDir(m_start));
    EXPECT_TRUE(EnterOwnFolder(folder.string()));
    EXPECT_EQ(fs::path(Vorn::GetCurrentDir()), fs::canonical(folder));
}

TEST_F(EnterOwnFolderTest, RefusesALinkOrAFileInItsPlaceAndStaysWhereItWas)
{
    fs::create_directory(m_root / "elsewhere");
    fs::create_directory_symlink(m_root / "elsewhere", m_root / "link");
    std::ofstream(m_root / "file") << "x";
    for (const fs::path& folder : {m_root / "link", m_root / "file", m_root / "file" / "below"}) {
        const auto result = EnterOwnFolder(folder.string());
        EXPECT_FALSE(result) << folder;
        EXPECT_NE(result.error.find(folder.string()), std::string::npos) << result.error;
        EXPECT_EQ(Vorn::GetCurrentDir(), m_start);
    }
    EXPECT_FALSE(EnterOwnFolder("relative/quillrun"));
    EXPECT_FALSE(EnterOwnFolder(""));
    EXPECT_EQ(Vorn::GetCurrentDir(), m_start);
}

} // namespace
