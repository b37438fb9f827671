// SPDX-License-Identifier: MIT
#include "vorn/log/WriterFault.h"

#include <atomic>

namespace Vorn {

namespace {

std::atomic<uint64_t> g_count{0};
std::atomic<uint32_t> g_last{0};

} // namespace

void ReportWriterFault(uint32_t code)
{
    g_last.store(code);
    g_count.fetch_add(1);
}

uint64_t WriterFaultCount()
{
    return g_count.load();
}

uint32_t LastWriterFault()
{
    return g_last.load();
}

} // namespace Vorn
