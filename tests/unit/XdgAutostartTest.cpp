// SPDX-License-Identifier: MIT
#include "platform/posix/XdgAutostart.h"

#include "app/DesktopEntry.h"
#include "platform/posix/Launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Platform::AutostartResult;
using Platform::AutostartState;
using Platform::Posix::XdgAutostart;

constexpr const char* kDesktopEntry = "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Quillrun\n"
                                      "Exec=Quillrun --desktop\n"
                                      "Icon=quillrun\n"
                                      "StartupNotify=true\n";

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class XdgAutostartTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_home = fs::path(testing::TempDir()) / ("quillrun-autostart-" + std::to_string(::getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home);
        m_folder = m_home / "autostart";
    }
    void TearDown() override { fs::remove_all(m_home); }

    XdgAutostart Autostart(const std::string& executable = "/usr/bin/Quillrun") const
    {
        return XdgAutostart(m_folder.string(), kDesktopEntry, executable, "--desktop --hidden");
    }

    fs::path m_home;
    fs::path m_folder;
};

TEST_F(XdgAutostartTest, OnWritesTheDesktopEntryStartingHiddenAndOffRemovesIt)
{
    XdgAutostart autostart = Autostart();
    EXPECT_EQ(autostart.State(), AutostartState::Off);
    ASSERT_TRUE(autostart.Set(true));
    EXPECT_EQ(autostart.State(), AutostartState::On);
    EXPECT_EQ(ReadBytes(m_folder / "quillrun.desktop"), "[Desktop Entry]\n"
                                                        "Type=Application\n"
                                                        "Name=Quillrun\n"
                                                        "Exec=/usr/bin/Quillrun --desktop --hidden\n"
                                                        "Icon=quillrun\n"
                                                        "StartupNotify=false\n");
    EXPECT_EQ(fs::status(m_folder / "quillrun.desktop").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(autostart.Set(true)); // again: nothing to do
    ASSERT_TRUE(autostart.Set(false));
    EXPECT_EQ(autostart.State(), AutostartState::Off);
    EXPECT_FALSE(fs::exists(m_folder / "quillrun.desktop"));
    ASSERT_TRUE(autostart.Set(false));
}

// The desktop starts the entry by its Exec line: read as the desktop reads it, it gives this executable, wherever
// it lies, with the options of a hidden start from the desktop.
TEST_F(XdgAutostartTest, TheExecLineGivesTheExecutableAndItsOptionsBack)
{
    for (const std::string executable :
         {"/usr/bin/Quillrun", "/home/u/My Apps/Quillrun", "/opt/$HOME/\"q\"/back\\slash/`x`/Quillrun"}) {
        SCOPED_TRACE(executable);
        XdgAutostart autostart = Autostart(executable);
        ASSERT_TRUE(autostart.Set(true));
        const DesktopEntryResult read = ReadDesktopEntry((m_folder / "quillrun.desktop").string());
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.entry.program, executable);
        EXPECT_EQ(Platform::Posix::SplitArguments(read.entry.parameters),
                  (std::vector<std::string>{"--desktop", "--hidden"}));
        ASSERT_TRUE(autostart.Set(false));
    }
}

