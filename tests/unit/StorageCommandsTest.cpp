// SPDX-License-Identifier: MIT
#include "app/CQuillrunDlg.h"
#include "app/Installation.h"
#include "app/Resources.h"
#include "app/Tray.h"
#include "config/ListFile.h"
#include "config/ListFileReader.h"
#include "config/SettingRecord.h"
#include "tests/fake/FakePort.h"
#include "vorn/CPopup.h"
#include "vorn/Path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include "tests/unit/HangGuard.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using namespace Resources;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A dialog over the recording fake, in a fresh start directory of its own.
class StorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_start = fs::path(testing::TempDir()) / ("quillrun-storage-" + std::to_string(::getpid()));
        fs::remove_all(m_start);
        fs::create_directories(m_start);
        m_previous = fs::current_path();
        fs::current_path(m_start);
        system.SetApplicationTitle("Quillrun");
    }
    void TearDown() override
    {
        dialog.reset();
        fs::current_path(m_previous);
        fs::remove_all(m_start);
    }

    Fake::FakeDialogWindow& Start()
    {
        dialog = std::make_unique<CQuillrunDlg>(system, shell);
        EXPECT_TRUE(dialog->Create());
        return *system.LastWindow();
    }
    void Click(int id) { dialog->OnCommand(id, Platform::Notify::Clicked); }
    void Add(Fake::FakeDialogWindow& window, const std::string& name, const std::string& path = "/bin/true")
    {
        window.Type(kIdName, name);
        window.Type(kIdPath, path);
        Click(kIdAdd);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const ShortcutEntry& entry : dialog->Entries())
            names.emplace_back(entry.Name);
        return names;
    }
    std::string RecordedPath() const { return Config::ReadSettingRecord(Config::kSettingRecordPath); }
    // The save command, with the user choosing `file`.
    void SaveAs(Fake::FakeDialogWindow& window, const std::string& file)
    {
        window.nextFile = Platform::FileDialogResult{file, fs::path(file).filename().string()};
        Click(kIdSaveList);
    }

    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    std::unique_ptr<CQuillrunDlg> dialog;
    fs::path m_start;
    fs::path m_previous;
};

TEST_F(StorageTest, FirstStartWithoutARecordLoadsNothing)
{
    Fake::FakeDialogWindow& window = Start();
    EXPECT_THAT(Names(), IsEmpty());
    EXPECT_EQ(dialog->CurrentListPath(), "");
    EXPECT_EQ(window.GetItemText(kIdCurrentFile), "");
    EXPECT_FALSE(fs::exists("CFG"));
    EXPECT_THAT(window.messageBoxes, IsEmpty());
}

TEST_F(StorageTest, SaveCommandWritesTheListAndTheRecord)
{
    Fake::FakeDialogWindow& window = Start();
    Add(window, "beta");
    Add(window, "alpha");
    EXPECT_FALSE(fs::exists("CFG")); // no list file yet: the list lives only in the dialog

    const std::string file = (m_start / "mine.xml").string();
    window.nextFile = Platform::FileDialogResult{file, "mine.xml"};
    window.whileOpen = [] { fs::current_path("/"); };
    Click(kIdSaveList);

    ASSERT_EQ(window.fileDialogs.size(), 1u);
    const Platform::FileDialogOptions& asked = window.fileDialogs[0];
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.defaultExtension, "Xml");
    EXPECT_EQ(asked.filter, "XML Files(*.xml)|*.xml||");
    EXPECT_TRUE(asked.overwritePrompt);
    EXPECT_EQ(asked.initialFolder, m_start.string() + Vorn::kPathSeparator + "xml" + Vorn::kPathSeparator);
    EXPECT_EQ(fs::current_path(), m_start);
    EXPECT_FALSE(fs::exists("xml")); // never created

    EXPECT_EQ(dialog->CurrentListPath(), file);
    EXPECT_EQ(window.GetItemText(kIdCurrentFile), file);
    EXPECT_EQ(RecordedPath(), file);
    const std::string saved = ReadBytes(file);
    EXPECT_LT(saved.find("Name = \"alpha\""), saved.find("Name = \"beta\""));
}

