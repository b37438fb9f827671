// SPDX-License-Identifier: MIT
// Windows only: what the recording stand-in for DbgHelp writes into a dump file instead of a minidump, namely the
// arguments that the dump writer gave MiniDumpWriteDump, so that tests see them without waiting for a real dump.
#pragma once

#include <cstdint>

namespace FakeDbgHelp {

inline constexpr char kMagic[8] = {'Q', 'R', 'F', 'A', 'K', 'E', 'D', 'P'};
inline constexpr uint32_t kMaxStreams = 8;
// Set in the environment: the stand-in writes part of a record, then fails with ERROR_DISK_FULL.
inline constexpr char kFailVariable[] = "QUILLRUN_FAKE_DBGHELP_FAIL";

struct Record {
    char magic[8];
    uint32_t processId;        // the process id argument
    uint32_t processIsCurrent; // 1 when the process handle is this process's
    uint32_t dumpType;
    uint32_t callingThreadId; // the thread that called MiniDumpWriteDump
    uint32_t hasException;    // 1 when an exception parameter was given
    uint32_t exceptionThreadId;
    uint32_t clientPointers;
    uint32_t exceptionCode;
    uint64_t exceptionAddress;
    uint64_t rip; // the registers of the exception's context
    uint64_t rsp;
    uint64_t stackLimit; // the calling thread's stack, lowest and one past the highest address
    uint64_t stackBase;
    uint32_t hasCallback;
    uint32_t userStreamCount;
    uint32_t streamTypes[kMaxStreams];
    uint32_t streamSizes[kMaxStreams];
    // The user streams' bytes follow, one after the other.
};

} // namespace FakeDbgHelp
