// SPDX-License-Identifier: MIT
// Test cases are written with '/'; on Windows they stand for the backslash, the separator there.
#pragma once

#include "vorn/Path.h"

#include <algorithm>
#include <string>

namespace TestSupport {

inline std::string Native(std::string path)
{
    std::replace(path.begin(), path.end(), '/', Vorn::kPathSeparator);
    return path;
}

// The separator of the other platform, which the program's path code takes for an ordinary character.
inline constexpr char kForeignSeparator = Vorn::kPathSeparator == '/' ? '\\' : '/';

} // namespace TestSupport
