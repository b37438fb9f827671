// SPDX-License-Identifier: MIT
#include "vorn/Path.h"

#include <climits>
#include <unistd.h>

namespace Vorn {

std::string GetExecutableFileName()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
        return {};
    const std::string full(path, static_cast<size_t>(length));
    const size_t separator = full.rfind(kPathSeparator);
    return separator == std::string::npos ? full : full.substr(separator + 1);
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
