// SPDX-License-Identifier: MIT
#include "platform/posix/Launcher.h"

#include "vorn/Path.h"
#include "vorn/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform::Posix {

namespace {

using Failure = OpenResult::Failure;

// Where close_range is missing, descriptors are closed one by one up to the limit, but not past this.
constexpr long kMaxClosedDescriptor = 65536;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool HasNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

std::vector<std::string> Unsplit(std::string_view parameters)
{
    if (parameters.empty())
        return {};
    return {std::string(parameters)};
}

std::vector<std::string> Split(std::string_view parameters)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    std::size_t i = 0;
    const std::size_t size = parameters.size();
    while (i < size) {
        const char c = parameters[i];
        if (IsBlank(c)) {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
        } else if (c == '\'') {
            const std::size_t end = parameters.find('\'', i + 1);
            if (end == std::string_view::npos)
                return Unsplit(parameters);
            current.append(parameters.substr(i + 1, end - i - 1));
            inArgument = true;
            i = end + 1;
        } else if (c == '"') {
            inArgument = true;
            for (++i;; ++i) {
                if (i >= size)
                    return Unsplit(parameters);
                const char d = parameters[i];
                if (d == '"')
                    break;
                const char next = i + 1 < size ? parameters[i + 1] : '\0';
                if (d == '\\' && (next == '"' || next == '\\' || next == '$' || next == '`' || next == '\n')) {
                    // A backslash and newline is a line continuation and leaves nothing.
                    if (next != '\n')
                        current += next;
                    ++i;
                } else {
                    current += d;
                }
            }
            ++i;
        } else if (c == '\\') {
            if (i + 1 >= size)
                return Unsplit(parameters);
            if (parameters[i + 1] != '\n') {
                current += parameters[i + 1];
                inArgument = true;
            }
            i += 2;
        } else {
            current += c;
            inArgument = true;
            ++i;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

OpenResult Failed(Failure failure, int error)
{
    return OpenResult::Failed(failure, Vorn::SystemErrorText(error));
}

bool IsUrl(std::string_view path)
{
    constexpr std::string_view kMailto = "mailto:";
    if (path.find("://") != std::string_view::npos)
        return true;
    return path.size() >= kMailto.size() &&
           std::equal(kMailto.begin(), kMailto.end(), path.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

std::string CurrentDirectory()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size())) {
            buffer.resize(buffer.find('\0'));
            return buffer;
        }
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the kernel is meant to run `path` itself: an ELF image or a script with a "#!" line. Anything else with
// the execute bit is a document that happens to carry it. A file this user may not read is left to execve, which
// runs an image without read permission.
bool LooksLikeProgram(const std::string& path)
{
    constexpr std::string_view kElfMagic = "\x7f"
                                           "ELF";
    constexpr std::string_view kScriptMagic = "#!";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return true;
    char head[4] = {};
    ssize_t got = 0;
    do {
        got = read(fd, head, sizeof head);
    } while (got < 0 && errno == EINTR);
    close(fd);
    if (got < 0)
        return true;
    const std::string_view bytes(head, static_cast<std::size_t>(got));
    return bytes.starts_with(kElfMagic) || bytes.starts_with(kScriptMagic);
}

// What the child writes into the error pipe when a step fails: which part of the start, and errno.
struct ChildFailure {
    int step;
    int error;
};

// Everything the started process needs, made before forking: afterwards only async-signal-safe calls are allowed.
struct ChildSetup {
    const char* program;
    char* const* argv;
    char* const* environment;
    const char* folder; // null: stay where we are
    int errorPipe;      // close-on-exec; gets errno when the start fails
    int descriptorLimit;
};

[[noreturn]] void ReportFailure(int errorPipe, Failure step)
{
    const ChildFailure failure{static_cast<int>(step), errno};
    while (write(errorPipe, &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    _exit(127);
}

bool CloseRange(unsigned first, unsigned last)
{
    if (first > last)
        return true;
#ifdef SYS_close_range
    return syscall(SYS_close_range, first, last, 0U) == 0;
#else
    errno = ENOSYS;
    return false;
#endif
}

void CloseDescriptorsFrom3(int keep, int limit)
{
    if (keep >= 3) {
        const auto kept = static_cast<unsigned>(keep);
        if (CloseRange(3, kept - 1) && CloseRange(kept + 1, ~0U))
            return;
    } else if (CloseRange(3, ~0U)) {
        return;
    }
    for (int fd = 3; fd < limit; ++fd) {
        if (fd != keep)
            close(fd);
    }
}

[[noreturn]] void RunProgram(const ChildSetup& setup)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &action, nullptr); // fails harmlessly for SIGKILL, SIGSTOP and reserved ones
    if (setup.folder && chdir(setup.folder) != 0)
        ReportFailure(setup.errorPipe, Failure::Folder);
    CloseDescriptorsFrom3(setup.errorPipe, setup.descriptorLimit);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(setup.program, setup.argv, setup.environment);
    ReportFailure(setup.errorPipe, Failure::Path);
}

// The intermediate child: it makes the new session and leaves at once, so the program is not our child.
[[noreturn]] void RunIntermediate(const ChildSetup& setup)
{
    if (setsid() < 0)
        ReportFailure(setup.errorPipe, Failure::Path);
    const pid_t pid = fork();
    if (pid < 0)
        ReportFailure(setup.errorPipe, Failure::Path);
    if (pid > 0)
        _exit(0);
    RunProgram(setup);
}

int DescriptorLimit()
{
    const long limit = sysconf(_SC_OPEN_MAX);
    if (limit <= 0)
        return 1024;
    return static_cast<int>(std::min(limit, kMaxClosedDescriptor));
}

// A failed start: the part that failed and errno; Failure::None when the program was executed.
struct StartError {
    Failure failure = Failure::None;
    int error = 0;
};

StartError Start(const std::string& executable, const std::vector<std::string>& arguments, std::string_view folder)
{
    if (executable.empty())
        return {Failure::Path, ENOENT};
    if (HasNul(executable))
        return {Failure::Path, EINVAL};
    if (HasNul(folder))
        return {Failure::Folder, EINVAL};
    for (const std::string& argument : arguments) {
        if (HasNul(argument))
            return {Failure::Path, EINVAL};
    }
    // A relative program is meant from here, not from the folder it is started in.
    std::string program = executable;
    if (program.front() != '/' && !folder.empty()) {
        const std::string current = CurrentDirectory();
        if (current.empty())
            return {Failure::Path, errno};
        program = current + (current.back() == '/' ? "" : "/") + program;
    }
    const std::string folderPath(folder);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(program.data());
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        return {Failure::Path, errno};
    const ChildSetup setup{program.c_str(), argv.data(),      environ, folder.empty() ? nullptr : folderPath.c_str(),
                           errorPipe[1],    DescriptorLimit()};

    // No handler of ours may run in the child before the dispositions are reset.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = fork();
    const int forkError = errno;
    if (child == 0)
        RunIntermediate(setup);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    close(errorPipe[1]);
    if (child < 0) {
        close(errorPipe[0]);
        return {Failure::Path, forkError};
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // End of file: the program was executed. Anything else: the failed step and its errno.
    ChildFailure failure{};
    ssize_t got = 0;
    do {
        got = read(errorPipe[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    const int readError = errno;
    close(errorPipe[0]);
    if (got == 0)
        return {};
    if (got != static_cast<ssize_t>(sizeof failure))
        return {Failure::Path, got < 0 ? readError : EIO};
    return {failure.step == static_cast<int>(Failure::Folder) ? Failure::Folder : Failure::Path, failure.error};
}

OpenResult ToResult(const StartError& error)
{
    return error.failure == Failure::None ? OpenResult::Started() : Failed(error.failure, error.error);
}

// The result of a start that ran out of memory, made without asking for more if need be.
OpenResult OutOfMemory()
{
    try {
        return Failed(Failure::Path, ENOMEM);
    } catch (const std::bad_alloc&) {
        return OpenResult{Failure::Path, {}};
    }
}

OpenResult OpenWithDesktop(const std::function<bool(const std::string& target)>& openWithDesktop,
                           const std::string& target)
{
    try {
        if (openWithDesktop && openWithDesktop(target))
            return OpenResult::Started();
    } catch (...) {
        // Whatever the desktop's opener throws: it did not open the target.
    }
    return OpenResult::Failed(Failure::NoOpener, {});
}

OpenResult Open(std::string_view path, std::string_view parameters, std::string_view folder,
                const std::function<bool(const std::string& target)>& openWithDesktop)
{
    if (path.empty())
        return Failed(Failure::Path, ENOENT);
    if (HasNul(path))
        return Failed(Failure::Path, EINVAL);
    const std::string executable = Vorn::FindProgram(path);
    if (!executable.empty() && LooksLikeProgram(executable)) {
        const StartError error = Start(executable, Split(parameters), folder);
        // A format the kernel does not run, such as another machine's ELF image, is left to the desktop.
        if (error.failure != Failure::Path || error.error != ENOEXEC)
            return ToResult(error);
    }
    // A document found in $PATH is opened where it was found.
    const std::string target = executable.empty() ? std::string(path) : executable;
    if (!IsUrl(target)) {
        struct stat info {};
        if (stat(target.c_str(), &info) != 0)
            return Failed(Failure::Path, errno);
    }
    return OpenWithDesktop(openWithDesktop, target);
}

} // namespace

std::vector<std::string> SplitArguments(std::string_view parameters)
{
    try {
        return Split(parameters);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string FindExecutable(std::string_view path)
{
    try {
        return Vorn::FindProgram(path);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

OpenResult StartDetached(const std::string& executable, const std::vector<std::string>& arguments,
                         std::string_view folder)
{
    try {
        return ToResult(Start(executable, arguments, folder));
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}

OpenResult OpenPath(std::string_view path, std::string_view parameters, std::string_view folder,
                    const std::function<bool(const std::string& target)>& openWithDesktop)
{
    try {
        return Open(path, parameters, folder, openWithDesktop);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    } catch (...) {
        // Nothing else is thrown on the way; should it be, the start failed for no reason the system gave.
        return OpenResult{Failure::Path, {}};
    }
}

} // namespace Platform::Posix
