// SPDX-License-Identifier: MIT
// The dump writer on Windows: DbgHelp's MiniDumpWriteDump, loaded at run time. Nothing here allocates, since the
// fault may have hit the heap; texts are built in fixed buffers.
#include "vorn/CMiniDumper.h"

#include "vorn/Path.h"
#include "vorn/detail/DumpPath.h"
#include "vorn/detail/RelocatedDump.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <new>
#include <windows.h>

#include <dbghelp.h>

namespace Vorn {

namespace {

using _private::BoundedText;
using _private::kMaxPath;

using MiniDumpWriteDumpFunction = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

constexpr wchar_t kLibraryName[] = L"DBGHELP.DLL";
constexpr size_t kMaxUserStreams = 32;
constexpr size_t kMessageSize = 1024;
// UTF-8 takes up to three bytes for a character of a 260-character path.
constexpr size_t kMaxUtf8Path = 3 * kMaxPath;

std::atomic_flag s_writing = ATOMIC_FLAG_INIT;
alignas(CMiniDumper) unsigned char s_dumperStorage[sizeof(CMiniDumper)];
CMiniDumper* s_dumper = nullptr;
MINIDUMP_USER_STREAM s_userStreams[kMaxUserStreams];

std::once_flag s_libraryPreloaded;
char s_dumpFolderForTesting[kMaxPath];
std::atomic<bool> s_useDumpFolderForTesting{false};
char s_fallbackFolder[kMaxPath];
std::atomic<bool> s_useFallbackFolder{false};
std::atomic<FatalMessageHandler> s_fatalMessageHandler{nullptr};

// A spin lock, as on POSIX systems; the wait sleeps, as a dump takes a while.
class WriteLock {
public:
    WriteLock()
    {
        while (s_writing.test_and_set(std::memory_order_acquire))
            Sleep(1);
    }
    ~WriteLock() { s_writing.clear(std::memory_order_release); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
};

// Keeps folder, with a separator after it, for the dumps to come; nullptr keeps none.
void KeepFolder(const char* folder, std::atomic<bool>& kept, char (&buffer)[kMaxPath])
{
    WriteLock lock;
    kept.store(folder != nullptr);
    if (folder)
        _private::CopyFolderWithSeparator(folder, buffer, sizeof buffer);
}

// The executable's path, at most 260 characters as the system's calls give it; false when it cannot be read.
bool ReadModulePath(wchar_t (&path)[kMaxPath])
{
    const DWORD length = GetModuleFileNameW(nullptr, path, kMaxPath);
    return length > 0 && length < kMaxPath;
}

// DbgHelp from the executable's folder, else through the system's search; null when neither loads.
HMODULE LoadDbgHelp()
{
    wchar_t path[kMaxPath];
    if (ReadModulePath(path)) {
        wchar_t* separator = wcsrchr(path, L'\\');
        const size_t folderLength = separator ? static_cast<size_t>(separator - path) + 1 : 0;
        if (folderLength + sizeof kLibraryName / sizeof kLibraryName[0] <= kMaxPath) {
            wmemcpy(path + folderLength, kLibraryName, sizeof kLibraryName / sizeof kLibraryName[0]);
            if (const HMODULE library = LoadLibraryW(path))
                return library;
        }
    }
    return LoadLibraryW(kLibraryName);
}

// UTF-8 of a wide text into buffer, cut to fit; the empty text when it cannot be converted.
void ToUtf8(const wchar_t* text, char* buffer, size_t size)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, static_cast<int>(size), nullptr, nullptr);
    if (length <= 0 && size > 0)
        buffer[0] = '\0';
}

bool ToUtf16(const char* text, wchar_t* buffer, size_t size)
{
    return MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, static_cast<int>(size)) > 0;
}

// The streams to add: readers refuse a dump that names a stream type twice, and the types up to
// LastReservedStream are DbgHelp's own.
ULONG AcceptUserStreams(const MinidumpUserStreams* userStreams)
{
    ULONG count = 0;
    if (!userStreams || !userStreams->streams)
        return 0;
    for (uint32_t i = 0; i < userStreams->count && count < kMaxUserStreams; ++i) {
        const MinidumpUserStream& stream = userStreams->streams[i];
        bool usable = stream.type > LastReservedStream && (stream.size == 0 || stream.data != nullptr);
        for (ULONG j = 0; j < count && usable; ++j)
            usable = s_userStreams[j].Type != stream.type;
        if (usable)
            s_userStreams[count++] = {stream.type, stream.size, const_cast<void*>(stream.data)};
    }
    return count;
}

} // namespace

void SetFatalMessageHandler(FatalMessageHandler handler)
{
    s_fatalMessageHandler.store(handler);
}

const MinidumpUserStreams* CMiniDumper::GetUserStreams()
{
    return nullptr;
}

void CMiniDumper::PrepareForFaults() noexcept
{
    // The handler loads the library again; the first load, which reads the file and may need much stack, happens
    // here, so that a fault on an overflowed stack finds it in place.
    std::call_once(s_libraryPreloaded, [] { LoadDbgHelp(); });
    _private::ResetRelocatedDump();
}

void CMiniDumper::SetDumpFolderForTesting(const char* folder) noexcept
{
    KeepFolder(folder, s_useDumpFolderForTesting, s_dumpFolderForTesting);
}

