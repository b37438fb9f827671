// SPDX-License-Identifier: MIT
#include "app/detail/DiskBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using detail::DiskBytes;

// Bytes that differ from position to position, so that a piece compared against the wrong place differs.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// A piece of the compare is 64 KiB: sizes around it and several times it.
constexpr size_t kPiece = 64u << 10;

std::string Flipped(std::string bytes, size_t position)
{
    bytes[position] = static_cast<char>(bytes[position] ^ 0x20);
    return bytes;
}

struct CompareCase {
    const char* name;
    std::string onDisk;
    std::string expected;
    DiskBytes result;
};

class DiskBytesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("quillrun-disk-bytes-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_file = (m_folder / "list.xml").string();
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_folder, error);
    }
    void Write(const std::string& bytes) const
    {
        std::ofstream out(m_file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    fs::path m_folder;
    std::string m_file;
};

TEST_F(DiskBytesTest, ComparesEveryByteToTheEnd)
{
    const std::string large = Pattern(3 * kPiece + 17);
    const std::vector<CompareCase> cases = {
        {"both empty", "", "", DiskBytes::Same},
        {"empty file, bytes expected", "", "x", DiskBytes::Differs},
        {"bytes in file, none expected", "x", "", DiskBytes::Differs},
        {"one piece alike", Pattern(1000), Pattern(1000), DiskBytes::Same},
        {"exactly one piece alike", Pattern(kPiece), Pattern(kPiece), DiskBytes::Same},
        {"one byte past a piece alike", Pattern(kPiece + 1), Pattern(kPiece + 1), DiskBytes::Same},
        {"several pieces alike", large, large, DiskBytes::Same},
        {"first byte differs", Flipped(large, 0), large, DiskBytes::Differs},
        {"last byte of a piece differs", Flipped(large, kPiece - 1), large, DiskBytes::Differs},
        {"first byte of a later piece differs", Flipped(large, 2 * kPiece), large, DiskBytes::Differs},
        {"last byte differs", Flipped(large, large.size() - 1), large, DiskBytes::Differs},
        {"file one byte longer", large + "x", large, DiskBytes::Differs},
        {"file one piece longer", large + Pattern(kPiece), large, DiskBytes::Differs},
        {"file one byte shorter", large.substr(0, large.size() - 1), large, DiskBytes::Differs},
        {"file cut at a piece", large.substr(0, kPiece), large, DiskBytes::Differs},
        {"file cut short of a piece", Pattern(kPiece - 1), Pattern(kPiece), DiskBytes::Differs},
    };
    for (const CompareCase& row : cases) {
        SCOPED_TRACE(row.name);
        Write(row.onDisk);
        EXPECT_EQ(detail::CompareDiskBytes(m_file, row.expected), row.result);
    }
}

TEST_F(DiskBytesTest, TellsWhatStandsAtTheName)
{
    EXPECT_EQ(detail::CompareDiskBytes(m_file, "x"), DiskBytes::Missing);
    EXPECT_EQ(detail::CompareDiskBytes((m_folder / "no-folder" / "list.xml").string(), "x"), DiskBytes::Missing);
    std::string bytes = "left over";
    EXPECT_EQ(detail::ReadDiskBytes(m_file, bytes), DiskBytes::Missing);
    EXPECT_TRUE(bytes.empty());

    fs::create_directory(m_file);
    EXPECT_EQ(detail::CompareDiskBytes(m_file, ""), DiskBytes::Unreadable);
    bytes = "left over";
    EXPECT_EQ(detail::ReadDiskBytes(m_file, bytes), DiskBytes::Unreadable);
    EXPECT_TRUE(bytes.empty());
}

TEST_F(DiskBytesTest, ReadsTheFileWhole)
{
    const std::string large = Pattern(3 * kPiece + 17);
    Write(large);
    std::string bytes = "left over";
    EXPECT_EQ(detail::ReadDiskBytes(m_file, bytes), DiskBytes::Read);
    EXPECT_EQ(bytes, large);
}

#ifndef _WIN32
TEST_F(DiskBytesTest, FollowsALinkToTheUsersFile)
{
    const fs::path target = m_folder / "kept-elsewhere.xml";
    std::ofstream(target, std::ios::binary) << "the list";
    fs::create_symlink(target, m_file);
    EXPECT_EQ(detail::CompareDiskBytes(m_file, "the list"), DiskBytes::Same);
    EXPECT_EQ(detail::CompareDiskBytes(m_file, "the lost"), DiskBytes::Differs);
    std::string bytes;
    EXPECT_EQ(detail::ReadDiskBytes(m_file, bytes), DiskBytes::Read);
    EXPECT_EQ(bytes, "the list");
}
#endif

} // namespace
