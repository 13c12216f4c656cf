/*
 * Checks the ranking in three ways: short lists against orders written by hand, values read back
 * through ValueAt, and long random lists against std::stable_sort. In the first and last test each
 * list is ranked with names and again as bare values, and both results must agree rank by rank.
 * The long lists run with one parallel lane and again with the setting 0, so an order that depends
 * on the split of work would show.
 */
#include "Quorvane/Tools/PointCloud/RankOrder.h"

#include "Quorvane/core/ParallelBlocks.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace Quorvane::tools {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the names back rank by rank. It needs a ranking made by Rank, since RankValues leaves no
// names for IdAt.
std::vector<std::uint32_t> Ranked(const RankOrder& ranks) {
    std::vector<std::uint32_t> ids(ranks.Size());
    for (std::size_t r = 0; r < ids.size(); ++r) {
        ids[r] = ranks.IdAt(r);
    }
    return ids;
}

TEST(RankOrder, AscendingWithEqualValuesInListOrderAndNaNLast) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::vector<std::uint32_t> names;  // empty: named by place
        std::vector<std::uint32_t> ranked;
    };
    // In the third case -inf at place 7 comes first, then -3 (5), -1 (1), the zeros (3, 4), 1 (9),
    // the twos (0, 2), inf (6) and NaN (8). In the last case the two 0.5 values are named 40 and
    // 20 and keep that order, so ties follow the list and not the size of the name.
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"one", {5.0}, {}, {0}},
        {"ties and both zeros",
         {2.0, -1.0, 2.0, 0.0, -0.0, -3.0, kInf, -kInf, kNaN, 1.0},
         {},
         {7, 5, 1, 3, 4, 9, 0, 2, 6, 8}},
        {"a negative zero first", {-0.0, 0.0, -0.0}, {}, {0, 1, 2}},
        {"NaNs in list order", {kNaN, 1.0, -kNaN, -1.0}, {}, {3, 1, 0, 2}},
        {"tiny and huge", {1e-300, -1e-300, 1e300, -1e300, 5e-324}, {}, {3, 1, 4, 0, 2}},
        {"names given", {0.5, -0.5, 0.5}, {40, 10, 20}, {10, 40, 20}},
    };
    for (const auto& c : cases) {
        RankOrder ranks;
        ranks.Rank(c.values.data(), c.values.size(), c.names.empty() ? nullptr : c.names.data());
        EXPECT_EQ(Ranked(ranks), c.ranked) << c.name;
        // The values alone: the same values rank by rank.
        RankOrder alone;
        alone.RankValues(c.values.data(), c.values.size());
        ASSERT_EQ(alone.Size(), c.ranked.size()) << c.name;
        for (std::size_t r = 0; r < c.ranked.size(); ++r) {
            std::size_t place = c.ranked[r];
            if (!c.names.empty()) {
                // With names given, c.ranked holds names, so the place is looked up first: name 10
                // is at place 1, value -0.5. This works because the names of a case are distinct.
                place = static_cast<std::size_t>(std::find(c.names.begin(), c.names.end(), place) -
                                                 c.names.begin());
            }
            const double v = c.values[place];
            if (std::isnan(v)) {
                EXPECT_TRUE(std::isnan(alone.ValueAt(r))) << c.name << r;
            } else {
                EXPECT_EQ(alone.ValueAt(r), v) << c.name << r;
            }
        }
    }
}

TEST(RankOrder, ValuesReadBackInRankOrder) {
    const std::vector<double> values{3.5, -0.0, kNaN, -2.25, 0.0};
    RankOrder ranks;
    ranks.Rank(values.data(), values.size());
    ASSERT_EQ(ranks.Size(), 5u);
    EXPECT_EQ(ranks.ValueAt(0), -2.25);
    // Either zero reads as +0.
    EXPECT_EQ(ranks.ValueAt(1), 0.0);
    // The comparison with 0.0 also holds for -0.0, so only the sign bit shows that the negative
    // zero came back as +0.
    EXPECT_FALSE(std::signbit(ranks.ValueAt(1)));
    EXPECT_FALSE(std::signbit(ranks.ValueAt(2)));
    EXPECT_EQ(ranks.ValueAt(3), 3.5);
    EXPECT_TRUE(std::isnan(ranks.ValueAt(4)));
}

