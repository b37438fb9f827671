// SPDX-License-Identifier: MIT
#include "config/ListFile.h"
#include "config/CXmlWriter.h"
#include "config/CodePage.h"
#include "config/ListFileReader.h"
#include "config/SettingRecord.h"
#include "config/detail/ListFileText.h"
#include "vorn/Path.h"

#include "TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include "tests/unit/HangGuard.h"
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

class ListFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(testing::TempDir()) / ("quillrun-list-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_dir);
    }

    static Config::ListFileResult SaveList(const fs::path& file, const std::vector<Config::ListFileEntry>& entries)
    {
        return Config::SaveListFile(file.string(), std::span<const Config::ListFileEntry>(entries));
    }
    static bool Save(const fs::path& file, const std::vector<Config::ListFileEntry>& entries)
    {
        return static_cast<bool>(SaveList(file, entries));
    }
    size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

    fs::path m_dir;
};

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ShortCutList>\r\n";
constexpr const char* kTail = "</ShortCutList>\r\n";

// A list saved by the Linux build (tests/data/linux-saved.xml): Hangul of EUC-KR and of CP949's extension, Hanja,
// Greek, a character CP949 lacks, every entity, Windows paths. The Windows build saves the same bytes.
TEST_F(ListFileTest, SavedListIsTheLinuxBuildsByteForByte)
{
    const std::vector<Config::ListFileEntry> entries = {
        {"C:\\Program Files\\메모장\\notepad.exe", "C:\\Program Files\\메모장\\", "메모장", "/a \"b c\" 'd'"},
        {"D:\\똠방각하\\漢字.exe", "", "똠 & Ω", "<x> & <y>"},
        {"\\\\server\\share\\😀.txt", "\\\\server\\share\\", "웃음 😀", ""},
        {"", "", "", ""},
    };
    ASSERT_TRUE(Save(m_dir / "same.xml", entries));
    EXPECT_EQ(ReadBytes(m_dir / "same.xml"), ReadBytes(fs::path(kTestDataDir) / "linux-saved.xml"));
}

// Folder and file names that CP949 cannot hold: the program's UTF-8 paths reach the file system whole, as UTF-16 on
// Windows.
TEST_F(ListFileTest, ListInAFolderNamedOutsideCp949IsSavedAndLoaded)
{
    const std::u8string root = m_dir.u8string();
    const std::string folder = std::string(root.begin(), root.end()) + Vorn::kPathSeparator + "😀 목록";
    Vorn::EnsureDirectory(folder);
    const std::string file = folder + Vorn::kPathSeparator + "𝄞.xml";
    Config::CXmlWriter writer;
    ASSERT_TRUE(writer.Open(file, "ShortCutList"));
    writer.StartEmptyElement("ShortCut");
    writer.WriteAttribute("Path", file.c_str());
    writer.WriteAttribute("Name", "웃음");
    writer.EndEmptyElement();
    ASSERT_TRUE(writer.Close());

    EXPECT_TRUE(fs::is_regular_file(m_dir / fs::path(u8"😀 목록") / fs::path(u8"𝄞.xml")));
    std::vector<Config::ListFileEntry> entries;
    ASSERT_EQ(Config::LoadListFile(file, entries).status, Config::ListFileStatus::Done);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Path, file);
    EXPECT_EQ(entries[0].Name, "웃음");
}

// A save that copies the lines of entries alike at both ends from an earlier save writes what a save from nothing
// writes, and tells where each entry's line starts; ends that the lists cannot have are not copied.
TEST_F(ListFileTest, SaveCopyingAnEarlierSavesLinesWritesWhatAFullSaveWrites)
{
    using Entries = std::vector<Config::ListFileEntry>;
    const Config::ListFileEntry a{"/bin/a", "/bin/", "가 & a", "-x \"y\""};
    const Config::ListFileEntry b{"C:\\b.exe", "C:\\", "b", "<b>"};
    const Config::ListFileEntry c{"/c", "", "😀 c", ""};
    const Config::ListFileEntry d{"", "", "", ""};
    struct Case {
        const char* what;
        Entries earlier;
        Entries now;
        size_t front;
        size_t back;
    };
    const Case cases[] = {
        {"added inside", {a, b, d}, {a, b, c, d}, 2, 1},
        {"added at the front", {b, c}, {a, b, c}, 0, 2},
        {"added at the end", {a, b}, {a, b, c}, 2, 0},
        {"removed", {a, b, c}, {a, c}, 1, 1},
        {"changed", {a, b, c}, {a, d, c}, 1, 1},
        {"the same", {a, b, c}, {a, b, c}, 3, 0},
        {"emptied", {a, b}, {}, 0, 0},
        {"from none", {}, {a, b}, 0, 0},
        {"ends longer than the list", {a, b}, {a}, 2, 1},
    };
    const auto lineOf = [this](const Config::ListFileEntry& entry) {
        EXPECT_TRUE(Save(m_dir / "one.xml", {entry}));
        const std::string bytes = ReadBytes(m_dir / "one.xml");
        return bytes.substr(std::strlen(kHead), bytes.size() - std::strlen(kHead) - std::strlen(kTail));
    };
    const fs::path file = m_dir / "list.xml";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Config::WrittenListFile earlier;
        ASSERT_TRUE(
            Config::SaveListFile(file.string(), Config::ListEntriesOf(std::span(test.earlier)), {}, {}, earlier));
        EXPECT_EQ(earlier.bytes, ReadBytes(file));
        ASSERT_EQ(earlier.lineStarts.size(), test.earlier.size() + 1);
        Config::WrittenListFile written;
        ASSERT_TRUE(Config::SaveListFile(file.string(), Config::ListEntriesOf(std::span(test.now)), {},
                                         {&earlier, test.front, test.back}, written));
        ASSERT_TRUE(Save(m_dir / "full.xml", test.now));
        EXPECT_EQ(ReadBytes(file), ReadBytes(m_dir / "full.xml"));
        EXPECT_EQ(written.bytes, ReadBytes(file));
        ASSERT_EQ(written.lineStarts.size(), test.now.size() + 1);
        EXPECT_EQ(written.lineStarts.front(), std::strlen(kHead));
        EXPECT_EQ(written.lineStarts.back(), written.bytes.size() - std::strlen(kTail));
        for (size_t i = 0; i < test.now.size(); ++i)
            EXPECT_EQ(written.bytes.substr(written.lineStarts[i], written.lineStarts[i + 1] - written.lineStarts[i]),
                      lineOf(test.now[i]))
                << "entry " << i;
    }
}

