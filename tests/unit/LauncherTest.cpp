// SPDX-License-Identifier: MIT
#include "platform/posix/Launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Failure = Platform::OpenResult::Failure;
using Platform::OpenResult;
using Platform::Posix::FindExecutable;
using Platform::Posix::OpenPath;
using Platform::Posix::SplitArguments;
using Platform::Posix::StartDetached;

namespace {

struct SplitCase {
    const char* name;
    std::string_view parameters;
    std::vector<std::string> expected;
};

void PrintTo(const SplitCase& row, std::ostream* out)
{
    *out << row.name;
}

const SplitCase kSplitCases[] = {
    {"PlainWords", "one two three", {"one", "two", "three"}},
    {"RunsOfBlanks", "  one \t two\n\nthree  ", {"one", "two", "three"}},
    {"SingleQuotesAreLiteral", R"('a  b' 'c"d' 'e\f' '$x')", {"a  b", "c\"d", "e\\f", "$x"}},
    {"DoubleQuotesEscapeOnlyFive", R"("q\" b\\ d\$ t\` x\y it's")", {"q\" b\\ d$ t` x\\y it's"}},
    {"BackslashOutsideQuotes", R"(a\ b \'c \\d \x)", {"a b", "'c", "\\d", "x"}},
    {"BackslashNewlineContinuesLine", "a\\\nb \"c\\\nd\" \\\n", {"ab", "cd"}},
    {"AdjacentPartsJoin", R"(pre'mid dle'"post fix"end)", {"premid dlepost fixend"}},
    {"EmptyQuotedArguments", R"('' "" a '')", {"", "", "a", ""}},
    {"CommandSubstitution", "$(rm -rf x)", {"$(rm", "-rf", "x)"}},
    {"Backticks", "`id` a`b`", {"`id`", "a`b`"}},
    {"Semicolon", "a;b ; c", {"a;b", ";", "c"}},
    {"PipeRedirectAmpersand", "a|b >out &", {"a|b", ">out", "&"}},
    {"GlobAndTilde", "*.txt ~/x $HOME", {"*.txt", "~/x", "$HOME"}},
    {"UnbalancedSingleQuote", "a 'b c", {"a 'b c"}},
    {"UnbalancedDoubleQuote", R"(a "b\" c)", {R"(a "b\" c)"}},
    {"TrailingBackslash", "a b\\", {"a b\\"}},
    {"Korean", "안녕 '세계 여행' 한\\ 글", {"안녕", "세계 여행", "한 글"}},
    {"Empty", "", {}},
    {"OnlyBlanks", " \t\n ", {}},
};

class SplitArgumentsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitArgumentsTest, SplitsLikeTheShellWithoutExpansion)
{
    EXPECT_EQ(SplitArguments(GetParam().parameters), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitArgumentsTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "quillrun-launcher-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

void WriteFile(const fs::path& path, const std::string& text, fs::perms permissions)
{
    std::ofstream(path) << text;
    fs::permissions(path, permissions);
}

constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
constexpr fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write;

class ScopedPath {
public:
    explicit ScopedPath(const std::string& value)
    {
        if (const char* old = std::getenv("PATH"))
            m_old = old;
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath()
    {
        if (m_old)
            setenv("PATH", m_old->c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    std::optional<std::string> m_old;
};

TEST(FindExecutableTest, PathWithSlashMustBeAnExecutableRegularFile)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const fs::path tool = dir.Path() / "tool";
    const fs::path plain = dir.Path() / "plain";
    WriteFile(tool, "#!/bin/sh\n", kExecutable);
    WriteFile(plain, "#!/bin/sh\n", kReadWrite);

    EXPECT_EQ(FindExecutable(tool.string()), tool.string());
    EXPECT_EQ(FindExecutable(plain.string()), "");
    EXPECT_EQ(FindExecutable(dir.Path().string()), "");
    EXPECT_EQ(FindExecutable((dir.Path() / "missing").string()), "");
}

TEST(FindExecutableTest, NameWithoutSlashIsTheFirstExecutableInPath)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string name = "quillrun-probe-tool";
    for (const char* sub : {"folder", "plain", "first", "second"})
        fs::create_directory(dir.Path() / sub);
    fs::create_directory(dir.Path() / "folder" / name);
    WriteFile(dir.Path() / "plain" / name, "#!/bin/sh\n", kReadWrite);
    WriteFile(dir.Path() / "first" / name, "#!/bin/sh\n", kExecutable);
    WriteFile(dir.Path() / "second" / name, "#!/bin/sh\n", kExecutable);
    const char* old = std::getenv("PATH");
    std::string searchPath;
    for (const char* sub : {"folder", "plain", "first", "second"})
        searchPath += (dir.Path() / sub).string() + ":";
    ScopedPath path(searchPath + (old ? old : ""));

    EXPECT_EQ(FindExecutable(name), (dir.Path() / "first" / name).string());
    EXPECT_EQ(FindExecutable("quillrun-no-such-program"), "");
}

// What the probe program saw of itself.
struct Probe {
    std::vector<std::string> arguments;
    std::string folder;
    std::vector<int> descriptors;
    pid_t session = 0;
    unsigned long long blocked = 0;
    unsigned long long ignored = 0;
};

unsigned long long SignalBit(int signal)
{
    return 1ULL << (signal - 1);
}

// Whether a child of ours, running or a zombie, is still there.
bool HasChild()
{
    errno = 0;
    return !(waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD);
}

class LaunchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        m_program = m_dir.Path() / "probe";
        m_output = m_dir.Path() / "probe.out";
        m_work = m_dir.Path() / "work dir";
        fs::create_directory(m_work);
        // Only shell builtins before the final rename, which makes the output appear complete.
        WriteFile(m_program,
                  "#!/bin/sh\n"
                  "out='" +
                      m_output.string() +
                      "'\n"
                      "{\n"
                      "    for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done\n"
                      "    printf 'pwd:%s\\n' \"$(pwd -P)\"\n"
                      "    for f in /proc/$$/fd/*; do printf 'fd:%s\\n' \"${f##*/}\"; done\n"
                      "    while IFS= read -r line; do\n"
                      "        case $line in SigBlk:*|SigIgn:*) printf '%s\\n' \"$line\";; esac\n"
                      "    done < /proc/$$/status\n"
                      "    read -r stat < /proc/$$/stat\n"
                      "    set -- ${stat##*)}\n"
                      "    printf 'sid:%s\\n' \"$4\"\n"
                      "} > \"$out.part\"\n"
                      "mv \"$out.part\" \"$out\"\n",
                  kExecutable);
    }

    // The probe's report once it has been written; nothing after 5 s.
    std::optional<Probe> WaitForProbe() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(m_output)) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Probe probe;
        std::ifstream in(m_output);
        for (std::string line; std::getline(in, line);) {
            const std::size_t colon = line.find(':');
            const std::string key = line.substr(0, colon);
            const std::string value = line.substr(colon + 1);
            if (key == "arg")
                probe.arguments.push_back(value);
            else if (key == "pwd")
                probe.folder = value;
            else if (key == "fd")
                probe.descriptors.push_back(std::stoi(value));
            else if (key == "sid")
                probe.session = std::stoi(value);
            else if (key == "SigBlk")
                probe.blocked = std::stoull(value, nullptr, 16);
            else if (key == "SigIgn")
                probe.ignored = std::stoull(value, nullptr, 16);
        }
        return probe;
    }

    TempDir m_dir;
    fs::path m_program;
    fs::path m_output;
    fs::path m_work;
};

TEST_F(LaunchTest, StartDetachedPassesArgumentsFolderAndACleanProcessState)
{
    const std::vector<std::string> arguments = {"plain",          "with space",    "",      "'single'", "\"double\"",
                                                "$(touch pwned)", "`touch pwned`", "a;b|c", "안녕"};
    // Not close-on-exec, so only the launcher can keep it from the program.
    const int opened = open("/dev/null", O_RDONLY);
    ASSERT_GE(opened, 0);
    const int marker = fcntl(opened, F_DUPFD, 100);
    close(opened);
    ASSERT_GE(marker, 0);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, nullptr);
    const auto previousUsr2 = std::signal(SIGUSR2, SIG_IGN);

    const OpenResult started = StartDetached(m_program.string(), arguments, m_work.string());

    std::signal(SIGUSR2, previousUsr2);
    pthread_sigmask(SIG_UNBLOCK, &usr1, nullptr);
    close(marker);
    ASSERT_EQ(started, OpenResult::Started());
    EXPECT_FALSE(HasChild());
    const std::optional<Probe> probe = WaitForProbe();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->arguments, arguments);
    EXPECT_EQ(probe->folder, fs::canonical(m_work).string());
    EXPECT_FALSE(probe->descriptors.empty());
    EXPECT_EQ(std::count(probe->descriptors.begin(), probe->descriptors.end(), marker), 0);
    EXPECT_NE(probe->session, 0);
    EXPECT_NE(probe->session, getsid(0));
    EXPECT_EQ(probe->blocked & SignalBit(SIGUSR1), 0U);
    EXPECT_EQ(probe->ignored & SignalBit(SIGUSR2), 0U);
}