// An entry of that name that the program did not write as it stands is the user's: it is left alone.
TEST_F(XdgAutostartTest, AnEntryTheUserChangedIsNotOursAndLeftAlone)
{
    fs::create_directories(m_folder);
    const std::string edited = "[Desktop Entry]\nType=Application\nName=Quillrun\nExec=Quillrun --desktop\n";
    std::ofstream(m_folder / "quillrun.desktop") << edited;
    XdgAutostart autostart = Autostart();
    EXPECT_EQ(autostart.State(), AutostartState::NotOurs);
    for (const bool on : {true, false}) {
        const AutostartResult result = autostart.Set(on);
        EXPECT_EQ(result.problem, AutostartResult::Problem::NotOurs);
        EXPECT_EQ(result.place, (m_folder / "quillrun.desktop").string());
        EXPECT_EQ(ReadBytes(m_folder / "quillrun.desktop"), edited);
    }
    // A link at the name is no entry of ours either, whatever it leads to.
    fs::remove(m_folder / "quillrun.desktop");
    ASSERT_TRUE(autostart.Set(true));
    fs::rename(m_folder / "quillrun.desktop", m_home / "elsewhere.desktop");
    fs::create_symlink(m_home / "elsewhere.desktop", m_folder / "quillrun.desktop");
    EXPECT_EQ(autostart.State(), AutostartState::NotOurs);
    EXPECT_EQ(autostart.Set(false).problem, AutostartResult::Problem::NotOurs);
    EXPECT_TRUE(fs::is_symlink(m_folder / "quillrun.desktop"));
}

TEST_F(XdgAutostartTest, AnEntryTheDesktopTurnedOffIsOffAndTurnedOnAgain)
{
    XdgAutostart autostart = Autostart();
    ASSERT_TRUE(autostart.Set(true));
    std::ofstream(m_folder / "quillrun.desktop", std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(autostart.State(), AutostartState::Off);
    ASSERT_TRUE(autostart.Set(true));
    EXPECT_EQ(autostart.State(), AutostartState::On);
}

// Missing folders are made; a folder that is a link to one of the user's own is used as it is; one that others may
// write in, or that belongs to another user, is told and nothing is written.
TEST_F(XdgAutostartTest, TheFolderIsMadeOrUsedOnlyWhenItIsTheUsersOwn)
{
    m_folder = m_home / "config" / "autostart";
    ASSERT_TRUE(Autostart().Set(true));
    EXPECT_EQ(Autostart().State(), AutostartState::On);
    ASSERT_TRUE(Autostart().Set(false));

    fs::create_directories(m_home / "dotfiles" / "autostart");
    fs::remove(m_folder);
    fs::create_directory_symlink(m_home / "dotfiles" / "autostart", m_folder);
    ASSERT_TRUE(Autostart().Set(true));
    EXPECT_TRUE(fs::is_regular_file(m_home / "dotfiles" / "autostart" / "quillrun.desktop"));
    ASSERT_TRUE(Autostart().Set(false));

    fs::permissions(m_home / "dotfiles" / "autostart", fs::perms::others_write, fs::perm_options::add);
    AutostartResult result = Autostart().Set(true);
    EXPECT_EQ(result.problem, AutostartResult::Problem::FolderOpenToOthers);
    EXPECT_EQ(result.place, m_folder.string());
    EXPECT_FALSE(fs::exists(m_folder / "quillrun.desktop"));
    fs::permissions(m_home / "dotfiles" / "autostart", fs::perms::others_write, fs::perm_options::remove);

    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(::chown((m_home / "dotfiles" / "autostart").c_str(), 65534, 65534), 0);
    result = Autostart().Set(true);
    EXPECT_EQ(result.problem, AutostartResult::Problem::FolderNotOwn);
    EXPECT_FALSE(fs::exists(m_folder / "quillrun.desktop"));
}

TEST_F(XdgAutostartTest, AFolderThatCannotBeMadeIsTold)
{
    std::ofstream(m_home / "file") << "not a folder";
    m_folder = m_home / "file" / "autostart";
    const AutostartResult result = Autostart().Set(true);
    EXPECT_EQ(result.problem, AutostartResult::Problem::CannotWrite);
    EXPECT_EQ(result.place, m_folder.string());
    EXPECT_NE(result.systemError, "");
}

TEST(XdgAutostartFolder, FollowsTheConfigHomeOrTheHomeFolder)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = config ? config : "";
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(XdgAutostart::UserFolder(), "/cfg/autostart");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        EXPECT_EQ(XdgAutostart::UserFolder(), std::string(home) + "/.config/autostart");
    }
    if (config)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