TEST_F(StorageTest, CancelledDialogsChangeNothing)
{
    Fake::FakeDialogWindow& window = Start();
    Add(window, "kept");
    window.Type(kIdName, "typed");
    Click(kIdSaveList);
    Click(kIdLoadList);
    EXPECT_THAT(Names(), ElementsAre("kept"));
    EXPECT_EQ(window.GetItemText(kIdName), "typed");
    EXPECT_EQ(dialog->CurrentListPath(), "");
    EXPECT_FALSE(fs::exists("CFG"));
}

TEST_F(StorageTest, EveryChangeIsWrittenBackAtOnce)
{
    Fake::FakeDialogWindow& window = Start();
    const std::string file = (m_start / "auto.xml").string();
    window.nextFile = Platform::FileDialogResult{file, "auto.xml"};
    Click(kIdSaveList);

    Add(window, "one");
    EXPECT_THAT(ReadBytes(file), HasSubstr("Name = \"one\""));
    window.Select(kIdShortcutList, 0);
    dialog->OnCommand(kIdShortcutList, Platform::Notify::SelChange);
    window.Type(kIdName, "renamed");
    Click(kIdModify);
    EXPECT_THAT(ReadBytes(file), HasSubstr("Name = \"renamed\""));
    window.Select(kIdShortcutList, 0);
    Click(kIdRemove);
    EXPECT_THAT(ReadBytes(file), testing::Not(HasSubstr("renamed")));
    EXPECT_EQ(RecordedPath(), file);
}

TEST_F(StorageTest, LoadCommandShowsTheListAndTheLastEntryRead)
{
    const std::string file = (m_start / "three.xml").string();
    std::ofstream(file) << "<ShortCutList><ShortCut Name=\"c\" Path=\"/c\" Parameter=\"-c\" Folder=\"/\"/>"
                           "<ShortCut Name=\"a\" Path=\"/a\"/><ShortCut Name=\"b\" Path=\"/b\" Parameter=\"-b\"/>"
                           "</ShortCutList>";
    Fake::FakeDialogWindow& window = Start();
    window.nextFile = Platform::FileDialogResult{file, "three.xml"};
    Click(kIdLoadList);

    EXPECT_THAT(Names(), ElementsAre("a", "b", "c"));
    EXPECT_THAT(window.ListStrings(kIdShortcutList), ElementsAre("a", "b", "c"));
    EXPECT_EQ(window.GetItemText(kIdName), "b");
    EXPECT_EQ(window.GetItemText(kIdPath), "/b");
    EXPECT_EQ(window.GetItemText(kIdParameter), "-b");
    EXPECT_EQ(dialog->FolderText(), "");
    EXPECT_EQ(window.GetItemText(kIdCurrentFile), file);
    EXPECT_EQ(RecordedPath(), file);
}

TEST_F(StorageTest, LoadOfAFileWithoutTheRootChangesNothing)
{
    Fake::FakeDialogWindow& window = Start();
    Add(window, "kept");
    window.Type(kIdName, "typed");
    std::ofstream("other.xml") << "<Other/>";
    window.nextFile = Platform::FileDialogResult{(m_start / "other.xml").string(), "other.xml"};
    Click(kIdLoadList);
    EXPECT_THAT(Names(), ElementsAre("kept"));
    EXPECT_EQ(window.GetItemText(kIdName), ""); // the working texts, shown as the dialog held them
    EXPECT_EQ(dialog->CurrentListPath(), "");
}

TEST_F(StorageTest, UnreadableFileChangesNothing)
{
    Fake::FakeDialogWindow& window = Start();
    Add(window, "kept");
    std::ofstream("broken.xml") << "<ShortCutList><ShortCut Name=";
    dialog->LoadConfig((m_start / "broken.xml").string());
    dialog->LoadConfig((m_start / "missing.xml").string());
    EXPECT_THAT(Names(), ElementsAre("kept"));
    EXPECT_EQ(dialog->CurrentListPath(), "");
    EXPECT_THAT(window.messageBoxes, IsEmpty());
}