TEST_F(LaunchTest, OpenPathStartsAProgramWithSplitParameters)
{
    int desktopCalls = 0;
    const auto desktop = [&](const std::string&) { return ++desktopCalls, true; };

    ASSERT_EQ(OpenPath(m_program.string(), R"(one "two words" 'it''s' $(id) `id` a\ b)", m_work.string(), desktop),
              OpenResult::Started());

    EXPECT_EQ(desktopCalls, 0);
    EXPECT_FALSE(HasChild());
    const std::optional<Probe> probe = WaitForProbe();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->arguments, (std::vector<std::string>{"one", "two words", "its", "$(id)", "`id`", "a b"}));
    EXPECT_EQ(probe->folder, fs::canonical(m_work).string());
}

TEST_F(LaunchTest, RelativeProgramIsFoundFromTheCurrentDirectoryNotTheFolder)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.Path());
    const OpenResult started = OpenPath("./probe", "x", m_work.filename().string(), {});
    fs::current_path(previous);

    ASSERT_EQ(started, OpenResult::Started());
    const std::optional<Probe> probe = WaitForProbe();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->arguments, std::vector<std::string>{"x"});
    EXPECT_EQ(probe->folder, fs::canonical(m_work).string());
}

// A failed start as the system words it: strerror's text for `error`.
OpenResult FailedWith(Failure failure, int error)
{
    return OpenResult::Failed(failure, std::strerror(error));
}

