// SPDX-License-Identifier: MIT
#include "vorn/log/MessageStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Allocation {
    unsigned char* Bytes;
    size_t Size;
    unsigned char Fill;
};

Allocation Make(size_t size, unsigned char fill)
{
    auto* bytes = static_cast<unsigned char*>(Vorn::AllocateMessage(size));
    std::memset(bytes, fill, size);
    return {bytes, size, fill};
}

bool Intact(const Allocation& allocation)
{
    for (size_t i = 0; i < allocation.Size; ++i) {
        if (allocation.Bytes[i] != allocation.Fill)
            return false;
    }
    return reinterpret_cast<uintptr_t>(allocation.Bytes) % alignof(std::max_align_t) == 0;
}

// Messages of every size a log call makes, and some far larger, made on two threads that end before the messages
// are freed, freed in an order of their own on a third while more are made: no message overlaps another, and
// emptied blocks come back into use without disturbing the messages still alive.
TEST(MessageStore, MessagesStayIntactWhileBlocksAreEmptiedAndReused)
{
    std::vector<Allocation> made[2];
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 2; ++producer) {
        producers.emplace_back([&made, producer] {
            std::mt19937 random(static_cast<unsigned>(producer));
            for (int i = 0; i < 6000; ++i) {
                const size_t size = i % 500 == 0 ? 200 * 1024 : 1 + random() % 9000;
                made[producer].push_back(Make(size, static_cast<unsigned char>(i)));
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();

    std::vector<Allocation> alive = made[0];
    alive.insert(alive.end(), made[1].begin(), made[1].end());
    std::mt19937 random(7);
    std::shuffle(alive.begin(), alive.end(), random);
    std::thread([&alive] {
        for (int round = 0; round < 4; ++round) {
            const size_t freed = alive.size() / 2;
            for (size_t i = 0; i < freed; ++i)
                Vorn::FreeMessage(alive[i].Bytes);
            alive.erase(alive.begin(), alive.begin() + static_cast<std::ptrdiff_t>(freed));
            for (int i = 0; i < 3000; ++i)
                alive.push_back(Make(1 + static_cast<size_t>(i) * 3 % 9000, static_cast<unsigned char>(round + i)));
            for (const Allocation& allocation : alive)
                ASSERT_TRUE(Intact(allocation));
        }
    }).join();

    for (const Allocation& allocation : alive)
        Vorn::FreeMessage(allocation.Bytes);
}

} // namespace
