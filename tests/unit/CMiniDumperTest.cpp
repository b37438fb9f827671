// SPDX-License-Identifier: MIT
#include "vorn/CMiniDumper.h"

#include "vorn/CrashGuard.h"
#include "vorn/Path.h"
#include "vorn/detail/DumpPath.h"
#include "vorn/detail/SignalSafe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef _WIN32
#include "tests/fake/FakeDbgHelp.h"

#include <windows.h>
#else
#include <elf.h>
#include <link.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

#ifdef _WIN32
// Crashes threads on purpose and checks the dump files left behind. A probe usually runs through
// CrashOnWorker, which calls it under Vorn::RunGuarded on a new thread; the test then finds the
// dump by the thread id that the probe recorded. MinidumpReader takes real minidumps apart, while
// the FakeDbgHelp library on Windows records how it was called. The dump folder is a setting of
// the whole process, so tests that set it must clear it again or run in a child. Failures that end
// the process are tested in children, and the path, time and text helpers are called directly.
pid_t CurrentThreadId()
{
    return static_cast<pid_t>(GetCurrentThreadId());
}

fs::path ExecutablePath()
{
    wchar_t path[32768];
    // The size is given in characters, not bytes, hence the division. The returned length leaves
    // out the terminating zero, so the string below is the path alone.
    const DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    return fs::path(std::wstring(path, length));
}
#else
pid_t CurrentThreadId()
{
    // The kernel's thread id, which is what the dump's streams and file name are compared with; a
    // std::thread::id would not serve for that.
    return gettid();
}

fs::path ExecutablePath()
{
    // The kernel keeps this link to the running program, so the result depends neither on argv nor
    // on the current folder.
    return fs::read_symlink("/proc/self/exe");
}
#endif

// The cases are written with '/'; on Windows they stand for the backslash, the separator there.
std::string Native(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = Vorn::kPathSeparator;
    }
    return path;
}

// Stream type numbers of the minidump format. A directory entry begins with one, and
// MinidumpReader::Find looks a stream up by it.
constexpr uint32_t kMiscInfoStream = 15;
constexpr uint32_t kSystemInfoStream = 7;
constexpr uint32_t kThreadListStream = 3;
constexpr uint32_t kModuleListStream = 4;
constexpr uint32_t kMemoryListStream = 5;
constexpr uint32_t kExceptionStream = 6;
// These two hold plain text rather than structures: the process status with its "Pid:" line, and
// the memory map with the executable's path.
constexpr uint32_t kLinuxProcStatusStream = 0x47670004;
constexpr uint32_t kLinuxMapsStream = 0x47670009;

// Reads a minidump by the format's documented offsets, independently of the writer's structures.
class MinidumpReader {
public:
    // Where a stream lies: its length in bytes and its offset from the start of the file. The
    // tests add the offsets of single fields to rva.
    struct Stream {
        uint32_t size = 0;
        uint32_t rva = 0;
    };

    // Loads the whole file at once. A file that cannot be opened leaves m_bytes empty, and
    // ExpectWhole then fails on the header's size.
    explicit MinidumpReader(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Copies the value out with memcpy, since a field in the file need not be aligned for T. A
    // read past the end is reported as a failure and gives zero, so the test can go on to its
    // other checks.
    template <typename T> T Read(uint64_t offset) const
    {
        T value{};
        // In a file of 32 bytes a four-byte read at 28 ends exactly at 32 and is allowed; one at
        // 30 would end at 34 and is refused.
        if (offset + sizeof value > m_bytes.size()) {
            ADD_FAILURE() << "read of " << sizeof value << " bytes at " << offset << " past the end " << m_bytes.size();
            return value;
        }
        std::memcpy(&value, m_bytes.data() + offset, sizeof value);
        return value;
    }

    // The header and every directory entry, checked against the file's size.
    void ExpectWhole() const
    {
        // The header takes 32 bytes, and the reads below need it. An ASSERT leaves only this
        // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_GE(m_bytes.size(), 32u);
        // The file begins with the letters MDMP; read as a little-endian number they give this
        // value.
        EXPECT_EQ(Read<uint32_t>(0), 0x504d444du);
        // Only the low 16 bits are the format's version. The high half is left to whichever
        // implementation wrote the file, so it is masked off.
        EXPECT_EQ(Read<uint32_t>(4) & 0xffff, 0xa793u);
        const uint32_t count = Read<uint32_t>(8);
        const uint32_t directory = Read<uint32_t>(12);
        // An entry has 12 bytes: type, size and offset. With 9 entries at offset 32 the directory
        // ends at 32 + 108 = 140. The count is widened first, so that a huge one cannot wrap round
        // and pass.
        ASSERT_LE(directory + uint64_t{count} * 12, m_bytes.size());
        std::vector<uint32_t> types;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t type = Read<uint32_t>(directory + i * 12);
            const uint32_t size = Read<uint32_t>(directory + i * 12 + 4);
            const uint32_t rva = Read<uint32_t>(directory + i * 12 + 8);
            // Added in 64 bits: an offset of 0xfffffff0 with a size of 0x20 would come to 0x10 in
            // 32 bits and seem to fit.
            EXPECT_LE(uint64_t{rva} + size, m_bytes.size()) << "stream " << std::hex << type;
            // Stream type 0 marks an unused entry, of which DbgHelp leaves some.
            if (type != 0) {
                // Find stops at the first entry of a type, so a second one would go unseen by the
                // tests.
                EXPECT_THAT(types, testing::Not(testing::Contains(type))) << "stream " << std::hex << type;
            }
            types.push_back(type);
        }
    }

    // Walks the directory in file order and gives the first entry of the type, or nullopt if there
    // is none. Call ExpectWhole first: it is what checks that the directory lies inside the file.
    std::optional<Stream> Find(uint32_t type) const
    {
        const uint32_t count = Read<uint32_t>(8);
        const uint32_t directory = Read<uint32_t>(12);
        for (uint32_t i = 0; i < count; ++i) {
            if (Read<uint32_t>(directory + i * 12) == type)
                return Stream{Read<uint32_t>(directory + i * 12 + 4), Read<uint32_t>(directory + i * 12 + 8)};
        }
        return std::nullopt;
    }

    std::string Bytes(uint32_t rva, uint32_t size) const
    {
        // A range past the end is reported and gives an empty text, so the caller's comparison
        // still runs.
        if (uint64_t{rva} + size > m_bytes.size()) {
            ADD_FAILURE() << "bytes past the end";
            return {};
        }
        return std::string(m_bytes.begin() + rva, m_bytes.begin() + rva + size);
    }

