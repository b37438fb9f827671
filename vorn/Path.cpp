// SPDX-License-Identifier: MIT
#include "vorn/Path.h"

#include <system_error>

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <windows.h>
#else
#include "vorn/detail/SignalSafe.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>

namespace Vorn {

namespace {

#ifdef _WIN32

// Creates one directory; a failure is the caller's to pass over.
void MakeDirectory(const std::string& path)
{
    CreateDirectoryW(_private::Utf8ToUtf16(path).c_str(), nullptr);
}

bool IsDirectory(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(_private::Utf8ToUtf16(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// \\server\share\folder
constexpr bool kNetworkPaths = true;

bool IsDrive(const std::string& component)
{
    const auto letter = static_cast<unsigned char>(component.empty() ? '\0' : component[0]);
    return component.size() == 2 && component[1] == ':' && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z');
}

#else

void MakeDirectory(const std::string& path)
{
    ::mkdir(path.c_str(), 0777);
}

bool IsDirectory(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "//server/share" is an absolute path like any other.
constexpr bool kNetworkPaths = false;

bool IsDrive(const std::string&)
{
    return false;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

std::string DefaultSearchPath()
{
    const size_t length = ::confstr(_CS_PATH, nullptr, 0);
    if (length == 0)
        return "/bin:/usr/bin";
    std::string value(length, '\0');
    ::confstr(_CS_PATH, value.data(), length);
    value.resize(length - 1);
    return value;
}

#endif

// Creates components[first..] one below the other, starting below `prefix` (empty for the root).
void CreateChainBelow(std::string prefix, const std::vector<std::string>& components, size_t first)
{
    for (size_t i = first; i < components.size(); ++i) {
        prefix += kPathSeparator;
        prefix += components[i];
        MakeDirectory(prefix); // exists already, a file in the way, no rights: go on with the next
    }
}

} // namespace

#ifdef _WIN32

std::string GetCurrentDir()
{
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
        return {};
    std::wstring buffer(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, buffer.data());
    if (length == 0 || length >= size)
        return {};
    buffer.resize(length);
    return _private::Utf16ToUtf8(buffer);
}

bool SetCurrentDir(const std::string& path)
{
    return !path.empty() && SetCurrentDirectoryW(_private::Utf8ToUtf16(path).c_str()) != 0;
}

std::filesystem::path FileSystemPath(const std::string& utf8)
{
    return std::filesystem::path(_private::Utf8ToUtf16(utf8));
}

std::string GetExecutablePath()
{
    // The longest path the system has, not MAX_PATH: the name is cut to nothing rather than to a wrong one.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size())
        return {};
    path.resize(length);
    return _private::Utf16ToUtf8(path);
}

#else

std::string GetCurrentDir()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool SetCurrentDir(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
}

std::filesystem::path FileSystemPath(const std::string& utf8)
{
    return std::filesystem::path(utf8);
}

std::string FindProgram(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return {};
    if (name.find('/') != std::string_view::npos) {
        std::string candidate(name);
        return IsExecutableFile(candidate) ? candidate : std::string();
    }
    const char* variable = std::getenv("PATH");
    const std::string searchPath = variable ? std::string(variable) : DefaultSearchPath();
    size_t start = 0;
    for (;;) {
        const size_t end = searchPath.find(':', start);
        // An empty entry stands for the current directory.
        const std::string_view directory =
            std::string_view(searchPath).substr(start, end == std::string::npos ? end : end - start);
        std::string candidate;
        candidate.reserve(directory.size() + name.size() + 2);
        candidate.append(directory.empty() ? std::string_view(".") : directory);
        if (candidate.back() != '/')
            candidate.push_back('/');
        candidate.append(name);
        if (IsExecutableFile(candidate))
            return candidate;
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
}

std::string GetExecutablePath()
{
    char path[PATH_MAX];
    if (_private::ReadExecutablePath(path, sizeof path) == 0)
        return {};
    return path;
}

#endif

std::string FolderOfPath(const std::string& path)
{
    const size_t separator = path.rfind(kPathSeparator);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string GetExecutableFolder()
{
    return FolderOfPath(GetExecutablePath());
}

std::string GetExecutableFileName()
{
    const std::string path = GetExecutablePath();
    return path.substr(path.rfind(kPathSeparator) + 1);
}

bool IsExistingFile(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(FileSystemPath(path), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void SplitPath(const std::string& path, std::vector<std::string>& components)
{
    size_t start = path.find_first_not_of(kPathSeparator);
    while (start != std::string::npos) {
        const size_t end = path.find(kPathSeparator, start);
        components.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = path.find_first_not_of(kPathSeparator, end);
    }
}

void CreateDirectoryChain(const std::vector<std::string>& components)
{
    if (components.empty())
        return;
    const std::string& first = components.front();
    if (first == "." || first == ".." || IsDrive(first))
        CreateChainBelow(first, components, 1);
    else
        CreateChainBelow(".", components, 0);
}

void EnsureDirectory(const std::string& path)
{
    if (IsDirectory(path))
        return;
    std::vector<std::string> components;
    SplitPath(path, components);
    const std::string networkStart(2, kPathSeparator);
    if (kNetworkPaths && path.rfind(networkStart, 0) == 0 && components.size() >= 2) {
        // Its server and share are there or not; they are never made.
        CreateChainBelow(networkStart + components[0] + kPathSeparator + components[1], components, 2);
    } else if (!path.empty() && path.front() == kPathSeparator) {
        // An absolute path starts at the root, which takes the place of a drive.
        CreateChainBelow({}, components, 0);
    } else {
        CreateDirectoryChain(components);
    }
}

std::string BaseNameOf(const std::string& fileName)
{
    std::string base = fileName.substr(0, fileName.rfind('.'));
    const size_t separator = base.rfind(kPathSeparator);
    if (separator != std::string::npos)
        base.erase(0, separator + 1);
    return base;
}

std::string GetExecutableBaseName()
{
    return BaseNameOf(GetExecutableFileName());
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(FileSystemPath(path), error).lexically_normal();
    if (error)
        return path;
    const std::u8string text = absolute.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace Vorn