TEST_F(ListFileTest, EmptyListIsThreeLines)
{
    ASSERT_TRUE(Save(m_dir / "empty.xml", {}));
    EXPECT_EQ(ReadBytes(m_dir / "empty.xml"), std::string(kHead) + kTail);
}

TEST_F(ListFileTest, EntryLayoutWithEmptyFieldsAndEntities)
{
    ASSERT_TRUE(Save(m_dir / "one.xml", {{"/bin/a&b", "", "<x> \"q\" 'a'", ""}}));
    EXPECT_EQ(ReadBytes(m_dir / "one.xml"),
              std::string(kHead) +
                  "\t<ShortCut Path = \"/bin/a&amp;b\" Folder = \"\" Name = \"&lt;x> &quot;q&quot; 'a'\" "
                  "Parameter = \"\"/>\r\n" +
                  kTail);
}

TEST_F(ListFileTest, KoreanIsWrittenAsCp949AndOtherCharactersAsReferences)
{
    ASSERT_TRUE(Save(m_dir / "k.xml", {{"", "", "메모장 😀 Ωmega", ""}}));
    // 메모장 in CP949: B8 DE B8 F0 C0 E5; Ω (U+03A9) is in CP949 too: A5 D8.
    EXPECT_THAT(ReadBytes(m_dir / "k.xml"),
                testing::HasSubstr("Name = \"\xB8\xDE\xB8\xF0\xC0\xE5 &#x1F600; \xA5\xD8mega\""));
}

TEST_F(ListFileTest, WindowsFileLoadsAndSavesToTheSameBytes)
{
    const fs::path original = fs::path(kTestDataDir) / "windows-three.xml";
    std::vector<Config::ListFileEntry> entries;
    ASSERT_EQ(Config::LoadListFile(original.string(), entries).status, Config::ListFileStatus::Done);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, "A & B <test>");
    EXPECT_EQ(entries[0].Path, "C:\\Tools\\a&b.exe");
    EXPECT_EQ(entries[0].Parameter, "-x \"quoted\" 'single'");
    EXPECT_EQ(entries[2].Name, "메모장");
    EXPECT_EQ(entries[2].Folder, "C:\\Program Files\\메모장\\");

    ASSERT_TRUE(Save(m_dir / "again.xml", entries));
    EXPECT_EQ(ReadBytes(m_dir / "again.xml"), ReadBytes(original));
}

// Hangul syllables, alternately 한 and 글, in UTF-8 and in CP949 (C7 D1, B1 DB): two bytes each there.
std::string Hangul(size_t syllables)
{
    std::string text;
    for (size_t i = 0; i < syllables; ++i)
        text += i % 2 ? "글" : "한";
    return text;
}

std::string HangulCp949(size_t syllables)
{
    std::string bytes;
    for (size_t i = 0; i < syllables; ++i)
        bytes += i % 2 ? "\xB1\xDB" : "\xC7\xD1";
    return bytes;
}

// A file in the Windows program's layout and code page whose values fill its 260-byte fields: 259 bytes of CP949
// each (388 of UTF-8 for the name), with entities in the parameter.
TEST_F(ListFileTest, WindowsFileWithFullFieldsOfHangulLoadsAndSavesToTheSameBytes)
{
    const std::string bytes = std::string(kHead) + "\t<ShortCut Path = \"C:\\" + HangulCp949(128) +
                              "\" Folder = \"C:\\" + HangulCp949(100) + "\\\" Name = \"" + HangulCp949(129) +
                              "x\" Parameter = \"&quot;" + HangulCp949(128) + "&amp;&lt;\"/>\r\n" + kTail;
    WriteBytes(m_dir / "windows.xml", bytes);
    std::vector<Config::ListFileEntry> entries;
    ASSERT_EQ(Config::LoadListFile((m_dir / "windows.xml").string(), entries).status, Config::ListFileStatus::Done);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Path, "C:\\" + Hangul(128));
    EXPECT_EQ(entries[0].Folder, "C:\\" + Hangul(100) + "\\");
    EXPECT_EQ(entries[0].Name, Hangul(129) + "x");
    EXPECT_EQ(entries[0].Parameter, "\"" + Hangul(128) + "&<");

    ASSERT_TRUE(Save(m_dir / "again.xml", entries));
    EXPECT_EQ(ReadBytes(m_dir / "again.xml"), bytes);
}

