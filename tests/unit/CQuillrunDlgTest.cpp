// SPDX-License-Identifier: MIT
#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "app/Usage.h"
#include "config/ListFile.h"
#include "config/ListFileReader.h"
#include "tests/fake/FakePort.h"
#include "tests/unit/NativePath.h"
#include "vorn/ContentHash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::kForeignSeparator;
using TestSupport::Native;

using testing::ElementsAre;
using testing::IsEmpty;
using namespace Resources;

class DialogTest : public testing::Test {
protected:
    // Each test works in a folder of its own: the dialog reads and writes its record and its lists' bases below the
    // working folder, and tests run at the same time must not load each other's lists.
    void SetUp() override
    {
        m_work = std::filesystem::path(testing::TempDir()) / ("quillrun-dialog-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_work);
        std::filesystem::create_directories(m_work);
        m_started = std::filesystem::current_path();
        std::filesystem::current_path(m_work);
        system.SetApplicationTitle("Quillrun");
        ASSERT_TRUE(dialog.Create());
        window = system.LastWindow();
        ASSERT_NE(window, nullptr);
        system.log.clear();
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_started);
        std::filesystem::remove_all(m_work);
    }

    // The user fills the three fields and clicks a button.
    void Fill(const std::string& name, const std::string& path, const std::string& parameter = "")
    {
        window->Type(kIdName, name);
        window->Type(kIdPath, path);
        window->Type(kIdParameter, parameter);
    }
    void Click(int id) { dialog.OnCommand(id, Platform::Notify::Clicked); }
    void Add(const std::string& name, const std::string& path = "", const std::string& parameter = "")
    {
        Fill(name, path, parameter);
        Click(kIdAdd);
    }
    void SelectRow(int position)
    {
        window->Select(kIdShortcutList, position);
        dialog.OnCommand(kIdShortcutList, Platform::Notify::SelChange);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const ShortcutEntry& entry : dialog.Entries())
            names.emplace_back(entry.Name);
        return names;
    }
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : system.log) {
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        }
        return found;
    }

    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    Fake::FakeDialogWindow* window = nullptr;
    std::filesystem::path m_work;
    std::filesystem::path m_started;
};

TEST(DialogInit, AddsTheAboutItemSetsIconsAndShowsEmptyTexts)
{
    Fake::FakeWindowSystem system;
    Fake::FakeShell shell{system.log};
    CQuillrunDlg dialog{system, shell};
    ASSERT_TRUE(dialog.Create());

    EXPECT_THAT(system.log, ElementsAre("AppendItem 1524 &Exit", "CreateDialogWindow 102 top", "SetItemText 1000 ",
                                        "SetItemText 1001 ", "SetItemText 1012 ", "AppendSystemMenuSeparator",
                                        "AppendSystemMenuItem 16 Quillrun 정보(&A)...", "SetIcon big resource:128",
                                        "SetIcon small resource:128", "DragAcceptFiles 1"));
    EXPECT_EQ(dialog.OnQueryDragIcon(), Platform::Icon::FromResource(kIdMainIcon));
}

TEST_F(DialogTest, AddKeepsTheListSortedAndClearsTheFields)
{
    for (const char* name : {"b", "A", "_x", "Zed"})
        Add(name, "/bin/true");

    EXPECT_THAT(Names(), ElementsAre("_x", "A", "b", "Zed"));
    EXPECT_THAT(window->ListStrings(kIdShortcutList), ElementsAre("_x", "A", "b", "Zed"));
    EXPECT_EQ(window->GetListSelection(kIdShortcutList), -1);
    EXPECT_EQ(window->GetItemText(kIdName), "");
    EXPECT_EQ(window->GetItemText(kIdPath), "");
    EXPECT_EQ(window->GetItemText(kIdParameter), "");
    EXPECT_THAT(window->messageBoxes, IsEmpty());
}

TEST_F(DialogTest, AddStoresEveryTextAndAllowsDuplicatesAndEmptyPaths)
{
    Add("tool", "/opt/tool/run", "-v");
    Add("tool", "");

    ASSERT_EQ(dialog.Entries().size(), 2u);
    const ShortcutEntry& withPath = dialog.Entries()[0].Path.empty() ? dialog.Entries()[1] : dialog.Entries()[0];
    EXPECT_EQ(withPath.Parameter, "-v");
    EXPECT_EQ(withPath.Path, "/opt/tool/run");
    EXPECT_EQ(withPath.Folder, "");
}

TEST_F(DialogTest, RefreshRebuildsTheWholeListOnce)
{
    Add("one");
    EXPECT_THAT(Calls("ResetList"), ElementsAre("ResetList 1010"));
    EXPECT_THAT(Calls("AppendListStrings"), ElementsAre("AppendListStrings 1010 1"));
}

