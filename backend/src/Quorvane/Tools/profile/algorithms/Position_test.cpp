/*
 * Checks Position's index windows and its point searches, partly against hand-worked cases and
 * partly against plain scans over random profiles. The random tests build the profiles and, beside
 * them, the list of points that ought to count. The expected result comes from that list, so it
 * has to be filled in profile order and then index order, because ties and floating-point sums
 * depend on it. Results start at -7, -7 where a search may find nothing, so a write on failure
 * shows. The switch for the block pass is shared by the whole process, so the fixture that sets it
 * also puts it back. Seeds are fixed, so a failing trial can be repeated.
 */
#include "Quorvane/Tools/profile/algorithms/Position.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace Quorvane::tools {
namespace {

using PositionPoint = Position::Result;
using testing::PointProfile;
using testing::UniformProfile;

// One grid (start, step, count), the interval asked for, and the first and last index expected
// from it.
struct IndexCase {
    double start, step;
    int count;
    double lower, upper;
    int first, last;
};

TEST(Position, RectIndexWindows) {
    // In the first row the quotients are 2.5 and 7.5, so the lower edge rounds up to 3 and the
    // upper one down to 7. In the last row they are 50.02 and 50.98: plain rounding would give 51
    // and 50, an empty window, while the tolerance at the edges gives 50 and 51.
    const IndexCase cases[] = {
        {0.0, 0.1, 100, 0.25, 0.75, 3, 7},
        {0.0, 0.1, 100, -1.0, 20.0, 0, 99},
        {0.0, 0.0125, 2000, 12.5, 12.5, 1000, 1000},  // the exact pitch, not one rounded to 0.013
        {0.0, 0.02, 100, 1.0004, 1.0196, 50, 51},      // edges within half a micron keep their sample
    };
    for (const IndexCase& c : cases) {
        // -5 is in no expected window, so an output left unwritten fails the comparison.
        int first = -5;
        int last = -5;
        Position::GetRectIndex(c.start, c.step, c.count, c.lower, c.upper, first, last);
        EXPECT_EQ(first, c.first) << c.lower;
        EXPECT_EQ(last, c.last) << c.lower;
    }
    // Off the grid, or no usable grid: a window that callers reject.
    const IndexCase misses[] = {{0.0, 0.1, 100, 20.0, 30.0, 0, 0},   {0.0, 0.1, 100, -30.0, -20.0, 0, 0},
                                {0.0, 0.0005, 100, 0.0, 1.0, 0, 0},  {0.0, 0.0, 100, 0.0, 1.0, 0, 0},
                                {0.0, -0.1, 100, 0.0, 1.0, 0, 0},    {0.0, 0.1, 0, 0.0, 1.0, 0, 0},
                                {0.0, 0.1, 100, std::nan(""), 1, 0, 0}, {0.0, 0.1, 100, 0.0, 1e300, 0, 0}};
    // The first and last of these rows are not compared; what counts is that the window can be
    // recognised as a miss.
    for (const IndexCase& c : misses) {
        // Index 0 to 0 would be a hit on the first sample, so a call that left the outputs alone
        // would fail here.
        int first = 0;
        int last = 0;
        Position::GetRectIndex(c.start, c.step, c.count, c.lower, c.upper, first, last);
        // This row is no miss: the interval starts on the grid and its huge upper edge must be
        // clipped to the last sample, not overflow the conversion to int.
        if (c.upper == 1e300) {
            EXPECT_EQ(last, 99);
            continue;
        }
        EXPECT_TRUE(first >= c.count || last < 0 || first > last) << c.step << " " << c.lower;
    }
}

TEST(Position, RoiIndexWindowsInSinglePrecision) {
    // first and last are what GetRoiIndex must give, first2 and last2 what GetRoiIndex2 must give
    // for the same window.
    struct RoiCase {
        float x, width;
        int first, last, first2, last2;
    };
    // 0.3F lies just above 0.3, so its quotient is about 3.0000001: rounding up gives 4, while
    // GetRoiIndex2 snaps it to 3. In the second row the upper edge, near 2.8, has a quotient just
    // below 28: rounding down gives 27, but in single precision it becomes 28. The third row
    // starts at quotient -10 and is clipped to 0.
    const RoiCase cases[] = {{0.3F, 0.5F, 4, 8, 3, 8}, {2.3F, 0.5F, 23, 27, 23, 28}, {-1.0F, 3.0F, 0, 20, 0, 20}};
    for (const RoiCase& c : cases) {
        int first = -5;
        int last = -5;
        Position::GetRoiIndex(0.0, 0.1, 100, c.x, c.width, first, last);
        EXPECT_EQ(first, c.first) << c.x;
        EXPECT_EQ(last, c.last) << c.x;
        Position::GetRoiIndex2(0.0, 0.1, 100, c.x, c.width, first, last);
        EXPECT_EQ(first, c.first2) << c.x;
        EXPECT_EQ(last, c.last2) << c.x;
    }
    // A window wholly beside the profile is empty, never its end sample.
    for (float x : {20.0F, -30.0F, std::numeric_limits<float>::infinity(), 3e38F}) {
        // Both variants clamp alike. At x 20 the lower quotient 200 becomes first = 100, one past
        // the end; at x -30 the upper quotient -250 becomes last = -1. An infinite edge gives the
        // empty window 0 to -1.
        for (auto index : {&Position::GetRoiIndex, &Position::GetRoiIndex2}) {
            int first = 0;
            int last = 0;
            index(0.0, 0.1, 100, x, 5.0F, first, last);
            EXPECT_TRUE(first >= 100 || last < 0) << x;
        }
    }
    int first = 0;
    int last = 0;
    Position::GetRoiIndex(0.0, 0.0, 100, 0.0F, 1.0F, first, last);
    // A step of 0 is rejected before any division, which leaves first at 0 and last at -1.
    EXPECT_LT(last, first);
}

// The six results from plain scans of the points a region holds.
struct PositionReference {
    std::vector<std::array<double, 2>> points;  // (x, z) in profile and index order

