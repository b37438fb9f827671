// SPDX-License-Identifier: MIT
#include "vorn/log/CLogLevelTable.h"

#include "vorn/Path.h"
#include "vorn/log/CLogWriter.h"
#include "vorn/log/WriterFault.h"

#include <cstdlib>
#include <mutex>

namespace Vorn {

namespace {

// Holds the enabled state and file extension of each log level and passes accepted messages to a
// log writer. The first Instance call builds the table, whose constructor creates a writer and
// registers the levels with it. After that the map is only read, so IsEnabled and Submit look it
// up without a lock.
CLogLevelTable* g_table = nullptr;

void DestroyTable()
{
    // The pointer is cleared before the delete, so Instance gives null while the destructor runs.
    // The once flag stays set, so no second table is made.
    CLogLevelTable* table = g_table;
    g_table = nullptr;
    delete table;
}

} // namespace

CLogLevelTable* CLogLevelTable::Instance()
{
    static std::once_flag created;
    std::call_once(created, [] {
        g_table = new CLogLevelTable;
        // Destroyed with the program's static objects, in reverse order of registration.
        std::atexit(&DestroyTable);
    });
    return g_table;
}

CLogLevelTable::CLogLevelTable() : m_writer(std::make_unique<CLogWriter>())
{
    Register(kLevelDebug, {false, "dbg"}, LogRotation::Hour);
    Register(kLevelLog, {true, "log"}, LogRotation::Hour);
    Register(kLevelError, {true, "err"}, LogRotation::Day);
    Register(kLevelAlarm, {true, "alm"}, LogRotation::Day);
    Register(kLevelStatus, {true, "sts"}, LogRotation::Hour);
}

// The writer goes first: its worker stops and what is still queued is written.
CLogLevelTable::~CLogLevelTable() = default;

void CLogLevelTable::Register(uint32_t level, const LogLevelEntry& entry, LogRotation rotation)
{
    if (m_levels.count(level)) {
        ReportWriterFault(kFaultInvalidHandle);
        return;
    }
    // A level enters the map only if the writer accepted its target; otherwise it reads as
    // disabled.
    if (m_writer->AddTarget(entry.name, level, rotation, GetExecutableBaseName()))
        m_levels.emplace(level, entry);
}

bool CLogLevelTable::IsEnabled(uint32_t level) const
{
    const auto found = m_levels.find(level);
    return found != m_levels.end() && found->second.enabled;
}

void CLogLevelTable::Submit(uint32_t level, const char* text) const
{
    if (!IsEnabled(level))
        return;
    CLogWriter* writer = CSingleton<CLogWriter>::GetInstance();
    if (!writer)
        return;
    // The time is taken in the calling thread, so waiting in the queue does not alter the stamp.
    LogMessage message{level, text, GetLocalTime()};
    (void)writer->Enqueue(message);
}

} // namespace Vorn