    // A string of the format (UTF-16LE) as UTF-8; the tests' paths are ASCII.
    std::string String(uint32_t rva) const
    {
        // The length is in bytes and leaves out the terminating zero. For "ab" it is 4: the loop
        // runs twice, and the zero unit is expected at rva + 4 + 4.
        const uint32_t length = Read<uint32_t>(rva);
        std::string text;
        for (uint32_t i = 0; i < length / 2; ++i) {
            const uint16_t unit = Read<uint16_t>(rva + 4 + i * 2);
            // A unit outside ASCII becomes '?', so a path that holds one does not match the real
            // path in the module check.
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        EXPECT_EQ(Read<uint16_t>(rva + 4 + length), 0) << "string without its terminating zero";
        return text;
    }

private:
    std::vector<char> m_bytes;
};

// The faults of a worker, built as in CrashGuardTest: volatile, and kept from the undefined-behaviour and thread
// sanitizers so that the hardware faults.
struct BodyRun {
    pid_t threadId = 0;
};

// The id is stored first, since nothing after the faulting write runs. The C linkage keeps the
// name plain for the debugger test, which looks for it in a backtrace, and noinline gives the
// function a frame and an address of its own.
extern "C" [[gnu::noinline, gnu::no_sanitize("undefined", "thread")]] void QuillrunDumpProbeWriteNull(void* argument)
{
    static_cast<BodyRun*>(argument)->threadId = CurrentThreadId();
    // Volatile twice over: the pointer, so that the compiler may not assume it is null, and its
    // target, so that the write is not dropped.
    volatile int* volatile target = nullptr;
    *target = 42;
}

extern "C" [[gnu::noinline, gnu::no_sanitize("undefined", "thread")]] void QuillrunDumpProbeDivideByZero(void* argument)
{
    static_cast<BodyRun*>(argument)->threadId = CurrentThreadId();
    volatile int dividend = 7;
    volatile int divisor = 0;
    // Both operands are read at run time, so the division cannot be folded away. An integer
    // division by zero traps on x86; Linux reports it as SIGFPE and Windows as its own exception
    // code.
    volatile int quotient = dividend / divisor;
    (void)quotient;
}

// Throwing is defined behaviour, so the sanitizers may stay on here. The exception leaves the
// probe and reaches the guard, so the registers in the dump are not those of this function.
extern "C" [[gnu::noinline]] void QuillrunDumpProbeThrow(void* argument)
{
    static_cast<BodyRun*>(argument)->threadId = CurrentThreadId();
    throw std::logic_error("probe");
}

// Runs body under the guard on a thread of its own and gives back what the probe recorded. The
// join orders the worker's writes before the reads here. In the death tests the process ends
// during this call, and it does not return.
BodyRun CrashOnWorker(void (*body)(void*))
{
    BodyRun run;
    // Starts as true, the value that fails the check, so only an answer from RunGuarded can make
    // it pass.
    bool returned = true;
    std::thread worker([&] { returned = Vorn::RunGuarded(body, &run); });
    worker.join();
    EXPECT_FALSE(returned);
    return run;
}

// A folder of the test's own under the system's temporary folder, removed with all it holds.
class TemporaryFolder {
public:
    // Both branches create the folder instead of only choosing a name, so two processes cannot end
    // up sharing one. If that fails, the test is marked as failed and m_path stays empty.
    TemporaryFolder()
    {
#ifdef _WIN32
        // A folder of that name may be left from an earlier process of the same id.
        static int counter = 0;
        std::error_code error;
        for (int attempt = 0; attempt < 1000 && m_path.empty(); ++attempt) {
            const fs::path candidate = fs::temp_directory_path() / ("quillrun-dump-" + std::to_string(::getpid()) +
                                                                    "-" + std::to_string(counter++));
            // An existing folder gives false without an error. The loop then goes on with the next
            // counter value, up to 1000 attempts.
            if (fs::create_directory(candidate, error))
                m_path = candidate;
        }
        if (m_path.empty())
            ADD_FAILURE() << "create_directory: " << error.message();
#else
        std::string pattern = (fs::temp_directory_path() / "quillrun-dump-XXXXXX").string();
        // mkdtemp replaces the six X in the buffer itself, which is why it gets data(), and
        // creates the folder with access for the user alone.
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        else
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
#endif
    }
    ~TemporaryFolder()
    {
        // The overload with an error code keeps the destructor from throwing when something cannot
        // be removed.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    // A copy's destructor would remove the folder while the original still uses it.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& Path() const
    {
        return m_path;
    }

private:
    fs::path m_path;
};

// The dumps of one thread in folder.
std::vector<fs::path> DumpsOfThread(const fs::path& folder, pid_t threadId)
{
    std::vector<fs::path> files;
    // The underscore after the id matters: without it, thread 23 would also match the dumps of
    // thread 234.
    const std::string prefix = ExecutablePath().filename().string() + "_" + std::to_string(threadId) + "_";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // A search backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        if (entry.path().filename().string().rfind(prefix, 0) == 0 && entry.path().extension() == ".dmp")
            files.push_back(entry.path());
    }
    return files;
}

#ifndef _WIN32
// The build id of the running executable, as the dynamic loader sees its notes.
std::string ExecutableBuildId()
{
    std::string buildId;
    // The callback is a C function pointer and cannot capture, so the result travels through the
    // data argument. A nonzero return ends the walk, here after the first object.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* out = static_cast<std::string*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_NOTE)
                    continue;
                // p_vaddr is the address in the file's own view. For a position-independent
                // executable dlpi_addr adds the distance to where it was really loaded.
                const char* note = reinterpret_cast<const char*>(info->dlpi_addr + segment.p_vaddr);
                const char* end = note + segment.p_filesz;
                while (note + sizeof(ElfW(Nhdr)) <= end) {
                    ElfW(Nhdr) header;
                    std::memcpy(&header, note, sizeof header);
                    const char* name = note + sizeof header;
                    // Name and descriptor are each padded to a multiple of four. "GNU" with its
                    // zero has 4 bytes and stays 4, while a descriptor of 18 bytes takes up 20.
                    const char* descriptor = name + ((header.n_namesz + 3) & ~3u);
                    // Each owner of notes numbers its types by itself, so the type means a build
                    // id only together with the name.
                    if (header.n_type == NT_GNU_BUILD_ID && std::strcmp(name, "GNU") == 0)
                        out->assign(descriptor, header.n_descsz);
                    note = descriptor + ((header.n_descsz + 3) & ~3u);
                }
            }
            return 1; // the executable comes first
        },
        &buildId);
    return buildId;
}
#endif

// Each test writes its dumps into a folder of its own, removed afterwards.
class CMiniDumperDump : public testing::Test {
protected:
    // The setting is static in the dumper and outlasts the test, so TearDown clears it. Otherwise
    // a later test could write into a folder that is already removed; m_folder goes only with the
    // fixture object, after TearDown.
    void SetUp() override { Vorn::CMiniDumper::SetDumpFolderForTesting(m_folder.Path().string().c_str()); }
    void TearDown() override { Vorn::CMiniDumper::SetDumpFolderForTesting(nullptr); }

    // A function with a result cannot use ASSERT, so a wrong count is only noted here. Callers
    // must check for an empty path before they open the file.
    fs::path OnlyDumpOf(pid_t threadId) const
    {
        const std::vector<fs::path> dumps = DumpsOfThread(m_folder.Path(), threadId);
        EXPECT_EQ(dumps.size(), 1u);
        return dumps.empty() ? fs::path() : dumps.front();
    }

    TemporaryFolder m_folder;
};

#ifdef _WIN32

// The record that the stand-in for DbgHelp beside the test program writes in place of a dump, and the user
// streams' bytes after it.
struct RecordedDump {
    FakeDbgHelp::Record record{};
    std::string streams;
};

RecordedDump ReadRecordedDump(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RecordedDump dump;
    // The copy below needs a whole record. A shorter file gives a zeroed one, and the failure is
    // already noted.
    if (bytes.size() < sizeof dump.record) {
        ADD_FAILURE() << file << " holds " << bytes.size() << " bytes, less than a record";
        return dump;
    }
    std::memcpy(&dump.record, bytes.data(), sizeof dump.record);
    // Compared over the whole length of the arrays, not as C strings, so no terminating zero is
    // needed.
    EXPECT_EQ(std::string(dump.record.magic, sizeof dump.record.magic),
              std::string(FakeDbgHelp::kMagic, sizeof FakeDbgHelp::kMagic));
    dump.streams = bytes.substr(sizeof dump.record);
    return dump;
}

// A dump of a fault on threadId, asked for as the dump writer must: this process, a normal dump, the faulting
// thread's exception in this process's memory, no callback.
void ExpectDumpOfThread(const fs::path& file, pid_t threadId)
{
    const RecordedDump dump = ReadRecordedDump(file);
    EXPECT_EQ(dump.record.processId, GetCurrentProcessId());
    EXPECT_EQ(dump.record.processIsCurrent, 1u);
    EXPECT_EQ(dump.record.dumpType, 0u); // MiniDumpNormal
    // The thread that called the library and the thread of the exception, checked below, must be
    // the same: the dump is asked for on the faulting thread itself.
    EXPECT_EQ(dump.record.callingThreadId, static_cast<uint32_t>(threadId));
    EXPECT_EQ(dump.record.hasException, 1u);
    EXPECT_EQ(dump.record.exceptionThreadId, static_cast<uint32_t>(threadId));
    EXPECT_EQ(dump.record.clientPointers, 0u);
    EXPECT_EQ(dump.record.hasCallback, 0u);
}

// One way to crash and what the record must say about it. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct DumpCase {
    const char* name;
    void (*body)(void*);
    uint32_t exceptionCode;
    bool atTheFault; // the registers are those of the faulting instruction, in the body
};

class CMiniDumperStreams : public CMiniDumperDump, public testing::WithParamInterface<DumpCase> {};

