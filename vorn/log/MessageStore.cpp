// SPDX-License-Identifier: MIT
#include "vorn/log/MessageStore.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace Vorn {

namespace {

constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kAlignment = alignof(std::max_align_t);
// Empty blocks kept beyond this many go back to the heap.
constexpr size_t kMaxSpareBlocks = 16;

struct Block {
    // Messages not yet freed, plus one while a producer thread still carves from the block.
    std::atomic<size_t> Live{1};
    size_t Used = 0; // touched by the carving thread only
    Block* NextSpare = nullptr;
    bool Oversized = false; // holds one message too large for a block, and goes back to the heap
};

// Every allocation starts with its block, so that any thread can free it.
struct alignas(kAlignment) Header {
    Block* Owner;
};

constexpr size_t kDataOffset = (sizeof(Block) + kAlignment - 1) / kAlignment * kAlignment;
constexpr size_t kCapacity = kBlockBytes - kDataOffset;

// Never destroyed: threads may free messages while the program's static objects are being torn down.
std::mutex& SpareLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
Block* g_spares = nullptr;
size_t g_spareCount = 0;

char* DataOf(Block* block)
{
    return reinterpret_cast<char*>(block) + kDataOffset;
}

Block* TakeBlock()
{
    {
        std::lock_guard lock(SpareLock());
        if (Block* block = g_spares) {
            g_spares = block->NextSpare;
            --g_spareCount;
            block->Live.store(1, std::memory_order_relaxed);
            block->Used = 0;
            block->NextSpare = nullptr;
            return block;
        }
    }
    void* memory = std::malloc(kBlockBytes);
    if (!memory)
        throw std::bad_alloc();
    // Every page is faulted in here, once, rather than one at a time by later log calls. A write to each page
    // does it; a zero fill would not, as the compiler may turn malloc and memset into calloc, which leaves fresh
    // pages untouched.
    auto* bytes = static_cast<volatile char*>(memory);
    for (size_t at = 0; at < kBlockBytes; at += 4096)
        bytes[at] = 0;
    return new (memory) Block;
}

void ReleaseBlock(Block* block) noexcept
{
    if (block->Live.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (!block->Oversized) {
        std::lock_guard lock(SpareLock());
        if (g_spareCount < kMaxSpareBlocks) {
            block->NextSpare = g_spares;
            g_spares = block;
            ++g_spareCount;
            return;
        }
    }
    block->~Block();
    std::free(block);
}

// The block the calling thread carves from; given up when the thread ends.
struct CurrentBlock {
    Block* Carving = nullptr;
    ~CurrentBlock()
    {
        if (Carving)
            ReleaseBlock(Carving);
    }
};
thread_local CurrentBlock t_current;

} // namespace

void* AllocateMessage(size_t size)
{
    const size_t bytes = (sizeof(Header) + size + kAlignment - 1) / kAlignment * kAlignment;
    if (bytes > kCapacity / 4) {
        void* memory = std::malloc(kDataOffset + bytes);
        if (!memory)
            throw std::bad_alloc();
        auto* own = new (memory) Block;
        own->Oversized = true;
        return new (DataOf(own)) Header{own} + 1;
    }
    Block* block = t_current.Carving;
    if (!block || block->Used + bytes > kCapacity) {
        Block* fresh = TakeBlock();
        if (block)
            ReleaseBlock(block);
        t_current.Carving = block = fresh;
    }
    block->Live.fetch_add(1, std::memory_order_relaxed);
    auto* header = new (DataOf(block) + block->Used) Header{block};
    block->Used += bytes;
    return header + 1;
}

void FreeMessage(void* message) noexcept
{
    if (message)
        ReleaseBlock((static_cast<Header*>(message) - 1)->Owner);
}

} // namespace Vorn
