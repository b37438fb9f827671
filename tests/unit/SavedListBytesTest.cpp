// SPDX-License-Identifier: MIT
// A list file saved by the dialog has the same bytes on every platform the program is built for: this test runs
// in each build and compares with one file. The list is loaded from a list file of the Windows program, changed
// by typed entries (Korean, a character outside CP949, XML's special characters, Windows paths) and saved both by
// the automatic save after each change and by the save command.
#include "app/CQuillrunDlg.h"
#include "app/Resources.h"
#include "tests/fake/FakePort.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace Resources;

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(SavedListBytes, SameOnEveryPlatform)
{
    const fs::path start = fs::path(testing::TempDir()) / "quillrun-saved-list-bytes";
    fs::remove_all(start);
    fs::create_directories(start);
    const fs::path previous = fs::current_path();
    fs::current_path(start);
    // The loaded file is a copy: every change is written back to the list file the dialog has loaded.
    fs::copy_file(fs::path(kTestDataDir) / "windows-three.xml", start / "loaded.xml");
    fs::permissions(start / "loaded.xml", fs::perms::owner_write, fs::perm_options::add);
    const std::string expected = ReadBytes(fs::path(kTestDataDir) / "dialog-saved.xml");
    ASSERT_FALSE(expected.empty());

    {
        Fake::FakeWindowSystem system;
        Fake::FakeShell shell{system.log};
        CQuillrunDlg dialog(system, shell);
        ASSERT_TRUE(dialog.Create());
        Fake::FakeDialogWindow& window = *system.LastWindow();
        const auto click = [&dialog](int id) { dialog.OnCommand(id, Platform::Notify::Clicked); };

        window.nextFile = Platform::FileDialogResult{(start / "loaded.xml").string(), "loaded.xml"};
        click(kIdLoadList);
        ASSERT_EQ(dialog.Entries().size(), 3u);

        // The folder text is still the one of the entry read last: both new entries take it.
        const struct {
            const char* name;
            const char* path;
            const char* parameter;
        } typed[] = {
            {"zeta", "\\\\server\\share\\z.bat", ""},
            {"나의 도구 😀 & <b>", "C:\\도구\\tool.exe", "-n \"x\" 'y'"},
        };
        for (const auto& entry : typed) {
            window.Type(kIdName, entry.name);
            window.Type(kIdPath, entry.path);
            window.Type(kIdParameter, entry.parameter);
            click(kIdAdd);
        }
        ASSERT_EQ(dialog.Entries().size(), 5u);
        EXPECT_EQ(ReadBytes(start / "loaded.xml"), expected) << "the automatic save after Add";

        window.nextFile = Platform::FileDialogResult{(start / "saved.xml").string(), "saved.xml"};
        click(kIdSaveList);
        EXPECT_EQ(ReadBytes(start / "saved.xml"), expected) << "the save command";
    }

    fs::current_path(previous);
    fs::remove_all(start);
}

} // namespace
