// SPDX-License-Identifier: MIT
// How a dump file is named, kept in this one place:
// <folder><executable file name>_<thread id>_<YYYYMMDD>_<HHMMSS><milliseconds without leading zeros>.dmp
#pragma once

#include "vorn/detail/SignalSafe.h"

#include <cstddef>
#include <sys/types.h>

namespace Vorn::_private {

// The part of path up to and including its last separator, cut to size - 1 bytes; empty when path has none.
void CopyFolderOf(const char* path, char* folder, size_t size);
// The part of path after its last separator.
const char* FileNameOf(const char* path);
// Writes the dump's path into buffer, cut to size - 1 bytes when longer; false when it was cut.
bool FormatDumpPath(char* buffer, size_t size, const char* folder, const char* executableFileName, pid_t threadId,
                    const LocalTime& time);

} // namespace Vorn::_private
