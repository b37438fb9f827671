// SPDX-License-Identifier: MIT
// Helpers for code that runs inside a signal handler: raw system calls, bounded text, decimal numbers, civil time
// and error texts. Nothing here allocates, takes a lock, touches the locale or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace Vorn::_private {

// The size of the path buffers of the dump writer, terminating zero included.
inline constexpr size_t kMaxPath = 260;

#ifndef _WIN32

// System calls made directly, past the C library's wrappers: sanitizers intercept those wrappers and would check
// or report the memory a dump copies (a faulting thread's stack). Failures give -1 and set errno.
int RawOpen(const char* path, int flags, mode_t mode);
ssize_t RawRead(int fd, void* buffer, size_t size);
int RawClose(int fd);
// Writes all size bytes, retrying short writes and interruptions; false with errno set when a write fails.
bool RawWriteAll(int fd, const void* data, size_t size);
bool RawWriteAllAt(int fd, const void* data, size_t size, off_t offset);
pid_t RawGetTid();
int RawTgkill(pid_t processId, pid_t threadId, int signalNumber);

// Reads a file into buffer, at most size - 1 bytes, and terminates it with a zero; gives the length read.
size_t ReadFileInto(const char* path, char* buffer, size_t size);
// The executable's path from /proc/self/exe, cut to size - 1 bytes when longer; gives the length, 0 when unknown.
size_t ReadExecutablePath(char* buffer, size_t size);
// Cuts the " (deleted)" that Linux adds to the path of /proc/self/exe once the executable was replaced or removed
// while it runs (as by an update), so that the name is the program's own; gives the length left.
size_t StripDeletedMark(char* path, size_t length);

#endif

// Builds a text in a caller's buffer: appends what fits, cuts the rest and stays zero-terminated.
class BoundedText {
public:
    BoundedText(char* buffer, size_t size);

    BoundedText& Append(const char* text);
    BoundedText& Append(const char* text, size_t length);
    BoundedText& AppendDecimal(uint64_t value, int minimumDigits = 1);

    const char* Text() const { return m_buffer; }
    size_t Length() const { return m_length; }
    bool WasCut() const { return m_cut; }

private:
    char* m_buffer;
    size_t m_size;
    size_t m_length = 0;
    bool m_cut = false;
};

struct LocalTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int millisecond;
};

// The civil date and time of a real-time clock reading, shifted by the local offset from UTC.
LocalTime ToLocalTime(int64_t seconds, long nanoseconds, long utcOffsetSeconds);

#ifndef _WIN32
// The system's text for the usual errors of creating and writing a file; nullptr for any other value.
const char* ErrorText(int error);
#endif

} // namespace Vorn::_private