TEST(RankOrder, LongListsTakeTheSameOrderOnAnyCoreCount) {
    // Long enough for the first pass over several blocks; coarse values
    // make many ties, a narrow range leaves the highest bits alike in every
    // key, a cluster makes one long part.
    TaskFlowManager::StartUp();
    // The deleter of this null pointer runs when the test ends, also when an ASSERT returns early,
    // so the lane setting and the task manager do not carry over into other tests.
    const std::shared_ptr<void> restore(nullptr, [](void*) {
        LimitParallelLanes(0);
        TaskFlowManager::ShutDown();
    });
    std::mt19937 random(152);
    struct Case {
        std::size_t count;
        int kind;  // 0 coarse ties, 1 spread, 2 narrow, 3 a few NaNs and zeros, 4 a cluster and a spread
    };
    // One object ranks all the lists, longer after shorter and shorter after longer, so leftovers
    // in its kept storage would spoil a later result.
    RankOrder kept;
    for (const Case c :
         {Case{300000, 0}, Case{200000, 1}, Case{5000, 2}, Case{140000, 3}, Case{4095, 1}, Case{400000, 4}}) {
        SCOPED_TRACE(c.count);
        std::uniform_int_distribution<int> code(-50, 50);
        std::uniform_real_distribution<double> spread(-1e6, 1e6);
        std::vector<double> values(c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            switch (c.kind) {
                case 0:
                    values[i] = 0.25 * code(random);
                    break;
                case 1:
                    values[i] = spread(random) * std::ldexp(1.0, code(random));
                    break;
                case 2:
                    // The values are 1 + n * 2^-40 with n from 0 to 100. Doubles just above 1 are
                    // 2^-52 apart, so each n gives its own value.
                    values[i] = 1.0 + std::ldexp(static_cast<double>(code(random) + 50), -40);
                    break;
                case 4:
                    // Two thirds in one narrow cluster: after the first pass
                    // it is one part long enough for passes in blocks.
                    values[i] = i % 3 != 0 ? 1.0 + std::ldexp(static_cast<double>(code(random) + 50), -40)
                                           : spread(random);
                    break;
                default:
                    values[i] = i % 97 == 0   ? kNaN
                                : i % 89 == 0 ? -0.0
                                : i % 83 == 0 ? 0.0
                                              : 0.5 * code(random);
            }
        }
        // The order by hand: numbers ascending (either zero alike), NaN
        // after them, each in list order.
        std::vector<std::uint32_t> expected(c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            expected[i] = static_cast<std::uint32_t>(i);
        }
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            // A NaN on the left comes before nothing and a number comes before any NaN, so all
            // NaNs tie and the order stays a valid one for std::stable_sort; -0.0 < 0.0 is false
            // both ways, which ties the zeros.
            const double x = values[a], y = values[b];
            return std::isnan(x) ? false : std::isnan(y) ? true : x < y;
        });
        for (const std::size_t lanes : {1u, 0u}) {
            LimitParallelLanes(lanes);
            kept.Rank(values.data(), values.size());
            ASSERT_EQ(Ranked(kept), expected) << lanes;
            // The values alone rank the same.
            RankOrder alone;
            alone.RankValues(values.data(), values.size());
            ASSERT_EQ(alone.Size(), c.count);
            for (std::size_t r = 0; r < c.count; ++r) {
                const double v = values[expected[r]];
                if (std::isnan(v)) {
                    ASSERT_TRUE(std::isnan(kept.ValueAt(r)));
                    ASSERT_TRUE(std::isnan(alone.ValueAt(r)));
                } else {
                    ASSERT_EQ(kept.ValueAt(r), v);
                    ASSERT_EQ(alone.ValueAt(r), v);
                }
            }
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
