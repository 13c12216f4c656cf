/*
 * Pins down the ring's contract from the outside: how it behaves when full and empty, how bulk
 * copies are cut, how its running indexes wrap, when slots let go of their elements, and whether
 * order holds between two threads. The first four tests run on one thread, and two of those use
 * the barrier-free variant. The last runs a producer thread against the consuming test thread and
 * so needs the default ring with its acquire and release ordering.
 */
#include "Quorvane/camera/Ringbuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace Quorvane::utility {
namespace {

TEST(Ringbuffer, FullAndEmptyEdges) {
    Ringbuffer<int, 16> ring;
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(ring.front(), nullptr);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(ring.pushOne(i));
    }
    EXPECT_TRUE(ring.isFull());
    EXPECT_FALSE(ring.pushOne(99));
    EXPECT_EQ(ring.size(), 16u);
    EXPECT_EQ(*ring.front(), 0);
    EXPECT_EQ(*ring.elementAt(15), 15);
    EXPECT_EQ(ring.elementAt(16), nullptr);
    EXPECT_EQ(ring.elementAt(0), ring.front());

    int out = -1;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(ring.popOne(out));
        EXPECT_EQ(out, i);
    }
    EXPECT_FALSE(ring.popOne(out));
    EXPECT_EQ(out, 15);  // unchanged on failure
}

TEST(Ringbuffer, BulkCopiesAreCutToRoomAndContent) {
    Ringbuffer<int, 16> ring;
    std::vector<int> source(20);
    for (int i = 0; i < 20; ++i) {
        source[i] = i;
    }
    EXPECT_EQ(ring.writeBuff(source.data(), 20), 16u);
    EXPECT_EQ(ring.writeBuff(source.data(), 1), 0u);

    std::vector<int> destination(10);
    EXPECT_EQ(ring.readBuff(destination.data(), 10), 10u);
    EXPECT_EQ(destination[9], 9);
    // Only 6 of the 16 stored elements are left, so the request for 10 is cut; destination[5] is
    // then element 15.
    EXPECT_EQ(ring.readBuff(destination.data(), 10), 6u);
    EXPECT_EQ(destination[5], 15);
    int one = 0;
    EXPECT_FALSE(ring.popOne(one));

    ASSERT_EQ(ring.writeBuff(source.data(), 3), 3u);
    EXPECT_EQ(ring.readBuff(destination.data(), 10), 3u);
}

TEST(Ringbuffer, IndexesWrapAtTheEndOfTheirType) {
    // An 8-bit index wraps after 256 elements; the count stays right across it.
    Ringbuffer<int, 16, true, 8, std::uint8_t> ring;
    int value = 0;
    int expected = 0;
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(ring.pushOne(value++));
        }
        // In round 85 the read index is 255 and the write index has wrapped to 2; 2 - 255 in 8
        // bits is still 3.
        ASSERT_EQ(ring.size(), 3u);
        int out = 0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(ring.popOne(out));
            ASSERT_EQ(out, expected++);
        }
        ASSERT_TRUE(ring.isEmpty());
    }
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(ring.pushOne(i));
    }
    EXPECT_TRUE(ring.isFull());
}

TEST(Ringbuffer, DiscardKeepsSlotsReferencedUntilReset) {
    Ringbuffer<std::shared_ptr<int>, 2, true> ring;
    std::weak_ptr<int> watched;
    {
        auto element = std::make_shared<int>(7);
        watched = element;
        ASSERT_TRUE(ring.pushOne(element));
    }
    ring.discardAll();
    EXPECT_TRUE(ring.isEmpty());
    // The slot still holds its copy of the shared pointer, the last owner once element has left
    // its scope.
    EXPECT_FALSE(watched.expired());
    ring.resetAll();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(ring.size(), 0u);
}

TEST(Ringbuffer, OneProducerAndOneConsumerSeeEveryElementInOrder) {
    Ringbuffer<std::uint64_t, 64> ring;
    constexpr std::uint64_t kCount = 200000;
    std::thread producer([&] {
        // i advances only after a successful push, so a full ring means a retry and not a lost
        // number.
        for (std::uint64_t i = 1; i <= kCount;) {
            if (ring.pushOne(i)) {
                ++i;
            }
        }
    });
    std::uint64_t expected = 1;
    std::uint64_t out = 0;
    while (expected <= kCount) {
        if (ring.popOne(out)) {
            ASSERT_EQ(out, expected);
            ++expected;
        }
    }
    producer.join();
}

}  // namespace
}  // namespace Quorvane::utility
