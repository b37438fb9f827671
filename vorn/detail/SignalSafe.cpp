// SPDX-License-Identifier: MIT
#include "vorn/detail/SignalSafe.h"

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace Vorn::_private {

#ifndef _WIN32

// Gives a dump writer its file access, text building and date arithmetic without the C library's
// wrappers. The raw calls are thin, and the looping writers and ReadFileInto add the retries on
// top of them. ReadExecutablePath passes its result through StripDeletedMark. BoundedText keeps a
// length and a cut flag over a caller's buffer, and both the counted Append and AppendDecimal end
// in the same bounded copy. ToLocalTime is pure integer arithmetic, so it needs no time zone data.
int RawOpen(const char* path, int flags, mode_t mode)
{
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

ssize_t RawRead(int fd, void* buffer, size_t size)
{
    // One attempt only: the result may be short or fail with EINTR, so the caller has to loop, as
    // ReadFileInto does.
    return syscall(SYS_read, fd, buffer, size);
}

int RawClose(int fd)
{
    // Not retried on EINTR: Linux has released the descriptor by then, and a second close could
    // hit one that another thread has just been given.
    return static_cast<int>(syscall(SYS_close, fd));
}

bool RawWriteAll(int fd, const void* data, size_t size)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = syscall(SYS_write, fd, next, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so EIO is stored to give the caller a reason, and stopping
        // here keeps the loop from spinning. Bytes written before a failure stay in the file.
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        next += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Same loop as RawWriteAll, but at an explicit offset that advances with the data, so the
// descriptor's own file position is neither used nor moved.
bool RawWriteAllAt(int fd, const void* data, size_t size, off_t offset)
{
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = syscall(SYS_pwrite64, fd, next, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        next += written;
        offset += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

pid_t RawGetTid()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

int RawTgkill(pid_t processId, pid_t threadId, int signalNumber)
{
    // Naming the process as well as the thread keeps the signal from reaching a stranger when the
    // thread id has been reused by another process.
    return static_cast<int>(syscall(SYS_tgkill, processId, threadId, signalNumber));
}

size_t ReadFileInto(const char* path, char* buffer, size_t size)
{
    if (size == 0)
        return 0;
    size_t length = 0;
    const int fd = RawOpen(path, O_RDONLY | O_CLOEXEC, 0);
    if (fd >= 0) {
        // One byte stays reserved for the terminating zero: a size of 16 reads at most 15 bytes.
        // The loop is needed because files under /proc may return less than asked for before their
        // end.
        while (length + 1 < size) {
            const ssize_t got = RawRead(fd, buffer + length, size - 1 - length);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            length += static_cast<size_t>(got);
        }
        RawClose(fd);
    }
    // Also reached when the open failed, so the buffer is then an empty string and the result 0; a
    // read error keeps what came before it.
    buffer[length] = '\0';
    return length;
}

size_t ReadExecutablePath(char* buffer, size_t size)
{
    if (size == 0)
        return 0;
    // readlink never terminates and silently fills the whole buffer with a longer path; either way cut at size - 1.
    const ssize_t length = syscall(SYS_readlink, "/proc/self/exe", buffer, size);
    // With a size of 260, a result of 260 means the buffer is full and 259 bytes are kept; a
    // result of 40 keeps all 40, and a failure keeps 0.
    const size_t kept = length <= 0 ? 0 : static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1;
    buffer[kept] = '\0';
    return StripDeletedMark(buffer, kept);
}

size_t StripDeletedMark(char* path, size_t length)
{
    static constexpr char kMark[] = " (deleted)";
    constexpr size_t kMarkLength = sizeof kMark - 1;
    if (length < kMarkLength)
        return length;
    // Compares the tail only: "/opt/app (deleted)" has 18 characters, the mark 10, so the path is
    // ended at index 8.
    for (size_t i = 0; i < kMarkLength; ++i) {
        if (path[length - kMarkLength + i] != kMark[i])
            return length;
    }
    path[length - kMarkLength] = '\0';
    return length - kMarkLength;
}

#endif

BoundedText::BoundedText(char* buffer, size_t size) : m_buffer(buffer), m_size(size)
{
    // A buffer of size 0 cannot even hold the terminator, so it is never written to and counts as
    // cut from the start.
    if (m_size > 0)
        m_buffer[0] = '\0';
    else
        m_cut = true;
}

BoundedText& BoundedText::Append(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return Append(text, length);
}

BoundedText& BoundedText::Append(const char* text, size_t length)
{
    if (m_size == 0)
        return *this;
    // Does not underflow, because m_length never exceeds m_size - 1. Once the buffer is full the
    // room is 0, and further text only sets the cut flag.
    const size_t room = m_size - 1 - m_length;
    if (length > room) {
        length = room;
        m_cut = true;
    }
    for (size_t i = 0; i < length; ++i)
        m_buffer[m_length + i] = text[i];
    m_length += length;
    m_buffer[m_length] = '\0';
    return *this;
}

BoundedText& BoundedText::AppendDecimal(uint64_t value, int minimumDigits)
{
    char digits[24];
    int count = 0;
    // Digits come out lowest first, and the do loop gives "0" for zero. The value 7 with two
    // digits is stored as '7', '0' and reversed below to "07". A uint64_t needs at most 20 of the
    // 24 places.
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < static_cast<int>(sizeof digits));
    while (count < minimumDigits && count < static_cast<int>(sizeof digits))
        digits[count++] = '0';
    char text[sizeof digits];
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    return Append(text, static_cast<size_t>(count));
}

LocalTime ToLocalTime(int64_t seconds, long nanoseconds, long utcOffsetSeconds)
{
    const int64_t local = seconds + utcOffsetSeconds;
    int64_t days = local / 86400;
    int64_t secondOfDay = local % 86400;
    // Division truncates towards zero, so times before 1970 need a step back: -3600 gives day 0
    // and second -3600, corrected to day -1 and second 82800, which is 23:00 on 1969-12-31.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Days since 1970-01-01 to a proleptic Gregorian date, counted in 400-year eras that start on 1 March.
    const int64_t shifted = days + 719468;
    // Subtracting 146096 first makes the division round down for negative days: -1 falls in era
    // -1, not 0.
    const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int64_t dayOfEra = shifted - era * 146097;
    // Takes the leap days out before dividing by 365. For 1970-01-01, dayOfEra is 135080, and
    // (135080 - 92 + 3) / 365 gives 369.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on have 153 days. Day 306 of the year gives month 10 from March,
    // which becomes January, day 1. With the year starting in March, a leap day comes last and
    // shifts no other month.
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    // January and February belong to the March-based year before, hence the added 1: 369 + 4 * 400
    // + 1 is 1970.
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    LocalTime time{};
    time.year = static_cast<int>(year);
    time.month = static_cast<int>(month);
    time.day = static_cast<int>(day);
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    time.millisecond = static_cast<int>(nanoseconds / 1000000);
    return time;
}

#ifndef _WIN32

// The results are string literals, valid for the whole run and not to be freed.
const char* ErrorText(int error)
{
    // strerror may load translations and allocate, so the texts a dump file can meet are kept here.
    switch (error) {
    case EPERM:
        return "Operation not permitted";
    case ENOENT:
        return "No such file or directory";
    case EIO:
        return "Input/output error";
    case EACCES:
        return "Permission denied";
    case EEXIST:
        return "File exists";
    case ENOTDIR:
        return "Not a directory";
    case EISDIR:
        return "Is a directory";
    case ENFILE:
        return "Too many open files in system";
    case EMFILE:
        return "Too many open files";
    case EFBIG:
        return "File too large";
    case ENOSPC:
        return "No space left on device";
    case EROFS:
        return "Read-only file system";
    case ENAMETOOLONG:
        return "File name too long";
    case EDQUOT:
        return "Disk quota exceeded";
    default:
        return nullptr;
    }
}

#endif

} // namespace Vorn::_private