TEST_F(StorageTest, NextStartRestoresTheLastList)
{
    const std::string file = (m_start / "list.xml").string();
    {
        Fake::FakeDialogWindow& window = Start();
        window.nextFile = Platform::FileDialogResult{file, "list.xml"};
        Click(kIdSaveList);
        Add(window, "first", "/opt/first");
        Add(window, "second", "/opt/second");
    }
    Fake::FakeDialogWindow& window = Start();
    EXPECT_THAT(Names(), ElementsAre("first", "second"));
    EXPECT_EQ(window.GetItemText(kIdCurrentFile), file);
    EXPECT_EQ(dialog->CurrentListPath(), file);
    // The restore shows the list, not the entry read last: the fields stay empty.
    EXPECT_EQ(window.GetItemText(kIdPath), "");
    EXPECT_EQ(dialog->PathText(), "/opt/second");
}

TEST_F(StorageTest, RecordOfADeletedListRestoresNothingAndLaterChangesWriteNoFile)
{
    std::string file;
    {
        Fake::FakeDialogWindow& window = Start();
        file = (m_start / "gone.xml").string();
        window.nextFile = Platform::FileDialogResult{file, "gone.xml"};
        Click(kIdSaveList);
    }
    fs::remove(file);
    Fake::FakeDialogWindow& window = Start();
    EXPECT_EQ(dialog->CurrentListPath(), "");
    EXPECT_EQ(window.GetItemText(kIdCurrentFile), "");
    Add(window, "x");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(RecordedPath(), file); // left as it was, to be tried again at the next start
}

// A failure box: the message, then the system's reason on a line of its own.
MATCHER_P(FailureBox, message, "")
{
    const std::string head = "Quillrun|" + std::string(message) + "\n";
    const std::string tail = "|no icon";
    return arg.size() > head.size() + tail.size() && arg.starts_with(head) && arg.ends_with(tail);
}

TEST_F(StorageTest, RecordThatCannotBeWrittenIsReportedOnceNotAtEveryChange)
{
    Fake::FakeDialogWindow& window = Start();
    std::ofstream("CFG") << "a file where the folder should be";
    const std::string file = (m_start / "list.xml").string();
    SaveAs(window, file);
    EXPECT_THAT(window.messageBoxes, ElementsAre(FailureBox(kMsgSaveSettingFailed)));
    EXPECT_TRUE(fs::exists(file)); // the list itself is saved
    EXPECT_EQ(dialog->CurrentListPath(), file);

    Add(window, "one");
    Add(window, "two");
    EXPECT_THAT(window.messageBoxes, SizeIs(1));
    EXPECT_THAT(ReadBytes(file), HasSubstr("Name = \"two\""));
    // The user's own command hears of it again.
    SaveAs(window, file);
    EXPECT_THAT(window.messageBoxes, SizeIs(2));
}