    // The found flag lets the first point in whatever its x; compared with the zeros in best, a
    // list of negative x would yield a point that is not in it. With >= the last of equal x stays.
    PositionPoint MaxX() const {
        PositionPoint best{};
        bool found = false;
        for (const auto& p : points) {
            if (!found || p[0] >= best[0]) {
                best = p;
                found = true;
            }
        }
        return best;
    }
    PositionPoint MinX() const {
        // min_element returns the first of equal elements, which matches the strict < of
        // GetMinXResult. The list must not be empty, since the iterator is dereferenced unchecked.
        return *std::min_element(points.begin(), points.end(),
                                 [](const auto& a, const auto& b) { return a[0] < b[0]; });
    }
    PositionPoint ZRank(double percentile) const {
        std::vector<std::pair<double, double>> byZ;
        for (const auto& p : points) {
            // z goes first so that pairs sort by height and then by x; among equal heights the
            // rank therefore picks a definite x.
            byZ.emplace_back(p[1], p[0]);
        }
        const std::size_t n = byZ.size();
        std::size_t rank = static_cast<std::size_t>(std::llround(std::floor(n * percentile / 100.0 + 1e-9)));
        // Ranks count from 1. With 40 points, 0.5 percent gives floor(0.2) = 0, raised to 1, and
        // 150 percent gives 60, lowered to 40.
        rank = std::clamp<std::size_t>(rank, 1, n);
        std::nth_element(byZ.begin(), byZ.begin() + static_cast<long>(rank - 1), byZ.end());
        return {byZ[rank - 1].second, byZ[rank - 1].first};
    }
    // Sums in list order with plain doubles, as GetAverageResult does, so the two can be compared
    // for exact equality.
    PositionPoint Average() const {
        double sx = 0.0;
        double sz = 0.0;
        for (const auto& p : points) {
            sx += p[0];
            sz += p[1];
        }
        return {sx / static_cast<double>(points.size()), sz / static_cast<double>(points.size())};
    }
    // x and z are sorted apart, so the result may pair an x and a z from different points.
    PositionPoint Median() const {
        std::vector<double> xs;
        std::vector<double> zs;
        for (const auto& p : points) {
            xs.push_back(p[0]);
            zs.push_back(p[1]);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(zs.begin(), zs.end());
        const std::size_t n = xs.size();
        if (n % 2 == 1) {
            return {xs[n / 2], zs[n / 2]};
        }
        return {(xs[n / 2 - 1] + xs[n / 2]) * 0.5, (zs[n / 2 - 1] + zs[n / 2]) * 0.5};
    }
};

// The remainder of trial by 4 runs through the four pairings of grid or no grid with region or no
// region, so the index window and the test of each x are both held to the same reference.
TEST(Position, SixResultsMatchPlainScansOnRandomPointsWithTies) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> level(0, 6);  // few heights: many ties
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 400; ++trial) {
        const bool grid = trial % 2 == 0;
        const bool region = trial % 4 < 2;
        Position::ProfileList profiles;
        PositionReference reference;
        // Region edges at half a pitch off the grid, so both paths read the same points.
        const double xMin = 0.1 * (static_cast<int>(unit(random) * 20) + 0.5);
        // The width can come out as 0, and so can the height below. With edges between samples and
        // between heights such a region holds nothing, which leads to the branch where each search
        // must return false.
        const double xMax = xMin + 0.1 * static_cast<int>(unit(random) * 25);
        const double zMin = static_cast<double>(level(random)) - 0.5;
        const double zMax = zMin + static_cast<double>(level(random));
        const int count = 1 + trial % 3;
        for (int p = 0; p < count; ++p) {
            const std::size_t n = static_cast<std::size_t>(length(random));
            scan::ProfileData profile = UniformProfile(0.0, 0.1, n, [&](double) {
                return unit(random) < 0.15 ? scan::InvalidValue : static_cast<double>(level(random));
            });
            // The x values stay evenly spaced either way. Clearing the flag only makes Position
            // test every x against the region instead of computing an index window.
            profile.uniform_sampling = grid;
            for (std::size_t i = 0; i < n; ++i) {
                const double x = profile.profile_data_x32[i];
                const double z = profile.profile_data_z32[i];
                if (z != scan::InvalidValue &&
                    (!region || (xMin <= x && x <= xMax && zMin <= z && z <= zMax))) {
                    reference.points.push_back({x, z});
                }
            }
            profiles.push_back(std::make_shared<scan::ProfileData>(profile));
        }
        Position position;
        // Position rebuilds the upper edges as x + width and z + height, which may differ from
        // xMax in the last bits. No sample lies that close to an edge, so both sides still choose
        // the same points.
        position.SetRegion({region, {xMin, zMin, xMax - xMin, zMax - zMin}});
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " points " << reference.points.size());
        PositionPoint result{-7.0, -7.0};
        if (reference.points.empty()) {
            EXPECT_FALSE(position.GetMaxXResult(profiles, result));
            EXPECT_FALSE(position.GetMinXResult(profiles, result));
            EXPECT_FALSE(position.GetMaxZResult(profiles, result));
            EXPECT_FALSE(position.GetMinZResult(profiles, result));
            EXPECT_FALSE(position.GetAverageResult(profiles, result));
            EXPECT_FALSE(position.GetMedianResult(profiles, result));
            EXPECT_EQ(result, (PositionPoint{-7.0, -7.0}));
            continue;
        }
        ASSERT_TRUE(position.GetMaxXResult(profiles, result));
        EXPECT_EQ(result, reference.MaxX());
        ASSERT_TRUE(position.GetMinXResult(profiles, result));
        EXPECT_EQ(result, reference.MinX());
        // No filter is set yet, so this runs at the default percentile of 100.
        ASSERT_TRUE(position.GetMaxZResult(profiles, result));
        EXPECT_EQ(result, reference.ZRank(100.0));
        ASSERT_TRUE(position.GetMinZResult(profiles, result));
        // Only z is compared: at the default percentile of 0 the plain minimum keeps the last
        // point met among equal heights, whereas the rank order would pick the smallest x.
        EXPECT_EQ(result[1], std::min_element(reference.points.begin(), reference.points.end(),
                                              [](const auto& a, const auto& b) { return a[1] < b[1]; })->at(1));
        ASSERT_TRUE(position.GetAverageResult(profiles, result));
        EXPECT_EQ(result, reference.Average());
        ASSERT_TRUE(position.GetMedianResult(profiles, result));
        EXPECT_EQ(result, reference.Median());
        // Away from 0, both searches count the rank from the lowest height, so one reference
        // serves the maximum and the minimum. 150 takes the one-pass route for 100 and above, the
        // others the gathered selection.
        for (double percentile : {0.5, 10.0, 50.0, 99.9, 150.0}) {
            position.SetFilter10(percentile);
            position.SetFilter11(percentile);
            ASSERT_TRUE(position.GetMaxZResult(profiles, result));
            EXPECT_EQ(result, reference.ZRank(percentile)) << percentile;
            ASSERT_TRUE(position.GetMinZResult(profiles, result));
            EXPECT_EQ(result, reference.ZRank(percentile)) << percentile;
        }
    }
}

