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
// Copies folder into buffer, cut to size - 1 bytes, with a separator after it when it ends in none ('/' counts on
// Windows too).
void CopyFolderWithSeparator(const char* folder, char* buffer, size_t size);
// The part of path after its last separator.
const char* FileNameOf(const char* path);
// Writes the dump's path into buffer. When it does not fit, the short name without the executable's file name
// (<folder><thread id>_<YYYYMMDD>_<HHMMSS><milliseconds>.dmp) is taken; when that does not fit either, false, with
// the short path cut to size - 1 bytes, fit to be shown but not to be used: it may name another folder.
bool FormatDumpPath(char* buffer, size_t size, const char* folder, const char* executableFileName, pid_t threadId,
                    const LocalTime& time);

} // namespace Vorn::_private
