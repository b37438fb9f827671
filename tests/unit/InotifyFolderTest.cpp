// SPDX-License-Identifier: MIT
#include "platform/posix/InotifyFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

class InotifyFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quillrun-inotify-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ASSERT_GE(m_watch.Descriptor(), 0);
        ASSERT_TRUE(m_watch.Watch(m_folder.string()));
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // The names reported until `name` is among them, waiting on the descriptor as an event loop would; what was
    // reported when the descriptor stayed quiet for 10 s otherwise.
    std::vector<std::string> NamesUntil(const std::string& name)
    {
        std::vector<std::string> names;
        while (std::find(names.begin(), names.end(), name) == names.end()) {
            pollfd descriptor{m_watch.Descriptor(), POLLIN, 0};
            if (poll(&descriptor, 1, 10000) <= 0)
                break;
            m_watch.ReadEvents([&](const std::string& changed) { names.push_back(changed); });
        }
        return names;
    }

    fs::path m_folder;
    Platform::Posix::InotifyFolder m_watch;
};

struct ChangeRow {
    std::string what;
    std::function<void(const fs::path& folder)> change;
    std::string reported;
};

class InotifyFolderChangeTest : public InotifyFolderTest, public ::testing::WithParamInterface<ChangeRow> {};

TEST_P(InotifyFolderChangeTest, ReportsTheEntry)
{
    Write(m_folder / "List.xml", "old");
    // Events come in order: once the marker's is read, none of the first write's is left.
    Write(m_folder / "marker", "");
    NamesUntil("marker");
    GetParam().change(m_folder);
    const std::vector<std::string> names = NamesUntil(GetParam().reported);
    EXPECT_NE(std::find(names.begin(), names.end(), GetParam().reported), names.end());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, InotifyFolderChangeTest,
    ::testing::Values(
        ChangeRow{"RenameIn",
                  [](const fs::path& folder) {
                      Write(folder / ".List.xml.tmp", "new");
                      fs::rename(folder / ".List.xml.tmp", folder / "List.xml");
                  },
                  "List.xml"},
        ChangeRow{"RenameOut", [](const fs::path& folder) { fs::rename(folder / "List.xml", folder / "Away.xml"); },
                  "List.xml"},
        ChangeRow{"Write", [](const fs::path& folder) { Write(folder / "List.xml", "written"); }, "List.xml"},
        ChangeRow{"Delete", [](const fs::path& folder) { fs::remove(folder / "List.xml"); }, "List.xml"},
        ChangeRow{
            "NewEntry",
            [](const fs::path& folder) { Write(folder / "List.sync-conflict-20240102-030405-ABCDEF7.xml", "copy"); },
            "List.sync-conflict-20240102-030405-ABCDEF7.xml"},
        ChangeRow{"FolderDeleted", [](const fs::path& folder) { fs::remove_all(folder); }, ""}),
    [](const ::testing::TestParamInfo<ChangeRow>& info) { return info.param.what; });

TEST_F(InotifyFolderTest, StoppedWatchReportsNothing)
{
    m_watch.Stop();
    Write(m_folder / "List.xml", "after the stop");
    // Events come in order: once the marker in another folder watched after the stop is read, a write to the
    // stopped one would have been read too.
    const fs::path other = m_folder / "other";
    fs::create_directory(other);
    ASSERT_TRUE(m_watch.Watch(other.string()));
    Write(other / "marker", "");
    const std::vector<std::string> names = NamesUntil("marker");
    EXPECT_EQ(std::count(names.begin(), names.end(), "List.xml"), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "marker"), names.end());
}

TEST_F(InotifyFolderTest, FolderThatIsNoFolderIsRefused)
{
    Write(m_folder / "file", "x");
    EXPECT_FALSE(m_watch.Watch((m_folder / "file").string()));
    EXPECT_FALSE(m_watch.Watch((m_folder / "missing").string()));
}

} // namespace