void CMiniDumper::SetFallbackFolder(const char* folder) noexcept
{
    KeepFolder(folder, s_useFallbackFolder, s_fallbackFolder);
}

int CMiniDumper::WriteDump(const FaultRecord& fault) noexcept
{
    WriteLock lock;
    if (!s_dumper)
        s_dumper = new (s_dumperStorage) CMiniDumper;
    return s_dumper->WriteLocked(fault);
}

int CMiniDumper::Write(const FaultRecord& fault) noexcept
{
    WriteLock lock;
    return WriteLocked(fault);
}

int CMiniDumper::WriteLocked(const FaultRecord& fault) noexcept
{
    wchar_t modulePath[kMaxPath];
    char executablePath[kMaxUtf8Path] = {};
    m_moduleFolder[0] = '\0';
    if (ReadModulePath(modulePath)) {
        ToUtf8(modulePath, executablePath, sizeof executablePath);
        _private::CopyFolderOf(executablePath, m_moduleFolder, sizeof m_moduleFolder);
    }

    const HMODULE library = LoadDbgHelp();
    if (!library)
        Fail("DBGHELP.DLL is not find.");
    // Through the one function type that matches every other, which tells the compiler the cast is meant.
    const auto writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "MiniDumpWriteDump")));
    if (!writeDump)
        Fail("DBGHELP.DLL is Old version.");

    SYSTEMTIME now{};
    GetLocalTime(&now);
    const _private::LocalTime time{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                                   now.wMinute, now.wSecond, now.wMilliseconds};
    const DWORD threadId = GetCurrentThreadId();
    const char* folder = s_useDumpFolderForTesting.load() ? s_dumpFolderForTesting : m_moduleFolder;
    // Always a new file: whatever is at the name already, a link included, is left as it is.
    const auto create = [&](const char* in) {
        if (!_private::FormatDumpPath(m_dumpPath, sizeof m_dumpPath, in, _private::FileNameOf(executablePath), threadId,
                                      time)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return INVALID_HANDLE_VALUE;
        }
        wchar_t dumpPath[kMaxPath];
        if (!ToUtf16(m_dumpPath, dumpPath, kMaxPath))
            return INVALID_HANDLE_VALUE;
        return CreateFileW(dumpPath, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    };
    HANDLE file = create(folder);
    bool relocated = false;
    if (file == INVALID_HANDLE_VALUE && s_useFallbackFolder.load()) {
        // A folder that is there already is taken as it is; a new one inherits the user's folder's access.
        wchar_t fallback[kMaxPath];
        if (ToUtf16(s_fallbackFolder, fallback, kMaxPath))
            CreateDirectoryW(fallback, nullptr);
        file = create(s_fallbackFolder);
        relocated = file != INVALID_HANDLE_VALUE;
    }
    if (file == INVALID_HANDLE_VALUE)
        ReportFailure("Create", GetLastError());

    MINIDUMP_EXCEPTION_INFORMATION exception{};
    exception.ThreadId = threadId;
    exception.ExceptionPointers = fault.exception;
    exception.ClientPointers = FALSE;
    MINIDUMP_USER_STREAM_INFORMATION streams{};
    streams.UserStreamCount = AcceptUserStreams(GetUserStreams());
    streams.UserStreamArray = s_userStreams;
    const BOOL written =
        writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                  fault.exception ? &exception : nullptr, streams.UserStreamCount > 0 ? &streams : nullptr, nullptr);
    if (!written) {
        const DWORD error = GetLastError();
        // The part written stays on disk.
        CloseHandle(file);
        ReportFailure("Save", error);
    }
    CloseHandle(file);
    if (relocated)
        _private::KeepRelocatedDump(m_dumpPath);
    return kExceptionExecuteHandler;
}

void CMiniDumper::ReportFailure(const char* what, unsigned long error) noexcept
{
    char message[kMessageSize];
    BoundedText text(message, sizeof message);
    text.Append("DumpFile '").Append(m_dumpPath).Append("' ").Append(what).Append(" Failed (Error ");
    // The system's text as it comes, its line break included.
    wchar_t systemText[512];
    char systemTextUtf8[3 * sizeof systemText / sizeof systemText[0]];
    if (FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), systemText, sizeof systemText / sizeof systemText[0],
                       nullptr) > 0) {
        ToUtf8(systemText, systemTextUtf8, sizeof systemTextUtf8);
        text.Append(systemTextUtf8);
    } else {
        text.Append("Error ").AppendDecimal(error);
    }
    text.Append(")");
    Fail(message);
}

void CMiniDumper::Fail(const char* text) noexcept
{
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError && standardError != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(standardError, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
        WriteFile(standardError, "\n", 1, &written, nullptr);
    }
    if (const FatalMessageHandler handler = s_fatalMessageHandler.load()) {
        handler(text);
    } else {
        wchar_t wide[kMessageSize];
        if (!ToUtf16(text, wide, kMessageSize))
            wide[0] = L'\0';
        // No owner and no caption: the system's default caption.
        MessageBoxW(nullptr, wide, nullptr, MB_OK);
    }
    TerminateProcess(GetCurrentProcess(), 1);
    // TerminateProcess does not return for the calling process.
    ExitProcess(1);
}

} // namespace Vorn
