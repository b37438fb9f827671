// SPDX-License-Identifier: MIT
#include "vorn/FileStat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class FileStatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        m_folder = fs::temp_directory_path() / ("quillrun-stat-" + std::to_string(random()));
        ASSERT_TRUE(fs::create_directory(m_folder));
        m_file = m_folder / "List.xml";
        Write(m_file, "first");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    fs::path m_folder;
    fs::path m_file;
};

TEST_F(FileStatTest, StampOfAFileHoldsItsSize)
{
    const Vorn::FileStamp stamp = Vorn::StampOfFile(m_file.string());
    EXPECT_TRUE(stamp.exists);
    EXPECT_EQ(stamp.size, 5u);
    EXPECT_EQ(stamp, Vorn::StampOfFile(m_file.string())) << "two looks at an unchanged file differ";
}

TEST_F(FileStatTest, NothingOrAFolderIsNoFile)
{
    EXPECT_FALSE(Vorn::StampOfFile((m_folder / "missing").string()).exists);
    EXPECT_FALSE(Vorn::StampOfFile(m_folder.string()).exists);
}

struct StampChangeRow {
    std::string what;
    std::function<void(const fs::path& folder, const fs::path& file)> change;
};

class FileStatChangeTest : public FileStatTest, public ::testing::WithParamInterface<StampChangeRow> {};

TEST_P(FileStatChangeTest, ChangeShowsInTheStamp)
{
    const Vorn::FileStamp before = Vorn::StampOfFile(m_file.string());
    GetParam().change(m_folder, m_file);
    EXPECT_NE(Vorn::StampOfFile(m_file.string()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileStatChangeTest,
    ::testing::Values(StampChangeRow{"Grown",
                                     [](const fs::path&, const fs::path& file) { Write(file, "second write"); }},
                      StampChangeRow{"Touched",
                                     [](const fs::path&, const fs::path& file) {
                                         fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(3));
                                     }},
                      // The same size and time, but another file put in its place: told apart by its identity.
                      StampChangeRow{"ReplacedByRename",
                                     [](const fs::path& folder, const fs::path& file) {
                                         const fs::path other = folder / "other";
                                         Write(other, "other");
                                         fs::last_write_time(other, fs::last_write_time(file));
                                         fs::rename(other, file);
                                     }},
                      StampChangeRow{"Deleted", [](const fs::path&, const fs::path& file) { fs::remove(file); }}),
    [](const ::testing::TestParamInfo<StampChangeRow>& info) { return info.param.what; });

TEST_F(FileStatTest, LocalTemporaryFolderIsNoStaleMount)
{
    // The build machine's temporary folder is on a local file system (or a RAM disk).
    EXPECT_FALSE(Vorn::MayServeStaleMetadata(m_folder.string()));
}

} // namespace