TEST_F(ListFileTest, HandWrittenFileIsReadLikeTheProgramsOwn)
{
    std::vector<Config::ListFileEntry> entries;
    ASSERT_EQ(Config::LoadListFile((fs::path(kTestDataDir) / "hand-written.xml").string(), entries).status,
              Config::ListFileStatus::Done);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Name, "첫째");
    EXPECT_EQ(entries[0].Path, "/usr/bin/env");
    EXPECT_EQ(entries[0].Parameter, "FOO=1 printenv FOO");
    EXPECT_EQ(entries[0].Folder, "");
    EXPECT_EQ(entries[1].Name, "second");
    EXPECT_EQ(entries[1].Folder, "/tmp/");
    EXPECT_EQ(entries[2].Name, "third");
    EXPECT_EQ(entries[2].Path, "/bin/true");
}

TEST_F(ListFileTest, ValuesSurviveASaveAndALoad)
{
    const std::vector<Config::ListFileEntry> saved{
        {"/opt/a&b<c>", "/opt/", "\"quoted\" 'single' > & <", "--x=1 \"two words\""},
        {"/home/사용자/앱", "/home/사용자/", "한글 이름", "매개 변수"},
        {"/emoji", "", "smile 😀 and 𝄞", "∑ ≠ ∞"},
        {"", "", "only a name", ""},
        {"", "", "tags \U000E0067\U000E0062\U000E007F dropped by iconv", ""},
    };
    ASSERT_TRUE(Save(m_dir / "round.xml", saved));
    std::vector<Config::ListFileEntry> loaded;
    ASSERT_EQ(Config::LoadListFile((m_dir / "round.xml").string(), loaded).status, Config::ListFileStatus::Done);
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(loaded[i].Path, saved[i].Path);
        EXPECT_EQ(loaded[i].Folder, saved[i].Folder);
        EXPECT_EQ(loaded[i].Name, saved[i].Name);
        EXPECT_EQ(loaded[i].Parameter, saved[i].Parameter);
    }
}

struct ParseCase {
    const char* name;
    std::string bytes;
    Config::ListFileStatus status;
    std::vector<std::string> names;
};

class ListFileParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ListFileParseTest, GivesTheFilesEntriesOrRefusesIt)
{
    std::vector<Config::ListFileEntry> entries;
    EXPECT_EQ(Config::ParseListFile(GetParam().bytes, entries), GetParam().status);
    std::vector<std::string> names;
    for (const Config::ListFileEntry& entry : entries)
        names.push_back(entry.Name);
    EXPECT_EQ(names, GetParam().names);
}

std::string Nested(int depth)
{
    std::string text = "<ShortCutList>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</ShortCutList>";
}

using Status = Config::ListFileStatus;

