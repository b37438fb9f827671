// SPDX-License-Identifier: MIT
#include "vorn/log/CLogFile.h"

#include "vorn/Path.h"
#include "vorn/detail/SignalSafe.h"
#include "vorn/log/WriterFault.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include "vorn/detail/Utf16.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Vorn {

namespace {

#ifdef _WIN32

// A text-mode file of the platform: every line feed, those inside a message included, goes to disk as CR LF.
constexpr std::string_view kLineEnd = "\r\n";

int OpenForAppending(const char* name)
{
    return ::_wopen(_private::Utf8ToUtf16(name).c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
}

int WriteSome(int file, const char* data, size_t size)
{
    return ::_write(file, data, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
}

void CloseFile(int file)
{
    ::_close(file);
}

#else

constexpr std::string_view kLineEnd = "\n";

int OpenForAppending(const char* name)
{
    return ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

ssize_t WriteSome(int file, const char* data, size_t size)
{
    return ::write(file, data, size);
}

void CloseFile(int file)
{
    ::close(file);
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

// The text with its line feeds as the platform's line ends.
void AppendText(std::string& line, std::string_view text)
{
    if (kLineEnd.size() == 1) {
        line.append(text);
        return;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            line.append(kLineEnd);
        else
            line.push_back(text[i]);
    }
}

} // namespace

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
    m_openingTime = GetLocalTime();
    const LocalTime& t = m_openingTime;
    const char* folder = m_folder.c_str();
    const char* prefix = m_prefix.c_str();
    const char* extension = m_extension.c_str();

    char name[kMaxName + 2];
    int length = -1;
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

    const bool named = length >= 0 && static_cast<size_t>(length) <= kMaxName;
    const int file = named ? OpenForAppending(name) : -1;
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
    if (m_file < 0)
        return;
    CloseFile(m_file);
    m_file = -1;
    m_currentName.clear();
}

bool CLogFile::PeriodOver(const LocalTime& time) const
{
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
    if (kStampLength + text.size() + kLineEnd.size() <= sizeof line &&
        (kLineEnd.size() == 1 || text.find('\n') == std::string_view::npos)) {
        std::memcpy(line, stamp, kStampLength);
        std::memcpy(line + kStampLength, text.data(), text.size());
        std::memcpy(line + kStampLength + text.size(), kLineEnd.data(), kLineEnd.size());
        written = WriteAll(m_file, line, kStampLength + text.size() + kLineEnd.size());
    } else {
        std::string longLine;
        longLine.reserve(kStampLength + text.size() + kLineEnd.size());
        longLine.append(stamp, kStampLength);
        AppendText(longLine, text);
        longLine.append(kLineEnd);
        written = WriteAll(m_file, longLine.data(), longLine.size());
    }
    if (!written)
        ReportWriterFault(kFaultInvalidHandle);
}

} // namespace Vorn