std::string Repeated(const std::string& text, size_t times)
{
    std::string repeated;
    for (size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

std::string Hangul(size_t syllables)
{
    std::string text;
    for (size_t i = 0; i < syllables; ++i)
        text += i % 2 ? "글" : "한";
    return text;
}

struct RefusalCase {
    const char* name;
    int button;
    std::string typedName;
    std::string typedPath;
    std::string message;
};

class DialogRefusalTest : public DialogTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(DialogRefusalTest, ShowsTheMessageAndChangesNothing)
{
    Add("kept", "/bin/kept", "-k");
    const std::vector<std::string> before = Names();
    system.log.clear();

    const RefusalCase& c = GetParam();
    Fill(c.typedName, c.typedPath, "typed");
    Click(c.button);

    EXPECT_THAT(window->messageBoxes, ElementsAre("Quillrun|" + c.message));
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(dialog.Entries()[0].Parameter, "-k");
    EXPECT_THAT(Calls("ResetList"), IsEmpty());
    EXPECT_THAT(Calls("Open"), IsEmpty());
    // The fields keep what the user typed.
    EXPECT_EQ(window->GetItemText(kIdParameter), "typed");
    EXPECT_EQ(dialog.ParameterText(), "typed");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DialogRefusalTest,
    testing::Values(RefusalCase{"AddWithoutName", kIdAdd, "", "/bin/ls", std::string(kMsgNoName)},
                    RefusalCase{"RemoveWithoutSelection", kIdRemove, "x", "/bin/ls", std::string(kMsgNoSelection)},
                    RefusalCase{"ModifyWithoutSelection", kIdModify, "x", "/bin/ls", std::string(kMsgNoSelection)},
                    RefusalCase{"RunWithoutPath", kIdRun, "x", "", std::string(kMsgNoPath)},
                    RefusalCase{"AddTooLongName", kIdAdd, std::string(260, 'n'), "/bin/ls", std::string(kMsgTooLong)},
                    RefusalCase{"AddTooLongPath", kIdAdd, "x", "/" + std::string(259, 'p'), std::string(kMsgTooLong)},
                    // 130 syllables: 260 bytes in CP949, the Windows program's fields.
                    RefusalCase{"AddTooLongKorean", kIdAdd, Hangul(130), "", std::string(kMsgTooLong)},
                    // Each emoji is written as "&#x1F600;", 9 bytes of the field: 28 of them and 8 ASCII are 260.
                    RefusalCase{"AddTooLongWithReferences", kIdAdd, Repeated("😀", 28) + "abcdefgh", "",
                                std::string(kMsgTooLong)}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, TextsOfExactly259BytesAreAccepted)
{
    Add(std::string(259, 'n'), "/" + std::string(258, 'p'), std::string(259, 'q'));
    ASSERT_EQ(dialog.Entries().size(), 1u);
    EXPECT_EQ(dialog.Entries()[0].Name, std::string(259, 'n'));
    EXPECT_EQ(dialog.Entries()[0].Parameter, std::string(259, 'q'));
}

// 259 bytes as the Windows program's fields count them: CP949, a reference for a character CP949 lacks, and one
// byte for each of & < " which the file writes as entities.
TEST_F(DialogTest, AddAndModifyTakeWhatTheWindowsProgramsFieldsHold)
{
    const std::string name = Hangul(129) + "x";
    const std::string path = "C:\\" + Hangul(128);
    const std::string parameter = "\"" + Hangul(128) + "&<";
    Add(name, path, parameter);
    EXPECT_THAT(window->messageBoxes, IsEmpty());
    ASSERT_EQ(dialog.Entries().size(), 1u);
    EXPECT_EQ(dialog.Entries()[0].Name, name);
    EXPECT_EQ(dialog.Entries()[0].Path, path);
    EXPECT_EQ(dialog.Entries()[0].Parameter, parameter);

    SelectRow(0);
    window->Type(kIdName, Hangul(130));
    Click(kIdModify);
    EXPECT_THAT(window->messageBoxes, ElementsAre("Quillrun|" + std::string(kMsgTooLong)));
    EXPECT_EQ(dialog.Entries()[0].Name, name);

    const std::string references = Repeated("😀", 28) + "abcdefg";
    SelectRow(0);
    window->Type(kIdName, references);
    Click(kIdModify);
    EXPECT_THAT(window->messageBoxes, testing::SizeIs(1));
    EXPECT_EQ(dialog.Entries()[0].Name, references);
}

// A list holds no more entries than a list file that loads again.
TEST_F(DialogTest, AddAtTheEntryCapIsRefusedAndTheListKept)
{
    dialog.Entries().resize(Config::kMaxListEntries);
    Add("one more", "/bin/true");
    EXPECT_THAT(window->messageBoxes, ElementsAre("Quillrun|" + std::string(kMsgListFull)));
    EXPECT_EQ(dialog.Entries().size(), Config::kMaxListEntries);
    EXPECT_THAT(Calls("ResetList"), IsEmpty());
    EXPECT_EQ(dialog.NameText(), "one more");
}

TEST_F(DialogTest, ModifyRightAfterAddHasNoSelection)
{
    Add("a");
    Click(kIdModify);
    EXPECT_THAT(window->messageBoxes, ElementsAre("Quillrun|" + std::string(kMsgNoSelection)));
}

TEST_F(DialogTest, ModifyWithTooLongTextChangesNothing)
{
    Add("a", "/bin/a");
    SelectRow(0);
    window->Type(kIdParameter, std::string(300, 'x'));
    Click(kIdModify);
    EXPECT_THAT(window->messageBoxes, ElementsAre("Quillrun|" + std::string(kMsgTooLong)));
    EXPECT_EQ(dialog.Entries()[0].Parameter, "");
}

TEST_F(DialogTest, SelectShowsTheEntryAndTakesItsFolder)
{
    window->Type(kIdPath, Native("/usr/local/bin/tool"));
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    Add("tool", Native("/usr/local/bin/tool"), "--go");
    Add("plain", "plain-app");
    ASSERT_EQ(dialog.FolderText(), Native("/usr/local/bin/")); // a clear keeps the folder

    SelectRow(1); // "tool"
    EXPECT_EQ(window->GetItemText(kIdName), "tool");
    EXPECT_EQ(window->GetItemText(kIdPath), Native("/usr/local/bin/tool"));
    EXPECT_EQ(window->GetItemText(kIdParameter), "--go");
    EXPECT_EQ(dialog.FolderText(), Native("/usr/local/bin/"));
    EXPECT_EQ(dialog.LastChosenPath(), Native("/usr/local/bin/tool"));

    SelectRow(0); // "plain" was added with the folder still in force
    EXPECT_EQ(dialog.FolderText(), Native("/usr/local/bin/"));
}

TEST_F(DialogTest, SelectWithoutSelectionChangesNothing)
{
    Add("a", "/bin/a");
    window->Type(kIdName, "typed");
    SelectRow(-1);
    EXPECT_EQ(dialog.NameText(), "typed");
    EXPECT_EQ(window->GetItemText(kIdName), "typed");
}

TEST_F(DialogTest, ModifyKeepsFieldsLeftEmptyAndMovesARenamedEntry)
{
    Add("alpha", "/bin/alpha", "-a");
    Add("beta", "/bin/beta", "-b");
    SelectRow(0); // alpha
    window->Type(kIdName, "zulu");
    window->Type(kIdParameter, "");
    Click(kIdModify);

    EXPECT_THAT(Names(), ElementsAre("beta", "zulu"));
    const ShortcutEntry& changed = dialog.Entries()[1];
    EXPECT_EQ(changed.Parameter, "-a");
    EXPECT_EQ(changed.Path, "/bin/alpha");
    // The typed texts stay in the fields.
    EXPECT_EQ(window->GetItemText(kIdName), "zulu");
    EXPECT_EQ(window->GetItemText(kIdPath), "/bin/alpha");
    EXPECT_EQ(window->GetListSelection(kIdShortcutList), -1);
}

TEST_F(DialogTest, RemoveErasesTheSelectedEntryAndClearsTheFields)
{
    Add("a");
    Add("b");
    Add("c");
    SelectRow(1);
    Click(kIdRemove);
    EXPECT_THAT(Names(), ElementsAre("a", "c"));
    EXPECT_THAT(window->ListStrings(kIdShortcutList), ElementsAre("a", "c"));
    EXPECT_EQ(window->GetItemText(kIdName), "");
}

TEST_F(DialogTest, RunStartsWhatTheFieldsHoldNotTheSelection)
{
    Add("tool", "/usr/bin/tool", "-x");
    SelectRow(0);
    window->Type(kIdPath, "/usr/bin/other");
    window->Type(kIdParameter, "\"two words\" 'q'");
    Click(kIdRun);
    EXPECT_THAT(Calls("Open"), ElementsAre("Open /usr/bin/other|\"two words\" 'q'|"));
    EXPECT_THAT(window->messageBoxes, IsEmpty());
}

// A start from the fields counts for the entry of the list file whose four values they hold.
struct RunCountCase {
    const char* name;
    std::string parameterTyped;
    bool fails;
    bool listInAFile;
    double expected; // the entry's weight after the start
};

class RunCountTest : public DialogTest, public testing::WithParamInterface<RunCountCase> {};

TEST_P(RunCountTest, CountsTheEntryThatWasStarted)
{
    const RunCountCase& c = GetParam();
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / (std::string("quillrun-run-count-") + c.name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string list = (folder / "list.xml").string();
    CUsage usage((folder / "Usage.dat").string(), [] { return int64_t{1'800'000'000}; });
    dialog.SetUsage(&usage);
    Add("other", Native("/usr/bin/other"), "-x");
    Add("tool", Native("/usr/bin/tool"), "-x");
    if (c.listInAFile) {
        ASSERT_TRUE(dialog.SaveConfig(list));
    }
    SelectRow(1);
    window->Type(kIdParameter, c.parameterTyped);
    if (c.fails)
        shell.nextOpenResult = Platform::OpenResult::Failed(Platform::OpenResult::Failure::Path, "gone");
    Click(kIdRun);
    EXPECT_EQ(usage.Weights(list, dialog.Entries()), (std::vector<double>{0, c.expected}));
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunCountTest,
                         testing::Values(RunCountCase{"TheStartedEntry", "-x", false, true, 4},
                                         RunCountCase{"FieldsEditedAfterTheChoice", "-y", false, true, 0},
                                         RunCountCase{"AFailedStart", "-x", true, true, 0},
                                         RunCountCase{"AListInNoFile", "-x", false, false, 0}),
                         [](const testing::TestParamInfo<RunCountCase>& info) { return info.param.name; });

struct RunFailureCase {
    const char* name;
    Platform::OpenResult result;
    std::string message; // after the caption; the path typed is /opt/gone/app, its folder /opt/gone/
};

void PrintTo(const RunFailureCase& row, std::ostream* out)
{
    *out << row.name;
}

class RunFailureTest : public DialogTest, public testing::WithParamInterface<RunFailureCase> {};

TEST_P(RunFailureTest, AFailedStartShowsTheWarningWithThePathAndTheSystemsReason)
{
    Add("kept", Native("/bin/kept"), "-k");
    window->Type(kIdPath, Native("/opt/gone/app"));
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    system.log.clear();
    shell.nextOpenResult = GetParam().result;

    Fill("x", Native("/opt/gone/app"), "--go");
    Click(kIdRun);

    EXPECT_THAT(Calls("Open"), ElementsAre(Native("Open /opt/gone/app|--go|/opt/gone/")));
    EXPECT_THAT(window->messageBoxes, ElementsAre(Native("Quillrun|" + GetParam().message)));
    // Nothing else changes: the list, and the fields as typed.
    EXPECT_THAT(Names(), ElementsAre("kept"));
    EXPECT_THAT(Calls("ResetList"), IsEmpty());
    EXPECT_EQ(window->GetItemText(kIdPath), Native("/opt/gone/app"));
    EXPECT_EQ(window->GetItemText(kIdParameter), "--go");
}

using Failure = Platform::OpenResult::Failure;

INSTANTIATE_TEST_SUITE_P(
    Failures, RunFailureTest,
    testing::Values(
        RunFailureCase{"MissingProgram",
                       Platform::OpenResult::Failed(Failure::Path, "그런 파일이나 디렉터리가 없습니다"),
                       "프로그램을 실행할 수 없습니다.\n\n/opt/gone/app\n\n그런 파일이나 디렉터리가 없습니다"},
        RunFailureCase{"MissingFolder", Platform::OpenResult::Failed(Failure::Folder, "No such file or directory"),
                       "프로그램을 실행할 수 없습니다.\n\n/opt/gone/app\n\n"
                       "작업 폴더를 사용할 수 없습니다: /opt/gone/\nNo such file or directory"},
        RunFailureCase{"NoOpener", Platform::OpenResult::Failed(Failure::NoOpener, ""),
                       "프로그램을 실행할 수 없습니다.\n\n/opt/gone/app\n\n"
                       "이 파일을 열 수 있는 프로그램이 없습니다."},
        RunFailureCase{"NoOpenerWithTheSystemsWords",
                       Platform::OpenResult::Failed(Failure::NoOpener, "No application is associated."),
                       "프로그램을 실행할 수 없습니다.\n\n/opt/gone/app\n\n"
                       "이 파일을 열 수 있는 프로그램이 없습니다.\nNo application is associated."}),
    [](const testing::TestParamInfo<RunFailureCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, EachRunAsksTheShellAnewAndOnlyFailuresAreShown)
{
    shell.nextOpenResult = Platform::OpenResult::Failed(Failure::Path, "Permission denied");
    Fill("x", "/opt/closed");
    Click(kIdRun);
    Click(kIdRun);

    EXPECT_THAT(Calls("Open"), ElementsAre("Open /opt/closed||", "Open /opt/closed||"));
    EXPECT_THAT(window->messageBoxes,
                ElementsAre("Quillrun|프로그램을 실행할 수 없습니다.\n\n/opt/closed\n\nPermission denied"));
}

TEST_F(DialogTest, DoubleClickRunsTheSelectedEntryInItsFolder)
{
    window->Type(kIdPath, Native("/opt/app/bin/app"));
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    Add("app", Native("/opt/app/bin/app"), "--start");
    window->Type(kIdPath, "");
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus); // folder now empty

    SelectRow(0);
    dialog.OnCommand(kIdShortcutList, Platform::Notify::DblClk);
    EXPECT_THAT(Calls("Open"), ElementsAre(Native("Open /opt/app/bin/app|--start|/opt/app/bin/")));
}

struct FolderCase {
    const char* name;
    std::string path;
    std::string folder;
};

class FolderRuleTest : public DialogTest, public testing::WithParamInterface<FolderCase> {};

TEST_P(FolderRuleTest, LeavingThePathFieldDerivesTheFolder)
{
    window->Type(kIdPath, GetParam().path);
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    EXPECT_EQ(dialog.FolderText(), GetParam().folder);
    EXPECT_EQ(window->GetItemText(kIdPath), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FolderRuleTest,
    testing::Values(FolderCase{"Absolute", Native("/usr/bin/app"), Native("/usr/bin/")},
                    FolderCase{"NoSeparator", "app", ""}, FolderCase{"Empty", "", ""},
                    FolderCase{"Directory", Native("/usr/bin/"), Native("/usr/bin/")},
                    FolderCase{"Relative", Native("./tools/run.sh"), Native("./tools/")},
                    // Only the platform's separator counts: the other one is part of a name.
                    FolderCase{"OtherSeparatorIsOrdinary",
                               std::string("C:") + kForeignSeparator + "Tools" + kForeignSeparator + "app.exe", ""},
                    FolderCase{"Korean", Native("/home/사용자/앱"), Native("/home/사용자/")}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, ParameterFieldLeftOnlyReadsTheTexts)
{
    window->Type(kIdParameter, "-q");
    dialog.OnCommand(kIdParameter, Platform::Notify::KillFocus);
    EXPECT_EQ(dialog.ParameterText(), "-q");
    EXPECT_THAT(Calls("SetItemText"), IsEmpty());
}

TEST_F(DialogTest, EveryExchangeRepaintsTheIconArea)
{
    dialog.ExchangeData(true);
    dialog.ExchangeData(false);
    EXPECT_THAT(Calls("InvalidateRect"),
                ElementsAre("InvalidateRect 20,20,52,52 erase", "InvalidateRect 20,20,52,52 erase"));
}

class ProgramIconTest : public DialogTest {
protected:
    std::string DrawnFor(const std::string& path)
    {
        window->Type(kIdPath, path);
        dialog.ExchangeData(true);
        system.log.clear();
        dialog.DrawProgramIcon();
        const auto drawn = Calls("DrawIcon");
        return drawn.size() == 1 ? drawn[0] : "drawn " + std::to_string(drawn.size()) + " times";
    }
};

TEST_F(ProgramIconTest, ChoosesTheFileIconTheProgramIconOrTheFolder)
{
    const std::filesystem::path dir = testing::TempDir() + "/quillrun-icon-test";
    std::filesystem::create_directories(dir);
    const std::string withIcon = (dir / "with-icon").string();
    const std::string withoutIcon = (dir / "without-icon").string();
    std::ofstream(withIcon) << "x";
    std::ofstream(withoutIcon) << "x";
    shell.icons[withIcon] = Platform::Icon::FromFile(withIcon);

    EXPECT_EQ(DrawnFor(withIcon), "DrawIcon file:" + withIcon + " 20,20");
    EXPECT_EQ(DrawnFor(withoutIcon), "DrawIcon resource:128 20,20");
    EXPECT_EQ(DrawnFor(dir.string()), "DrawIcon resource:132 20,20");
    EXPECT_EQ(DrawnFor((dir / "missing").string()), "DrawIcon resource:132 20,20");
    EXPECT_EQ(DrawnFor(""), "DrawIcon resource:132 20,20");
    std::filesystem::remove_all(dir);
}

TEST_F(DialogTest, PaintDrawsTheProgramIconAfterTheDefaultPainting)
{
    dialog.OnPaint();
    EXPECT_THAT(system.log, ElementsAre("DefaultPaint", "DrawIcon resource:132 20,20"));
}

TEST_F(DialogTest, MinimisedPaintCentresTheDialogIcon)
{
    window->iconic = true;
    window->clientSize = {161, 40};
    dialog.OnPaint();
    // x = (161 - 32 + 1) / 2, y = (40 - 32 + 1) / 2
    EXPECT_THAT(system.log,
                ElementsAre("EraseIconBackground", "DrawIcon resource:128 65,4", "DrawIcon resource:132 20,20"));
}

TEST_F(DialogTest, AboutItemRunsTheAboutBoxOverTheMainWindow)
{
    int aboutParent = 0;
    system.onRunModal = [&](Fake::FakeDialogWindow& about) {
        aboutParent = about.dialogTemplate.id;
        about.events.OnCommand(Platform::kIdOk, Platform::Notify::Clicked);
    };
    for (unsigned command : {0x10u, 0x13u}) {
        system.log.clear();
        dialog.OnSysCommand(command, 0);
        EXPECT_THAT(system.log, ElementsAre("CreateDialogWindow 100 child", "RunModal 100", "EndDialog 1"));
    }
    EXPECT_EQ(aboutParent, kIdAboutBox);
    EXPECT_EQ(system.LastWindow(), window); // the about box is gone, the main window stays
    EXPECT_EQ(window->endResult, -1);
}

TEST_F(DialogTest, OtherSystemCommandsGetTheDefaultHandling)
{
    dialog.OnSysCommand(Platform::kScClose, 7);
    EXPECT_THAT(system.log, ElementsAre("DefaultSysCommand 61536 7"));
}

TEST_F(DialogTest, EscapeEndsTheDialog)
{
    Click(Platform::kIdCancel);
    EXPECT_EQ(window->endResult, Platform::kIdCancel);
}

class BrowseTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_start = std::filesystem::current_path();
        // The user browses elsewhere while a dialog is open.
        window->whileOpen = [] { std::filesystem::current_path("/"); };
        Fill("typed name", "/typed/path", "-typed");
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_start);
        DialogTest::TearDown();
    }

    std::filesystem::path m_start;
};

TEST_F(BrowseTest, ChosenFileFillsThePathAndItsFolder)
{
    window->nextFile = Platform::FileDialogResult{"/opt/my tools/run.sh", "run.sh"};
    Click(kIdFindFile);

    ASSERT_EQ(window->fileDialogs.size(), 1u);
    const Platform::FileDialogOptions& asked = window->fileDialogs[0];
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(asked.filter, kProgramFilter);
    EXPECT_EQ(asked.initialFolder, "");
    EXPECT_EQ(window->GetItemText(kIdPath), "/opt/my tools/run.sh");
    EXPECT_EQ(window->GetItemText(kIdName), "");
    EXPECT_EQ(window->GetItemText(kIdParameter), "");
    EXPECT_EQ(dialog.FolderText(), "/opt/my tools/");
    EXPECT_EQ(dialog.LastChosenPath(), "/opt/my tools/run.sh");
    EXPECT_EQ(std::filesystem::current_path(), m_start);

    // The next dialog starts at the file chosen before; after a clear it is left to the window system.
    Click(kIdFindFile);
    EXPECT_EQ(window->fileDialogs.back().initialFolder, "/opt/my tools/run.sh");
    Add("run");
    Click(kIdFindFile);
    EXPECT_EQ(window->fileDialogs.back().initialFolder, "");
}

TEST_F(BrowseTest, CancelledDialogsChangeNothing)
{
    Click(kIdFindFile);
    EXPECT_EQ(std::filesystem::current_path(), m_start);
    window->whileOpen = nullptr; // the folder dialog leaves the current directory alone
    Click(kIdFindFolder);
    EXPECT_EQ(window->GetItemText(kIdName), "typed name");
    EXPECT_EQ(window->GetItemText(kIdPath), "/typed/path");
    EXPECT_EQ(window->GetItemText(kIdParameter), "-typed");
    EXPECT_THAT(Calls("SetItemText"), IsEmpty());
}

TEST_F(BrowseTest, ChosenFolderFillsThePathAndEmptiesTheFolder)
{
    window->Type(kIdPath, Native("/srv/data/tool"));
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    system.log.clear();
    window->whileOpen = nullptr;
    window->nextFolder = Native("/srv/data");
    Click(kIdFindFolder);

    EXPECT_THAT(Calls("BrowseForFolder"), ElementsAre("BrowseForFolder 원하는 폴더를 선택 하세요.."));
    EXPECT_THAT(Calls("SetSelection"), ElementsAre(Native("SetSelection /srv/data/"))); // opens at the folder text
    EXPECT_EQ(window->GetItemText(kIdPath), Native("/srv/data"));
    EXPECT_EQ(window->GetItemText(kIdName), "");
    EXPECT_EQ(dialog.LastChosenPath(), Native("/srv/data"));
    EXPECT_EQ(dialog.FolderText(), "");

    system.log.clear();
    Click(kIdFindFolder);
    EXPECT_THAT(Calls("SetSelection"), ElementsAre("SetSelection ")); // the folder text of that time
}

struct DropCase {
    const char* name;
    std::vector<std::string> items;
    std::string typedName;
    std::string path;
    std::string nameAfter;
    std::string folder;
};

class DropTest : public DialogTest, public testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, FillsTheFieldsAsTypedAndAddsNothing)
{
    Add("existing", "/bin/true");
    window->Type(kIdName, GetParam().typedName);
    window->Type(kIdPath, Native("/typed/path"));
    window->Type(kIdParameter, "-typed");
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);

    window->Drop(GetParam().items);

    EXPECT_EQ(window->GetItemText(kIdPath), GetParam().path);
    EXPECT_EQ(window->GetItemText(kIdName), GetParam().nameAfter);
    EXPECT_EQ(window->GetItemText(kIdParameter), "-typed");
    EXPECT_EQ(dialog.FolderText(), GetParam().folder);
    EXPECT_THAT(Names(), ElementsAre("existing"));
    EXPECT_THAT(window->messageBoxes, IsEmpty());

    // Leaving the path field afterwards gives the same folder; Add takes what the fields hold.
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    EXPECT_EQ(dialog.FolderText(), GetParam().folder);
    window->Type(kIdName, "dropped");
    Click(kIdAdd);
    ASSERT_EQ(dialog.Entries().size(), 2u);
    const ShortcutEntry& added = dialog.Entries()[0];
    EXPECT_EQ(added.Name, "dropped");
    EXPECT_EQ(added.Path, GetParam().path);
    EXPECT_EQ(added.Folder, GetParam().folder);
    EXPECT_EQ(added.Parameter, "-typed");
}

INSTANTIATE_TEST_SUITE_P(
    Items, DropTest,
    testing::Values(
        DropCase{"File", {Native("/opt/tools/run.sh")}, "", Native("/opt/tools/run.sh"), "run", Native("/opt/tools/")},
        DropCase{"FileKeepsATypedName",
                 {Native("/opt/tools/run.sh")},
                 "mine",
                 Native("/opt/tools/run.sh"),
                 "mine",
                 Native("/opt/tools/")},
        DropCase{"Folder", {Native("/srv/data")}, "", Native("/srv/data"), "data", Native("/srv/")},
        DropCase{"UrlHasNoFolder",
                 {"https://example.org/docs/index.html"},
                 "",
                 "https://example.org/docs/index.html",
                 "example.org",
                 ""},
        DropCase{"SeveralTakesTheFirst",
                 {Native("/a/one.sh"), Native("/b/two.sh")},
                 "",
                 Native("/a/one.sh"),
                 "one",
                 Native("/a/")}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, NothingDroppedChangesNothing)
{
    window->Type(kIdPath, Native("/typed/path"));
    system.log.clear();
    window->Drop({});
    EXPECT_THAT(system.log, IsEmpty());
    EXPECT_EQ(window->GetItemText(kIdPath), Native("/typed/path"));
}

#ifndef _WIN32

class DesktopEntryDropTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_folder = std::filesystem::path(testing::TempDir()) / "quillrun-drop-test";
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        DialogTest::TearDown();
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path m_folder;
};

TEST_F(DesktopEntryDropTest, FillsNameProgramParametersAndItsFolder)
{
    const std::string entry = Write("editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n"
                                                      "Exec=/opt/editor/bin/edit --new-window \"my notes\" %U\n"
                                                      "Path=/srv/work\n");
    window->Type(kIdName, "typed name");
    window->Drop({entry, Native("/ignored/second")});

    EXPECT_EQ(window->GetItemText(kIdName), "Editor");
    EXPECT_EQ(window->GetItemText(kIdPath), "/opt/editor/bin/edit");
    EXPECT_EQ(window->GetItemText(kIdParameter), "--new-window 'my notes'");
    EXPECT_EQ(dialog.FolderText(), "/srv/work");
    // The Path key stays when the focus leaves the path field, as clicking Add makes it do.
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    Click(kIdAdd);
    ASSERT_EQ(dialog.Entries().size(), 1u);
    EXPECT_EQ(dialog.Entries()[0].Folder, "/srv/work");
    EXPECT_EQ(dialog.Entries()[0].Parameter, "--new-window 'my notes'");

    // Without a Path key, the folder is the one the program's path gives.
    window->Drop({Write("plain.desktop", "[Desktop Entry]\nType=Application\nName=P\nExec=/usr/lib/p/run\n")});
    EXPECT_EQ(dialog.FolderText(), "/usr/lib/p/");
    EXPECT_EQ(window->GetItemText(kIdParameter), "");
}

TEST_F(DesktopEntryDropTest, AMalformedEntryFillsNothingAndSaysWhy)
{
    const std::string entry =
        Write("broken.desktop", "[Desktop Entry]\nType=Application\nName=Broken\nExec=tool \"open\n");
    Fill("typed name", Native("/typed/path"), "-typed");
    dialog.OnCommand(kIdPath, Platform::Notify::KillFocus);
    system.log.clear();

    window->Drop({entry});

    EXPECT_THAT(window->messageBoxes, ElementsAre("Quillrun|바탕 화면 항목을 읽을 수 없습니다.\n\n" + entry +
                                                  "\n\nExec 키의 따옴표가 닫히지 않았습니다."));
    EXPECT_THAT(Calls("SetItemText"), IsEmpty());
    EXPECT_EQ(dialog.PathText(), Native("/typed/path"));
    EXPECT_EQ(dialog.FolderText(), Native("/typed/"));
    EXPECT_THAT(dialog.Entries(), IsEmpty());
}

#endif

} // namespace

namespace {

// A watch that records how the dialog steers it.
class RecordingWatch : public IListFileWatch {
public:
    void WatchListFile(const std::string& path, uint64_t hash) override
    {
        calls.push_back("watch " + path + " " + std::to_string(hash));
    }
    void StopWatching() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The dialog over a list file that other writers change as well.
class SharedListDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_folder = m_work;
        m_list = (m_folder / "list.xml").string();
        dialog.SetListChangedHandler([this] { ++m_listChanges; });
        Write(
            {{"alpha", "", "/bin/alpha", "/bin"}, {"beta", "", "/bin/beta", "/bin"}, {"gamma", "", "/bin/gamma", ""}});
        dialog.SetListFileWatch(&m_watch);
        dialog.LoadConfig(m_list);
        ASSERT_EQ(Names(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
        m_listChanges = 0;
    }

    void Write(const std::vector<ShortcutEntry>& entries)
    {
        ASSERT_TRUE(Config::SaveListFile(m_list, std::span<const ShortcutEntry>(entries)));
    }
    // Another copy of the program wrote `entries` and the watch saw it.
    ListFileSnapshot WrittenElsewhere(const std::vector<ShortcutEntry>& entries)
    {
        Write(entries);
        ListFileSnapshot snapshot;
        EXPECT_TRUE(Config::LoadListFile(m_list, snapshot.entries, snapshot.bytes));
        snapshot.hash = Vorn::ContentHash(snapshot.bytes);
        return snapshot;
    }
    std::string LastWatch() const { return m_watch.calls.empty() ? "" : m_watch.calls.back(); }
    std::string WatchOfTheFile() const
    {
        return "watch " + m_list + " " + std::to_string(Vorn::ContentHash(FileBytes(m_list)));
    }

    std::filesystem::path m_folder;
    std::string m_list;
    RecordingWatch m_watch;
    int m_listChanges = 0;
};

TEST_F(SharedListDialogTest, TheWatchFollowsEveryLoadAndSave)
{
    EXPECT_EQ(LastWatch(), WatchOfTheFile());
    Add("delta", "/bin/delta");
    EXPECT_EQ(LastWatch(), WatchOfTheFile());
    const size_t calls = m_watch.calls.size();
    const std::string other = (m_folder / "other.xml").string();
    window->nextFile = Platform::FileDialogResult{other, "other.xml"};
    Click(kIdSaveList);
    ASSERT_EQ(m_watch.calls.size(), calls + 1);
    EXPECT_EQ(LastWatch(), "watch " + other + " " + std::to_string(Vorn::ContentHash(FileBytes(other))));
}

TEST_F(SharedListDialogTest, AChangeFromElsewhereIsMergedKeepingTheFieldsAndTheSelectedEntry)
{
    SelectRow(1); // beta
    window->Type(kIdName, "being typed");
    window->Type(kIdPath, "/half/a/pa");
    // Elsewhere alpha was removed and an entry that sorts first was added.
    dialog.OnListFileChanged(WrittenElsewhere(
        {{"aardvark", "", "/bin/aardvark", ""}, {"beta", "", "/bin/beta", "/bin"}, {"gamma", "", "/bin/gamma", ""}}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"aardvark", "beta", "gamma"}));
    EXPECT_EQ(window->ListStrings(kIdShortcutList), (std::vector<std::string>{"aardvark", "beta", "gamma"}));
    EXPECT_EQ(window->GetListSelection(kIdShortcutList), 1) << "beta stays selected";
    EXPECT_EQ(window->GetItemText(kIdName), "being typed");
    EXPECT_EQ(window->GetItemText(kIdPath), "/half/a/pa");
    EXPECT_EQ(m_listChanges, 1) << "the quick window follows";
    EXPECT_EQ(LastWatch(), WatchOfTheFile());
}

TEST_F(SharedListDialogTest, TheSelectedEntryFollowsItsValuesToItsNewPosition)
{
    SelectRow(2); // gamma
    dialog.OnListFileChanged(WrittenElsewhere({{"alpha", "", "/bin/alpha", "/bin"},
                                               {"beta", "", "/bin/beta", "/bin"},
                                               {"delta", "", "/bin/delta", ""},
                                               {"aaa", "", "/bin/aaa", ""},
                                               {"gamma", "", "/bin/gamma", ""}}));
    EXPECT_EQ(window->GetListSelection(kIdShortcutList), 4);
}

TEST_F(SharedListDialogTest, ASaveMergesWhatWasWrittenElsewhereFirst)
{
    Write({{"alpha", "", "/bin/alpha", "/bin"},
           {"beta", "", "/bin/beta", "/bin"},
           {"gamma", "", "/bin/gamma", ""},
           {"omega", "", "/bin/omega", ""}});
    Add("delta", "/bin/delta");
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "beta", "delta", "gamma", "omega"}));
    EXPECT_EQ(window->ListStrings(kIdShortcutList),
              (std::vector<std::string>{"alpha", "beta", "delta", "gamma", "omega"}));
    std::vector<Config::ListFileEntry> onDisk;
    ASSERT_TRUE(Config::LoadListFile(m_list, onDisk));
    EXPECT_EQ(onDisk.size(), 5u);
}

TEST_F(SharedListDialogTest, AFileThatDoesNotParseIsToldOnceAndNotWrittenOver)
{
    std::filesystem::remove(m_list);
    std::ofstream(m_list, std::ios::binary) << "<half";
    Add("delta", "/bin/delta");
    Add("epsilon", "/bin/epsilon");
    EXPECT_EQ(window->messageBoxes.size(), 1u);
    ASSERT_FALSE(window->messageBoxes.empty());
    EXPECT_NE(window->messageBoxes[0].find(kMsgListFileUnreadable), std::string::npos);
    EXPECT_EQ(FileBytes(m_list), "<half");
    EXPECT_EQ(Names().size(), 5u);
}

TEST_F(SharedListDialogTest, AFileGoneIsToldOnceInTheTray)
{
    dialog.MinimizeToTray();
    dialog.OnListFileGone();
    dialog.OnListFileGone();
    EXPECT_EQ(window->balloons, (std::vector<std::string>{std::string(kMsgListFileGone)}));
    Add("delta", "/bin/delta");
    EXPECT_TRUE(std::filesystem::exists(m_list)) << "the next change writes it again";
}

TEST_F(SharedListDialogTest, AConflictCopyIsMergedAndToldWithItsCount)
{
    dialog.MinimizeToTray();
    const std::string copy = (m_folder / "list.sync-conflict-20260101-120000-ABCDEFG.xml").string();
    const std::vector<ShortcutEntry> copied = {{"alpha", "", "/bin/alpha", "/bin"},
                                               {"beta", "", "/bin/beta", "/bin"},
                                               {"gamma", "", "/bin/gamma", ""},
                                               {"x1", "", "/bin/x1", ""},
                                               {"x2", "", "/bin/x2", ""}};
    ASSERT_TRUE(Config::SaveListFile(copy, std::span<const ShortcutEntry>(copied)));
    dialog.OnConflictCopy(copy);
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "beta", "gamma", "x1", "x2"}));
    EXPECT_EQ(window->balloons, (std::vector<std::string>{ConflictCopyMessage(2)}));
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(m_listChanges, 1);
}

} // namespace
