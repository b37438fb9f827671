// SPDX-License-Identifier: MIT
#include "config/ListFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <span>
#include <thread>

namespace {

namespace fs = std::filesystem;
using List = std::vector<Config::ListFileEntry>;

// Each round forks a new child over the same file, so from the second round on a kill can also
// meet a list left by an earlier child.
constexpr int kKills = 30;
// Enough saves to keep a child busy beyond the usual delay; one that still finishes exits with 0,
// which the test accepts.
constexpr int kSavesPerChild = 1000;
// Upper end of the random wait, included in the range, so that kills fall at different points of a
// save.
constexpr int kMaxDelayMicroseconds = 3000;

// Builds 200 entries numbered 1000 to 1199. The tag is in every path, folder and name, so a file
// mixed from two lists equals neither. Hangul, quotes, & and < make the writer encode and escape.
List MakeList(const std::string& tag, const std::string& parameterTail)
{
    List list;
    for (int i = 0; i < 200; ++i) {
        const std::string number = std::to_string(1000 + i);
        list.push_back({"/opt/" + tag + "/도구-" + number, "/opt/" + tag + "/", tag + " 이름 " + number,
                        "--run " + number + " \"two words\" & <" + parameterTail + ">"});
    }
    return list;
}

// With both ends given, std::equal is false for lists of different lengths, so a list cut short
// does not pass for a whole one.
bool SameList(const List& a, const List& b)
{
    const auto same = [](const Config::ListFileEntry& x, const Config::ListFileEntry& y) {
        return x.Path == y.Path && x.Folder == y.Folder && x.Name == y.Name && x.Parameter == y.Parameter;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Writes the list as the dialog's save does.
bool Save(const std::string& path, const List& list)
{
    return static_cast<bool>(Config::SaveListFile(path, std::span<const Config::ListFileEntry>(list)));
}

// The child: saves a and b in turn, telling the parent through `progress` after each save.
[[noreturn]] void SaveInALoop(const std::string& path, const List& a, const List& b, int progress)
{
    for (int i = 0; i < kSavesPerChild; ++i) {
        // Even rounds save a, odd ones b. Leaving by _exit keeps the forked child from running the
        // exit handlers and buffered output it inherited from the test process.
        if (!Save(path, i % 2 == 0 ? a : b))
            ::_exit(1);
        const char saved = 1;
        // The parent reads just the first of these bytes; the others stay in the pipe.
        if (::write(progress, &saved, 1) != 1)
            ::_exit(2);
    }
    ::_exit(0);
}

// Gives the kill test an empty directory, so that whatever is found beside list.xml at the end
// came from the children.
class ListFileCrashTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(testing::TempDir()) / ("quillrun-crash-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(ListFileCrashTest, SaveKilledAtAnyMomentLeavesOneWholeList)
{
    const List a = MakeList("a", "short");
    const List b = MakeList("b", "a longer tail, so that the two files differ in size too");
    const std::string path = (m_dir / "list.xml").string();

    const unsigned seed = std::random_device{}();
    // Any failure below prints the seed, which repeats the delays though not the exact timing of
    // the child.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);

    for (int kill = 0; kill < kKills; ++kill) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            ::close(progress[0]);
            // Does not return, so the child cannot run on into the parent's part of the loop.
            SaveInALoop(path, a, b, progress[1]);
        }
        ::close(progress[1]);
        // The kill falls somewhere after the child's first whole save.
        char saved = 0;
        // If the child ends before its first save, this gets end of file instead of waiting,
        // because the parent has closed its own writing end.
        const bool started = ::read(progress[0], &saved, 1) == 1;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child first means that nothing is writing the file any more when it is
        // loaded.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(progress[0]);
        // Checked only after the kill and the wait, so a failing round leaves no child behind.
        ASSERT_TRUE(started) << "the child's first save failed, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "a save failed in the child, status " << status;

        List read;
        ASSERT_EQ(Config::LoadListFile(path, read).status, Config::ListFileStatus::Done) << "after kill " << kill;
        // Either list is right, since the kill may come before or after a replacement; a mixture
        // or a part is not.
        ASSERT_TRUE(SameList(read, a) || SameList(read, b))
            << "after kill " << kill << " the file holds " << read.size() << " entries that are neither list";
    }

    // A child killed between creating its temporary file and renaming it leaves that file behind; the next child's
    // save removes it. The last child's is all that may be left.
    int leftovers = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(m_dir)) {
        const std::string name = file.path().filename().string();
        if (name == "list.xml")
            continue;
        EXPECT_TRUE(name.starts_with(".quillrun-") && name.ends_with(".tmp")) << name;
        ++leftovers;
    }
    EXPECT_LE(leftovers, 1);
}

} // namespace
