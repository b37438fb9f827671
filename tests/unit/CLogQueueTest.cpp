// SPDX-License-Identifier: MIT
#include "vorn/log/CLogQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks the queue under load from several producers and one consumer, and then on a single thread
// in its empty state. Each message carries its producer's number as the level and a running number
// as the text, so the consumer can check the order per producer with nothing but its own array of
// expected numbers.
TEST(CLogQueue, EveryMessageOnceInEachProducersOrder)
{
    constexpr uint32_t kProducers = 4;
    constexpr int kPerProducer = 20000;
    Vorn::CLogQueue queue;
    std::atomic<uint32_t> running{kProducers};

    std::vector<std::thread> producers;
    for (uint32_t producer = 0; producer < kProducers; ++producer) {
        producers.emplace_back([&, producer] {
            for (int i = 0; i < kPerProducer; ++i) {
                const std::string text = std::to_string(i);
                queue.Push(Vorn::QueuedMessage::Copy({producer, text, {}}));
            }
            --running;
        });
    }

    // The worker drains while the producers push.
    std::vector<int> next(kProducers, 0);
    bool inOrder = true;
    int taken = 0;
    Vorn::QueuedMessagePtr message;
    for (;;) {
        // Read before the drain, not after it. A producer counts itself out only after its last
        // push, so zero here means that the drain below meets every remaining message. Read
        // afterwards, it could miss one pushed in between.
        const bool producersDone = running.load() == 0;
        while (queue.Pop(message)) {
            inOrder = inOrder && std::stoi(std::string(message->Text())) == next[message->Level()];
            ++next[message->Level()];
            ++taken;
        }
        if (producersDone)
            break;
        std::this_thread::yield();
    }
    for (std::thread& producer : producers)
        producer.join();

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(taken, static_cast<int>(kProducers) * kPerProducer);
    EXPECT_FALSE(queue.Pop(message));
}

TEST(CLogQueue, EmptyQueueGivesNothingAndKeepsWorking)
{
    Vorn::CLogQueue queue;
    Vorn::QueuedMessagePtr message;
    EXPECT_FALSE(queue.Pop(message));
    EXPECT_FALSE(queue.Pop(message));
    // Each round takes the queue from empty to one message and back to empty.
    for (const char* text : {"a", "b", "c"}) {
        queue.Push(Vorn::QueuedMessage::Copy({0, text, {}}));
        ASSERT_TRUE(queue.Pop(message));
        EXPECT_EQ(message->Text(), text);
    }
}

} // namespace
