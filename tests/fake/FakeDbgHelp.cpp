// SPDX-License-Identifier: MIT
// Windows only: stand-ins for DbgHelp, each built as a DBGHELP.DLL of its own. The recording one writes the
// arguments of MiniDumpWriteDump into the file (FakeDbgHelp.h); QUILLRUN_FAKE_DBGHELP_OLD has no MiniDumpWriteDump;
// QUILLRUN_FAKE_DBGHELP_REFUSING fails to load.

// The exports are defined here, not imported; GetCurrentThreadStackLimits is of Windows 8.
#define _IMAGEHLP_SOURCE_
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#include <windows.h>

#include <cstring>

#ifndef QUILLRUN_FAKE_DBGHELP_OLD
#include "tests/fake/FakeDbgHelp.h"

#include <dbghelp.h>
#include <string>
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
#ifdef QUILLRUN_FAKE_DBGHELP_REFUSING
    return reason != DLL_PROCESS_ATTACH;
#else
    (void)reason;
    return TRUE;
#endif
}

#ifdef QUILLRUN_FAKE_DBGHELP_OLD

// A library of DbgHelp's name with some of its calls, but not the one the dump writer needs.
extern "C" __declspec(dllexport) BOOL WINAPI SymInitialize(HANDLE, PCSTR, BOOL)
{
    return FALSE;
}

#else

extern "C" __declspec(dllexport) BOOL WINAPI
    MiniDumpWriteDump(HANDLE process, DWORD processId, HANDLE file, MINIDUMP_TYPE type,
                      PMINIDUMP_EXCEPTION_INFORMATION exception, PMINIDUMP_USER_STREAM_INFORMATION userStreams,
                      PMINIDUMP_CALLBACK_INFORMATION callback)
{
    FakeDbgHelp::Record record{};
    std::memcpy(record.magic, FakeDbgHelp::kMagic, sizeof record.magic);
    record.processId = processId;
    record.processIsCurrent = GetProcessId(process) == GetCurrentProcessId();
    record.dumpType = static_cast<uint32_t>(type);
    record.callingThreadId = GetCurrentThreadId();
    if (exception) {
        record.hasException = 1;
        record.exceptionThreadId = exception->ThreadId;
        record.clientPointers = exception->ClientPointers;
        const EXCEPTION_POINTERS* pointers = exception->ExceptionPointers;
        if (pointers && pointers->ExceptionRecord) {
            record.exceptionCode = pointers->ExceptionRecord->ExceptionCode;
            record.exceptionAddress = reinterpret_cast<uint64_t>(pointers->ExceptionRecord->ExceptionAddress);
        }
        if (pointers && pointers->ContextRecord) {
            record.rip = pointers->ContextRecord->Rip;
            record.rsp = pointers->ContextRecord->Rsp;
        }
    }
    ULONG_PTR stackLimit = 0;
    ULONG_PTR stackBase = 0;
    GetCurrentThreadStackLimits(&stackLimit, &stackBase);
    record.stackLimit = stackLimit;
    record.stackBase = stackBase;
    record.hasCallback = callback != nullptr;

    std::string bytes;
    if (userStreams) {
        record.userStreamCount = userStreams->UserStreamCount;
        for (ULONG i = 0; i < userStreams->UserStreamCount && i < FakeDbgHelp::kMaxStreams; ++i) {
            const MINIDUMP_USER_STREAM& stream = userStreams->UserStreamArray[i];
            record.streamTypes[i] = stream.Type;
            record.streamSizes[i] = stream.BufferSize;
            bytes.append(static_cast<const char*>(stream.Buffer), stream.BufferSize);
        }
    }
    bytes.insert(0, reinterpret_cast<const char*>(&record), sizeof record);

    const bool fail = GetEnvironmentVariableA(FakeDbgHelp::kFailVariable, nullptr, 0) > 0;
    const DWORD size = fail ? static_cast<DWORD>(sizeof record / 2) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), size, &written, nullptr) || written != size)
        return FALSE;
    if (fail) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return TRUE;
}

#endif
