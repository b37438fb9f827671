// SPDX-License-Identifier: MIT
// The last-loaded list record: a little-endian 16-bit length N (the path's bytes plus one), the path and its NUL,
// with every 0x0A byte stored as 0x0D 0x0A, as the program has always written it. On Windows the path is in the
// system's ANSI code page, as the Windows program writes it; elsewhere it is the path's own bytes.
#pragma once

#include "vorn/CAtomicFile.h"

#include <string>
#include <string_view>

namespace Config {

#ifdef _WIN32
inline constexpr const char* kSettingRecordPath = ".\\CFG\\Config.dat";
#else
inline constexpr const char* kSettingRecordPath = "./CFG/Config.dat";
#endif
// The longest path a record holds, in bytes of the record.
inline constexpr size_t kMaxRecordPath = 259;

// The record's bytes on disk for a UTF-8 path; empty for a path the record cannot hold (empty, longer than
// kMaxRecordPath, or with a character the ANSI code page lacks).
std::string EncodeSettingRecord(std::string_view utf8Path);
// The UTF-8 path a record's bytes name; empty when they name none (too short, a length of 0 or above 260, or not
// valid in the ANSI code page).
std::string DecodeSettingRecord(std::string_view bytes);

// Writes the record of `path` through `file`; false when the path cannot be held or the write failed.
[[nodiscard]] bool WriteSettingRecord(Vorn::CAtomicFile& file, const std::string& path);
// The path in the record file at `recordPath`; empty when there is none or it cannot be read. Only a regular file
// is read: a symbolic link, a FIFO or a device at that name holds no record.
std::string ReadSettingRecord(const std::string& recordPath);

} // namespace Config