// A point's bits, so that -0 and +0 tell apart.
std::array<std::uint64_t, 2> BitsOf(const PositionPoint& point) {
    std::array<std::uint64_t, 2> bits{};
    std::memcpy(bits.data(), point.data(), sizeof bits);
    return bits;
}

// The extreme searches walk long profiles block by block; the point each
// keeps is the one a plain walk keeps, bit for bit: ties (equal keys, +0
// beside -0) resolved as the plain walk resolves them, points that are not
// numbers, infinite or missing passed over, blocks cut by region edges and
// by the profile's ends.
class ExtremesOfLongProfiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { Position::UsePortableBlockPass(GetParam()); }
    // Without this, tests run later in the same process would stay on the portable pass.
    void TearDown() override { Position::UsePortableBlockPass(false); }
};

INSTANTIATE_TEST_SUITE_P(Position, ExtremesOfLongProfiles, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Portable" : "Native"; });

TEST_P(ExtremesOfLongProfiles, AreThePlainWalksPoints) {
    std::mt19937 random(20261220);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Values that must never count, whether they turn up as a height or, off the grid, as an x.
    const double oddValues[] = {kNan, kInf, -kInf, scan::InvalidValue};
    const auto level = [&](int levels) {
        // Few levels give many ties; 0 comes with either sign.
        const int value = static_cast<int>(unit(random) * levels);
        return value == 0 && unit(random) < 0.5 ? -0.0 : static_cast<double>(value);
    };
    const auto pick = [&](double oddShare, int levels) {
        // The remainder keeps the index within the four values even if rounding makes the
        // distribution return 1.0.
        return unit(random) < oddShare ? oddValues[static_cast<int>(unit(random) * 4) % 4] : level(levels);
    };
    using Better = std::function<bool(const PositionPoint&, const PositionPoint&)>;
    // A search paired with the rule that decides whether a later point replaces the one held. The
    // rule has to repeat the tie handling of the search, as >= keeps the last of equals and < the
    // first.
    struct Search {
        const char* name;
        std::function<bool(Position&, const Position::ProfileList&, PositionPoint&)> run;
        Better better;
    };
    const Search searches[] = {
        {"max x", [](Position& p, const auto& l, PositionPoint& r) { return p.GetMaxXResult(l, r); },
         [](const PositionPoint& a, const PositionPoint& b) { return a[0] >= b[0]; }},
        {"min x", [](Position& p, const auto& l, PositionPoint& r) { return p.GetMinXResult(l, r); },
         [](const PositionPoint& a, const PositionPoint& b) { return a[0] < b[0]; }},
        {"plain max z",
         [](Position& p, const auto& l, PositionPoint& r) {
             // The default is 100, so the plain maximum has to be asked for with 0; the minimum
             // below is already at 0.
             p.SetFilter10(0.0);
             return p.GetMaxZResult(l, r);
         },
         [](const PositionPoint& a, const PositionPoint& b) { return a[1] >= b[1]; }},
        {"plain min z", [](Position& p, const auto& l, PositionPoint& r) { return p.GetMinZResult(l, r); },
         [](const PositionPoint& a, const PositionPoint& b) { return a[1] <= b[1]; }},
        {"max z at the full percentile",
         [](Position& p, const auto& l, PositionPoint& r) {
             p.SetFilter10(100.0);
             return p.GetMaxZResult(l, r);
         },
         [](const PositionPoint& a, const PositionPoint& b) {
             return a[1] > b[1] || (a[1] == b[1] && a[0] > b[0]);
         }},
    };
    for (int trial = 0; trial < 300; ++trial) {
        const bool grid = trial % 3 != 0;
        const bool region = trial % 4 != 0;
        const int levels = 2 + trial % 5;
        // Yields a share of 0, 0.1, 0.2 or 0.3, so some trials hold ordinary values only.
        const double oddShare = trial % 5 == 0 ? 0.0 : 0.1 * (trial % 4);
        // Lengths around whole blocks, and long ones.
        const std::size_t lengths[] = {63, 64, 65, 127, 128, 129, 300, 1000, 4096};
        // The region's X edges half a pitch off the grid, sometimes beyond the profile's ends.
        const double xMin = 0.1 * (static_cast<int>(unit(random) * 300) - 40 + 0.5);
        const double xMax = xMin + 0.1 * static_cast<int>(unit(random) * 600);
        const double zMin = static_cast<double>(static_cast<int>(unit(random) * levels)) - 0.5;
        // The height is at least 1, so the band always contains one of the levels; an empty result
        // then comes from the X range or from odd values.
        const double zMax = zMin + static_cast<double>(static_cast<int>(unit(random) * levels) + 1);
        Position::ProfileList profiles;
        std::vector<PositionPoint> counting;  // in profile and index order
        const int count = 1 + trial % 2;
        for (int p = 0; p < count; ++p) {
            const std::size_t n = lengths[static_cast<std::size_t>(unit(random) * 9) % 9];
            scan::ProfileData profile =
                UniformProfile(0.0, 0.1, n, [&](double) { return pick(oddShare, levels); });
            profile.uniform_sampling = grid;
            if (!grid) {
                // About half the x values are replaced by whole numbers below 40 or by odd values,
                // which gives unordered x with many ties for the searches keyed on x.
                for (double& x : profile.profile_data_x32) {
                    x = unit(random) < 0.5 ? x : pick(oddShare, 40);
                }
            }
            for (std::size_t i = 0; i < n; ++i) {
                const double x = profile.profile_data_x32[i];
                const double z = profile.profile_data_z32[i];
                // Written out here in place of the helper Position uses, so that the reference
                // does not share its judgement of what is measured.
                const bool measured = std::isfinite(x) && std::isfinite(z) && z != scan::InvalidValue;
                if (measured && (!region || (xMin <= x && x <= xMax && zMin <= z && z <= zMax))) {
                    counting.push_back({x, z});
                }
            }
            profiles.push_back(std::make_shared<scan::ProfileData>(profile));
        }
        for (const Search& search : searches) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << search.name << ", "
                                              << counting.size() << " counting points");
            Position position;
            position.SetRegion({region, {xMin, zMin, xMax - xMin, zMax - zMin}});
            PositionPoint result{-7.0, -7.0};
            const bool found = search.run(position, profiles, result);
            ASSERT_EQ(found, !counting.empty());
            if (!found) {
                EXPECT_EQ(result, (PositionPoint{-7.0, -7.0}));
                continue;
            }
            // Starts from a real point, whereas the search starts from infinities; the two agree
            // only if every counting point beats that start.
            PositionPoint expected = counting.front();
            for (std::size_t k = 1; k < counting.size(); ++k) {
                expected = search.better(counting[k], expected) ? counting[k] : expected;
            }
            // Equal keys may still differ in the sign of zero: with >=, a +0 met after a -0 must
            // replace it, sign included.
            EXPECT_EQ(BitsOf(result), BitsOf(expected)) << result[0] << ", " << result[1];
        }
    }
}

