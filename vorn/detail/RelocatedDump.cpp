// SPDX-License-Identifier: MIT
#include "vorn/detail/RelocatedDump.h"

#include "vorn/CMiniDumper.h"
#include "vorn/detail/SignalSafe.h"

#include <atomic>

namespace Vorn {

namespace {

std::atomic<RelocatedDumpHandler> s_relocatedDumpHandler{nullptr};
thread_local char t_relocatedDump[_private::kMaxPath] = {};

} // namespace

void SetRelocatedDumpHandler(RelocatedDumpHandler handler)
{
    s_relocatedDumpHandler.store(handler);
}

void CMiniDumper::ReportRelocatedDump() noexcept
{
    if (t_relocatedDump[0] == '\0')
        return;
    if (const RelocatedDumpHandler handler = s_relocatedDumpHandler.load())
        handler(t_relocatedDump);
    t_relocatedDump[0] = '\0';
}

namespace _private {

void KeepRelocatedDump(const char* path) noexcept
{
    BoundedText(t_relocatedDump, sizeof t_relocatedDump).Append(path);
}

void ResetRelocatedDump() noexcept
{
    t_relocatedDump[0] = '\0';
}

} // namespace _private

} // namespace Vorn
