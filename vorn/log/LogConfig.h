// SPDX-License-Identifier: MIT
// Where the log files go: the folder named in CFG/LogConfig.xml, or ./Log/.
#pragma once

#include "vorn/XmlLimits.h"

#include <cstddef>
#include <string>

namespace Vorn {

#ifdef _WIN32
inline constexpr const char* kLogConfigPath = "CFG\\LogConfig.xml";
inline constexpr const char* kDefaultLogFolder = ".\\Log\\";
#else
inline constexpr const char* kLogConfigPath = "CFG/LogConfig.xml";
inline constexpr const char* kDefaultLogFolder = "./Log/";
#endif

// The bounds of a configuration, which holds a few lines: a file past them gives the default folder.
inline constexpr size_t kMaxLogConfigSize = 1u << 20;
inline constexpr XmlLimits kLogConfigXmlLimits{
    .depth = 256,
    .elements = 4096,
    .nodes = 16384,
    .attributes = 64,
};

// The "Path" of the first "Log" in the first top-level "LogConfig" of the configuration file, as written there;
// the default folder when the file, an element or a non-empty "Path" is missing, or the file does not parse.
std::string ReadLogConfig();

} // namespace Vorn