TEST_F(LaunchTest, StartDetachedFailsWithoutStartingAnythingAndSaysWhy)
{
    const fs::path plain = m_dir.Path() / "plain";
    WriteFile(plain, "#!/bin/sh\n", kReadWrite);
    const struct {
        const char* name;
        fs::path program;
        fs::path folder;
        OpenResult expected;
    } rows[] = {
        {"missing folder", m_program, m_dir.Path() / "missing", FailedWith(Failure::Folder, ENOENT)},
        {"folder is a file", m_program, plain, FailedWith(Failure::Folder, ENOTDIR)},
        {"missing program", m_dir.Path() / "missing", "", FailedWith(Failure::Path, ENOENT)},
        // Without any execute bit even root may not execute it.
        {"program not executable", plain, "", FailedWith(Failure::Path, EACCES)},
        {"program is a folder", m_dir.Path(), "", FailedWith(Failure::Path, EACCES)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const OpenResult result = StartDetached(row.program.string(), {"x"}, row.folder.string());
        EXPECT_EQ(result, row.expected);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_FALSE(HasChild());
    }
    EXPECT_FALSE(fs::exists(m_output));
}

TEST_F(LaunchTest, OpenPathSaysWhyAStartFailed)
{
    const fs::path plain = m_dir.Path() / "plain";
    WriteFile(plain, "text\n", kReadWrite);
    // A script whose interpreter has no execute bit: refused as no permission, for root too.
    const fs::path interpreter = m_dir.Path() / "interpreter";
    WriteFile(interpreter, "#!/bin/sh\n", kReadWrite);
    const fs::path closedScript = m_dir.Path() / "closed-script";
    WriteFile(closedScript, "#!" + interpreter.string() + "\n", kExecutable);
    const fs::path orphanScript = m_dir.Path() / "orphan-script";
    WriteFile(orphanScript, "#!" + (m_dir.Path() / "missing-interpreter").string() + "\n", kExecutable);
    const struct {
        const char* name;
        std::string path;
        fs::path folder;
        OpenResult expected;
    } rows[] = {
        {"missing file", (m_dir.Path() / "missing.txt").string(), m_work, FailedWith(Failure::Path, ENOENT)},
        {"below a file", (plain / "inside").string(), m_work, FailedWith(Failure::Path, ENOTDIR)},
        {"unknown program", "quillrun-no-such-program", m_work, FailedWith(Failure::Path, ENOENT)},
        {"empty", "", m_work, FailedWith(Failure::Path, ENOENT)},
        {"missing folder", m_program.string(), m_dir.Path() / "missing", FailedWith(Failure::Folder, ENOENT)},
        {"folder is a file", m_program.string(), plain, FailedWith(Failure::Folder, ENOTDIR)},
        {"interpreter not executable", closedScript.string(), m_work, FailedWith(Failure::Path, EACCES)},
        {"missing interpreter", orphanScript.string(), m_work, FailedWith(Failure::Path, ENOENT)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int desktopCalls = 0;
        const auto desktop = [&](const std::string&) { return ++desktopCalls, true; };

        const OpenResult result = OpenPath(row.path, "x", row.folder.string(), desktop);

        EXPECT_EQ(result, row.expected);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(desktopCalls, 0);
        EXPECT_FALSE(HasChild());
    }
    EXPECT_FALSE(fs::exists(m_output));
}

TEST_F(LaunchTest, FilesWithTheExecuteBitThatAreNoProgramsGoToTheDesktop)
{
    const fs::path marker = m_dir.Path() / "ran";
    const fs::path bin = m_dir.Path() / "bin";
    fs::create_directory(bin);
    using namespace std::string_literals;
    const struct {
        const char* name;
        fs::path file;
        std::string content;
    } rows[] = {
        // What a shell would run as a script if it were asked to; no one may.
        {"text", m_dir.Path() / "notes.txt", "touch '" + marker.string() + "'\n"},
        {"Windows program", m_dir.Path() / "setup.exe", "MZ\x90\0\x03\0\0\0\x04\0\0\0\xff\xff\0\0"s},
        {"empty file", m_dir.Path() / "empty", ""},
        // A header the first bytes pass but the kernel refuses with ENOEXEC, like another machine's program.
        {"broken ELF image", m_dir.Path() / "foreign",
         "\x7f"s
         "ELF\x02\x01\x01\0garbage"s},
        // Found through $PATH and handed over where it was found.
        {"document in PATH", bin / "quillrun-notes", "touch '" + marker.string() + "'\n"},
    };
    const char* old = std::getenv("PATH");
    ScopedPath path(bin.string() + ":" + (old ? old : ""));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(row.file, row.content, kExecutable);
        const std::string opened = row.file.parent_path() == bin ? row.file.filename().string() : row.file.string();
        for (const bool desktopAnswer : {true, false}) {
            std::vector<std::string> targets;
            const auto desktop = [&](const std::string& target) {
                targets.push_back(target);
                return desktopAnswer;
            };

            const OpenResult result = OpenPath(opened, "--flag", m_work.string(), desktop);

            EXPECT_EQ(result, desktopAnswer ? OpenResult::Started() : OpenResult::Failed(Failure::NoOpener, ""));
            EXPECT_EQ(targets, std::vector<std::string>{row.file.string()});
            EXPECT_FALSE(HasChild());
        }
    }
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(LaunchTest, OpenPathHandsOtherTargetsToTheDesktop)
{
    const fs::path plain = m_dir.Path() / "notes.txt";
    WriteFile(plain, "text\n", kReadWrite);
    const struct {
        const char* name;
        std::string path;
        bool desktopAnswer;
    } rows[] = {
        {"file that is no program", plain.string(), true},
        {"desktop refuses", plain.string(), false},
        {"folder", m_work.string(), true},
        {"web address", "https://example.org/a?b=c", true},
        {"mail address", "mailto:someone@example.org", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> targets;
        const auto desktop = [&](const std::string& target) {
            targets.push_back(target);
            return row.desktopAnswer;
        };

        const OpenResult opened = OpenPath(row.path, "--flag", m_work.string(), desktop);

        EXPECT_EQ(opened, row.desktopAnswer ? OpenResult::Started() : OpenResult::Failed(Failure::NoOpener, ""));
        EXPECT_EQ(targets, std::vector<std::string>{row.path});
    }
    EXPECT_FALSE(HasChild());
    EXPECT_FALSE(fs::exists(m_output));
}

} // namespace
