// SPDX-License-Identifier: MIT
#include "vorn/log/CLogFile.h"

#include "vorn/Path.h"
#include "vorn/RegularFile.h"
#include "vorn/detail/SignalSafe.h"
#include "vorn/log/WriterFault.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace Vorn {

namespace {

#ifdef _WIN32

// Turns log messages into stamped single lines and appends them to a file named after the time it
// was opened. Write drives the rest: it opens a file if none is open, replaces it when PeriodOver
// says so, builds the complete line and passes it to WriteAll. Open records m_openingTime, which
// both names the file and is what PeriodOver compares against. A negative m_file means that no
// file is open. The class takes no lock, so calls on one object must not overlap.
constexpr std::string_view kLineEnd = "\r\n";

int WriteSome(int file, const char* data, size_t size)
{
    // _write returns an int, so a count is capped at 1 GiB to stay representable; WriteAll loops
    // for the remainder.
    return ::_write(file, data, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
}

#else

constexpr std::string_view kLineEnd = "\n";

ssize_t WriteSome(int file, const char* data, size_t size)
{
    return ::write(file, data, size);
}

#endif

// Writes all of `size` bytes; false on any failure, a short write included.
bool WriteAll(int file, const char* data, size_t size)
{
    while (size > 0) {
        const auto written = WriteSome(file, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is continued, not reported: if 60 of 100 bytes were taken, the next round
        // offers the other 40.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// "HH:MM:SS,mmm" and a tab.
constexpr size_t kStampLength = 13;

// The stamp of a line, zero-terminated.
void FormatStamp(const LocalTime& time, char (&stamp)[kStampLength + 1])
{
    // The minimum widths keep the stamp at 13 bytes, as in "07:05:09,042" and the tab, which fills
    // the array exactly with its zero. Write copies kStampLength bytes and relies on this.
    _private::BoundedText(stamp, sizeof stamp)
        .AppendDecimal(time.hour, 2)
        .Append(":")
        .AppendDecimal(time.minute, 2)
        .Append(":")
        .AppendDecimal(time.second, 2)
        .Append(",")
        .AppendDecimal(time.milliseconds, 3)
        .Append("\t");
}

// The bytes that would end the line or begin another (control characters and DEL), and the backslash that
// begins an escape.
bool NeedsEscape(char c)
{
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
    // compare below 0x20; the cast lets them through unescaped.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f || c == '\\';
}

// Lets Write choose the path that copies the text unchanged, without building a string.
bool IsPlain(std::string_view text)
{
    for (const char c : text) {
        if (NeedsEscape(c))
            return false;
    }
    return true;
}

// The text with each byte that needs it escaped, as \n, \r, \t, \\ or \xHH: one message stays one line, and no
// text can pass for an escape.
void AppendEscaped(std::string& line, std::string_view text)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    for (const char c : text) {
        if (!NeedsEscape(c)) {
            line.push_back(c);
            continue;
        }
        line.push_back('\\');
        switch (c) {
        case '\n':
            line.push_back('n');
            break;
        case '\r':
            line.push_back('r');
            break;
        case '\t':
            line.push_back('t');
            break;
        case '\\':
            line.push_back('\\');
            break;
        // Always two digits, so the end of the escape is clear whatever follows: the byte 0x1b
        // becomes \x1b.
        default: {
            const auto byte = static_cast<unsigned char>(c);
            line.push_back('x');
            line.push_back(kHexDigits[byte >> 4]);
            line.push_back(kHexDigits[byte & 0xf]);
        }
        }
    }
}

} // namespace

// The folder is kept by reference and read at each Open, so a change made by its owner takes
// effect with the next file.
CLogFile::CLogFile(std::string prefix, std::string extension, LogRotation rotation, const std::string& folder)
    : m_prefix(std::move(prefix)), m_extension(std::move(extension)), m_rotation(rotation),
      m_openingTime(GetLocalTime()), m_folder(folder)
{}

CLogFile::~CLogFile()
{
    Close();
}

bool CLogFile::Open()
{
    // Taken from the clock now, not from the message being written, and set even if the open then
    // fails.
    m_openingTime = GetLocalTime();
    const LocalTime& t = m_openingTime;
    const char* folder = m_folder.c_str();
    const char* prefix = m_prefix.c_str();
    const char* extension = m_extension.c_str();

    char name[kMaxName + 2];
    int length = -1;
    // Each name carries the time only down to its period, so reopening within the same period
    // reaches the same file. With prefix "app", extension "err" and hourly rotation, 14:07 on 5
    // March 2024 gives "app_20240305_14.err" in the folder.
    switch (m_rotation) {
    case LogRotation::EachMessage:
        length = std::snprintf(name, sizeof name, "%s%c%s_%04d%02d%02d_%02d%02d%02d_%03d.%s", folder, kPathSeparator,
                               prefix, t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds, extension);
        break;
    case LogRotation::Minute:
        length = std::snprintf(name, sizeof name, "%s%c%s_%04d%02d%02d_%02d%02d.%s", folder, kPathSeparator, prefix,
                               t.year, t.month, t.day, t.hour, t.minute, extension);
        break;
    case LogRotation::Hour:
        length = std::snprintf(name, sizeof name, "%s%c%s_%04d%02d%02d_%02d.%s", folder, kPathSeparator, prefix, t.year,
                               t.month, t.day, t.hour, extension);
        break;
    case LogRotation::Day:
        length = std::snprintf(name, sizeof name, "%s%c%s_%04d%02d%02d.%s", folder, kPathSeparator, prefix, t.year,
                               t.month, t.day, extension);
        break;
    default:
        ReportWriterFault(kFaultAccessViolation);
        break;
    }

    // snprintf returns the length the full name would have had, so a name that was cut short is
    // rejected here and never opened under a wrong name. The initial -1 rejects an unknown
    // rotation the same way.
    const bool named = length >= 0 && static_cast<size_t>(length) <= kMaxName;
    const int file = named ? OpenOwnFileForAppending(name) : -1;
    if (file < 0) {
        ReportWriterFault(kFaultAccessViolation);
        return false;
    }
    m_file = file;
    m_currentName = name;
    return true;
}

void CLogFile::Close()
{
    // Makes a repeated Close harmless, including the one from the destructor.
    if (m_file < 0)
        return;
    CloseFile(m_file);
    m_file = -1;
    m_currentName.clear();
}

bool CLogFile::PeriodOver(const LocalTime& time) const
{
    // Asks for a different period, not a later one, so a clock set back also starts a new file.
    switch (m_rotation) {
    case LogRotation::EachMessage:
        return true;
    case LogRotation::Minute:
        return !SameMinute(m_openingTime, time);
    case LogRotation::Hour:
        return !SameHour(m_openingTime, time);
    case LogRotation::Day:
        return !SameDay(m_openingTime, time);
    }
    return false;
}

void CLogFile::Write(const LocalTime& time, std::string_view text)
{
    // A failed open leaves m_file negative, so this is also where a later message makes the next
    // attempt.
    if (m_file < 0 && !Open()) {
        ReportWriterFault(kFaultAccessViolation);
        return;
    }
    if (PeriodOver(time)) {
        Close();
        if (!Open())
            return;
    }

    // One write per line: the line is on disk, as far as this process goes, before the next message is taken.
    char stamp[kStampLength + 1];
    FormatStamp(time, stamp);
    char line[256];
    bool written;
    // The stack buffer holds texts of up to 242 bytes with a one-byte line end, 241 with two, and
    // avoids an allocation for them. The length is tested first, so long texts are not scanned
    // here.
    if (kStampLength + text.size() + kLineEnd.size() <= sizeof line && IsPlain(text)) {
        std::memcpy(line, stamp, kStampLength);
        std::memcpy(line + kStampLength, text.data(), text.size());
        std::memcpy(line + kStampLength + text.size(), kLineEnd.data(), kLineEnd.size());
        written = WriteAll(m_file, line, kStampLength + text.size() + kLineEnd.size());
    } else {
        std::string longLine;
        // A starting size only: an escape can turn one byte into four, and the string then grows.
        longLine.reserve(kStampLength + text.size() + kLineEnd.size());
        longLine.append(stamp, kStampLength);
        AppendEscaped(longLine, text);
        longLine.append(kLineEnd);
        written = WriteAll(m_file, longLine.data(), longLine.size());
    }
    if (!written)
        ReportWriterFault(kFaultInvalidHandle);
}

} // namespace Vorn