// Height equals x, so the highest point is the last one, and a rank one too low for some count
// would return the neighbour before it. The rising heights also make every new block beat the best
// so far.
TEST(Position, MaxZAtFullPercentileIsTheHighestPointForEveryCount) {
    const Position position;
    for (std::size_t n = 1; n <= 3000; ++n) {
        const auto profiles = testing::ListOf(UniformProfile(0.0, 0.1, n, [](double x) { return x; }));
        PositionPoint result{};
        ASSERT_TRUE(position.GetMaxZResult(profiles, result));
        ASSERT_DOUBLE_EQ(result[0], 0.1 * static_cast<double>(n - 1)) << n;
    }
}

TEST(Position, TiesAndBoundsFollowTheirOrder) {
    // Equal largest x in two profiles: the later profile's highest index.
    const auto a = std::make_shared<scan::ProfileData>(PointProfile({0, 5, 5}, {1, 2, 3}));
    const auto b = std::make_shared<scan::ProfileData>(PointProfile({5, 5, 1}, {4, 6, 7}));
    Position position;
    PositionPoint result{};
    ASSERT_TRUE(position.GetMaxXResult({a, b}, result));
    // The 5 occurs at the last two indexes of a and the first two of b, so the point kept is index
    // 1 of b.
    EXPECT_EQ(result, (PositionPoint{5, 6}));
    ASSERT_TRUE(position.GetMinXResult({a, b}, result));
    EXPECT_EQ(result, (PositionPoint{0, 1}));
    // Plain maximum: of equal z the last met; full percentile: the larger x.
    const auto flat = std::make_shared<scan::ProfileData>(PointProfile({3, 1, 2}, {9, 9, 9}));
    position.SetFilter10(0.0);
    ASSERT_TRUE(position.GetMaxZResult({flat}, result));
    EXPECT_EQ(result, (PositionPoint{2, 9}));
    position.SetFilter10(100.0);
    ASSERT_TRUE(position.GetMaxZResult({flat}, result));
    EXPECT_EQ(result, (PositionPoint{3, 9}));
    // The median need not be a measured point.
    const auto four = std::make_shared<scan::ProfileData>(PointProfile({0, 1, 2, 3}, {5, 1, 3, 4}));
    // The heights sort to 1, 3, 4, 5, whose middle pair averages to 3.5; the x values give 1.5.
    ASSERT_TRUE(position.GetMedianResult({four}, result));
    EXPECT_EQ(result, (PositionPoint{1.5, 3.5}));
    // Bounds count.
    position.SetRegion({true, {1.0, 1.0, 1.0, 2.0}});
    // Coverage is still at its default of 0, so two points are enough on either path.
    ASSERT_TRUE(position.GetAverageResult({four}, result));
    EXPECT_EQ(result, (PositionPoint{1.5, 2.0}));  // (1, 1) and (2, 3), each on two bounds
}

