// SPDX-License-Identifier: MIT
#include "vorn/Path.h"

#include "vorn/detail/DumpPath.h"
#include "vorn/detail/SignalSafe.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace Vorn {

namespace {

// Creates components[first..] one below the other, starting below `prefix` (empty for the root).
void CreateChainBelow(std::string prefix, const std::vector<std::string>& components, size_t first)
{
    for (size_t i = first; i < components.size(); ++i) {
        prefix += kPathSeparator;
        prefix += components[i];
        ::mkdir(prefix.c_str(), 0777); // exists already, a file in the way, no rights: go on with the next
    }
}

bool IsDirectory(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::string GetCurrentDir()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool SetCurrentDir(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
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
    if (first == "." || first == "..")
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
    // An absolute path starts at the root, which takes the place of a drive.
    if (!path.empty() && path.front() == kPathSeparator)
        CreateChainBelow({}, components, 0);
    else
        CreateDirectoryChain(components);
}

std::string GetExecutableFileName()
{
    char path[PATH_MAX];
    if (_private::ReadExecutablePath(path, sizeof path) == 0)
        return {};
    return _private::FileNameOf(path);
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

} // namespace Vorn
