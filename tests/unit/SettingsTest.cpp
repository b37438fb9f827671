// SPDX-License-Identifier: MIT
#include "config/Settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;

// Checks how the settings text becomes the find key, first from a string through ParseSettings,
// then from a file through LoadSettings. A missing key, a malformed text or a refused file gives
// the default key, whereas a key present with an empty value gives an empty one. ParseSettings
// reports a malformed text by its result and an error; LoadSettings returns settings in every case
// and gives the reason for ignoring a file through its second argument.
struct ParseCase {
    const char* name;
    std::string text;
    bool wellFormed;
    std::string findKey;
};

class SettingsParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(SettingsParseTest, GivesTheKeyOrTheDefault)
{
    const ParseCase& c = GetParam();
    Config::Settings settings;
    // A stale value shows that the parser sets the key itself, also when it fails or finds none.
    settings.findKey = "left over";
    std::string error;
    EXPECT_EQ(Config::ParseSettings(c.text, settings, error), c.wellFormed);
    EXPECT_EQ(settings.findKey, c.findKey);
    EXPECT_EQ(error.empty(), c.wellFormed) << error;
}

const std::string kDefault(Config::kDefaultFindKey);

// A malformed text loses the good lines too: KeyTwice and SectionTwice both read Ctrl+A first and
// still end with the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsParseTest,
    testing::Values(ParseCase{"Empty", "", true, kDefault},
                    ParseCase{"TheKey", "[Hotkey]\nFind=Ctrl+Shift+K\n", true, "Ctrl+Shift+K"},
                    ParseCase{"SpacesAroundTheValue", "[Hotkey]\nFind = Super+Space  \n", true, "Super+Space"},
                    ParseCase{"EmptyValueTurnsTheKeyOff", "[Hotkey]\nFind=\n", true, ""},
                    ParseCase{"KeyMissing", "[Hotkey]\nOther=1\n", true, kDefault},
                    ParseCase{"KeyInAnotherSection", "[Other]\nFind=Ctrl+A\n", true, kDefault},
                    ParseCase{"KeyOutsideAnySection", "Find=Ctrl+A\n", true, kDefault},
                    ParseCase{"NamesAreCaseSensitive", "[hotkey]\nfind=Ctrl+A\n", true, kDefault},
                    ParseCase{"Comments", "; the key\n[Hotkey]\n# below\nFind=Alt+F1\n", true, "Alt+F1"},
                    ParseCase{"ByteOrderMark", "\xEF\xBB\xBF[Hotkey]\nFind=Ctrl+B\n", true, "Ctrl+B"},
                    ParseCase{"WindowsLineEnds", "[Hotkey]\r\nFind=Ctrl+C\r\n", true, "Ctrl+C"},
                    ParseCase{"UnclosedSection", "[Hotkey\nFind=Ctrl+A\n", false, kDefault},
                    ParseCase{"LineWithoutEquals", "[Hotkey]\nFind\n", false, kDefault},
                    ParseCase{"KeyTwice", "[Hotkey]\nFind=Ctrl+A\nFind=Ctrl+B\n", false, kDefault},
                    ParseCase{"SectionTwice", "[Hotkey]\nFind=Ctrl+A\n[Hotkey]\n", false, kDefault}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// What stands at CFG/Quillrun.ini in a fresh folder.
struct LoadCase {
    const char* name;
    // Gets the ini path with its CFG folder already made; it may create anything there, or remove
    // the folder.
    std::function<void(const fs::path& file)> plant;
    std::string findKey;
    std::string ignoredBecause; // the start of the reason; empty when the file counts or is missing
    bool posixOnly = false;
    bool needsRoot = false;
};

class SettingsLoadTest : public testing::TestWithParam<LoadCase> {
protected:
    void SetUp() override
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        // The name of a parameterized test holds a slash, which would otherwise split the folder
        // name into two levels.
        std::replace(name.begin(), name.end(), '/', '-');
        m_dir = fs::path(testing::TempDir()) / ("quillrun-settings-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "CFG");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

void Write(const fs::path& file, const std::string& text)
{
    // Binary mode keeps "\n" one byte on Windows, which the exact sizes of TextOfSize need. The
    // temporary stream closes at the end of the statement, so the text is on disk before it is
    // loaded.
    std::ofstream(file, std::ios::binary) << text;
}

// An ini text of exactly `size` bytes that names Ctrl+K.
std::string TextOfSize(size_t size)
{
    // The last ";" opens a comment line that takes the padding. For a size of 100, the 22 bytes
    // here grow to 99 with x's and the line end makes 100. A size under 23 would cut into the key.
    std::string text = "[Hotkey]\nFind=Ctrl+K\n;";
    text.resize(size - 1, 'x');
    return text + "\n";
}

TEST_P(SettingsLoadTest, ReadsOnlyAFileOfTheUsersOwn)
{
    const LoadCase& c = GetParam();
#ifdef _WIN32
    if (c.posixOnly)
        GTEST_SKIP() << "POSIX files only";
#else
    // Skips before anything is planted, since chown to another user would fail without root.
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";
#endif
    const fs::path file = m_dir / "CFG" / "Quillrun.ini";
    c.plant(file);
    // Must come back empty when the file counts or is missing, so LoadSettings has to clear old
    // text.
    std::string ignored = "left over";
    const Config::Settings settings = Config::LoadSettings(file.string(), &ignored);
    EXPECT_EQ(settings.findKey, c.findKey);
    if (c.ignoredBecause.empty())
        EXPECT_EQ(ignored, "");
    else
        EXPECT_EQ(ignored.substr(0, c.ignoredBecause.size()), c.ignoredBecause) << ignored;
}

// A function rather than a list inside the macro, so that the POSIX cases can stand under #ifndef;
// directives within macro arguments are not portable.
std::vector<LoadCase> LoadCases()
{
    std::vector<LoadCase> cases{
        LoadCase{"Missing", [](const fs::path&) {}, kDefault, ""},
        LoadCase{"NoFolder", [](const fs::path& file) { fs::remove_all(file.parent_path()); }, kDefault, ""},
        LoadCase{"OwnFile", [](const fs::path& file) { Write(file, "[Hotkey]\nFind=Ctrl+Alt+K\n"); }, "Ctrl+Alt+K", ""},
        LoadCase{"EmptyValue", [](const fs::path& file) { Write(file, "[Hotkey]\nFind=\n"); }, "", ""},
        LoadCase{"AtTheSizeLimit", [](const fs::path& file) { Write(file, TextOfSize(Config::kMaxSettingsFile)); },
                 "Ctrl+K", ""},
        LoadCase{"OverTheSizeLimit",
                 [](const fs::path& file) { Write(file, TextOfSize(Config::kMaxSettingsFile + 1)); }, kDefault,
                 "larger than 64 KiB"},
        LoadCase{"Malformed", [](const fs::path& file) { Write(file, "[Hotkey]\nFind=Ctrl+A\nFind\n"); }, kDefault,
                 "malformed, line 3"},
        LoadCase{"Folder", [](const fs::path& file) { fs::create_directory(file); }, kDefault, "not a regular file"},
        LoadCase{"SymbolicLink",
                 [](const fs::path& file) {
                     // The target is a well-formed file that would give Ctrl+L, so the default key
                     // shows that the link itself is refused.
                     Write(file.parent_path() / "elsewhere.ini", "[Hotkey]\nFind=Ctrl+L\n");
                     fs::create_symlink("elsewhere.ini", file);
                 },
                 kDefault, "a symbolic link", true},
        LoadCase{"DanglingSymbolicLink", [](const fs::path& file) { fs::create_symlink("nowhere.ini", file); },
                 kDefault, "a symbolic link", true},
    };
#ifndef _WIN32
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test. A
    // failed assertion in these lambdas leaves only the lambda, and the test body goes on.
    cases.push_back(LoadCase{"Fifo", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, kDefault,
                             "not a regular file", true});
    cases.push_back(LoadCase{"AnotherUsersFile",
                             [](const fs::path& file) {
                                 Write(file, "[Hotkey]\nFind=Ctrl+O\n");
                                 ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
                                 // Comes last, after the text and the mode are in place. The file
                                 // is well-formed and readable by everyone, which leaves its owner
                                 // as the reason to ignore it.
                                 ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
                             },
                             kDefault, "owned by another user", true, true});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLoadTest, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

} // namespace