TEST(Position, WindowsFollowEachProfileAndMissOutsideIt) {
    // Two grids: the second starts at 10; a window at X 10..11 holds only its points.
    const auto near = std::make_shared<scan::ProfileData>(UniformProfile(0.0, 0.1, 50, [](double) { return 1.0; }));
    const auto far = std::make_shared<scan::ProfileData>(UniformProfile(10.0, 0.1, 50, [](double) { return 2.0; }));
    const auto shortOne =
        std::make_shared<scan::ProfileData>(UniformProfile(0.0, 0.1, 5, [](double) { return 3.0; }));
    Position position;
    // X 3 to 11 is index 30 to 49 on the near grid and 0 to 10 on the far one. Reusing the near
    // window for the far profile would read X 13 to 14.9 instead.
    position.SetRegion({true, {3.0, -10.0, 8.0, 20.0}});
    PositionPoint result{};
    ASSERT_TRUE(position.GetMaxXResult({near, far}, result));
    EXPECT_DOUBLE_EQ(result[0], 11.0);
    ASSERT_TRUE(position.GetMinXResult({near, far}, result));
    EXPECT_DOUBLE_EQ(result[0], 3.0);
    // The short profile is read in its own window: X 3 .. lies beyond it, nothing of it counts.
    ASSERT_TRUE(position.GetMaxZResult({near, shortOne}, result));
    // The short profile is the higher one at 3, so any of its points slipping in would change this
    // result.
    EXPECT_EQ(result[1], 1.0);
    result = {-7, -7};
    EXPECT_FALSE(position.GetMedianResult({shortOne}, result));
    EXPECT_EQ(result, (PositionPoint{-7, -7}));
    // Empty, null, all invalid, NaN and ragged lists find nothing and read nothing beyond them.
    auto ragged = std::make_shared<scan::ProfileData>(UniformProfile(0.0, 0.1, 50, [](double) { return 1.0; }));
    // Three heights remain beside 50 x values, while the window would start at index 30.
    ragged->profile_data_z32.resize(3);
    const auto nan =
        std::make_shared<scan::ProfileData>(UniformProfile(0.0, 0.1, 50, [](double) { return std::nan(""); }));
    for (const Position::ProfileList& list : std::vector<Position::ProfileList>{
             {}, {nullptr}, {ragged}, {nan}, {std::make_shared<scan::ProfileData>()}}) {
        EXPECT_FALSE(position.GetAverageResult(list, result));
        EXPECT_FALSE(position.GetMaxZResult(list, result));
    }
}

