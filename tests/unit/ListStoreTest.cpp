// SPDX-License-Identifier: MIT
#include "app/ListStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ListStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(testing::TempDir()) / ("quillrun-store-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_list = (m_folder / "shared" / "list.xml").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    CListStore Store()
    {
        return CListStore((m_folder / "kept").string(), [this] { return m_now; });
    }
    // The one kept file whose name ends in `suffix`.
    fs::path KeptFile(const std::string& suffix) const
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder / "kept"))
            if (entry.path().string().ends_with(suffix))
                return entry.path();
        return {};
    }
    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
    std::string m_list;
    int64_t m_now = 1'800'000'000;
};

TEST_F(ListStoreTest, TheBaseIsKeptByTheListsPathWhateverItsBytes)
{
    const std::string bytes("<?xml?>\r\n\0\xff binary", 18);
    ASSERT_TRUE(Store().SetBase(m_list, bytes));
    EXPECT_EQ(Store().Base(m_list), bytes);
    EXPECT_FALSE(Store().Base(m_list + ".other").has_value());
    ASSERT_TRUE(Store().SetBase(m_list, "second"));
    EXPECT_EQ(Store().Base(m_list), "second");
}

TEST_F(ListStoreTest, ARelativeNameIsTheSameList)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_folder);
    ASSERT_TRUE(Store().SetBase("shared/./list.xml", "bytes"));
    EXPECT_EQ(Store().Base(m_list), "bytes");
    fs::current_path(previous);
}

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> damage;
};

class ListStoreDamageTest : public ListStoreTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(ListStoreDamageTest, AKeptFileThatCannotBeTrustedIsPassedOver)
{
    ASSERT_TRUE(Store().SetBase(m_list, "the base"));
    ASSERT_TRUE(Store().KeepVersion(m_list, "a version"));
    for (const char* suffix : {".base", ".version"})
        GetParam().damage(KeptFile(suffix));
    EXPECT_FALSE(Store().Base(m_list).has_value());
    EXPECT_TRUE(Store().History(m_list).empty());
}

void Rewrite(const fs::path& file, const std::string& text)
{
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<DamageCase> DamageCases()
{
    std::vector<DamageCase> cases = {
        DamageCase{"CutShort",
                   [](const fs::path& file) {
                       const std::string text = [&] {
                           std::ifstream in(file, std::ios::binary);
                           std::stringstream all;
                           all << in.rdbuf();
                           return all.str();
                       }();
                       Rewrite(file, text.substr(0, text.size() - 2));
                   }},
        DamageCase{"Empty", [](const fs::path& file) { Rewrite(file, ""); }},
        DamageCase{"NotOurs", [](const fs::path& file) { Rewrite(file, "<?xml version=\"1.0\"?>\n<ShortCutList/>"); }},
        DamageCase{"BadNumbers", [](const fs::path& file) { Rewrite(file, "Quillrun kept list 1\nx 1 2\nab"); }},
        DamageCase{"AnotherListsPath",
                   [](const fs::path& file) {
                       Rewrite(file, "Quillrun kept list 1\n1 6 2\n/other"
                                     "ab");
                   }},
        DamageCase{"Folder", [](const fs::path& file) {
                       fs::remove(file);
                       fs::create_directory(file);
                   }}};
#ifndef _WIN32 // Wine makes no symbolic links.
    cases.push_back(DamageCase{"SymbolicLink", [](const fs::path& file) {
                                   const fs::path real = file.string() + ".real";
                                   fs::rename(file, real);
                                   fs::create_symlink(real, file);
                               }});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ListStoreDamageTest, testing::ValuesIn(DamageCases()),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

#ifndef _WIN32
// Windows has no owner compared here, and gives a file's permissions otherwise.
TEST_F(ListStoreTest, AFileOfAnotherUserIsPassedOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_TRUE(Store().SetBase(m_list, "the base"));
    ASSERT_EQ(::chown(KeptFile(".base").c_str(), 12345, 12345), 0);
    EXPECT_FALSE(Store().Base(m_list).has_value());
}

#endif

TEST_F(ListStoreTest, TheHistoryKeepsTheLastTwentyNewestFirst)
{
    for (int i = 1; i <= 23; ++i) {
        m_now += 60;
        ASSERT_TRUE(Store().KeepVersion(m_list, "version " + std::to_string(i)));
    }
    const std::vector<KeptListVersion> history = Store().History(m_list);
    ASSERT_EQ(history.size(), CListStore::kHistoryLength);
    EXPECT_EQ(history.front().bytes, "version 23");
    EXPECT_EQ(history.front().time, m_now);
    EXPECT_EQ(history.back().bytes, "version 4");
    size_t files = 0;
    for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(m_folder / "kept"))
        ++files;
    EXPECT_EQ(files, CListStore::kHistoryLength) << "the oldest files are removed";
    EXPECT_TRUE(Store().History(m_list + ".other").empty());
}

#ifndef _WIN32
TEST_F(ListStoreTest, KeptFilesAreTheUsersAlone)
{
    ASSERT_TRUE(Store().SetBase(m_list, "the base"));
    const fs::perms perms = fs::status(KeptFile(".base")).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}
#endif

} // namespace