INSTANTIATE_TEST_SUITE_P(
    Files, ListFileParseTest,
    testing::Values(
        ParseCase{"Empty", "", Status::Unreadable, {}},
        ParseCase{"BinaryGarbage", std::string("\x00\xFF\x13\x88garbage", 11), Status::NotXml, {}},
        ParseCase{"Truncated", "<ShortCutList><ShortCut Name=\"a\"", Status::NotXml, {}},
        ParseCase{"OtherRoot", "<List><ShortCut Name=\"a\"/></List>", Status::NoRoot, {}},
        ParseCase{"RootOfOtherCase", "<shortcutlist><ShortCut Name=\"a\"/></shortcutlist>", Status::NoRoot, {}},
        ParseCase{"NoShortCut", "<ShortCutList><Other Name=\"a\"/></ShortCutList>", Status::Done, {}},
        ParseCase{"SkipsBeforeTheFirstShortCutAndTakesAnyAfter",
                  "<ShortCutList><X Name=\"x\"/><ShortCut Name=\"a\"/><Y Name=\"y\"/></ShortCutList>",
                  Status::Done,
                  {"a", "y"}},
        ParseCase{"MissingAttributes",
                  "<ShortCutList><ShortCut/><ShortCut Path=\"/p\"/></ShortCutList>",
                  Status::Done,
                  {"", ""}},
        ParseCase{"UnknownEntityAsTheParserReadsIt",
                  "<ShortCutList><ShortCut Name=\"a&foo;b\"/></ShortCutList>",
                  Status::Done,
                  {"afoo;b"}},
        ParseCase{"NumericReferences",
                  "<ShortCutList><ShortCut Name=\"&#x1F600;&#65;&#xAC00;\"/></ShortCutList>",
                  Status::Done,
                  {"😀A가"}},
        ParseCase{
            "SurrogateReference", "<ShortCutList><ShortCut Name=\"&#xD800;\"/></ShortCutList>", Status::BadValue, {}},
        ParseCase{"NulReference", "<ShortCutList><ShortCut Name=\"a&#0;b\"/></ShortCutList>", Status::Done, {"a"}},
        ParseCase{"InvalidCp949",
                  "<?xml version=\"1.0\" encoding=\"euc-kr\"?><ShortCutList><ShortCut Name=\"\xFF\xFF\"/>"
                  "</ShortCutList>",
                  Status::NotXml,
                  {}},
        ParseCase{"Utf8Declared",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ShortCutList><ShortCut Name=\"가\"/>"
                  "</ShortCutList>",
                  Status::Done,
                  {"가"}},
        ParseCase{
            "Utf8WithoutDeclaration", "<ShortCutList><ShortCut Name=\"가\"/></ShortCutList>", Status::Done, {"가"}},
        ParseCase{"Cp949WithoutDeclaration",
                  "<ShortCutList><ShortCut Name=\"\xB0\xA1\"/></ShortCutList>",
                  Status::Done,
                  {"가"}},
        ParseCase{"ValueOf259Bytes",
                  "<ShortCutList><ShortCut Name=\"" + std::string(259, 'n') + "\"/></ShortCutList>",
                  Status::Done,
                  {std::string(259, 'n')}},
        ParseCase{"ValueOf260Bytes",
                  "<ShortCutList><ShortCut Name=\"" + std::string(260, 'n') + "\"/></ShortCutList>",
                  Status::BadValue,
                  {}},
        ParseCase{"GreaterThanInValuesIsNotNesting",
                  "<ShortCutList>" +
                      [] {
                          std::string many;
                          for (int i = 0; i < 400; ++i)
                              many += "<ShortCut Name=\"a>b\"/>";
                          return many;
                      }() +
                      "</ShortCutList>",
                  Status::Done, std::vector<std::string>(400, "a>b")},
        ParseCase{"DeepNestingRefusedBeforeParsing", Nested(50000), Status::Unreadable, {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST_F(ListFileTest, FilesThatCannotBeReadAreRefusedWithWhatFailed)
{
    std::vector<Config::ListFileEntry> entries{{"/p", "", "left over", ""}};
    const Config::ListFileResult missing = Config::LoadListFile((m_dir / "missing.xml").string(), entries);
    EXPECT_EQ(missing.status, Status::CannotOpen);
    EXPECT_EQ(missing.systemError, std::generic_category().message(ENOENT));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(Config::LoadListFile(m_dir.string(), entries));
    WriteBytes(m_dir / "empty.xml", "");
    EXPECT_EQ(Config::LoadListFile((m_dir / "empty.xml").string(), entries).status, Status::Unreadable);
    {
        std::ofstream big(m_dir / "big.xml", std::ios::binary);
        big << "<ShortCutList>";
        big.seekp(static_cast<std::streamoff>(Config::kMaxListFileSize));
        big << "</ShortCutList>";
    }
    EXPECT_EQ(Config::LoadListFile((m_dir / "big.xml").string(), entries).status, Status::Unreadable);
    WriteBytes(m_dir / "other.xml", "<List/>");
    EXPECT_EQ(Config::LoadListFile((m_dir / "other.xml").string(), entries).status, Status::NoRoot);
}

// No folder, a folder in the file's place, a plain file in the folder's place, a link into a folder that is gone:
// nothing is written, and the system says why.
TEST_F(ListFileTest, SaveThatCannotOpenWritesNothingAndGivesTheSystemsReason)
{
    WriteBytes(m_dir / "plain", "x");
    fs::create_directory(m_dir / "a-folder.xml");
    std::vector<fs::path> targets{m_dir / "no-such-folder" / "x.xml", m_dir / "a-folder.xml",
                                  m_dir / "plain" / "x.xml"};
#ifndef _WIN32
    fs::create_symlink(m_dir / "gone" / "x.xml", m_dir / "dangling.xml");
    targets.push_back(m_dir / "dangling.xml");
#endif
    for (const fs::path& target : targets) {
        const Config::ListFileResult saved = SaveList(target, {{"/p", "", "n", ""}});
        EXPECT_EQ(saved.status, Status::CannotOpen) << target;
        EXPECT_NE(saved.systemError, "") << target;
    }
    EXPECT_TRUE(fs::is_empty(m_dir / "a-folder.xml"));
    EXPECT_EQ(ReadBytes(m_dir / "plain"), "x");
    EXPECT_EQ(FileCount(), targets.size() - 1); // the plain file, the folder and the link: nothing new
}

// Only Close replaces the file: a save given up between Open and Close, by an exception or a return, leaves the
// old file byte for byte and no temporary file.
TEST_F(ListFileTest, WriterDestroyedBeforeCloseLeavesTheOldFile)
{
    const fs::path file = m_dir / "list.xml";
    ASSERT_TRUE(Save(file, {{"/old", "", "old", ""}}));
    const std::string before = ReadBytes(file);
    const auto giveUp = [&](bool byException) {
        Config::CXmlWriter writer;
        ASSERT_TRUE(writer.Open(file.string(), "ShortCutList"));
        writer.StartEmptyElement("ShortCut");
        writer.WriteAttribute("Name", "half");
        if (byException)
            throw std::runtime_error("a failure in the middle of a save");
    };
    EXPECT_THROW(giveUp(true), std::runtime_error);
    EXPECT_EQ(ReadBytes(file), before);
    giveUp(false);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(FileCount(), 1u);
}

#ifndef _WIN32
// Permission bits and symbolic links as POSIX systems have them.
TEST_F(ListFileTest, ReplacingKeepsPermissionsAndFollowsLinks)
{
    const fs::path target = m_dir / "target.xml";
    WriteBytes(target, "old");
    ::chmod(target.c_str(), 0640);
    fs::create_symlink(target, m_dir / "link.xml");

    ASSERT_TRUE(Save(m_dir / "link.xml", {{"", "", "new", ""}}));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.xml"));
    EXPECT_THAT(ReadBytes(target), testing::HasSubstr("Name = \"new\""));
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), {}), 2);
}

TEST_F(ListFileTest, ListsAreReadThroughLinksButOnlyFromRegularFiles)
{
    ASSERT_TRUE(Save(m_dir / "kept.xml", {{"/bin/a", "", "a", ""}}));
    fs::create_symlink(m_dir / "kept.xml", m_dir / "link.xml");
    std::vector<Config::ListFileEntry> entries;
    EXPECT_EQ(Config::LoadListFile((m_dir / "link.xml").string(), entries).status, Status::Done);
    EXPECT_EQ(entries.size(), 1u);

    // A FIFO or a device at a list path (a record that names one, say) is not waited on at the start.
    ASSERT_EQ(::mkfifo((m_dir / "fifo.xml").c_str(), 0666), 0);
    TestSupport::HangGuard guard("a list path that is a FIFO");
    EXPECT_EQ(Config::LoadListFile((m_dir / "fifo.xml").string(), entries).status, Status::Unreadable);
    EXPECT_EQ(Config::LoadListFile("/dev/zero", entries).status, Status::Unreadable);
}
#endif

TEST_F(ListFileTest, ReadOnlyFileIsNotReplaced)
{
#ifndef _WIN32
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
#endif
    const fs::path file = m_dir / "locked.xml";
    WriteBytes(file, "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(Save(file, {}));
    EXPECT_EQ(ReadBytes(file), "old");
    // Windows removes no read-only file, and so no folder that holds one.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

// The program's own files are read without the parser; what that gives must be what the parser gives.
struct LayoutCase {
    const char* name;
    std::string text; // UTF-8, as the reader has it after decoding the file
    bool ownLayout;   // read without the parser
};

class ListFileLayoutTest : public testing::TestWithParam<LayoutCase> {};

std::string Own(const std::string& lines)
{
    return "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\r\n<ShortCutList>\r\n" + lines + "</ShortCutList>\r\n";
}

std::string Line(const std::string& path, const std::string& folder, const std::string& name,
                 const std::string& parameter)
{
    return "\t<ShortCut Path = \"" + path + "\" Folder = \"" + folder + "\" Name = \"" + name + "\" Parameter = \"" +
           parameter + "\"/>\r\n";
}

bool SameEntries(const std::vector<Config::ListFileEntry>& a, const std::vector<Config::ListFileEntry>& b)
{
    const auto same = [](const Config::ListFileEntry& x, const Config::ListFileEntry& y) {
        return x.Path == y.Path && x.Folder == y.Folder && x.Name == y.Name && x.Parameter == y.Parameter;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

TEST_P(ListFileLayoutTest, OwnLayoutIsReadAsTheParserReadsIt)
{
    const LayoutCase& c = GetParam();
    const std::optional<std::vector<Config::ListFileEntry>> own = Config::detail::ReadOwnLayout(c.text);
    ASSERT_EQ(own.has_value(), c.ownLayout);
    if (own) {
        std::vector<Config::ListFileEntry> parsed;
        ASSERT_EQ(Config::detail::ParseXml(c.text, parsed), Config::ListFileStatus::Done);
        EXPECT_TRUE(SameEntries(*own, parsed));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ListFileLayoutTest,
    testing::Values(
        LayoutCase{"Empty", Own(""), true}, LayoutCase{"EmptyFields", Own(Line("", "", "", "")), true},
        LayoutCase{"TheWritersEntities", Own(Line("/a&amp;b", "&lt;x>", "&quot;q&quot; 'a'", "&amp;amp;")), true},
        LayoutCase{"KoreanAndEmoji", Own(Line("/home/사용자/앱", "/home/", "메모장 😀", "-x")), true},
        LayoutCase{"LineBreaksAndTabsInValues", Own(Line("a\r\nb", "\t", "c\nd", " ")), true},
        LayoutCase{"ManyLines", Own(Line("/1", "", "one", "") + Line("/2", "/", "two", "-2")), true},
        LayoutCase{"LongValuesAreLeftToTheValueCheck", Own(Line(std::string(300, 'p'), "", "n", "")), true},
        LayoutCase{"OtherEntity", Own(Line("a&gt;b", "", "n", "")), false},
        LayoutCase{"NumericReference", Own(Line("&#x41;", "", "n", "")), false},
        LayoutCase{"NulReference", Own(Line("a&#0;b", "", "n", "")), false},
        LayoutCase{"UnknownEntity", Own(Line("a&foo;b", "", "n", "")), false},
        LayoutCase{"LessThanInValue", Own(Line("a<b", "", "n", "")), false},
        LayoutCase{"NulInValue", Own(Line(std::string("a\0b", 3), "", "n", "")), false},
        LayoutCase{"SingleQuotes", Own("\t<ShortCut Path = '' Folder = '' Name = 'n' Parameter = ''/>\r\n"), false},
        LayoutCase{"OtherAttributeOrder",
                   Own("\t<ShortCut Name = \"n\" Path = \"\" Folder = \"\" Parameter = \"\"/>\r\n"), false},
        LayoutCase{"OtherElement", Own("\t<Other Path = \"\" Folder = \"\" Name = \"n\" Parameter = \"\"/>\r\n"),
                   false},
        LayoutCase{"LineFeedsOnly", "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<ShortCutList>\n</ShortCutList>\n",
                   false},
        LayoutCase{"SomethingAfterTheLastLine", Own("") + "<!-- more -->", false},
        LayoutCase{"NoLastLineEnd", Own("").substr(0, Own("").size() - 2), false},
        LayoutCase{"Truncated", Own(Line("/a", "", "n", "")).substr(0, 80), false},
        LayoutCase{"OtherDeclaration",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ShortCutList>\r\n</ShortCutList>\r\n", false}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

struct BytesLayoutCase {
    const char* name;
    std::string bytes; // the file as it is on disk
    bool read;         // read from the bytes without making the whole file UTF-8
};

class ListFileBytesLayoutTest : public testing::TestWithParam<BytesLayoutCase> {};

// Read value by value from CP949, the own layout gives what it gives from the whole file made UTF-8, and nothing
// where the file cannot be made UTF-8.
TEST_P(ListFileBytesLayoutTest, OwnLayoutFromTheBytesIsReadAsFromTheWholeText)
{
    const BytesLayoutCase& c = GetParam();
    const std::optional<std::vector<Config::ListFileEntry>> fromBytes = Config::detail::ReadOwnLayoutCp949(c.bytes);
    ASSERT_EQ(fromBytes.has_value(), c.read);
    const std::optional<std::string> text = Config::detail::AsUtf8(c.bytes);
    const std::optional<std::vector<Config::ListFileEntry>> fromText =
        text ? Config::detail::ReadOwnLayout(*text) : std::nullopt;
    ASSERT_EQ(fromText.has_value(), fromBytes.has_value() || c.bytes.starts_with("\xEF\xBB\xBF"));
    if (fromBytes) {
        EXPECT_TRUE(SameEntries(*fromBytes, *fromText));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListFileBytesLayoutTest,
    testing::Values(
        BytesLayoutCase{"Empty", Own(""), true},
        BytesLayoutCase{"Korean", Config::Utf8ToCp949(Own(Line("/home/사용자/앱", "/home/", "메모장", "-x"))), true},
        BytesLayoutCase{"KoreanAroundEntities",
                        Own(Line("\xB0\xA1&amp;\xB0\xA1", "&lt;\xB0\xA1", "&quot;\xB0\xA1&quot;",
                                 "a\xB0\xA1"
                                 "b")),
                        true},
        BytesLayoutCase{"SecondByteAsciiLetter", Own(Line("\x81\x41", "", "\xC6\x52", "")), true},
        BytesLayoutCase{"ReferenceForACharacterCp949Lacks", Config::Utf8ToCp949(Own(Line("/", "", "메모장 😀", ""))),
                        false},
        BytesLayoutCase{"FirstByteBeforeTheClosingQuote", Own(Line("\xB0", "", "n", "")), false},
        BytesLayoutCase{"FirstByteBeforeAnEntity", Own(Line("\xB0&amp;", "", "n", "")), false},
        BytesLayoutCase{"FirstByteBeforeLessThan", Own(Line("\xB0<", "", "n", "")), false},
        BytesLayoutCase{"PairCp949Lacks", Own(Line("\xB0\x20", "", "n", "")), false},
        BytesLayoutCase{"NulInValue", Own(Line(std::string("a\0b", 3), "", "n", "")), false},
        BytesLayoutCase{"ByteOrderMarkBefore", "\xEF\xBB\xBF" + Own(Line("/a", "", "n", "")), false},
        BytesLayoutCase{"OtherDeclaration",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ShortCutList>\r\n</ShortCutList>\r\n", false},
        BytesLayoutCase{"Truncated", Own(Line("/a", "", "\xB0\xA1", "")).substr(0, 90), false}),
    [](const testing::TestParamInfo<BytesLayoutCase>& info) { return std::string(info.param.name); });

TEST(ListFileLayout, FixturesReadTheSameEitherWay)
{
    for (const auto& [file, ownLayout] : {std::pair{"windows-three.xml", true}, {"hand-written.xml", false}}) {
        const std::optional<std::string> text = Config::detail::AsUtf8(ReadBytes(fs::path(kTestDataDir) / file));
        ASSERT_TRUE(text) << file;
        const std::optional<std::vector<Config::ListFileEntry>> own = Config::detail::ReadOwnLayout(*text);
        ASSERT_EQ(own.has_value(), ownLayout) << file;
        std::vector<Config::ListFileEntry> parsed;
        ASSERT_EQ(Config::detail::ParseXml(*text, parsed), Config::ListFileStatus::Done) << file;
        std::vector<Config::ListFileEntry> read;
        ASSERT_EQ(Config::ParseListFile(ReadBytes(fs::path(kTestDataDir) / file), read), Config::ListFileStatus::Done);
        EXPECT_TRUE(SameEntries(read, parsed)) << file;
        if (own) {
            EXPECT_TRUE(SameEntries(*own, parsed)) << file;
        }
    }
}

TEST(ListFileLayout, ValueLimitsHoldInTheOwnLayout)
{
    const auto status = [](const std::string& name) {
        std::vector<Config::ListFileEntry> entries;
        return Config::ParseListFile(Own(Line("/p", "", name, "")), entries);
    };
    EXPECT_EQ(status(std::string(259, 'n')), Config::ListFileStatus::Done);
    EXPECT_EQ(status(std::string(260, 'n')), Config::ListFileStatus::BadValue);
    // Each entity is one byte of the value.
    EXPECT_EQ(status(std::string(258, 'n') + "&amp;"), Config::ListFileStatus::Done);
    EXPECT_EQ(status(std::string(259, 'n') + "&amp;"), Config::ListFileStatus::BadValue);
    // Not CP949: refused before any reading.
    EXPECT_EQ(status("\xFF\xFF"), Config::ListFileStatus::NotXml);
}

// The bound of 259 bytes counts the file's code page, as the Windows program's fields hold the values: two bytes
// for a syllable, the reference for a character CP949 lacks, one for an entity. The file's own layout is read
// straight, one with a reference or in another layout by the parser; both keep the same bound.
struct BoundCase {
    const char* name;
    std::string value; // CP949, as the file holds it
    Status status;
};

class ListFileBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(ListFileBoundTest, ValuesAreMeasuredInTheFilesCodePage)
{
    for (const std::string& bytes : {Own(Line("/p", "", GetParam().value, "")),
                                     "<?xml version=\"1.0\" encoding=\"euc-kr\"?><ShortCutList><ShortCut Name='" +
                                         GetParam().value + "'/></ShortCutList>"}) {
        std::vector<Config::ListFileEntry> entries;
        EXPECT_EQ(Config::ParseListFile(bytes, entries), GetParam().status);
        EXPECT_EQ(entries.size(), GetParam().status == Status::Done ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ListFileBoundTest,
    testing::Values(BoundCase{"Hangul259", HangulCp949(129) + "x", Status::Done},
                    BoundCase{"Hangul260", HangulCp949(130), Status::BadValue},
                    BoundCase{"HangulAndEntities259", "&quot;" + HangulCp949(128) + "&amp;&lt;", Status::Done},
                    BoundCase{"HangulAndEntities260", "&quot;" + HangulCp949(128) + "&amp;&lt;x", Status::BadValue},
                    BoundCase{"Reference259", HangulCp949(125) + "&#x1F600;", Status::Done},
                    BoundCase{"Reference260", HangulCp949(125) + "x&#x1F600;", Status::BadValue},
                    BoundCase{"ShortReference259", std::string(251, 'a') + "&#x1EC5;", Status::Done},
                    BoundCase{"ShortReference260", std::string(252, 'a') + "&#x1EC5;", Status::BadValue}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

std::string Repeated(const std::string& text, size_t times)
{
    std::string repeated;
    repeated.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// Files of a few hundred kilobytes that would make the parser recurse once for each of sixty thousand elements,
// hidden from a careless count behind markup whose content holds as many end tags, or behind what looks like
// the start of a comment and is not.
struct HostileCase {
    const char* name;
    std::string before; // the elements
    std::string after;
};

std::string HidingEndTags(const std::string& opening, const std::string& closing)
{
    return opening + Repeated("</", 60000) + closing;
}

class ListFileHostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(ListFileHostileTest, DeepFileIsRefusedWithoutParsing)
{
    const std::string deep = "<ShortCutList>" + GetParam().before + Repeated("<a>", 60200) + GetParam().after;
    for (const std::string& bytes : {deep, "<?xml version=\"1.0\" encoding=\"euc-kr\"?>" + deep}) {
        std::vector<Config::ListFileEntry> entries{{"/p", "", "n", ""}};
        EXPECT_EQ(Config::ParseListFile(bytes, entries), Status::Unreadable);
        EXPECT_TRUE(entries.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ListFileHostileTest,
                         testing::Values(HostileCase{"Cdata", HidingEndTags("<![CDATA[", "]]>"), ""},
                                         HostileCase{"Comment", HidingEndTags("<!--", "-->"), ""},
                                         HostileCase{"ProcessingInstruction", HidingEndTags("<?pi ", "?>"), ""},
                                         HostileCase{"Doctype", HidingEndTags("<!DOCTYPE ShortCutList [", "]>"), ""},
                                         HostileCase{"AttributeValue", HidingEndTags("<ShortCut Name=\"", "\"/>"), ""},
                                         HostileCase{"CommentOpenedInsideCdata", "<![CDATA[<!--]]>", "-->"},
                                         HostileCase{"CommentOpenedInsideProcessingInstruction", "<?pi <!-- ?>",
                                                     "-->"}),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// A list written by hand, which the parser reads: `count` entries whose paths fill the file to `size` bytes.
std::string HandWritten(size_t count, size_t size)
{
    const std::string head = "<ShortCutList>\n";
    const std::string tail = "</ShortCutList>\n";
    const std::string line = "<ShortCut Name='n' Folder='' Parameter='' Path='/'/>\n";
    const size_t fill = size > head.size() + tail.size() + count * line.size()
                            ? (size - head.size() - tail.size() - count * line.size()) / count
                            : 0;
    const std::string padded = "<ShortCut Name='n' Folder='' Parameter='' Path='/" + std::string(fill, 'p') + "'/>\n";
    return head + Repeated(padded, count) + tail;
}

// The bounds of what a list file may hold, at them and one past.
struct CapCase {
    const char* name;
    std::string (*make)(); // made in the test: some are tens of megabytes
    Status status;
    size_t entries;
};

class ListFileCapTest : public testing::TestWithParam<CapCase> {};

TEST_P(ListFileCapTest, LoadsUpToTheCapsAndRefusesPastThem)
{
    const std::string bytes = GetParam().make();
    ASSERT_LE(bytes.size(), Config::kMaxListFileSize);
    std::vector<Config::ListFileEntry> entries;
    EXPECT_EQ(Config::ParseListFile(bytes, entries), GetParam().status);
    EXPECT_EQ(entries.size(), GetParam().entries);
}

constexpr size_t kMaxNodes = Config::kListFileXmlLimits.nodes;

std::string WithAttributes(size_t count)
{
    std::string attributes;
    for (size_t i = 0; i < count; ++i)
        attributes += " a" + std::to_string(i) + "=''";
    return "<ShortCutList><ShortCut" + attributes + "/></ShortCutList>";
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListFileCapTest,
    testing::Values(
        CapCase{"MostEntriesInTheLargestHandWrittenFile",
                [] { return HandWritten(Config::kMaxListEntries, Config::kMaxListFileSize); }, Status::Done,
                Config::kMaxListEntries},
        CapCase{"MostEntriesInTheOwnLayout",
                [] { return Own(Repeated(Line("/p", "", "n", ""), Config::kMaxListEntries)); }, Status::Done,
                Config::kMaxListEntries},
        CapCase{"OneEntryTooManyHandWritten", [] { return HandWritten(Config::kMaxListEntries + 1, 0); },
                Status::Unreadable, 0},
        CapCase{"OneEntryTooManyInTheOwnLayout",
                [] { return Own(Repeated(Line("/p", "", "n", ""), Config::kMaxListEntries + 1)); }, Status::Unreadable,
                0},
        CapCase{"OneElementTooMany",
                [] { return "<ShortCutList>" + Repeated("<a/>", Config::kMaxListEntries + 1) + "</ShortCutList>"; },
                Status::Unreadable, 0},
        CapCase{"MostNodes", [] { return "<ShortCutList>" + Repeated("<!---->", kMaxNodes - 1) + "</ShortCutList>"; },
                Status::Done, 0},
        CapCase{"OneNodeTooMany", [] { return "<ShortCutList>" + Repeated("<!---->", kMaxNodes) + "</ShortCutList>"; },
                Status::Unreadable, 0},
        CapCase{"MostAttributes", [] { return WithAttributes(Config::kListFileXmlLimits.attributes); }, Status::Done,
                1},
        CapCase{"OneAttributeTooMany", [] { return WithAttributes(Config::kListFileXmlLimits.attributes + 1); },
                Status::Unreadable, 0}),
    [](const testing::TestParamInfo<CapCase>& info) { return std::string(info.param.name); });

// Every list the program saves loads again. At the entry cap through the parser (a reference in each entry keeps
// the file out of the program's own layout, so the parser's node caps are met too); one entry more is not saved.
TEST_F(ListFileTest, SavedListAtTheEntryCapLoadsAgain)
{
    std::vector<Config::ListFileEntry> entries(Config::kMaxListEntries, {"/p", "/", "n😀", "-x"});
    ASSERT_TRUE(Save(m_dir / "most.xml", entries));
    std::vector<Config::ListFileEntry> loaded;
    ASSERT_EQ(Config::LoadListFile((m_dir / "most.xml").string(), loaded).status, Status::Done);
    ASSERT_EQ(loaded.size(), Config::kMaxListEntries);
    EXPECT_EQ(loaded.back().Name, "n😀");

    entries.push_back({"/p", "", "n", ""});
    EXPECT_EQ(SaveList(m_dir / "more.xml", entries).status, Status::TooLarge);
    EXPECT_FALSE(fs::exists(m_dir / "more.xml"));
}

// At the size cap: a file of exactly the largest size a load takes is saved and loads again; a list one byte
// larger is refused before the old file is touched.
TEST_F(ListFileTest, SavedListAtTheSizeCapLoadsAgainAndOneBytePastItLeavesTheOldFile)
{
    const size_t layout = Line("", "", "n", "").size();
    const size_t count = Config::kMaxListEntries;
    const size_t fill =
        Config::kMaxListFileSize - std::string(kHead).size() - std::string(kTail).size() - count * layout;
    std::vector<Config::ListFileEntry> entries(count, {"", "", "n", ""});
    for (size_t i = 0; i < count; ++i)
        entries[i].Path.assign(fill / count + (i < fill % count ? 1 : 0), 'p');
    ASSERT_TRUE(Save(m_dir / "full.xml", entries));
    ASSERT_EQ(fs::file_size(m_dir / "full.xml"), Config::kMaxListFileSize);
    std::vector<Config::ListFileEntry> loaded;
    ASSERT_EQ(Config::LoadListFile((m_dir / "full.xml").string(), loaded).status, Status::Done);
    EXPECT_EQ(loaded.size(), count);

    const std::string saved = ReadBytes(m_dir / "full.xml");
    entries.back().Path += "p";
    const Config::ListFileResult larger = SaveList(m_dir / "full.xml", entries);
    EXPECT_EQ(larger.status, Status::TooLarge);
    EXPECT_EQ(larger.systemError, "");
    EXPECT_TRUE(ReadBytes(m_dir / "full.xml") == saved);
    EXPECT_EQ(FileCount(), 1u);
}

// The record of the last-loaded list.
TEST(SettingRecord, NineBytePathGivesTheWindowsBytes)
{
    const std::string fixture = ReadBytes(fs::path(kTestDataDir) / "record-9.dat");
    EXPECT_EQ(Config::EncodeSettingRecord("C:\\ab.xml"), fixture);
    EXPECT_EQ(fixture.size(), 13u);
    EXPECT_EQ(Config::DecodeSettingRecord(fixture), "C:\\ab.xml");
}

TEST(SettingRecord, EveryLengthReadsBack)
{
    for (size_t length = 1; length <= Config::kMaxRecordPath; ++length) {
        const std::string path(length, 'p');
        const std::string record = Config::EncodeSettingRecord(path);
        ASSERT_EQ(Config::DecodeSettingRecord(record), path) << length; // 9 and 25 (0x0A, 0x1A) among them
    }
    EXPECT_EQ(Config::EncodeSettingRecord(std::string(Config::kMaxRecordPath + 1, 'p')), "");
    EXPECT_EQ(Config::EncodeSettingRecord(""), "");
}

TEST(SettingRecord, DamagedRecordsNameNothing)
{
    EXPECT_EQ(Config::DecodeSettingRecord(""), "");
    EXPECT_EQ(Config::DecodeSettingRecord(std::string("\x05", 1)), "");
    EXPECT_EQ(Config::DecodeSettingRecord(std::string("\x00\x00", 2)), "");
    EXPECT_EQ(Config::DecodeSettingRecord(std::string("\x05\x01/some/path", 12)), ""); // 261
    EXPECT_EQ(Config::DecodeSettingRecord(std::string("\x04\x01/a", 5)), "/a");        // 260: what is there
    EXPECT_EQ(Config::DecodeSettingRecord(std::string("\x0A\x00/cut", 6)), "/cut");    // a stored CR LF missing its CR
}

} // namespace
