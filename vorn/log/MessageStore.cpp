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
    // Messages not yet freed, plus one while the block is the one messages are carved from.
    std::atomic<size_t> live{1};
    size_t used = 0; // under the store's lock
    Block* nextSpare = nullptr;
    bool oversized = false; // holds one message too large for a block, and goes back to the heap
};

// Every allocation starts with its block, so that any thread can free it.
struct alignas(kAlignment) Header {
    Block* owner;
};

constexpr size_t kDataOffset = (sizeof(Block) + kAlignment - 1) / kAlignment * kAlignment;
constexpr size_t kCapacity = kBlockBytes - kDataOffset;

char* DataOf(Block* block)
{
    return reinterpret_cast<char*>(block) + kDataOffset;
}

// The blocks of the process. Never destroyed: threads may still free messages while the program's static objects
// are being torn down. (No thread-local state either: some runtimes destroy it in an order that cannot be relied on.)
class Store {
public:
    static Store& Instance()
    {
        static auto* store = new Store;
        return *store;
    }

    void* Allocate(size_t bytes)
    {
        std::lock_guard lock(m_lock);
        if (!m_current || m_current->used + bytes > kCapacity) {
            Block* fresh = TakeBlock();
            if (m_current)
                ReleaseLocked(m_current);
            m_current = fresh;
        }
        m_current->live.fetch_add(1, std::memory_order_relaxed);
        void* at = DataOf(m_current) + m_current->used;
        m_current->used += bytes;
        return new (at) Header{m_current} + 1;
    }

    void Release(Block* block) noexcept
    {
        if (block->live.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (block->oversized) {
            Destroy(block);
            return;
        }
        std::lock_guard lock(m_lock);
        KeepOrDestroy(block);
    }

private:
    // A spare block, or a new one.
    Block* TakeBlock()
    {
        if (Block* block = m_spares) {
            m_spares = block->nextSpare;
            --m_spareCount;
            block->live.store(1, std::memory_order_relaxed);
            block->used = 0;
            block->nextSpare = nullptr;
            return block;
        }
        void* memory = std::malloc(kBlockBytes);
        if (!memory)
            throw std::bad_alloc();
        // Every page is faulted in here, once, rather than one at a time by later log calls. A write to each page
        // does it; a zero fill would not, as the compiler may turn malloc and memset into calloc, which leaves
        // fresh pages untouched.
        auto* bytes = static_cast<volatile char*>(memory);
        for (size_t at = 0; at < kBlockBytes; at += 4096)
            bytes[at] = 0;
        return new (memory) Block;
    }

    void ReleaseLocked(Block* block) noexcept
    {
        if (block->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
            KeepOrDestroy(block);
    }

    void KeepOrDestroy(Block* block) noexcept
    {
        if (m_spareCount < kMaxSpareBlocks) {
            block->nextSpare = m_spares;
            m_spares = block;
            ++m_spareCount;
        } else {
            Destroy(block);
        }
    }

    static void Destroy(Block* block) noexcept
    {
        block->~Block();
        std::free(block);
    }

    std::mutex m_lock;
    Block* m_current = nullptr;
    Block* m_spares = nullptr;
    size_t m_spareCount = 0;
};

} // namespace

void* AllocateMessage(size_t size)
{
    const size_t bytes = (sizeof(Header) + size + kAlignment - 1) / kAlignment * kAlignment;
    if (bytes <= kCapacity / 4)
        return Store::Instance().Allocate(bytes);
    void* memory = std::malloc(kDataOffset + bytes);
    if (!memory)
        throw std::bad_alloc();
    auto* own = new (memory) Block;
    own->oversized = true;
    return new (DataOf(own)) Header{own} + 1;
}

void FreeMessage(void* message) noexcept
{
    if (message)
        Store::Instance().Release((static_cast<Header*>(message) - 1)->owner);
}

} // namespace Vorn