TEST_F(StorageTest, RecordThatCannotHoldTheListsPathIsToldOnceAtTheSaveOrLoadThatMeetsIt)
{
    // Two folders of 70 Hangul syllables: 280 bytes of the path in CP949 (the ANSI code page of a Korean Windows)
    // and 420 in UTF-8, far fewer characters than any system's limit.
    std::string folderName;
    for (int i = 0; i < 70; ++i)
        folderName += "가";
    const std::string folder = m_start.string() + Vorn::kPathSeparator + folderName + Vorn::kPathSeparator + folderName;
    Vorn::EnsureDirectory(folder);
    const std::string file = folder + Vorn::kPathSeparator + "list.xml";
    const std::string other = folder + Vorn::kPathSeparator + "other.xml";
    ASSERT_GT(file.size(), Config::kMaxRecordPath);
    const std::string told = "Quillrun|" + std::string(kMsgSaveSettingFailed) + "|no icon";

    Fake::FakeDialogWindow& window = Start();
    Add(window, "first");
    SaveAs(window, file);
    EXPECT_THAT(window.messageBoxes, ElementsAre(told));
    EXPECT_EQ(dialog->CurrentListPath(), file);
    EXPECT_EQ(window.GetItemText(kIdCurrentFile), file);

    Add(window, "second");
    window.Select(kIdShortcutList, 0);
    dialog->OnCommand(kIdShortcutList, Platform::Notify::SelChange);
    window.Type(kIdName, "renamed");
    Click(kIdModify);
    window.Select(kIdShortcutList, 1);
    Click(kIdRemove);
    EXPECT_THAT(window.messageBoxes, SizeIs(1));
    EXPECT_THAT(ReadBytes(Vorn::FileSystemPath(file)), HasSubstr("Name = \"renamed\""));
    EXPECT_EQ(RecordedPath(), "");

    // A load command, and a save to another path, each meet it anew.
    window.nextFile = Platform::FileDialogResult{file, "list.xml"};
    Click(kIdLoadList);
    EXPECT_THAT(window.messageBoxes, SizeIs(2));
    Add(window, "third");
    EXPECT_THAT(window.messageBoxes, SizeIs(2));
    SaveAs(window, other);
    EXPECT_THAT(window.messageBoxes, ElementsAre(told, told, told));
}

