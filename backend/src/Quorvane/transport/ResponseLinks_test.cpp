/*
 * Drives the link set with hand-made time points instead of a running clock, so the outcome
 * depends on the offsets and the order of calls alone.
 */
#include "Quorvane/transport/ResponseLinks.h"

#include <gtest/gtest.h>

namespace Transport::v1 {
namespace {

using namespace std::chrono_literals;

TEST(ResponseLinksTest, KeepsTheMostRecentlyUsedWithinItsCapacity) {
    ResponseLinks links(3, 60s);
    const auto start = ResponseLinks::Clock::time_point{};
    std::optional<std::string> evicted;
    EXPECT_TRUE(links.Use("tcp://a", start, evicted));
    EXPECT_TRUE(links.Use("tcp://b", start + 1s, evicted));
    EXPECT_TRUE(links.Use("tcp://c", start + 2s, evicted));
    EXPECT_FALSE(evicted);
    EXPECT_FALSE(links.Use("tcp://a", start + 3s, evicted)) << "already linked";
    EXPECT_FALSE(evicted);

    // Its use at 3 s moved a behind the others, so the order is b (1 s), c (2 s), a (3 s) and the
    // fourth endpoint pushes out b.
    EXPECT_TRUE(links.Use("tcp://d", start + 4s, evicted));
    EXPECT_EQ(evicted, std::optional<std::string>("tcp://b")) << "the least recently used goes";
    // The time stamps are all equal here, so a survives by the order of calls: it is used again
    // right after each newcomer.
    for (int i = 0; i < 100; ++i) {
        links.Use("tcp://other" + std::to_string(i), start + 5s, evicted);
        links.Use("tcp://a", start + 5s, evicted);
        EXPECT_LE(links.Size(), 3u);
    }
    EXPECT_FALSE(links.Use("tcp://a", start + 6s, evicted)) << "a requester in use keeps its link";

    links.Forget("tcp://a");
    EXPECT_EQ(links.Size(), 2u);
    EXPECT_TRUE(links.Use("tcp://a", start + 7s, evicted));
}

TEST(ResponseLinksTest, LinksIdleTooLongAreLetGo) {
    ResponseLinks links(8, 10s);
    const auto start = ResponseLinks::Clock::time_point{};
    std::optional<std::string> evicted;
    links.Use("tcp://old", start, evicted);
    links.Use("tcp://busy", start, evicted);
    links.Use("tcp://busy", start + 8s, evicted);
    // Exactly 10 s unused is not yet longer than the idle time. At 11 s old is past it, while
    // busy, last used at 8 s, has 3 s behind it.
    EXPECT_TRUE(links.TakeIdle(start + 10s).empty());
    EXPECT_EQ(links.TakeIdle(start + 11s), std::vector<std::string>{"tcp://old"});
    EXPECT_EQ(links.Size(), 1u);
    EXPECT_EQ(links.TakeIdle(start + 19s), std::vector<std::string>{"tcp://busy"});
    EXPECT_EQ(links.Size(), 0u);
}

}  // namespace
}  // namespace Transport::v1