TEST(Position, CoverageOfTheWindowIsRequiredOnTheWindowPath) {
    // Window X 0..1: 11 points, 6 of them valid.
    const auto profile = std::make_shared<scan::ProfileData>(
        UniformProfile(0.0, 0.1, 20, [](double x) { return std::lround(x * 10) % 2 == 0 ? 1.0 : scan::InvalidValue; }));
    Position position;
    // The window runs from index 0 to 10, and coverage is measured against last - first, which is
    // 10 here and not the 11 samples.
    position.SetRegion({true, {0.0, 0.0, 1.0, 2.0}});
    PositionPoint result{};
    position.SetRegionFilter12(70.0);  // needs trunc(10 * 0.01 * 70) = 7
    EXPECT_FALSE(position.GetAverageResult({profile}, result));
    position.SetRegionFilter12(60.0);
    // The requirement falls to 6, and a count equal to it passes.
    EXPECT_TRUE(position.GetAverageResult({profile}, result));
    // The median has a coverage setting of its own, so the 60 just set for the average has no
    // effect on it.
    position.SetRegionFilter13(70.0);
    EXPECT_FALSE(position.GetMedianResult({profile}, result));
    position.SetRegionFilter13(60.0);
    EXPECT_TRUE(position.GetMedianResult({profile}, result));
}

}  // namespace
}  // namespace Quorvane::tools