// A list whose file would be larger than a load takes is not saved: it would be lost at the next start. Entries
// full of double quotes, six bytes of the file each.
TEST_F(StorageTest, ListTooLargeToLoadAgainIsNotSavedAndTheUserIsTold)
{
    const std::string file = (m_start / "list.xml").string();
    Fake::FakeDialogWindow& window = Start();
    const std::string quotes(ShortcutEntry::kMaxFieldBytes, '"');
    dialog->Entries().assign(Config::kMaxListFileSize / (4 * 6 * quotes.size()) + 1,
                             ShortcutEntry(quotes, quotes, quotes, quotes));
    SaveAs(window, file);
    EXPECT_THAT(window.messageBoxes, ElementsAre("Quillrun|" + std::string(kMsgSaveConfigFailed) + "\n" +
                                                 std::string(kMsgListFileTooLarge) + "|no icon"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(dialog->CurrentListPath(), "");
    EXPECT_EQ(RecordedPath(), "");
}

#ifdef _WIN32
// The record holds the path in the ANSI code page, CP949 under a Korean Windows, as the Windows program writes it.
class AnsiRecordTest : public StorageTest {
protected:
    void SetUp() override
    {
        if (GetACP() != 949)
            GTEST_SKIP() << "needs the ANSI code page 949";
        StorageTest::SetUp();
        fs::create_directories(m_start / fs::path(u8"한글"));
    }
    // The list in the folder 한글 (C7 D1 B1 DB in CP949) below the start folder, whose path is ASCII.
    std::string ListPath() const { return m_start.string() + "\\한글\\list.xml"; }
    std::string ListPathCp949() const { return m_start.string() + "\\\xC7\xD1\xB1\xDB\\list.xml"; }
};

TEST_F(AnsiRecordTest, RecordOfTheWindowsProgramRestoresItsList)
{
    const std::vector<Config::ListFileEntry> list{{"C:\\a.exe", "", "한글", ""}};
    ASSERT_TRUE(Config::SaveListFile(ListPath(), std::span<const Config::ListFileEntry>(list)));
    fs::create_directories("CFG");
    const std::string path = ListPathCp949();
    std::string record{static_cast<char>(path.size() + 1), '\0'};
    record += path + '\0';
    std::ofstream("CFG\\Config.dat", std::ios::binary) << record;

    Fake::FakeDialogWindow& window = Start();
    EXPECT_THAT(Names(), ElementsAre("한글"));
    EXPECT_EQ(dialog->CurrentListPath(), ListPath());
    EXPECT_EQ(window.GetItemText(kIdCurrentFile), ListPath());
}

TEST_F(AnsiRecordTest, OurRecordIsInCp949AndAPathOutsideItIsToldAsOneTooLong)
{
    Fake::FakeDialogWindow& window = Start();
    Add(window, "first");
    SaveAs(window, ListPath());
    EXPECT_THAT(window.messageBoxes, IsEmpty());
    const std::string record = ReadBytes("CFG\\Config.dat");
    EXPECT_THAT(record, HasSubstr("\\\xC7\xD1\xB1\xDB\\list.xml"));
    EXPECT_THAT(record, testing::Not(HasSubstr("한글")));
    EXPECT_EQ(RecordedPath(), ListPath());

    const std::string emoji = m_start.string() + "\\😀.xml";
    SaveAs(window, emoji);
    EXPECT_THAT(window.messageBoxes, ElementsAre("Quillrun|" + std::string(kMsgSaveSettingFailed) + "|no icon"));
    EXPECT_EQ(dialog->CurrentListPath(), emoji);
    EXPECT_EQ(RecordedPath(), ListPath());
}
#endif

// A save command whose file cannot even be opened: the user is told, with the system's reason, and the list, the
// label, the current list path and the record stay as they were.
struct UnopenableCase {
    const char* name;
    // Makes the place of the file the user chooses, below the start folder; gives its path.
    std::function<std::string(const fs::path& start)> make;
    // Root writes into any folder: the save runs in a child as another user.
    bool asAnotherUser = false;
};

class UnopenableSaveTest : public StorageTest, public testing::WithParamInterface<UnopenableCase> {
protected:
    // What the refused save changed, beyond its message box; empty when nothing.
    // The record is the user's alone: a child running as another user leaves its check to the parent.
    std::string RefusedSaveChanges(Fake::FakeDialogWindow& window, const std::string& chosen,
                                   const std::string& listBefore, bool checkRecord = true)
    {
        const std::string list = (m_start / "list.xml").string();
        SaveAs(window, chosen);
        std::string changes;
        if (window.messageBoxes.size() != 1 ||
            !testing::Value(window.messageBoxes[0], FailureBox(kMsgSaveConfigFailed)))
            changes += "message boxes: " + testing::PrintToString(window.messageBoxes) + "; ";
        if (dialog->CurrentListPath() != list || window.GetItemText(kIdCurrentFile) != list)
            changes += "current list " + dialog->CurrentListPath() + "; ";
        if (checkRecord && RecordedPath() != list)
            changes += "record " + RecordedPath() + "; ";
        if (Names() != std::vector<std::string>{"kept"} || ReadBytes(list) != listBefore)
            changes += "the list; ";
        std::error_code error;
        if (fs::is_regular_file(chosen, error))
            changes += "the chosen file was made; ";
        return changes;
    }
};

TEST_P(UnopenableSaveTest, TellsTheUserAndChangesNothing)
{
    Fake::FakeDialogWindow& window = Start();
    SaveAs(window, (m_start / "list.xml").string());
    Add(window, "kept");
    const std::string listBefore = ReadBytes(m_start / "list.xml");
    ASSERT_THAT(window.messageBoxes, IsEmpty());
    const std::string chosen = GetParam().make(m_start);

#ifndef _WIN32
    if (GetParam().asAnotherUser && ::geteuid() == 0) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const std::string changes = RefusedSaveChanges(window, chosen, listBefore, false);
            std::fprintf(stderr, "%s\n", changes.c_str());
            ::_exit(changes.empty() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(RecordedPath(), (m_start / "list.xml").string());
        return;
    }
#endif
    EXPECT_EQ(RefusedSaveChanges(window, chosen, listBefore), "");
}

std::vector<UnopenableCase> UnopenableCases()
{
    std::vector<UnopenableCase> cases{
        {"MissingFolder", [](const fs::path& start) { return (start / "no-folder" / "chosen.xml").string(); }},
        {"FolderIsAFile",
         [](const fs::path& start) {
             std::ofstream(start / "plain") << "a file";
             return (start / "plain" / "chosen.xml").string();
         }},
        {"AFolderOfThatName",
         [](const fs::path& start) {
             fs::create_directory(start / "chosen.xml");
             return (start / "chosen.xml").string();
         }},
    };
#ifndef _WIN32
    cases.push_back({"DanglingLink", [](const fs::path& start) {
                         fs::create_symlink(start / "gone" / "chosen.xml", start / "link.xml");
                         return (start / "link.xml").string();
                     }});
    cases.push_back({"FolderClosedToTheUser",
                     [](const fs::path& start) {
                         fs::create_directory(start / "closed");
                         fs::permissions(start / "closed",
                                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                         fs::perm_options::remove);
                         return (start / "closed" / "chosen.xml").string();
                     },
                     true});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Places, UnopenableSaveTest, testing::ValuesIn(UnopenableCases()),
                         [](const testing::TestParamInfo<UnopenableCase>& info) {
                             return std::string(info.param.name);
                         });

// Escape, the tray menu's Exit and the same command sent by the installer, with entries that no list file holds: the
// user is asked to save, to end without saving or to stay. The question's Yes is the save command.
enum class ListState { Empty, Unsaved, InAFile };
enum class Ending { Escape, TrayExit, ExitCommand };

struct EndingCase {
    const char* name;
    Ending by;
    ListState list;
    Platform::Answer answer;
    // The file the save dialog gives after a Yes, below the start folder; none cancels it.
    std::optional<std::string> saveTo;
    bool asked;
    bool ends;
};

class EndingTest : public StorageTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, AsksFirstOnlyWhenEntriesWouldBeLost)
{
    const EndingCase& c = GetParam();
    Fake::FakeDialogWindow& window = Start();
    if (c.list == ListState::InAFile)
        SaveAs(window, (m_start / "list.xml").string());
    if (c.list != ListState::Empty)
        Add(window, "entry");
    window.nextAnswer = c.answer;
    if (c.saveTo)
        window.nextFile = Platform::FileDialogResult{(m_start / *c.saveTo).string(), *c.saveTo};
    const size_t dialogsBefore = window.fileDialogs.size();

    switch (c.by) {
    case Ending::TrayExit:
        system.menus.back()->choice = Vorn::CPopup::kFirstCommand;
        dialog->OnMessage(WM_TRAYNOTIFY, kTrayIconId, Platform::kWmRButtonDown);
        break;
    case Ending::ExitCommand:
        window.events.OnCommand(static_cast<int>(kExitCommand), Platform::Notify::Clicked);
        break;
    case Ending::Escape:
        Click(Platform::kIdCancel);
        break;
    }

    if (c.asked)
        EXPECT_THAT(window.questions, ElementsAre("Quillrun|" + std::string(kMsgUnsavedList)));
    else
        EXPECT_THAT(window.questions, IsEmpty());
    const bool ended = c.by == Ending::Escape ? window.endResult == Platform::kIdCancel : window.quitPosted;
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(window.fileDialogs.size() - dialogsBefore, c.answer == Platform::Answer::Yes && c.asked ? 1u : 0u);
    EXPECT_THAT(Names(), c.list == ListState::Empty ? std::vector<std::string>{} : std::vector<std::string>{"entry"});
    if (c.saveTo && c.ends) {
        EXPECT_THAT(ReadBytes(m_start / *c.saveTo), HasSubstr("Name = \"entry\""));
        EXPECT_EQ(RecordedPath(), (m_start / *c.saveTo).string());
    }
}

using Platform::Answer;

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingTest,
    testing::Values(
        EndingCase{"EscapeWithAnEmptyList", Ending::Escape, ListState::Empty, Answer::Cancel, {}, false, true},
        EndingCase{"ExitWithAnEmptyList", Ending::TrayExit, ListState::Empty, Answer::Cancel, {}, false, true},
        EndingCase{"EscapeWithTheListInAFile", Ending::Escape, ListState::InAFile, Answer::Cancel, {}, false, true},
        EndingCase{"ExitWithTheListInAFile", Ending::TrayExit, ListState::InAFile, Answer::Cancel, {}, false, true},
        EndingCase{"EscapeAnsweredNoEnds", Ending::Escape, ListState::Unsaved, Answer::No, {}, true, true},
        EndingCase{"ExitAnsweredNoEnds", Ending::TrayExit, ListState::Unsaved, Answer::No, {}, true, true},
        EndingCase{"EscapeAnsweredCancelStays", Ending::Escape, ListState::Unsaved, Answer::Cancel, {}, true, false},
        EndingCase{"ExitAnsweredCancelStays", Ending::TrayExit, ListState::Unsaved, Answer::Cancel, {}, true, false},
        EndingCase{"EscapeAnsweredYesSavesAndEnds", Ending::Escape, ListState::Unsaved, Answer::Yes, "saved.xml", true,
                   true},
        EndingCase{"ExitAnsweredYesSavesAndEnds", Ending::TrayExit, ListState::Unsaved, Answer::Yes, "saved.xml", true,
                   true},
        EndingCase{
            "YesWithTheSaveDialogCancelledStays", Ending::TrayExit, ListState::Unsaved, Answer::Yes, {}, true, false},
        EndingCase{"YesWithASaveThatFailsStays", Ending::Escape, ListState::Unsaved, Answer::Yes, "no-folder/saved.xml",
                   true, false},
        EndingCase{
            "ExitCommandWithAnEmptyList", Ending::ExitCommand, ListState::Empty, Answer::Cancel, {}, false, true},
        EndingCase{"ExitCommandAnsweredNoEnds", Ending::ExitCommand, ListState::Unsaved, Answer::No, {}, true, true},
        EndingCase{
            "ExitCommandAnsweredCancelStays", Ending::ExitCommand, ListState::Unsaved, Answer::Cancel, {}, true, false},
        EndingCase{"ExitCommandAnsweredYesSavesAndEnds", Ending::ExitCommand, ListState::Unsaved, Answer::Yes,
                   "saved.xml", true, true}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// A request to end that arrives while the user is being asked (the installer's, say) waits for that answer: it asks
// nothing more and ends nothing; the answer alone decides.
TEST_F(StorageTest, ARequestToEndWhileAskedLeavesItToTheAnswer)
{
    Fake::FakeDialogWindow& window = Start();
    Add(window, "entry");
    for (const Platform::Answer answer : {Platform::Answer::Cancel, Platform::Answer::No}) {
        SCOPED_TRACE(static_cast<int>(answer));
        window.questions.clear();
        window.nextAnswer = answer;
        bool endedWhileAsked = true;
        window.whileAsked = [&] {
            window.events.OnCommand(static_cast<int>(kExitCommand), Platform::Notify::Clicked);
            endedWhileAsked = window.quitPosted;
        };
        window.events.OnCommand(static_cast<int>(kExitCommand), Platform::Notify::Clicked);
        window.whileAsked = nullptr;
        EXPECT_THAT(window.questions, ElementsAre("Quillrun|" + std::string(kMsgUnsavedList)));
        EXPECT_FALSE(endedWhileAsked);
        EXPECT_EQ(window.quitPosted, answer == Platform::Answer::No);
    }
}

// Exit chosen while the window is in the tray: the question is asked over the window brought back, which returns
// to the tray when the program stays.
TEST_F(StorageTest, ExitFromTheTrayAsksOverTheShownWindow)
{
    Fake::FakeDialogWindow& window = Start();
    Add(window, "entry");
    dialog->OnMessage(Platform::kWmClose, 0, 0);
    ASSERT_TRUE(dialog->InTray());

    for (const Platform::Answer answer : {Platform::Answer::Cancel, Platform::Answer::No}) {
        SCOPED_TRACE(static_cast<int>(answer));
        window.nextAnswer = answer;
        system.log.clear();
        system.menus.back()->choice = Vorn::CPopup::kFirstCommand;
        dialog->OnMessage(WM_TRAYNOTIFY, kTrayIconId, Platform::kWmRButtonDown);

        const auto asked =
            std::find(system.log.begin(), system.log.end(), "QuestionBox " + std::string(kMsgUnsavedList));
        ASSERT_NE(asked, system.log.end());
        const auto shown = std::find(system.log.begin(), asked, "ShowWindow " + std::to_string(Platform::kSwShow));
        EXPECT_NE(shown, asked) << "the question was asked over the hidden window";
        const bool stays = answer == Platform::Answer::Cancel;
        EXPECT_EQ(dialog->InTray(), stays);
        EXPECT_EQ(window.quitPosted, !stays);
        if (stays) {
            EXPECT_NE(std::find(asked, system.log.end(), "ShowWindow " + std::to_string(Platform::kSwHide)),
                      system.log.end());
        }
    }
}

#ifndef _WIN32
// The full disk is a file size limit of a forked child, which POSIX systems alone have.
TEST_F(StorageTest, AFullDiskLeavesTheOldFileAndTellsTheUser)
{
    Fake::FakeDialogWindow& window = Start();
    const std::string file = (m_start / "list.xml").string();
    window.nextFile = Platform::FileDialogResult{file, "list.xml"};
    Click(kIdSaveList);
    Add(window, "small");
    const std::string before = ReadBytes(file);

    // In a child, whose files may grow no further than a few kilobytes: the next save cannot be written.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 100; ++i)
            dialog->Entries().emplace_back("entry " + std::to_string(i), std::string(100, 'p'), "/bin/x", "/bin/");
        dialog->SaveCurrentConfig();
        const bool told = window.messageBoxes.size() == 1 &&
                          window.messageBoxes[0] == "Quillrun|SaveConfig : File Save Failed\n" +
                                                        std::generic_category().message(EFBIG) + "|no icon";
        ::_exit(told && dialog->CurrentListPath() == file ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_start), {}), 2); // the list and CFG: no temporary left
}

