#include "FrameQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using velnor::FrameQueue;

TEST(FrameQueue, AFullQueueDropsTheNewElement) {
    FrameQueue<int> queue(32);
    for (int i = 0; i < 40; ++i) {
        queue.Push(i);
    }
    EXPECT_EQ(queue.Dropped(), 8u);
    std::vector<int> all;
    for (auto taken = queue.Take(0, 10); !taken.empty(); taken = queue.Take(0, 10)) {
        all.insert(all.end(), taken.begin(), taken.end());
    }
    ASSERT_EQ(all.size(), 32u);
    EXPECT_EQ(all.front(), 0);  // the first 32 are kept
    EXPECT_EQ(all.back(), 31);
}

TEST(FrameQueue, EachProducingThreadHasItsOwnRoom) {
    FrameQueue<int> queue(1024, true);
    const auto fill = [&queue](int base) {
        for (int i = 0; i < 1100; ++i) {
            queue.Push(base + i);
        }
    };
    // Both alive at once, so they cannot share a thread id.
    std::thread first(fill, 0);
    std::thread second(fill, 10000);
    first.join();
    second.join();
    // 1024 of each thread, 76 of each dropped.
    EXPECT_EQ(queue.Dropped(), 152u);
    std::size_t held = 0;
    for (auto taken = queue.Take(0, 10); !taken.empty(); taken = queue.Take(0, 10)) {
        held += taken.size();
    }
    EXPECT_EQ(held, 2048u);
    // Taken elements make room again.
    std::thread third(fill, 20000);
    third.join();
    EXPECT_EQ(queue.Take(0, 10).size(), 10u);
}

// The wait is the time-out's whole milliseconds: 999 us waits not at all,
// 200000 us waits for an element that comes 50 ms later.
TEST(FrameQueue, TheWaitIsTheTimeOutsWholeMilliseconds) {
    FrameQueue<int> queue(32);
    std::thread late([&queue] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        queue.Push(1);
    });
    EXPECT_TRUE(queue.Take(999, 10).empty());
    EXPECT_EQ(queue.Take(20'000'000, 10), std::vector<int>{1});
    late.join();
}

}  // namespace
