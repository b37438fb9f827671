// SPDX-License-Identifier: MIT
#include "vorn/CMiniDumper.h"

#include "vorn/detail/DumpPath.h"
#include "vorn/detail/Minidump.h"
#include "vorn/detail/ProcessMaps.h"
#include "vorn/detail/RelocatedDump.h"
#include "vorn/detail/SignalSafe.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace Vorn {

namespace {

namespace Md = _private::Minidump;
using _private::BoundedText;
using _private::kMaxPath;

constexpr size_t kMapsTextSize = 256 * 1024;
constexpr size_t kMaxMappings = 8192;
constexpr size_t kMaxModules = 1024;
constexpr size_t kStatusTextSize = 16 * 1024;
constexpr size_t kStagingSize = 64 * 1024;
constexpr size_t kMaxUserStreams = 32;
// System and misc information, thread list, exception, module list, memory list, Linux maps and status.
constexpr uint32_t kOwnStreamCount = 8;
constexpr uint64_t kStackRedZone = 128;
constexpr uint64_t kMaxStackCopy = 64 * 1024;
constexpr size_t kMessageSize = 1024;

// The work space of one dump, used under s_writing only, so that nothing is allocated while a thread crashes.
std::atomic_flag s_writing = ATOMIC_FLAG_INIT;
char s_mapsText[kMapsTextSize];
_private::Mapping s_mappings[kMaxMappings];
_private::ModuleInfo s_modules[kMaxModules];
struct ModulePlacement {
    uint32_t nameRva;
    Md::LocationDescriptor cvRecord;
} s_modulePlacements[kMaxModules];
char s_statusText[kStatusTextSize];
char s_staging[kStagingSize];
Md::Directory s_directory[kOwnStreamCount + kMaxUserStreams];
Md::ContextAmd64 s_context;
alignas(CMiniDumper) unsigned char s_dumperStorage[sizeof(CMiniDumper)];
CMiniDumper* s_dumper = nullptr;

// Prepared outside any signal handler.
std::once_flag s_systemPrepared;
Md::SystemInfo s_systemInfo;
char s_systemDescription[512];
std::atomic<long> s_utcOffsetSeconds{0};

char s_dumpFolderForTesting[kMaxPath];
std::atomic<bool> s_useDumpFolderForTesting{false};
char s_fallbackFolder[kMaxPath];
std::atomic<bool> s_useFallbackFolder{false};
std::atomic<FatalMessageHandler> s_fatalMessageHandler{nullptr};

// A spin lock: a mutex may not be taken in a signal handler. The wait sleeps, as a dump takes a while.
class WriteLock {
public:
    WriteLock()
    {
        while (s_writing.test_and_set(std::memory_order_acquire)) {
            const timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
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

// Sequential output to the dump file through a staging buffer; after the first failure it only keeps the error.
class DumpOutput {
public:
    explicit DumpOutput(int fd) : m_fd(fd) {}

    uint32_t Offset() const { return m_offset; }
    int Error() const { return m_error; }

    void Append(const void* data, size_t size)
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0 && m_error == 0) {
            if (m_staged == kStagingSize)
                Flush();
            const size_t part = size < kStagingSize - m_staged ? size : kStagingSize - m_staged;
            std::memcpy(s_staging + m_staged, bytes, part);
            m_staged += part;
            m_offset += static_cast<uint32_t>(part);
            bytes += part;
            size -= part;
        }
    }

    template <typename T> uint32_t AppendObject(const T& object)
    {
        const uint32_t rva = m_offset;
        Append(&object, sizeof object);
        return rva;
    }

    void AppendZeros(size_t size)
    {
        static const char zeros[64] = {};
        while (size > 0) {
            const size_t part = size < sizeof zeros ? size : sizeof zeros;
            Append(zeros, part);
            size -= part;
        }
    }

    void AlignTo(uint32_t alignment) { AppendZeros((alignment - m_offset % alignment) % alignment); }

    // Live memory goes straight from where it is, past any sanitizer's checks: a stack holds poisoned red zones.
    void AppendMemory(uint64_t address, size_t size)
    {
        Flush();
        if (m_error == 0 && !_private::RawWriteAll(m_fd, reinterpret_cast<const void*>(address), size))
            m_error = errno;
        if (m_error == 0)
            m_offset += static_cast<uint32_t>(size);
    }

    void Flush()
    {
        if (m_error == 0 && m_staged > 0 && !_private::RawWriteAll(m_fd, s_staging, m_staged))
            m_error = errno;
        m_staged = 0;
    }

    void WriteAt(uint32_t offset, const void* data, size_t size)
    {
        Flush();
        if (m_error == 0 && !_private::RawWriteAllAt(m_fd, data, size, offset))
            m_error = errno;
    }

private:
    int m_fd;
    uint32_t m_offset = 0;
    size_t m_staged = 0;
    int m_error = 0;
};

// The next code point of UTF-8 text; U+FFFD for a byte that does not start a well-formed sequence.
uint32_t NextCodePoint(const unsigned char*& next, const unsigned char* end)
{
    constexpr uint32_t kReplacement = 0xfffd;
    const uint32_t lead = *next++;
    if (lead < 0x80)
        return lead;
    const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
    if (lead < 0xc2 || lead > 0xf4)
        return kReplacement;
    uint32_t codePoint = lead & (0x3fu >> extra);
    for (int i = 0; i < extra; ++i) {
        if (next == end || (*next & 0xc0) != 0x80)
            return kReplacement;
        codePoint = codePoint << 6 | (*next++ & 0x3fu);
    }
    const uint32_t lowest = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (codePoint < lowest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return kReplacement;
    return codePoint;
}

// A string of the format: its byte length, its UTF-16LE units and a zero unit; gives its RVA.
uint32_t AppendString(DumpOutput& output, const char* text, size_t length)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(text);
    const auto* end = begin + length;
    uint32_t units = 0;
    for (const unsigned char* next = begin; next < end;)
        units += NextCodePoint(next, end) >= 0x10000 ? 2 : 1;

    output.AlignTo(4);
    const uint32_t rva = output.AppendObject(static_cast<uint32_t>(units * 2));
    for (const unsigned char* next = begin; next < end;) {
        const uint32_t codePoint = NextCodePoint(next, end);
        if (codePoint >= 0x10000) {
            output.AppendObject(static_cast<uint16_t>(0xd800 + ((codePoint - 0x10000) >> 10)));
            output.AppendObject(static_cast<uint16_t>(0xdc00 + ((codePoint - 0x10000) & 0x3ff)));
        } else {
            output.AppendObject(static_cast<uint16_t>(codePoint));
        }
    }
    output.AppendObject(static_cast<uint16_t>(0));
    return rva;
}

void FillContext(const ucontext_t* context, Md::ContextAmd64& out)
{
    std::memset(&out, 0, sizeof out);
#if defined(__x86_64__)
    if (!context)
        return;
    const greg_t* registers = context->uc_mcontext.gregs;
    out.contextFlags = Md::kContextAmd64Control | Md::kContextAmd64Integer | Md::kContextAmd64Segments;
    out.rax = static_cast<uint64_t>(registers[REG_RAX]);
    out.rcx = static_cast<uint64_t>(registers[REG_RCX]);
    out.rdx = static_cast<uint64_t>(registers[REG_RDX]);
    out.rbx = static_cast<uint64_t>(registers[REG_RBX]);
    out.rsp = static_cast<uint64_t>(registers[REG_RSP]);
    out.rbp = static_cast<uint64_t>(registers[REG_RBP]);
    out.rsi = static_cast<uint64_t>(registers[REG_RSI]);
    out.rdi = static_cast<uint64_t>(registers[REG_RDI]);
    out.r8 = static_cast<uint64_t>(registers[REG_R8]);
    out.r9 = static_cast<uint64_t>(registers[REG_R9]);
    out.r10 = static_cast<uint64_t>(registers[REG_R10]);
    out.r11 = static_cast<uint64_t>(registers[REG_R11]);
    out.r12 = static_cast<uint64_t>(registers[REG_R12]);
    out.r13 = static_cast<uint64_t>(registers[REG_R13]);
    out.r14 = static_cast<uint64_t>(registers[REG_R14]);
    out.r15 = static_cast<uint64_t>(registers[REG_R15]);
    out.rip = static_cast<uint64_t>(registers[REG_RIP]);
    out.eFlags = static_cast<uint32_t>(registers[REG_EFL]);
    // The kernel packs cs, gs, fs and ss into one word, 16 bits each.
    const auto segments = static_cast<uint64_t>(registers[REG_CSGSFS]);
    out.segCs = static_cast<uint16_t>(segments);
    out.segGs = static_cast<uint16_t>(segments >> 16);
    out.segFs = static_cast<uint16_t>(segments >> 32);
    out.segSs = static_cast<uint16_t>(segments >> 48);
    if (context->uc_mcontext.fpregs) {
        static_assert(sizeof(*context->uc_mcontext.fpregs) == sizeof out.floatSave);
        std::memcpy(out.floatSave, context->uc_mcontext.fpregs, sizeof out.floatSave);
        out.mxCsr = context->uc_mcontext.fpregs->mxcsr;
        out.contextFlags |= Md::kContextAmd64FloatingPoint;
    }
#else
    (void)context;
#endif
}

size_t ReadMapsText()
{
    size_t length = _private::ReadFileInto("/proc/self/maps", s_mapsText, sizeof s_mapsText);
    if (length + 1 == sizeof s_mapsText) {
        // A full buffer may end inside a line: keep whole lines only.
        while (length > 0 && s_mapsText[length - 1] != '\n')
            --length;
        s_mapsText[length] = '\0';
    }
    return length;
}

bool IsOwnStreamType(uint32_t type)
{
    switch (type) {
    case 0: // the format's unused stream
    case Md::kThreadListStream:
    case Md::kModuleListStream:
    case Md::kMemoryListStream:
    case Md::kExceptionStream:
    case Md::kSystemInfoStream:
    case Md::kMiscInfoStream:
    case Md::kLinuxProcStatusStream:
    case Md::kLinuxMapsStream:
        return true;
    default:
        return false;
    }
}

// The user streams that can go into the dump: readers refuse a dump that names a stream type twice.
size_t AcceptUserStreams(const MinidumpUserStreams* userStreams, const MinidumpUserStream** accepted)
{
    size_t count = 0;
    if (!userStreams || !userStreams->streams)
        return 0;
    for (uint32_t i = 0; i < userStreams->count && count < kMaxUserStreams; ++i) {
        const MinidumpUserStream& stream = userStreams->streams[i];
        bool usable = !IsOwnStreamType(stream.type) && (stream.size == 0 || stream.data != nullptr);
        for (size_t j = 0; j < count && usable; ++j)
            usable = accepted[j]->type != stream.type;
        if (usable)
            accepted[count++] = &stream;
    }
    return count;
}

Md::LocationDescriptor AppendText(DumpOutput& output, const char* text, size_t length)
{
    output.AlignTo(4);
    const Md::LocationDescriptor location{static_cast<uint32_t>(length), output.Offset()};
    output.Append(text, length);
    return location;
}

void WriteModuleList(DumpOutput& output, const _private::MappingTable& maps, size_t moduleCount, Md::Directory& entry)
{
    // Names and CodeView records first, so that the list can point at them.
    for (size_t i = 0; i < moduleCount; ++i) {
        const _private::ModuleInfo& module = s_modules[i];
        s_modulePlacements[i].nameRva = AppendString(output, maps.Text() + module.nameOffset, module.nameLength);
        s_modulePlacements[i].cvRecord = {};
        if (module.buildIdLength > 0) {
            output.AlignTo(4);
            s_modulePlacements[i].cvRecord.rva = output.AppendObject(Md::kCvSignatureElfBuildId);
            s_modulePlacements[i].cvRecord.dataSize = static_cast<uint32_t>(sizeof(uint32_t) + module.buildIdLength);
            output.Append(module.buildId, module.buildIdLength);
        }
    }
    output.AlignTo(4);
    const uint32_t count = static_cast<uint32_t>(moduleCount);
    entry = {Md::kModuleListStream,
             {static_cast<uint32_t>(sizeof count + moduleCount * sizeof(Md::Module)), output.AppendObject(count)}};
    for (size_t i = 0; i < moduleCount; ++i) {
        Md::Module module{};
        module.baseOfImage = s_modules[i].base;
        module.sizeOfImage = static_cast<uint32_t>(s_modules[i].size);
        module.moduleNameRva = s_modulePlacements[i].nameRva;
        module.versionInfo.signature = Md::kFixedFileInfoSignature;
        module.versionInfo.structVersion = 0x10000;
        module.cvRecord = s_modulePlacements[i].cvRecord;
        output.AppendObject(module);
    }
}

void WriteMinidump(DumpOutput& output, const FaultRecord& fault, pid_t threadId, const timespec& now,
                   const MinidumpUserStreams* userStreams)
{
    _private::MappingTable maps(s_mappings, kMaxMappings);
    maps.Parse(s_mapsText, ReadMapsText());
    const size_t moduleCount = maps.CollectModules(s_modules, kMaxModules);
    const size_t statusLength = _private::ReadFileInto("/proc/self/status", s_statusText, sizeof s_statusText);
    const MinidumpUserStream* accepted[kMaxUserStreams];
    const size_t userCount = AcceptUserStreams(userStreams, accepted);

    const uint32_t streamCount = kOwnStreamCount + static_cast<uint32_t>(userCount);
    output.AppendZeros(sizeof(Md::Header) + streamCount * sizeof(Md::Directory));
    Md::Directory* entry = s_directory;

    Md::SystemInfo systemInfo = s_systemInfo;
    systemInfo.csdVersionRva = output.Offset() + static_cast<uint32_t>(sizeof systemInfo);
    *entry++ = {Md::kSystemInfoStream, {sizeof systemInfo, output.AppendObject(systemInfo)}};
    AppendString(output, s_systemDescription, std::strlen(s_systemDescription));

    output.AlignTo(4);
    const Md::MiscInfo miscInfo{sizeof(Md::MiscInfo), Md::kMiscInfoProcessId, static_cast<uint32_t>(getpid()), 0, 0, 0};
    *entry++ = {Md::kMiscInfoStream, {sizeof miscInfo, output.AppendObject(miscInfo)}};

    FillContext(fault.context, s_context);
    output.AlignTo(16);
    const Md::LocationDescriptor contextLocation{sizeof s_context, output.AppendObject(s_context)};

    // The stack from just below the stack pointer (its red zone holds live data too), as far as it can be read.
    Md::MemoryDescriptor stack{};
    const uint64_t low = s_context.rsp > kStackRedZone ? s_context.rsp - kStackRedZone : 0;
    uint64_t stackStart = 0;
    uint64_t stackEnd = 0;
    if (s_context.rsp != 0 && maps.FindReadable(low, low + kMaxStackCopy, &stackStart, &stackEnd)) {
        output.AlignTo(16);
        stack = {stackStart, {static_cast<uint32_t>(stackEnd - stackStart), output.Offset()}};
        output.AppendMemory(stackStart, stackEnd - stackStart);
    }

    output.AlignTo(4);
    Md::Thread thread{};
    thread.threadId = static_cast<uint32_t>(threadId);
    thread.stack = stack;
    thread.threadContext = contextLocation;
    const uint32_t threadCount = 1;
    *entry++ = {Md::kThreadListStream, {sizeof threadCount + sizeof thread, output.AppendObject(threadCount)}};
    output.AppendObject(thread);

    Md::ExceptionStream exception{};
    exception.threadId = static_cast<uint32_t>(threadId);
    if (fault.signalNumber != 0) {
        exception.exceptionRecord.exceptionCode = fault.exceptionCode;
    } else {
        // Debuggers read a Linux dump's exception code as a signal number, and one they do not know stops
        // them for good: an exception is an abort, with its own code as the first parameter.
        exception.exceptionRecord.exceptionCode = SIGABRT;
        exception.exceptionRecord.numberParameters = 1;
        exception.exceptionRecord.exceptionInformation[0] = fault.exceptionCode;
    }
    exception.exceptionRecord.exceptionFlags = static_cast<uint32_t>(fault.signalCode);
    exception.exceptionRecord.exceptionAddress =
        fault.signalNumber != 0 ? reinterpret_cast<uint64_t>(fault.faultAddress) : s_context.rip;
    exception.threadContext = contextLocation;
    *entry++ = {Md::kExceptionStream, {sizeof exception, output.AppendObject(exception)}};

    WriteModuleList(output, maps, moduleCount, *entry++);

    const uint32_t rangeCount = stack.memory.dataSize > 0 ? 1 : 0;
    *entry++ = {
        Md::kMemoryListStream,
        {static_cast<uint32_t>(sizeof rangeCount + rangeCount * sizeof stack), output.AppendObject(rangeCount)}};
    if (rangeCount > 0)
        output.AppendObject(stack);

    const size_t mapsLength = std::strlen(s_mapsText);
    *entry++ = {Md::kLinuxMapsStream, AppendText(output, s_mapsText, mapsLength)};
    *entry++ = {Md::kLinuxProcStatusStream, AppendText(output, s_statusText, statusLength)};

    for (size_t i = 0; i < userCount; ++i) {
        *entry++ = {accepted[i]->type,
                    AppendText(output, static_cast<const char*>(accepted[i]->data), accepted[i]->size)};
    }

    Md::Header header{};
    header.signature = Md::kSignature;
    header.version = Md::kVersion;
    header.numberOfStreams = streamCount;
    header.streamDirectoryRva = sizeof header;
    header.timeDateStamp = static_cast<uint32_t>(now.tv_sec);
    output.WriteAt(0, &header, sizeof header);
    output.WriteAt(sizeof header, s_directory, streamCount * sizeof(Md::Directory));
}

// Kernel version "6.1.0-18-amd64" as 6, 1, 0.
void ParseKernelVersion(const char* release, Md::SystemInfo& info)
{
    uint32_t* parts[] = {&info.majorVersion, &info.minorVersion, &info.buildNumber};
    for (uint32_t* part : parts) {
        *part = 0;
        while (*release >= '0' && *release <= '9')
            *part = *part * 10 + static_cast<uint32_t>(*release++ - '0');
        if (*release != '.')
            break;
        ++release;
    }
}

void PrepareSystemInfo()
{
    Md::SystemInfo& info = s_systemInfo;
    info = {};
    info.platformId = Md::kPlatformLinux;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info.numberOfProcessors = static_cast<uint8_t>(processors < 1 ? 1 : processors > 255 ? 255 : processors);
#if defined(__x86_64__)
    info.processorArchitecture = Md::kProcessorArchitectureAmd64;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        info.vendorId[0] = ebx;
        info.vendorId[1] = edx;
        info.vendorId[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        info.versionInformation = eax;
        info.featureInformation = edx;
        unsigned family = eax >> 8 & 0xf;
        unsigned model = eax >> 4 & 0xf;
        if (family == 0xf)
            family += eax >> 20 & 0xff;
        if (family == 0x6 || family >= 0xf)
            model += (eax >> 16 & 0xf) << 4;
        info.processorLevel = static_cast<uint16_t>(family);
        info.processorRevision = static_cast<uint16_t>(model << 8 | (eax & 0xf));
    }
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx))
        info.amdExtendedCpuFeatures = edx;
#else
    info.processorArchitecture = Md::kProcessorArchitectureUnknown;
#endif
    utsname names{};
    if (uname(&names) == 0) {
        ParseKernelVersion(names.release, info);
        BoundedText(s_systemDescription, sizeof s_systemDescription)
            .Append(names.sysname)
            .Append(" ")
            .Append(names.release)
            .Append(" ")
            .Append(names.version)
            .Append(" ")
            .Append(names.machine);
    }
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
    std::call_once(s_systemPrepared, PrepareSystemInfo);
    _private::ResetRelocatedDump();
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local))
        s_utcOffsetSeconds.store(local.tm_gmtoff, std::memory_order_relaxed);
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
    // Read whole, so that a long path is not cut inside its folder: a folder that does not fit its buffer leaves
    // no room for a name, and the dump is not made.
    char executablePath[PATH_MAX];
    _private::ReadExecutablePath(executablePath, sizeof executablePath);
    _private::CopyFolderOf(executablePath, m_moduleFolder, sizeof m_moduleFolder);
    const char* folder = s_useDumpFolderForTesting.load() ? s_dumpFolderForTesting : m_moduleFolder;

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const pid_t threadId = _private::RawGetTid();
    const _private::LocalTime time =
        _private::ToLocalTime(now.tv_sec, now.tv_nsec, s_utcOffsetSeconds.load(std::memory_order_relaxed));
    // Always a new file, the user's alone: whatever is at the name already, a symbolic link included, is left as
    // it is.
    const auto create = [&](const char* in) {
        if (!_private::FormatDumpPath(m_dumpPath, sizeof m_dumpPath, in, _private::FileNameOf(executablePath), threadId,
                                      time)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        return _private::RawOpen(m_dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    };
    int fd = create(folder);
    bool relocated = false;
    if (fd < 0 && s_useFallbackFolder.load()) {
        // A folder that is there already is taken as it is; the file itself is never one written through a link.
        ::mkdir(s_fallbackFolder, 0700);
        fd = create(s_fallbackFolder);
        relocated = fd >= 0;
    }
    if (fd < 0)
        ReportFailure("Create", errno);
    DumpOutput output(fd);
    WriteMinidump(output, fault, threadId, now, GetUserStreams());
    output.Flush();
    int error = output.Error();
    if (_private::RawClose(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0)
        ReportFailure("Save", error);
    if (relocated)
        _private::KeepRelocatedDump(m_dumpPath);
    return kExceptionExecuteHandler;
}

void CMiniDumper::ReportFailure(const char* what, int error) noexcept
{
    char message[kMessageSize];
    // One byte is kept back for the line end on standard error.
    BoundedText text(message, sizeof message - 1);
    text.Append("DumpFile '").Append(m_dumpPath).Append("' ").Append(what).Append(" Failed (Error ");
    if (const char* errorText = _private::ErrorText(error)) {
        text.Append(errorText);
    } else {
        text.Append("Error ").AppendDecimal(static_cast<uint64_t>(error));
    }
    text.Append(")");
    const size_t length = text.Length();
    message[length] = '\n';
    _private::RawWriteAll(STDERR_FILENO, message, length + 1);
    message[length] = '\0';
    if (const FatalMessageHandler handler = s_fatalMessageHandler.load())
        handler(message);
    _exit(1);
}

} // namespace Vorn
