// SPDX-License-Identifier: MIT
// The process's log levels, created by the first log call together with the log writer, and destroyed at exit
// after the writer has written everything queued.
#pragma once

#include "vorn/log/LogRotation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Vorn {

class CLogWriter;

struct LogLevelEntry {
    bool enabled = false;
    std::string name; // the extension of the level's files
};

// The levels the program registers.
inline constexpr uint32_t kLevelDebug = 0;
inline constexpr uint32_t kLevelLog = 1;
inline constexpr uint32_t kLevelAlarm = 2;
inline constexpr uint32_t kLevelError = 3;
inline constexpr uint32_t kLevelStatus = 4;

class CLogLevelTable {
public:
    // The table, made on the first call; null once it has been destroyed at exit.
    static CLogLevelTable* Instance();

    bool IsEnabled(uint32_t level) const;
    // Stamps the text with the local time and queues it, when the level is registered and enabled.
    void Submit(uint32_t level, const char* text) const;

    ~CLogLevelTable();
    CLogLevelTable(const CLogLevelTable&) = delete;
    CLogLevelTable& operator=(const CLogLevelTable&) = delete;

private:
    CLogLevelTable();
    void Register(uint32_t level, const LogLevelEntry& entry, LogRotation rotation);

    std::map<uint32_t, LogLevelEntry> m_levels;
    std::unique_ptr<CLogWriter> m_writer;
};

} // namespace Vorn
