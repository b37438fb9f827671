// SPDX-License-Identifier: MIT
#include "vorn/detail/DumpPath.h"

#include "vorn/Path.h"

namespace Vorn::_private {

const char* FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* next = path; *next != '\0'; ++next) {
        if (*next == kPathSeparator)
            name = next + 1;
    }
    return name;
}

void CopyFolderOf(const char* path, char* folder, size_t size)
{
    BoundedText(folder, size).Append(path, static_cast<size_t>(FileNameOf(path) - path));
}

void CopyFolderWithSeparator(const char* folder, char* buffer, size_t size)
{
    BoundedText text(buffer, size);
    text.Append(folder);
    const char last = text.Length() > 0 ? text.Text()[text.Length() - 1] : '\0';
    if (text.Length() > 0 && last != kPathSeparator && last != '/')
        text.Append(kPathSeparator == '/' ? "/" : "\\");
}

namespace {

// With the executable's file name, or without it when that is null.
bool FormatDumpPathAs(char* buffer, size_t size, const char* folder, const char* executableFileName, pid_t threadId,
                      const LocalTime& time)
{
    BoundedText path(buffer, size);
    path.Append(folder);
    if (executableFileName)
        path.Append(executableFileName).Append("_");
    path.AppendDecimal(static_cast<uint64_t>(threadId)).Append("_");
    path.AppendDecimal(static_cast<uint64_t>(time.year), 4)
        .AppendDecimal(static_cast<uint64_t>(time.month), 2)
        .AppendDecimal(static_cast<uint64_t>(time.day), 2)
        .Append("_");
    path.AppendDecimal(static_cast<uint64_t>(time.hour), 2)
        .AppendDecimal(static_cast<uint64_t>(time.minute), 2)
        .AppendDecimal(static_cast<uint64_t>(time.second), 2)
        .AppendDecimal(static_cast<uint64_t>(time.millisecond));
    path.Append(".dmp");
    return !path.WasCut();
}

} // namespace

bool FormatDumpPath(char* buffer, size_t size, const char* folder, const char* executableFileName, pid_t threadId,
                    const LocalTime& time)
{
    return FormatDumpPathAs(buffer, size, folder, executableFileName, threadId, time) ||
           FormatDumpPathAs(buffer, size, folder, nullptr, threadId, time);
}

} // namespace Vorn::_private
