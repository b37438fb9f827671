// SPDX-License-Identifier: MIT
// Path utilities: the running program's own file name.
#pragma once

#include <string>

namespace Vorn {

// The path separator of the platform.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The executable's file name without its folder, extension kept; empty when it cannot be read.
std::string GetExecutableFileName();
// That file name without its last extension: "Quillrun.beta.exe" gives "Quillrun.beta".
std::string GetExecutableBaseName();
// The base-name rule on a given file name.
std::string BaseNameOf(const std::string& fileName);

} // namespace Vorn
