#include "CommonLib/protocol/OutputDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace Quorvane::outpro {
namespace {

TEST(OutputDelays, RemainingDelayByDomain) {
    struct Case {
        const char* what;
        std::uint32_t domain;
        std::uint64_t total;
        double resolution;
        std::uint64_t now;
        std::int64_t position;
        std::int64_t floor;
        std::int64_t remaining;
    };
    const double nan = std::nan("");
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const Case cases[] = {
        {"time: 1000 ticks back of 100", 0, 100, 0.0, 11000, 10000, 0, 80},
        {"time: passed, analog", 0, 100, 0.0, 16000, 10000, 0, 0},
        {"time: passed, digital", 0, 100, 0.0, 16000, 10000, 1, 1},
        {"time: due right now, digital", 0, 100, 0.0, 15000, 10000, 1, 0},
        {"encoder: due right now, digital", 1, 200, 2.0, 1400, 1000, 1, 0},
        {"time: a frame stamped later than now", 0, 100, 0.0, 10000, 11000, 0, 0},
        {"time: the largest total", 0, std::numeric_limits<std::uint64_t>::max(), 0.0, 0, 0, 0, max},
        {"encoder: 150 counts back", 1, 200, 2.0, 1150, 1000, 0, 250},
        {"encoder: 500 counts back", 1, 200, 2.0, 1500, 1000, 0, 0},
        {"encoder: travel backwards counts too", 1, 200, 2.0, 1000, 1150, 0, 250},
        {"encoder: another domain number", 7, 200, 2.0, 1150, 1000, 0, 250},
        {"encoder: a negative position", 1, 200, 2.0, 50, -100, 1, 250},
        {"encoder: resolution 0", 1, 200, 0.0, 1150, 1000, 1, 1},
        {"encoder: negative resolution", 1, 200, -2.0, 1150, 1000, 0, 0},
        {"encoder: resolution not a number", 1, 200, nan, 1150, 1000, 0, 0},
        {"encoder: tiny resolution saturates", 1, 200, 1e-300, 0, 0, 0, max},
        {"encoder: the farthest position", 1, 200, 2.0, 0, std::numeric_limits<std::int64_t>::min(), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RemainingOutputDelay(c.domain, c.total, c.resolution, c.now, c.position, c.floor),
                  c.remaining);
    }
}

}  // namespace
}  // namespace Quorvane::outpro
