/*
 * Checks how a profile is cut into parts, which feature point a part gets, and when Compute
 * refuses. Grid turns a list of heights into an evenly spaced profile starting at X 0, and Spans
 * runs Compute and keeps just the index pairs, so splitting cases compare exactly. Feature points
 * are checked separately, with a tolerance.
 */
#include "Quorvane/Tools/profile/algorithms/QuorvaPart.h"

#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr double kNo = scan::InvalidValue;

// The function passed in ignores X and hands out the next height, so it relies on being called
// once per point in index order. Point i lies at i * pitch.
scan::ProfileData Grid(const std::vector<double>& zs, double pitch = 0.1) {
    std::size_t i = 0;
    return testing::UniformProfile(0.0, pitch, zs.size(), [&](double) { return zs[i++]; });
}

std::vector<std::pair<int, int>> Spans(const QuorvaPart& split, const scan::ProfileData& profile) {
    std::vector<QuorvaPart::PartResult> parts;
    EXPECT_TRUE(split.Compute(profile, parts));
    std::vector<std::pair<int, int>> spans;
    for (const auto& part : parts) {
        EXPECT_EQ(part.point_count, 0.0);
        spans.emplace_back(part.start_index, part.end_index);
    }
    return spans;
}

TEST(QuorvaPart, GapsJumpsAndWidthsSplitAndDropParts) {
    using Spans_ = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::vector<double> zs;
        double gapWidth;
        double gapHeight;
        double minWidth;
        Spans_ expected;
    };
    // At pitch 0.1 a gap width of 0.55 joins valid points six indices apart (0 and 6) but not
    // seven (1 and 8). In the narrow case, indices 0 to 1 span 0.1 and fall below 0.25, while 2 to
    // 5 span 0.3 and stay.
    const Case cases[] = {
        {"one invalid point splits with no gap width", {1, 1, kNo, 1, 1}, 0.0, 0.0, 0.0, {{0, 1}, {3, 4}}},
        {"a lone point is no part", {1, kNo, 1, kNo, 1, 1}, 0.0, 0.0, 0.0, {{4, 5}}},
        {"six steps keep together", {1, kNo, kNo, kNo, kNo, kNo, 1}, 0.55, 0.0, 0.0, {{0, 6}}},
        {"seven steps split", {1, 1, kNo, kNo, kNo, kNo, kNo, kNo, 1, 1}, 0.55, 0.0, 0.0, {{0, 1}, {8, 9}}},
        {"no height test", {0, 50, -50, 3}, 0.0, 0.0, 0.0, {{0, 3}}},
        {"a jump equal to the limit stays", {0, 1, 2, 4, 5}, 0.0, 1.0, 0.0, {{0, 2}, {3, 4}}},
        {"narrow parts dropped", {1, 1, 5, 5, 5, 5}, 0.0, 1.0, 0.25, {{2, 5}}},
        {"last run reaching the end", {kNo, kNo, 2, 2, 2}, 0.0, 0.0, 0.0, {{2, 4}}},
        {"nothing valid", {kNo, kNo, kNo}, 0.0, 0.0, 0.0, {}},
        {"a z that is no number is passed over", {1, std::nan(""), 1}, 0.15, 0.0, 0.0, {{0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuorvaPart split;
        split.param.gap_width = c.gapWidth;
        split.param.gap_height = c.gapHeight;
        split.param.part_min_width = c.minWidth;
        EXPECT_EQ(Spans(split, Grid(c.zs)), c.expected);
    }
}

TEST(QuorvaPart, FeaturePointByType) {
    const scan::ProfileData profile = Grid({1, 3, 2, 3, 0.5, 1});
    struct Case {
        int type;
        double x;
        double z;
    };
    // Max Z: the first of two equal highest points; any unknown type keeps the first point.
    const Case cases[] = {{0, 0.1, 3.0}, {1, 0.4, 0.5}, {2, 0.25, 10.5 / 6.0}, {7, 0.0, 1.0}};
    // With no limits set the six points form one part. Its lowest point is 0.5 at index 4, X 0.4;
    // the mean is X 1.5 / 6 and Z 10.5 / 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QuorvaPart split;
        split.param.feature_type = c.type;
        std::vector<QuorvaPart::PartResult> parts;
        ASSERT_TRUE(split.Compute(profile, parts));
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_NEAR(parts[0].x, c.x, 1e-12);
        EXPECT_NEAR(parts[0].z, c.z, 1e-12);
    }
    QuorvaPart mean;
    mean.param.feature_type = 2;
    std::vector<QuorvaPart::PartResult> parts;
    ASSERT_TRUE(mean.Compute(Grid({1, 2, 3}), parts));
    EXPECT_NEAR(parts[0].x, 0.1, 1e-12);
    EXPECT_NEAR(parts[0].z, 2.0, 1e-12);
}

TEST(QuorvaPart, RefusesProfilesOffTheGridAndRegionsBesideIt) {
    QuorvaPart split;
    // Starts with three entries so that the empty check below shows a refusal clears old parts
    // too.
    std::vector<QuorvaPart::PartResult> parts(3);
    scan::ProfileData loose = Grid({1, 1, 1});
    loose.uniform_sampling = false;
    EXPECT_FALSE(split.Compute(loose, parts));
    EXPECT_TRUE(parts.empty());
    // The flag is restored so that the tiny resolution alone causes the next refusal.
    loose.uniform_sampling = true;
    loose.resolution = 0.0003;
    EXPECT_FALSE(split.Compute(loose, parts));

    split.region_enabled = true;
    split.region = {-5.0, -10.0, -1.0, 10.0};
    EXPECT_FALSE(split.Compute(Grid({1, 1, 1}), parts));
    // A region keeps only the points in its window and Z band.
    split.region = {0.1, 0.0, 0.5, 2.0};
    // X 0.1 to 0.5 keeps indices 1 to 5, and the Z band drops the 5 at index 3, which splits the
    // rest in two.
    EXPECT_EQ(Spans(split, Grid({1, 1, 1, 5, 1, 1, 1, 1})), (std::vector<std::pair<int, int>>{{1, 2}, {4, 5}}));
}

}  // namespace
}  // namespace Quorvane::tools