// A start folder that someone else may write to.
TEST_F(StorageTest, RecordReplacesALinkPlantedAtItsNameWithAFileOfTheUsersAlone)
{
    fs::create_directory("CFG");
    std::ofstream("victim") << "the user's own";
    fs::create_symlink(m_start / "victim", Config::kSettingRecordPath);
    Fake::FakeDialogWindow& window = Start();
    const std::string file = (m_start / "list.xml").string();
    window.nextFile = Platform::FileDialogResult{file, "list.xml"};
    Click(kIdSaveList);

    EXPECT_THAT(window.messageBoxes, IsEmpty());
    EXPECT_EQ(ReadBytes("victim"), "the user's own");
    struct stat status {};
    ASSERT_EQ(::lstat(Config::kSettingRecordPath, &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(RecordedPath(), file);
}

struct PlantedFifoCase {
    const char* name;
    const char* fifo;        // below the start folder
    bool recordNamesTheFifo; // a record that names it as its list
};

class StorageFifoTest : public StorageTest, public testing::WithParamInterface<PlantedFifoCase> {};

TEST_P(StorageFifoTest, DoesNotHoldUpTheStartAndGivesWayToTheNextRecord)
{
    fs::create_directory("CFG");
    ASSERT_EQ(::mkfifo(GetParam().fifo, 0666), 0);
    if (GetParam().recordNamesTheFifo)
        std::ofstream(Config::kSettingRecordPath, std::ios::binary)
            << Config::EncodeSettingRecord((m_start / GetParam().fifo).string());
    {
        TestSupport::HangGuard guard(GetParam().name);
        Start();
    }
    EXPECT_THAT(Names(), IsEmpty());
    EXPECT_EQ(dialog->CurrentListPath(), "");

    Fake::FakeDialogWindow& window = *system.LastWindow();
    const std::string file = (m_start / "list.xml").string();
    window.nextFile = Platform::FileDialogResult{file, "list.xml"};
    Click(kIdSaveList);
    EXPECT_THAT(window.messageBoxes, IsEmpty());
    EXPECT_EQ(RecordedPath(), file);
}

INSTANTIATE_TEST_SUITE_P(Places, StorageFifoTest,
                         testing::Values(PlantedFifoCase{"AtTheRecord", Config::kSettingRecordPath, false},
                                         PlantedFifoCase{"AtTheListTheRecordNames", "list-fifo.xml", true}),
                         [](const testing::TestParamInfo<PlantedFifoCase>& info) {
                             return std::string(info.param.name);
                         });
#endif

} // namespace
