#include "common/utility/PreallocatedQueueTraits.h"

#include <concurrentqueue/blockingconcurrentqueue.h>
#include <gtest/gtest.h>

#include <cstddef>

namespace Quorvane::utility {
namespace {

// One producer without a token fills the whole preallocated room, and the
// element after it is refused; the library's default traits refuse at 1024.
template <class Queue>
std::size_t FillFromOneProducer(Queue& queue, std::size_t attempts) {
    std::size_t taken = 0;
    for (std::size_t i = 0; i < attempts; ++i) {
        taken += queue.try_enqueue(static_cast<int>(i)) ? 1 : 0;
    }
    return taken;
}

TEST(PreallocatedQueueTraits, OneProducerFillsTheWholeRoom) {
    constexpr std::size_t kRoom = 5120;
    moodycamel::ConcurrentQueue<int, PreallocatedQueueTraits<32>> queue(kRoom);
    EXPECT_EQ(FillFromOneProducer(queue, kRoom + 64), kRoom);
    moodycamel::BlockingConcurrentQueue<int, PreallocatedQueueTraits<32>> blocking(kRoom);
    EXPECT_EQ(FillFromOneProducer(blocking, kRoom + 64), kRoom);

    int value = -1;
    ASSERT_TRUE(queue.try_dequeue(value));
    EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace Quorvane::utility
