// SPDX-License-Identifier: MIT
// Writes a minidump of a crashed thread beside the executable, from inside a signal handler: no allocation, no
// lock but its own spin lock, no stdio or locale. lldb opens the files (lldb -c FILE.dmp). On Windows the system's
// DbgHelp, loaded at run time, writes the dump from the crash guard's exception handler.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
struct _EXCEPTION_POINTERS;
#else
#include <ucontext.h>
#endif

namespace Vorn {

// WriteDump's answer when the dump was written: the crashed code's frames are to be abandoned.
inline constexpr int kExceptionExecuteHandler = 1;
// The exception code that Windows tools give C++ exceptions, used for an exception that escaped a guarded body.
inline constexpr uint32_t kCppExceptionCode = 0xE06D7363;

// What a dump records about the crash.
#ifdef _WIN32
struct FaultRecord {
    _EXCEPTION_POINTERS* exception = nullptr; // the exception record and the registers at the fault
};
#else
struct FaultRecord {
    int signalNumber = 0;                // 0 for a C++ exception
    int signalCode = 0;                  // si_code
    const void* faultAddress = nullptr;  // si_addr
    const ucontext_t* context = nullptr; // the registers at the fault, or at the point that caught the exception
    uint32_t exceptionCode = 0;          // the signal number for a signal, kCppExceptionCode for an exception
};
#endif

// Extra streams for a dump: each is written as it is, under its own stream type.
struct MinidumpUserStream {
    uint32_t type;
    uint32_t size;
    const void* data;
};

struct MinidumpUserStreams {
    uint32_t count;
    const MinidumpUserStream* streams;
};

// Called with the message when a dump cannot be written, just before the process ends; it may block (a message
// box). Called from a signal handler: it must not expect the crashed thread to run again. On Windows a message box
// with the text is shown when no handler is set.
using FatalMessageHandler = void (*)(const char* text);
void SetFatalMessageHandler(FatalMessageHandler handler);

// Called with the dump's path when a dump went to the fallback folder (CMiniDumper::SetFallbackFolder) because the
// executable's folder took none. It runs on the faulted thread once the crash guard is back at its start, outside
// the fault's handler, so it may log; nothing calls it for a dump written beside the executable.
using RelocatedDumpHandler = void (*)(const char* path);
void SetRelocatedDumpHandler(RelocatedDumpHandler handler);

class CMiniDumper {
public:
    CMiniDumper(const CMiniDumper&) = delete;
    CMiniDumper& operator=(const CMiniDumper&) = delete;

    // Streams to add to every dump; none by default.
    virtual const MinidumpUserStreams* GetUserStreams();

    // Writes the dump of fault through the process's one dumper, made on the first call. Gives
    // kExceptionExecuteHandler when the dump was written; when it cannot be, reports that (standard error, then
    // the fatal message handler) and ends the process with exit status 1. Safe in a signal handler; dumps of
    // threads that crash at once are written one after the other. On Windows the failures are DbgHelp missing
    // ("DBGHELP.DLL is not find."), without MiniDumpWriteDump ("DBGHELP.DLL is Old version.") and the file's.
    static int WriteDump(const FaultRecord& fault) noexcept;

    // Readies what WriteDump needs and may not do inside a signal handler: the local time's offset from UTC, the
    // system's description; on Windows, DbgHelp's first load. RunGuarded calls it; calling it again refreshes the
    // offset.
    static void PrepareForFaults() noexcept;

    // Puts dumps into folder instead of the executable's folder; nullptr goes back to that folder.
    static void SetDumpFolderForTesting(const char* folder) noexcept;

    // Where a dump goes that cannot be made in the executable's folder (an installed program's folder is not the
    // user's to write): `folder`, made when missing, closed to others; nullptr: nowhere else (the default).
    static void SetFallbackFolder(const char* folder) noexcept;

    // Hands the path of the last dump this thread wrote into the fallback folder, if any since the last call, to the
    // relocated-dump handler. The crash guard calls it once it has recovered from a fault.
    static void ReportRelocatedDump() noexcept;

protected:
    CMiniDumper() = default;
    // The process's dumper lives in static storage and is never destroyed.
    ~CMiniDumper() = default;

    // WriteDump's work on this dumper, under the dumpers' lock.
    int Write(const FaultRecord& fault) noexcept;

private:
    int WriteLocked(const FaultRecord& fault) noexcept;
#ifdef _WIN32
    [[noreturn]] void ReportFailure(const char* what, unsigned long error) noexcept;
    [[noreturn]] static void Fail(const char* text) noexcept;
#else
    [[noreturn]] void ReportFailure(const char* what, int error) noexcept;
#endif

    char m_dumpPath[260] = {};
    char m_moduleFolder[260] = {};
};

} // namespace Vorn
