// SPDX-License-Identifier: MIT
#include "config/SettingRecord.h"

#include "vorn/AnsiText.h"
#include "vorn/RegularFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Config {

namespace {

constexpr size_t kTextField = kMaxRecordPath + 1;
// Enough for the longest record with every byte doubled.
constexpr size_t kMaxRecordFile = 2 * (2 + kTextField);

} // namespace

std::string EncodeSettingRecord(std::string_view utf8Path)
{
    // The Windows program keeps the path in the system's ANSI code page; a path it cannot hold is none.
    const std::optional<std::string> ansiPath = Vorn::Utf8ToAnsi(utf8Path);
    if (!ansiPath)
        return {};
    const std::string_view path = *ansiPath;
    if (path.empty() || path.size() > kMaxRecordPath || path.find('\0') != std::string_view::npos)
        return {};
    const auto length = static_cast<uint16_t>(path.size() + 1);
    std::string record;
    record.push_back(static_cast<char>(length & 0xFF));
    record.push_back(static_cast<char>(length >> 8));
    record.append(path);
    record.push_back('\0');
    // The record was written in text mode: a line feed went to disk as CR LF.
    std::string onDisk;
    onDisk.reserve(record.size() + 2);
    for (char byte : record) {
        if (byte == '\n')
            onDisk.push_back('\r');
        onDisk.push_back(byte);
    }
    return onDisk;
}

std::string DecodeSettingRecord(std::string_view bytes)
{
    std::string record;
    record.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        record.push_back(bytes[i]);
    }
    if (record.size() < 2)
        return {};
    const size_t length = static_cast<unsigned char>(record[0]) | (static_cast<unsigned char>(record[1]) << 8);
    if (length > kTextField)
        return {};
    // The Nth byte is the path's NUL: a record without it still names at most N - 1 bytes.
    char text[kTextField + 1] = {};
    if (length > 0)
        std::memcpy(text, record.data() + 2, std::min(length - 1, record.size() - 2));
    return Vorn::AnsiToUtf8(text).value_or(std::string());
}

bool WriteSettingRecord(Vorn::CAtomicFile& file, const std::string& path)
{
    const std::string record = EncodeSettingRecord(path);
    return !record.empty() && file.Commit(record);
}

std::string ReadSettingRecord(const std::string& recordPath)
{
    // The record is a file of the program's own: a link or anything else at its name is none.
    std::string bytes;
    if (!Vorn::ReadRegularFile(recordPath, Vorn::LinkPolicy::Refuse, kMaxRecordFile, bytes))
        return {};
    return DecodeSettingRecord(bytes);
}

} // namespace Config