TEST_P(CMiniDumperStreams, DescribeTheFaultingThreadAndTheProcess)
{
    const BodyRun run = CrashOnWorker(GetParam().body);
    const fs::path file = OnlyDumpOf(run.threadId);
    ASSERT_FALSE(file.empty());
    // A fatal failure inside the helper returns only from the helper; this macro makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(ExpectDumpOfThread(file, run.threadId));
    const RecordedDump dump = ReadRecordedDump(file);
    EXPECT_EQ(dump.record.exceptionCode, GetParam().exceptionCode);
    EXPECT_EQ(dump.record.userStreamCount, 0u);
    // The registers are the faulting thread's, on its own stack.
    EXPECT_LE(dump.record.stackLimit, dump.record.rsp);
    // A stack grows downwards from its base, which lies just past the highest usable address. So
    // rsp may equal the limit but must stay below the base.
    EXPECT_LT(dump.record.rsp, dump.record.stackBase);
    if (GetParam().atTheFault) {
        // The probes are a few instructions long: the fault lies just past their start.
        const auto probe = reinterpret_cast<uint64_t>(GetParam().body);
        // The faulting instruction did not complete, so rip still points at it and equals the
        // address in the exception record.
        EXPECT_EQ(dump.record.exceptionAddress, dump.record.rip);
        EXPECT_LE(probe, dump.record.rip);
        EXPECT_LT(dump.record.rip, probe + 256);
    } else {
        // For an exception that escaped, rip lies in code whose address the test does not know, so
        // it can only be checked for being set.
        EXPECT_NE(dump.record.rip, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CMiniDumperStreams,
    testing::Values(DumpCase{"NullPointerWrite", QuillrunDumpProbeWriteNull, EXCEPTION_ACCESS_VIOLATION, true},
                    DumpCase{"IntegerDivisionByZero", QuillrunDumpProbeDivideByZero, EXCEPTION_INT_DIVIDE_BY_ZERO,
                             true},
                    DumpCase{"EscapingException", QuillrunDumpProbeThrow, Vorn::kCppExceptionCode, false}),
    [](const testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

#else

// Here exceptionCode is the signal's number and exceptionFlags its si_code. An escaped exception
// appears as SIGABRT with flags of 0.
struct DumpCase {
    const char* name;
    void (*body)(void*);
    uint32_t exceptionCode;
    uint32_t exceptionFlags;
};

class CMiniDumperStreams : public CMiniDumperDump, public testing::WithParamInterface<DumpCase> {};

// Follows the dump's references from stream to stream: the exception's thread must be in the
// thread list with the same context, its stack in the memory list, and the probe's address within
// the executable's module.
TEST_P(CMiniDumperStreams, DescribeTheFaultingThreadAndTheProcess)
{
    const BodyRun run = CrashOnWorker(GetParam().body);
    const fs::path file = OnlyDumpOf(run.threadId);
    ASSERT_FALSE(file.empty());
    const MinidumpReader dump(file);
    ASSERT_NO_FATAL_FAILURE(dump.ExpectWhole());

    const auto system = dump.Find(kSystemInfoStream);
    ASSERT_TRUE(system);
    EXPECT_EQ(dump.Read<uint16_t>(system->rva), 9); // AMD64
    // The byte at offset 6 is the number of processors.
    EXPECT_GE(dump.Read<uint8_t>(system->rva + 6), 1);
    EXPECT_EQ(dump.Read<uint32_t>(system->rva + 20), 0x8201u); // Linux

    const auto exception = dump.Find(kExceptionStream);
    ASSERT_TRUE(exception);
    // The stream starts with the thread id and four bytes of padding. The exception record follows
    // at 8: code at 8, flags at 12, number of parameters at 32 and the parameters from 40.
    EXPECT_EQ(dump.Read<uint32_t>(exception->rva), static_cast<uint32_t>(run.threadId));
    EXPECT_EQ(dump.Read<uint32_t>(exception->rva + 8), GetParam().exceptionCode);
    EXPECT_EQ(dump.Read<uint32_t>(exception->rva + 12), GetParam().exceptionFlags);
    // An escaped exception is an abort that carries its own code as the first parameter.
    const bool isException = GetParam().exceptionCode == SIGABRT;
    EXPECT_EQ(dump.Read<uint32_t>(exception->rva + 32), isException ? 1u : 0u);
    if (isException) {
        EXPECT_EQ(dump.Read<uint64_t>(exception->rva + 40), Vorn::kCppExceptionCode);
    }
    // The record has room for 15 parameters of 8 bytes, from 40 to 160. The size of the thread's
    // context follows at 160 and its file offset at 164.
    const uint32_t exceptionContext = dump.Read<uint32_t>(exception->rva + 164);

    const auto threads = dump.Find(kThreadListStream);
    ASSERT_TRUE(threads);
    const uint32_t threadCount = dump.Read<uint32_t>(threads->rva);
    std::optional<uint32_t> faulting;
    for (uint32_t i = 0; i < threadCount; ++i) {
        // A four-byte count comes first, then entries of 48 bytes that begin with the thread id.
        // The entry with index 2 is at 4 + 96 = 100.
        if (dump.Read<uint32_t>(threads->rva + 4 + i * 48) == static_cast<uint32_t>(run.threadId))
            faulting = threads->rva + 4 + i * 48;
    }
    ASSERT_TRUE(faulting) << "the thread list lacks thread " << run.threadId;
    // Within an entry, the stack's address is at 24, its size at 32 and its file offset at 36; the
    // context's size is at 40 and its file offset at 44.
    const uint64_t stackStart = dump.Read<uint64_t>(*faulting + 24);
    const uint32_t stackSize = dump.Read<uint32_t>(*faulting + 32);
    const uint32_t stackRva = dump.Read<uint32_t>(*faulting + 36);
    EXPECT_EQ(dump.Read<uint32_t>(*faulting + 40), 1232u); // CONTEXT_AMD64
    const uint32_t context = dump.Read<uint32_t>(*faulting + 44);
    // Both streams must point at one and the same context in the file, so they cannot disagree
    // about the registers.
    EXPECT_EQ(context, exceptionContext);
    // The flags lie at 0x30 in the context. 0x00100000 marks the AMD64 layout and the bits 1, 2
    // and 4 the three register groups; the mask lets further groups be present.
    EXPECT_EQ(dump.Read<uint32_t>(context + 0x30) & 0x00100007u, 0x00100007u); // control, integer, segments
    const uint64_t rsp = dump.Read<uint64_t>(context + 0x98);
    EXPECT_NE(dump.Read<uint64_t>(context + 0xf8), 0u); // rip
    EXPECT_LE(stackStart, rsp);
    // The saved part of the stack must include the place rsp points at, because a debugger starts
    // unwinding from there.
    EXPECT_LT(rsp, stackStart + stackSize);

    const auto memory = dump.Find(kMemoryListStream);
    ASSERT_TRUE(memory);
    // The faulting thread's stack is the only range in the list. Its address, size and file offset
    // must be those of the thread's entry, so the bytes are stored once and referred to twice.
    ASSERT_EQ(dump.Read<uint32_t>(memory->rva), 1u);
    EXPECT_EQ(dump.Read<uint64_t>(memory->rva + 4), stackStart);
    EXPECT_EQ(dump.Read<uint32_t>(memory->rva + 12), stackSize);
    EXPECT_EQ(dump.Read<uint32_t>(memory->rva + 16), stackRva);

    const std::string executable = fs::read_symlink("/proc/self/exe").string();
    const auto modules = dump.Find(kModuleListStream);
    ASSERT_TRUE(modules);
    const uint32_t moduleCount = dump.Read<uint32_t>(modules->rva);
    // A module entry has 108 bytes, so a stream with 3 modules has 4 + 324 = 328.
    EXPECT_EQ(modules->size, 4 + moduleCount * 108);
    const auto probe = reinterpret_cast<uint64_t>(GetParam().body);
    bool executableFound = false;
    for (uint32_t i = 0; i < moduleCount; ++i) {
        const uint32_t module = modules->rva + 4 + i * 108;
        // An entry holds only the file offset of its name, at 20; the text itself lies elsewhere
        // in the file.
        if (dump.String(dump.Read<uint32_t>(module + 20)) != executable)
            continue;
        executableFound = true;
        const uint64_t base = dump.Read<uint64_t>(module);
        // The probe is compiled into this program, so its run-time address must lie between the
        // module's base and its end. A base that ignored the load address of a
        // position-independent executable would fail here.
        EXPECT_LE(base, probe);
        EXPECT_LT(probe, base + dump.Read<uint32_t>(module + 8));
        const uint32_t cvSize = dump.Read<uint32_t>(module + 76);
        const uint32_t cvRva = dump.Read<uint32_t>(module + 80);
        // Fatal, because cvSize - 4 below would wrap round to a huge length for a smaller record.
        ASSERT_GE(cvSize, 4u);
        EXPECT_EQ(dump.Read<uint32_t>(cvRva), 0x4270454cu); // "BpEL"
        // The build id follows the four signature bytes and has no length of its own: it is what
        // remains of the record, so an id of 20 bytes makes a record of 24.
        EXPECT_EQ(dump.Bytes(cvRva + 4, cvSize - 4), ExecutableBuildId());
    }
    EXPECT_TRUE(executableFound) << "no module named " << executable;

    const auto maps = dump.Find(kLinuxMapsStream);
    ASSERT_TRUE(maps);
    EXPECT_THAT(dump.Bytes(maps->rva, maps->size), HasSubstr(executable));
    const auto status = dump.Find(kLinuxProcStatusStream);
    ASSERT_TRUE(status);
    // The line break in front keeps "PPid:" and "TracerPid:" from matching, and the one behind
    // keeps process 123 from matching 1234.
    EXPECT_THAT(dump.Bytes(status->rva, status->size), HasSubstr("\nPid:\t" + std::to_string(getpid()) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Faults, CMiniDumperStreams,
                         testing::Values(DumpCase{"NullPointerWrite", QuillrunDumpProbeWriteNull, SIGSEGV, SEGV_MAPERR},
                                         DumpCase{"IntegerDivisionByZero", QuillrunDumpProbeDivideByZero, SIGFPE,
                                                  FPE_INTDIV},
                                         DumpCase{"EscapingException", QuillrunDumpProbeThrow, SIGABRT, 0}),
                         [](const testing::TestParamInfo<DumpCase>& info) { return std::string(info.param.name); });

// A whole minidump of a fault on threadId.
void ExpectDumpOfThread(const fs::path& file, pid_t threadId)
{
    const MinidumpReader dump(file);
    ASSERT_NO_FATAL_FAILURE(dump.ExpectWhole());
    const auto exception = dump.Find(kExceptionStream);
    ASSERT_TRUE(exception);
    EXPECT_EQ(dump.Read<uint32_t>(exception->rva), static_cast<uint32_t>(threadId));
    const auto threads = dump.Find(kThreadListStream);
    ASSERT_TRUE(threads);
    std::vector<uint32_t> threadIds;
    // The ids are gathered first, so that a failed check prints the whole list.
    for (uint32_t i = 0; i < dump.Read<uint32_t>(threads->rva); ++i)
        threadIds.push_back(dump.Read<uint32_t>(threads->rva + 4 + i * 48));
    EXPECT_THAT(threadIds, testing::Contains(static_cast<uint32_t>(threadId)));
}

#endif

// Both threads arrive, then both fault. A spin rather than std::barrier: this test hung once under Wine, and the
// barrier's wait, which has no futex under mingw-w64, is the one part of it that is not the code under test.
struct RacingRun {
    // Belongs to the test and is shared by both runs, so it must outlive the two threads; the
    // joins see to that.
    std::atomic<int>* arrived;
    BodyRun run;
};

[[gnu::no_sanitize("undefined", "thread")]] void MeetThenWriteNull(void* argument)
{
    auto* racing = static_cast<RacingRun*>(argument);
    racing->run.threadId = CurrentThreadId();
    // Each thread counts itself in before it waits, so neither leaves the loop until the other has
    // arrived. A single thread running this would spin without end.
    racing->arrived->fetch_add(1);
    while (racing->arrived->load() < 2)
        std::this_thread::yield();
    volatile int* volatile target = nullptr;
    *target = 1;
}

// Buffers or a file name shared between two faulting threads would mix their dumps here. Each
// thread must leave exactly one dump under its own id, and both files must be complete.
TEST_F(CMiniDumperDump, TwoThreadsFaultingAtOnceGiveTwoWholeDumps)
{
    std::atomic<int> arrived{0};
    RacingRun first{&arrived, {}};
    RacingRun second{&arrived, {}};
    bool firstReturned = true;
    bool secondReturned = true;
    std::thread one([&] { firstReturned = Vorn::RunGuarded(MeetThenWriteNull, &first); });
    // Each thread writes only its own flag and its own run, and the test reads them after both
    // joins.
    std::thread two([&] { secondReturned = Vorn::RunGuarded(MeetThenWriteNull, &second); });
    one.join();
    two.join();
    EXPECT_FALSE(firstReturned);
    EXPECT_FALSE(secondReturned);

    for (const RacingRun* racing : {&first, &second}) {
        SCOPED_TRACE(racing->run.threadId);
        const fs::path file = OnlyDumpOf(racing->run.threadId);
        ASSERT_FALSE(file.empty());
        ExpectDumpOfThread(file, racing->run.threadId);
    }
}

// A dumper that adds streams of its own, written through the protected entry.
class StreamingDumper : public Vorn::CMiniDumper {
public:
    explicit StreamingDumper(const Vorn::MinidumpUserStreams& streams) : m_streams(streams) {}
    // Gives out the address of a member, so the pointer is good only as long as the dumper lives.
    const Vorn::MinidumpUserStreams* GetUserStreams() override { return &m_streams; }
    // Opens the protected Write to the tests, so that a dump can be made on the calling thread
    // without a crash.
    int WriteNow(const Vorn::FaultRecord& fault) { return Write(fault); }

private:
    Vorn::MinidumpUserStreams m_streams;
};

TEST_F(CMiniDumperDump, UserStreamsAreWrittenAsGivenAndClashingTypesLeftOut)
{
    static const char comment[] = "worker 7 was saving the list";
    static const unsigned char counters[] = {1, 2, 3, 4, 5};
    // sizeof counts the comment's terminating zero as well, and the expected bytes below keep it.
    const Vorn::MinidumpUserStream streams[] = {
        {0x51520001, sizeof comment, comment},
        {0x51520002, sizeof counters, counters},
        {0x51520001, sizeof counters, counters},        // a second stream of one type: left out
        {kThreadListStream, sizeof counters, counters}, // the dumper's own type: left out
    };
    StreamingDumper dumper({4, streams});
    // This test enters the writer directly instead of through RunGuarded, so it makes the
    // preparation itself before it writes.
    Vorn::CMiniDumper::PrepareForFaults();
    Vorn::FaultRecord fault;
#ifdef _WIN32
    CONTEXT context{};
    // Takes the registers of this running thread; no fault has happened, and the exception record
    // is filled in by hand.
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = Vorn::kCppExceptionCode;
    EXCEPTION_POINTERS pointers{&record, &context};
    fault.exception = &pointers;
#else
    ucontext_t context{};
    getcontext(&context);
    fault.context = &context;
    fault.exceptionCode = Vorn::kCppExceptionCode;
#endif
    EXPECT_EQ(dumper.WriteNow(fault), Vorn::kExceptionExecuteHandler);

    const fs::path file = OnlyDumpOf(CurrentThreadId());
    ASSERT_FALSE(file.empty());
#ifdef _WIN32
    const RecordedDump dump = ReadRecordedDump(file);
    ASSERT_EQ(dump.record.userStreamCount, 2u);
    EXPECT_EQ(dump.record.streamTypes[0], 0x51520001u);
    EXPECT_EQ(dump.record.streamTypes[1], 0x51520002u);
    EXPECT_EQ(dump.record.streamSizes[0], sizeof comment);
    EXPECT_EQ(dump.record.streamSizes[1], sizeof counters);
    // The comment's 29 bytes, zero included, and the 5 counters follow one another without
    // padding, 34 bytes in all.
    EXPECT_EQ(dump.streams, std::string(comment, sizeof comment) +
                                std::string(reinterpret_cast<const char*>(counters), sizeof counters));
    EXPECT_EQ(dump.record.exceptionThreadId, static_cast<uint32_t>(CurrentThreadId()));
#else
    const MinidumpReader dump(file);
    // This also shows that the second stream of type 0x51520001 was left out, since ExpectWhole
    // refuses a type that occurs twice.
    ASSERT_NO_FATAL_FAILURE(dump.ExpectWhole());
    const auto first = dump.Find(0x51520001);
    const auto second = dump.Find(0x51520002);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(dump.Bytes(first->rva, first->size), std::string(comment, sizeof comment));
    EXPECT_EQ(dump.Bytes(second->rva, second->size),
              std::string(reinterpret_cast<const char*>(counters), sizeof counters));
    // If the user's stream had taken the place of the thread list, the counters would be read as
    // its entries. Finding this thread's id shows that the dumper's own list is the one written.
    const auto threads = dump.Find(kThreadListStream);
    ASSERT_TRUE(threads);
    std::vector<uint32_t> threadIds;
    for (uint32_t i = 0; i < dump.Read<uint32_t>(threads->rva); ++i)
        threadIds.push_back(dump.Read<uint32_t>(threads->rva + 4 + i * 48));
    EXPECT_THAT(threadIds, testing::Contains(static_cast<uint32_t>(CurrentThreadId())));
#endif
}

TEST_F(CMiniDumperDump, ExecutableNameThatDoesNotFitGivesTheShortNameInTheSameFolder)
{
    // Room for the folder and the short name, not for the executable's name besides.
    constexpr size_t kFolderLength = 225;
    const std::string base = m_folder.Path().string() + Vorn::kPathSeparator;
    ASSERT_LT(base.size() + 1, kFolderLength);
    const fs::path inner = m_folder.Path() / std::string(kFolderLength - base.size() - 1, 'a');
    fs::create_directories(inner);
    const std::string folder = inner.string() + Vorn::kPathSeparator;
    Vorn::CMiniDumper::SetDumpFolderForTesting(folder.c_str());

    const BodyRun run = CrashOnWorker(QuillrunDumpProbeWriteNull);

    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(inner))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex(std::to_string(run.threadId) + R"(_\d{8}_\d+\.dmp)")))
        << names[0];
    ExpectDumpOfThread(inner / names[0], run.threadId);
}

// A dump that cannot be made in the executable's folder (an installed program's) goes to the fallback folder, made
// for it; the handler is told its path once, on the faulted thread, after the guard recovered. A dump made beside
// the executable tells nothing.
struct RelocationReport {
    int count = 0;
    std::string path;
    pid_t threadId = 0;
};
RelocationReport g_relocation;

void RecordRelocation(const char* path)
{
    ++g_relocation.count;
    g_relocation.path = path;
    g_relocation.threadId = CurrentThreadId();
}

class CMiniDumperFallback : public CMiniDumperDump {
protected:
    void SetUp() override
    {
        g_relocation = {};
        Vorn::CMiniDumper::SetDumpFolderForTesting((m_folder.Path() / "missing").string().c_str());
        Vorn::CMiniDumper::SetFallbackFolder((m_folder.Path() / "Log").string().c_str());
        Vorn::SetRelocatedDumpHandler(RecordRelocation);
    }
    void TearDown() override
    {
        Vorn::SetRelocatedDumpHandler(nullptr);
        Vorn::CMiniDumper::SetFallbackFolder(nullptr);
        CMiniDumperDump::TearDown();
    }
};

TEST_F(CMiniDumperFallback, ADumpTheExecutablesFolderTakesNoneOfGoesToTheLogFolderAndIsTold)
{
    const BodyRun run = CrashOnWorker(QuillrunDumpProbeWriteNull);
    const fs::path log = m_folder.Path() / "Log";
    ASSERT_TRUE(fs::is_directory(log));
    const std::vector<fs::path> dumps = DumpsOfThread(log, run.threadId);
    ASSERT_EQ(dumps.size(), 1u);
    ExpectDumpOfThread(dumps.front(), run.threadId);
    EXPECT_EQ(g_relocation.count, 1);
    EXPECT_EQ(fs::path(g_relocation.path), dumps.front());
    EXPECT_EQ(g_relocation.threadId, run.threadId);
    EXPECT_FALSE(fs::exists(m_folder.Path() / "missing"));
#ifndef _WIN32
    struct stat status {};
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(dumps.front().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
#endif

    // Once the executable's folder takes dumps again, they go there and nothing is told.
    Vorn::CMiniDumper::SetDumpFolderForTesting(m_folder.Path().string().c_str());
    const BodyRun beside = CrashOnWorker(QuillrunDumpProbeWriteNull);
    EXPECT_EQ(DumpsOfThread(m_folder.Path(), beside.threadId).size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(log), {}), 1);
    EXPECT_EQ(g_relocation.count, 1);
}

#ifndef _WIN32
TEST_F(CMiniDumperDump, DumpIsTheUsersAlone)
{
    const BodyRun run = CrashOnWorker(QuillrunDumpProbeWriteNull);
    const fs::path file = OnlyDumpOf(run.threadId);
    ASSERT_FALSE(file.empty());
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}
#endif

// The process ends when no dump can be written; these run in a child process.
constexpr char kFolderVariable[] = "QUILLRUN_DUMP_FAILURE_FOLDER";

// On one line: the system's texts of errors on Windows end in a line break.
// Called where nothing may be allocated: from a signal handler on POSIX systems.
void ShowMessage(const char* text)
{
    char line[1024];
    size_t length = 0;
    // One place is kept for the terminating zero, so at most 1023 characters are copied and the
    // rest is dropped.
    for (; text[length] != '\0' && length + 1 < sizeof line; ++length)
        line[length] = text[length] == '\r' || text[length] == '\n' ? ' ' : text[length];
    line[length] = '\0';
    std::fprintf(stderr, "message handler: %s\n", line);
}

// One way to keep a dump from being written. The message is a piece of a regular expression and
// not a literal text, so its parentheses have to be escaped.
struct FailureCase {
    const char* name;
    // Runs in the child before the crash; folder is shared by the test and its child.
    void (*prepare)(const std::string& folder);
    const char* message;
    const char* dumpFolder = "/missing/"; // below the test's folder, where the dump is made (Windows cases)
    bool partialFileLeft = false;         // what was written stays on disk (Windows cases)
};

void PointAtAMissingFolder(const std::string& folder)
{
    // The folder is never created, so creating the dump file in it must fail.
    Vorn::CMiniDumper::SetDumpFolderForTesting(Native(folder + "/missing").c_str());
}

// The fallback folder is below a folder that is missing too, so it cannot be made: the last place tried is told.
void PointBothAtMissingFolders(const std::string& folder)
{
    PointAtAMissingFolder(folder);
    Vorn::CMiniDumper::SetFallbackFolder(Native(folder + "/missing/Log").c_str());
}

class CMiniDumperFailureDeathTest : public testing::TestWithParam<FailureCase> {};

#ifdef _WIN32

// GoogleTest's regular expressions on Windows are its own small kind: a literal text has each punctuation mark
// escaped.
std::string Literal(const std::string& text)
{
    std::string pattern;
    for (const char c : text) {
        // The cast is needed, because ispunct has no defined result for a negative char.
        if (std::ispunct(static_cast<unsigned char>(c)))
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

TEST_P(CMiniDumperFailureDeathTest, ReportsTheFileAndTheErrorThenEndsWithStatusOne)
{
    // In this style the child starts the program anew and runs the test up to the death statement.
    // Whatever stands before that statement runs twice and has to come out the same both times.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: it takes the parent's folder from the environment.
    const char* shared = std::getenv(kFolderVariable);
    // Filled only in the parent, which alone creates and removes the folder; the child must leave
    // it for the parent to look into.
    std::optional<TemporaryFolder> owned;
    if (!shared)
        owned.emplace();
    const std::string folder = shared ? shared : owned->Path().string();
    // Must come before EXPECT_EXIT, since the child takes over the environment at its start.
    _putenv_s(kFolderVariable, folder.c_str());

    // The system's text for the error comes last; the handler's copy of the message is on one line.
    const std::string dumpName = Literal(ExecutablePath().filename().string()) + R"(_\d+_\d+_\d+\.dmp)";
    const std::string text = "DumpFile '" + Literal(Native(folder + GetParam().dumpFolder)) + dumpName + "' " +
                             GetParam().message + R"( Failed \(Error )";
    EXPECT_EXIT(
        {
            Vorn::SetFatalMessageHandler(ShowMessage);
            GetParam().prepare(folder);
            CrashOnWorker(QuillrunDumpProbeWriteNull);
        },
        testing::ExitedWithCode(1), "message handler: " + text + ".+\\)");

    _putenv_s(kFolderVariable, "");
    if (GetParam().partialFileLeft && !shared) {
        std::vector<uintmax_t> sizes;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            sizes.push_back(entry.file_size());
        // The library stopped after half a record. Exactly one file must be left, and it must hold
        // exactly those bytes.
        EXPECT_THAT(sizes, testing::ElementsAre(sizeof(FakeDbgHelp::Record) / 2));
    }
}

// The stand-in for DbgHelp writes half a record, then fails as a full disk would.
void FailHalfway(const std::string& folder)
{
    Vorn::CMiniDumper::SetDumpFolderForTesting(folder.c_str());
    // The library takes this order from the environment. The call runs in the child, so the
    // parent's environment and the later tests are not affected.
    _putenv_s(FakeDbgHelp::kFailVariable, "1");
}

INSTANTIATE_TEST_SUITE_P(Cases, CMiniDumperFailureDeathTest,
                         testing::Values(FailureCase{"FolderMissing", PointAtAMissingFolder, "Create"},
                                         FailureCase{"FallbackFolderUnusableToo", PointBothAtMissingFolders, "Create",
                                                     "/missing/Log/"},
                                         FailureCase{"WriteFails", FailHalfway, "Save", "/", true}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Runs program with arguments, its output into output; gives its exit status.
DWORD RunProgram(const fs::path& program, const std::wstring& arguments, const fs::path& output)
{
    // The last field makes the handle inheritable; without it the child could not write to the
    // file.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE outputFile = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(outputFile, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outputFile;
    startup.hStdError = outputFile;
    // CreateProcessW may change the command line in place, so it gets the string's own buffer. The
    // quotes keep a path with spaces together as one argument.
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + arguments;
    PROCESS_INFORMATION child{};
    const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &child);
    // The child holds a handle of its own. This one is closed before the early return, so it is
    // closed in either case.
    CloseHandle(outputFile);
    EXPECT_TRUE(started);
    // The value returned here differs from the 0 and 1 that the callers expect, so a child that
    // did not start fails their checks as well.
    if (!started)
        return ~0u;
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = ~0u;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return status;
}

// Runs a copy of this program with only the current test in it, and variable set in its environment.
DWORD RunCopy(const fs::path& program, const fs::path& output, const char* variable)
{
    // The filter is the full name of the running test with its parameter, so the copy runs just
    // this one case.
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string(test.test_suite_name()) + "." + test.name();
    // The copy knows by this variable that it is the child. Without it, the copy would run the
    // parent's part and start a copy in its turn.
    _putenv_s(variable, "1");
    const DWORD status = RunProgram(program, L"--gtest_filter=" + fs::path(filter).wstring(), output);
    _putenv_s(variable, "");
    return status;
}

// Set in a copy of this program that the test below starts.
constexpr char kLibraryChildVariable[] = "QUILLRUN_DUMP_LIBRARY_CHILD";

struct LibraryCase {
    const char* name;
    const char* folder; // of the DBGHELP.DLL to put beside the copy, in the test program's folder
    const char* message;
};

class CMiniDumperLibrary : public testing::TestWithParam<LibraryCase> {};

// A copy of this program beside a DBGHELP.DLL that is not DbgHelp. The writer looks beside the executable first
// and takes the library it finds there; none of these can write the dump, so the process ends with the message.
// Wine takes its own DbgHelp before any other unless WINEDLLOVERRIDES holds dbghelp=n,b.
TEST_P(CMiniDumperLibrary, TheOneBesideTheExecutableIsTheOneTaken)
{
    // The child's part. The crash is expected to end the process with status 1, so reaching the
    // line after it is itself a failure.
    if (std::getenv(kLibraryChildVariable)) {
        Vorn::SetFatalMessageHandler(ShowMessage);
        CrashOnWorker(QuillrunDumpProbeWriteNull);
        ADD_FAILURE() << "the process went on";
        return;
    }
    const TemporaryFolder folder;
    const fs::path program = folder.Path() / ExecutablePath().filename();
    // The copy gets a new folder to itself, so any .dmp file found there later comes from its
    // crash.
    fs::copy_file(ExecutablePath(), program);
    fs::copy_file(ExecutablePath().parent_path() / GetParam().folder / "DBGHELP.dll", folder.Path() / "DBGHELP.DLL");

    const fs::path output = folder.Path() / "output.txt";
    const DWORD status = RunCopy(program, output, kLibraryChildVariable);

    EXPECT_EQ(status, 1u);
    std::ifstream in(output, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, HasSubstr(std::string(GetParam().message) + "\n"));
    EXPECT_THAT(text, HasSubstr(std::string("message handler: ") + GetParam().message));
    // The process must end without leaving even an unfinished dump.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().extension(), ".dmp") << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, CMiniDumperLibrary,
    testing::Values(LibraryCase{"WithoutMiniDumpWriteDump", "dbghelp-old", "DBGHELP.DLL is Old version."},
                    LibraryCase{"ThatDoesNotLoad", "dbghelp-refusing", "DBGHELP.DLL is not find."}),
    [](const testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

// The system's DbgHelp, found by name: a copy of the faulting-worker program (tests/windows) in a folder without a
// DBGHELP.DLL, where one worker thread faults. The process goes on; the dump lies beside that copy under the name
// the writer gives it, and is a minidump of the fault. One real dump only: Wine's DbgHelp takes seconds for one.
TEST(CMiniDumperRealDbgHelp, OneFaultingWorkerLeavesADumpBesideTheExecutable)
{
    const TemporaryFolder folder;
    const fs::path program = folder.Path() / "quillrun_faulting_worker.exe";
    fs::copy_file(ExecutablePath().parent_path() / program.filename(), program);
    const fs::path output = folder.Path() / "output.txt";
    // Taken before the program starts, so the dump's date cannot be earlier than the day this
    // gives.
    const long long before = static_cast<long long>(std::time(nullptr));
    EXPECT_EQ(RunProgram(program, {}, output), 0u);

    std::ifstream in(output, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch found;
    // The fault happens in another process, so its thread id is known only from what that program
    // prints.
    ASSERT_TRUE(std::regex_search(text, found, std::regex(R"(faulted thread (\d+))"))) << text;
    const uint32_t threadId = static_cast<uint32_t>(std::stoul(found[1]));

    std::vector<fs::path> dumps;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path().extension() == ".dmp")
            dumps.push_back(entry.path());
    }
    ASSERT_EQ(dumps.size(), 1u) << text;
    const std::string name = dumps[0].filename().string();
    std::smatch parts;
    // The milliseconds follow the six digits of the time without padding: one to three digits,
    // where 0 is allowed but a leading zero as in 07 is not.
    ASSERT_TRUE(std::regex_match(
        name, parts, std::regex(R"(quillrun_faulting_worker\.exe_(\d+)_(\d{8})_(\d{6})(0|[1-9]\d{0,2})\.dmp)")))
        << name;
    EXPECT_EQ(parts[1], std::to_string(threadId));
    std::tm local{};
    const time_t beforeTime = static_cast<time_t>(before);
    localtime_s(&local, &beforeTime);
    char day[9];
    std::strftime(day, sizeof day, "%Y%m%d", &local);
    // Compared as text, which works because date and time have fixed widths and put the largest
    // unit first. The bound is the start of the day on which the test began, so a run across
    // midnight passes too.
    EXPECT_GE(parts[2].str() + parts[3].str(), std::string(day) + "000000");

    const MinidumpReader dump(dumps[0]);
    ASSERT_NO_FATAL_FAILURE(dump.ExpectWhole());
    const auto system = dump.Find(kSystemInfoStream);
    ASSERT_TRUE(system);
    EXPECT_EQ(dump.Read<uint16_t>(system->rva), 9);       // AMD64
    EXPECT_EQ(dump.Read<uint32_t>(system->rva + 20), 2u); // Windows NT
    const auto exception = dump.Find(kExceptionStream);
    ASSERT_TRUE(exception);
    EXPECT_EQ(dump.Read<uint32_t>(exception->rva), threadId);
    EXPECT_EQ(dump.Read<uint32_t>(exception->rva + 8), static_cast<uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    // The address in the exception record; below it must fall within the module of the program
    // itself.
    const uint64_t faultAddress = dump.Read<uint64_t>(exception->rva + 24);
    const auto threads = dump.Find(kThreadListStream);
    ASSERT_TRUE(threads);
    std::vector<uint32_t> threadIds;
    for (uint32_t i = 0; i < dump.Read<uint32_t>(threads->rva); ++i)
        threadIds.push_back(dump.Read<uint32_t>(threads->rva + 4 + i * 48));
    EXPECT_THAT(threadIds, testing::Contains(threadId));
    const auto modules = dump.Find(kModuleListStream);
    ASSERT_TRUE(modules);
    bool programFound = false;
    for (uint32_t i = 0; i < dump.Read<uint32_t>(modules->rva); ++i) {
        const uint32_t module = modules->rva + 4 + i * 108;
        if (dump.String(dump.Read<uint32_t>(module + 20)) != program.string())
            continue;
        programFound = true;
        const uint64_t base = dump.Read<uint64_t>(module);
        EXPECT_LE(base, faultAddress);
        EXPECT_LT(faultAddress, base + dump.Read<uint32_t>(module + 8));
    }
    EXPECT_TRUE(programFound) << "no module named " << program;
}

#else

void LimitTheFileSize(const std::string& folder)
{
    Vorn::CMiniDumper::SetDumpFolderForTesting(folder.c_str());
    // Writing past the limit then fails with EFBIG instead of raising SIGXFSZ.
    signal(SIGXFSZ, SIG_IGN);
    // The file can still be created, but the dump outgrows 1024 bytes while it is written. An
    // ordinary process cannot raise a lowered hard limit again, so this belongs in the child only.
    const rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// The folder that a death test shares with its child, which runs the test again from the start and takes the
// parent's folder from the environment.
class SharedFolder {
public:
    SharedFolder()
    {
        if (const char* shared = std::getenv(kFolderVariable)) {
            m_path = shared;
        } else {
            m_owned.emplace();
            m_path = m_owned->Path().string();
            // Set in the constructor, so a SharedFolder has to be made before the death statement
            // that starts the child.
            setenv(kFolderVariable, m_path.c_str(), 1);
        }
    }
    ~SharedFolder()
    {
        if (m_owned)
            unsetenv(kFolderVariable);
    }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    // Empty in the child, so only the parent removes the folder and unsets the variable.
    std::optional<TemporaryFolder> m_owned;
    std::string m_path;
};

TEST_P(CMiniDumperFailureDeathTest, ReportsTheFileAndTheErrorThenEndsWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SharedFolder shared;
    const std::string& folder = shared.Path();

    const std::string dumpName =
        fs::read_symlink("/proc/self/exe").filename().string() + R"(_[0-9]+_[0-9]{8}_[0-9]+\.dmp)";
    const std::string text = "DumpFile '" + folder + GetParam().dumpFolder + dumpName + "' " + GetParam().message;
    EXPECT_EXIT(
        {
            Vorn::SetFatalMessageHandler(ShowMessage);
            GetParam().prepare(folder);
            CrashOnWorker(QuillrunDumpProbeWriteNull);
        },
        testing::ExitedWithCode(1), text + "\nmessage handler: " + text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CMiniDumperFailureDeathTest,
    testing::Values(FailureCase{"FolderMissing", PointAtAMissingFolder,
                                R"(Create Failed \(Error No such file or directory\))"},
                    FailureCase{"FallbackFolderUnusableToo", PointBothAtMissingFolders,
                                R"(Create Failed \(Error No such file or directory\))", "/missing/Log/"},
                    FailureCase{"FileTooLarge", LimitTheFileSize, R"(Save Failed \(Error File too large\))", "/"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A text to be matched as it is by a POSIX regular expression.
std::string Literal(const std::string& text)
{
    std::string pattern;
    for (const char c : text) {
        // Each character with a meaning in the pattern gets a backslash, so "a.b" becomes "a\.b"
        // and does not match "axb".
        if (std::strchr("\\^$.|?*+()[]{}", c))
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// A dump path that does not fit its buffer is not made cut, which could put it into another folder.
TEST(CMiniDumperRefusalDeathTest, FolderLongerThanTheBufferIsNotUsedCut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SharedFolder shared;
    // Two folders of 200 letters, because a single name of 400 would exceed the 255 bytes that
    // common Linux file systems allow.
    const fs::path outer = fs::path(shared.Path()) / std::string(200, 'a');
    const fs::path inner = outer / std::string(200, 'b');
    fs::create_directories(inner);
    const std::string folder = inner.string() + "/";
    // The buffer's size counts the terminating zero, so the message shows one character less than
    // kMaxPath.
    const std::string cut = folder.substr(0, Vorn::_private::kMaxPath - 1);
    const std::string text = "DumpFile '" + Literal(cut) + R"(' Create Failed \(Error File name too long\))";
    EXPECT_EXIT(
        {
            Vorn::SetFatalMessageHandler(ShowMessage);
            Vorn::CMiniDumper::SetDumpFolderForTesting(folder.c_str());
            CrashOnWorker(QuillrunDumpProbeWriteNull);
        },
        testing::ExitedWithCode(1), text + "\nmessage handler: " + text);
    // A file made under the cut path could lie beside the inner folder instead of in it, so both
    // places are checked.
    EXPECT_EQ(std::distance(fs::directory_iterator(outer), {}), 1); // the inner folder alone
    EXPECT_TRUE(fs::is_empty(inner));
}

// Links to a file of the user's at every name a dump of this thread can take in the next seconds.
void PlantLinksAtTheDumpNames(const std::string& folder, const fs::path& target)
{
    // The file names hold local time, so the offset from UTC in seconds is needed as well.
    const long offset = [] {
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        return local.tm_gmtoff;
    }();
    const std::string executable = ExecutablePath().filename().string();
    const time_t start = time(nullptr);
    // Three seconds of 1000 milliseconds make 3000 links. The dump must be written within that
    // span; its name is then taken, whichever millisecond it falls in.
    for (time_t second = start; second < start + 3; ++second) {
        for (long millisecond = 0; millisecond < 1000; ++millisecond) {
            char path[Vorn::_private::kMaxPath];
            // The names come from the same function that the dumper's path tests check. They hold
            // the id of the calling thread, so the dump has to be written on this thread too.
            ASSERT_TRUE(
                Vorn::_private::FormatDumpPath(path, sizeof path, folder.c_str(), executable.c_str(), CurrentThreadId(),
                                               Vorn::_private::ToLocalTime(second, millisecond * 1000000, offset)));
            fs::create_symlink(target, path);
        }
    }
}

TEST(CMiniDumperRefusalDeathTest, FileAtTheDumpNameIsNotOverwritten)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SharedFolder shared;
    const std::string folder = shared.Path() + "/";
    const fs::path victim = fs::path(shared.Path()) / "victim";
    std::ofstream(victim) << "the user's own";
    // Writes the dump on this thread instead of calling CrashOnWorker: the links are named after a
    // thread id, and that of a new worker would not be known beforehand.
    EXPECT_EXIT(
        {
            Vorn::SetFatalMessageHandler(ShowMessage);
            Vorn::CMiniDumper::SetDumpFolderForTesting(folder.c_str());
            Vorn::CMiniDumper::PrepareForFaults();
            PlantLinksAtTheDumpNames(folder, victim);
            ucontext_t context{};
            getcontext(&context);
            Vorn::FaultRecord fault;
            fault.context = &context;
            fault.exceptionCode = Vorn::kCppExceptionCode;
            StreamingDumper dumper({0, nullptr});
            dumper.WriteNow(fault);
        },
        testing::ExitedWithCode(1), R"(' Create Failed \(Error File exists\))");
    // Reads the file that the links point at. A writer that followed a link would have replaced
    // the text.
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own");
}

TEST(CMiniDumperLldb, BacktraceNamesTheFaultingFunction)
{
    if (std::system("command -v lldb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "lldb is not installed";
    // A fault shows the function that faulted; an escaped exception the guard that caught it.
    const std::pair<void (*)(void*), const char*> cases[] = {{QuillrunDumpProbeWriteNull, "QuillrunDumpProbeWriteNull"},
                                                             {QuillrunDumpProbeThrow, "RunGuarded"}};
    for (const auto& [body, expected] : cases) {
        const TemporaryFolder folder;
        // There is no fixture here to manage the setting, so the loop sets it and clears it right
        // after the crash, before a failing check can leave the test.
        Vorn::CMiniDumper::SetDumpFolderForTesting(folder.Path().c_str());
        const BodyRun run = CrashOnWorker(body);
        Vorn::CMiniDumper::SetDumpFolderForTesting(nullptr);
        const std::vector<fs::path> dumps = DumpsOfThread(folder.Path(), run.threadId);
        ASSERT_EQ(dumps.size(), 1u);

        // timeout ends a hanging debugger with a nonzero status, which the check below reports.
        // Its error output is joined in, so that a failure shows it.
        const std::string command = "timeout 60 lldb -b -c '" + dumps.front().string() + "' -o bt 2>&1";
        std::string output;
        // Stays at -1 if popen fails, so the check for 0 fails as well.
        int status = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                output.append(buffer, got);
            status = pclose(pipe);
        }
        EXPECT_EQ(status, 0) << output;
        EXPECT_THAT(output, HasSubstr(expected)) << output;
    }
}

#endif

// The time's values are year, month, day, hour, minute, second and millisecond, in this order.
struct DumpPathCase {
    const char* name;
    Vorn::_private::LocalTime time;
    const char* expected;
};

class DumpPathFormat : public testing::TestWithParam<DumpPathCase> {};

TEST_P(DumpPathFormat, FolderExecutableThreadDateAndTimeWithUnpaddedMilliseconds)
{
    char path[Vorn::_private::kMaxPath];
    // The milliseconds are put after the seconds without padding: 15:30:45 with 7 gives 1530457,
    // with 0 it gives 1530450, and midnight with 10 gives 00000010.
    EXPECT_TRUE(Vorn::_private::FormatDumpPath(path, sizeof path, "/opt/quillrun/", "Quillrun", 2345, GetParam().time));
    EXPECT_STREQ(path, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Times, DumpPathFormat,
    testing::Values(
        DumpPathCase{
            "SevenMilliseconds", {2011, 3, 3, 15, 30, 45, 7}, "/opt/quillrun/Quillrun_2345_20110303_1530457.dmp"},
        DumpPathCase{"NoMilliseconds", {2011, 3, 3, 15, 30, 45, 0}, "/opt/quillrun/Quillrun_2345_20110303_1530450.dmp"},
        DumpPathCase{"ThreeDigitMilliseconds",
                     {2024, 12, 31, 23, 59, 59, 999},
                     "/opt/quillrun/Quillrun_2345_20241231_235959999.dmp"},
        DumpPathCase{"Midnight", {2000, 1, 1, 0, 0, 0, 10}, "/opt/quillrun/Quillrun_2345_20000101_00000010.dmp"}),
    [](const testing::TestParamInfo<DumpPathCase>& info) { return std::string(info.param.name); });

TEST(DumpPath, PathThatDoesNotFitIsCutInsideItsBuffer)
{
    const std::string folder = "/" + std::string(300, 'f') + "/";
    // The 16 bytes beyond the size passed on keep their '#' unless the function writes past its
    // limit.
    char path[Vorn::_private::kMaxPath + 16];
    std::memset(path, '#', sizeof path);
    EXPECT_FALSE(Vorn::_private::FormatDumpPath(path, Vorn::_private::kMaxPath, folder.c_str(), "Quillrun", 1,
                                                {2011, 3, 3, 15, 30, 45, 7}));
    EXPECT_EQ(std::string(path), folder.substr(0, Vorn::_private::kMaxPath - 1));
    EXPECT_EQ(std::string(path + Vorn::_private::kMaxPath, 16), std::string(16, '#'));
}

TEST(DumpPath, NameThatDoesNotFitLeavesOutTheExecutablesName)
{
    // The folder takes 232 characters. The short name has 25 and brings the path to 257, while
    // "Quillrun_" in front would make it 266. The test relies on a buffer that holds the first but
    // not the second.
    const std::string folder = "/" + std::string(230, 'f') + "/";
    char path[Vorn::_private::kMaxPath];
    EXPECT_TRUE(Vorn::_private::FormatDumpPath(path, sizeof path, folder.c_str(), "Quillrun", 2345,
                                               {2011, 3, 3, 15, 30, 45, 7}));
    EXPECT_EQ(std::string(path), folder + "2345_20110303_1530457.dmp");
}

TEST(DumpPath, FolderIsThePathUpToItsLastSeparator)
{
    // Without a separator the folder is empty; with one at the end, the whole path is the folder
    // and the file name is empty.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/local/bin/Quillrun", "/usr/local/bin/"}, {"/Quillrun", "/"}, {"Quillrun", ""}, {"/opt/q/", "/opt/q/"}};
    for (const auto& [path, folder] : cases) {
        const std::string nativePath = Native(path);
        char text[Vorn::_private::kMaxPath];
        Vorn::_private::CopyFolderOf(nativePath.c_str(), text, sizeof text);
        EXPECT_EQ(text, Native(folder)) << nativePath;
        // The file name must begin exactly where the folder ends. Native swaps characters one for
        // one, so the folder's length is the same on each system.
        EXPECT_STREQ(Vorn::_private::FileNameOf(nativePath.c_str()), nativePath.c_str() + folder.size()) << nativePath;
    }
}

#ifndef _WIN32

TEST(DumpPath, ExecutablePathIsReadAndCutToItsBuffer)
{
    const std::string executable = fs::read_symlink("/proc/self/exe").string();
    char full[Vorn::_private::kMaxPath];
    ASSERT_LT(executable.size(), sizeof full);
    // The length given back leaves out the terminating zero.
    EXPECT_EQ(Vorn::_private::ReadExecutablePath(full, sizeof full), executable.size());
    EXPECT_EQ(full, executable);

    char small[9];
    std::memset(small, '#', sizeof small);
    // Of the 8 bytes passed on, 7 take characters and one the zero; the ninth byte shows a write
    // past them.
    EXPECT_EQ(Vorn::_private::ReadExecutablePath(small, 8), 7u);
    EXPECT_EQ(std::string(small), executable.substr(0, 7));
    EXPECT_EQ(small[8], '#');
}

TEST(DumpPath, DeletedMarkOfAnUpdatedExecutableIsStripped)
{
    // Linux adds " (deleted)" to the target of /proc/self/exe once the running file has been
    // removed or replaced. Only one mark is taken off, and only with its space, so a file whose
    // own name ends that way keeps it.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/Quillrun (deleted)", "/usr/bin/Quillrun"},
        {"/usr/bin/Quillrun", "/usr/bin/Quillrun"},
        {"/opt/q/Quillrun (deleted) (deleted)", "/opt/q/Quillrun (deleted)"},
        {"/opt/q/Quillrun(deleted)", "/opt/q/Quillrun(deleted)"},
        {" (deleted)", ""},
        {"deleted)", "deleted)"},
        {"", ""},
    };
    for (const auto& [reading, path] : cases) {
        char text[Vorn::_private::kMaxPath];
        // The extra byte brings the terminating zero along, since the function shortens the text
        // in place.
        std::memcpy(text, reading.c_str(), reading.size() + 1);
        EXPECT_EQ(Vorn::_private::StripDeletedMark(text, reading.size()), path.size()) << reading;
        EXPECT_EQ(std::string(text), path) << reading;
    }
}

TEST(LocalTime, AgreesWithTheCLibraryAcrossCenturiesAndOffsets)
{
    // UTC, nine hours east, five hours west, and five and a half hours east for an offset that is
    // not a whole hour.
    const long offsets[] = {0, 9 * 3600, -5 * 3600, 5 * 3600 + 1800};
    // The second before 1970 tests negative instants. The year 2000 has a leap day because 400
    // divides it; 2100 and 1900 have none.
    const int64_t instants[] = {0,          -1, 951782400 /* 2000-02-29 */, 1299166245, 4107542400 /* 2100-03-01 */,
                                -2208988800 /* 1900-01-01 */};
    for (const long offset : offsets) {
        std::vector<int64_t> seconds(std::begin(instants), std::end(instants));
        // Covers about 1874 to 2128 in steps of some 90 days. The step is not a whole number of
        // days, so the time of day changes as well.
        for (int64_t step = -3'000'000'000LL; step < 5'000'000'000LL; step += 7'777'777)
            seconds.push_back(step);
        for (const int64_t second : seconds) {
            // With the offset already added, gmtime_r gives the local time without regard to the
            // time zone of the process.
            const time_t shifted = static_cast<time_t>(second + offset);
            std::tm expected{};
            ASSERT_TRUE(gmtime_r(&shifted, &expected));
            const Vorn::_private::LocalTime time = Vorn::_private::ToLocalTime(second, 345'678'901, offset);
            ASSERT_EQ(time.year, expected.tm_year + 1900) << second << " " << offset;
            ASSERT_EQ(time.month, expected.tm_mon + 1) << second << " " << offset;
            ASSERT_EQ(time.day, expected.tm_mday) << second << " " << offset;
            ASSERT_EQ(time.hour, expected.tm_hour) << second << " " << offset;
            ASSERT_EQ(time.minute, expected.tm_min) << second << " " << offset;
            ASSERT_EQ(time.second, expected.tm_sec) << second << " " << offset;
            // The 345,678,901 nanoseconds are cut to 345 milliseconds and not rounded up to 346.
            ASSERT_EQ(time.millisecond, 345);
        }
    }
}

TEST(ErrorText, IsTheSystemsTextForTheErrorsItKnows)
{
    for (const int error : {EPERM, ENOENT, EIO, EACCES, EEXIST, ENOTDIR, EISDIR, ENFILE, EMFILE, EFBIG, ENOSPC, EROFS,
                            ENAMETOOLONG, EDQUOT}) {
        ASSERT_NE(Vorn::_private::ErrorText(error), nullptr) << error;
        // strerror is the reference here, but it is not among the functions that POSIX lets a
        // signal handler call.
        EXPECT_STREQ(Vorn::_private::ErrorText(error), std::strerror(error));
    }
    // An error outside the list gives null, so a caller has to be ready for that.
    EXPECT_EQ(Vorn::_private::ErrorText(EAGAIN), nullptr);
}

#endif

TEST(BoundedText, AppendsWhatFitsAndSaysWhenItCut)
{
    char buffer[12];
    Vorn::_private::BoundedText text(buffer, sizeof buffer);
    // The second argument is a least width filled with zeros, so 7 with 3 becomes 007.
    text.Append("id ").AppendDecimal(42).Append(" ").AppendDecimal(7, 3);
    EXPECT_STREQ(text.Text(), "id 42 007");
    EXPECT_FALSE(text.WasCut());
    // Twelve bytes hold eleven characters and the zero. Nine are taken, so only "xy" still fits.
    text.Append("xyz");
    EXPECT_STREQ(buffer, "id 42 007xy");
    EXPECT_TRUE(text.WasCut());
    // The largest 64-bit number has 20 digits, and the buffer is already full, so the length stays
    // at 11.
    text.AppendDecimal(18'446'744'073'709'551'615ULL);
    EXPECT_EQ(text.Length(), sizeof buffer - 1);
}

} // namespace
