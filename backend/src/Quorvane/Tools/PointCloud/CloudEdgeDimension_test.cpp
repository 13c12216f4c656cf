#include "Quorvane/Tools/PointCloud/CloudEdgeDimension.h"

#include "Quorvane/Tools/PointCloud/CloudMeshTestSupport.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::GridCloud;
constexpr double kGap = scan::InvalidValue;

scan::ProfileData PartsPath(const std::vector<double>& z) {
    scan::ProfileData profile;
    profile.uniform_sampling = true;
    profile.resolution = 1.0;
    profile.profile_data_z32 = z;
    return profile;
}

TEST(CloudEdgeDimension, PathsSplitIntoRunsAtLongGapsOnly) {
    struct SplitCase {
        const char* name;
        std::vector<double> z;
        double bridged;
        std::vector<std::vector<std::int32_t>> gaps;
        std::vector<double> means;
    };
    const SplitCase cases[] = {
        {"three parts, then empty",
         {kGap, 1, 1, kGap, kGap, kGap, kGap, 2, 2, kGap, kGap, kGap, kGap, 3, kGap},
         1.5,
         {{2, 7}, {8, 13}},
         {1, 2, 3}},
        {"a bridged hole keeps one part",
         {1, 1, kGap, 3, 3, kGap, kGap, kGap, kGap, 5},
         1.5,
         {{4, 9}},
         {2, 5}},
        {"the last part reaches the end", {1, kGap, kGap, kGap, kGap, 2, 2}, 1.5, {{0, 5}}, {1, 2}},
        {"nothing bridged under two samples", {1, kGap, 2}, 0.4, {}, {}},
    };
    for (const auto& c : cases) {
        CloudEdgeDimension::Gaps gaps;
        std::vector<CloudEdgeDimension::Run> runs;
        CloudEdgeDimension().process_data(PartsPath(c.z), c.bridged, gaps, runs);
        EXPECT_EQ(gaps, c.gaps) << c.name;
        ASSERT_EQ(runs.size(), c.means.size()) << c.name;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_DOUBLE_EQ(runs[i].mean, c.means[i]) << c.name;
            EXPECT_EQ(runs[i].order, static_cast<std::int32_t>(i));
        }
    }
}

struct PartsFound {
    std::vector<CloudEdge::Points> edges;
    std::vector<std::vector<double>> heights, widths;
};

// Gaps bridged up to 0.5 mm.
PartsFound PartsAlongPaths(const scan::ScanPointCloudMesh& mesh, const scan::RegionInform::Rectangle& region,
                           double spacing, std::int32_t parts) {
    CloudEdgeDimension::parm input;
    input.region = region;
    input.path_spacing = spacing;
    input.bridged_gap = 0.5;
    input.part_count = parts;
    PartsFound found;
    CloudEdgeDimension().getEdgeDimension(mesh, input, found.edges, found.heights, found.widths);
    return found;
}

TEST(CloudEdgeDimension, GapWidthsEdgesAndPartHeightsPerPath) {
    // Plateaus at 1, 2 and 3 mm over x 0 .. 4, 6 .. 10 and 13 .. 16; nothing elsewhere.
    const auto mesh = GridCloud(201, 41, 0.1, 0.1, 0.0, 0.0, [](double x, double) {
        if (x <= 4.0 + 1e-9)
            return 1.0;
        if (x >= 6.0 - 1e-9 && x <= 10.0 + 1e-9)
            return 2.0;
        if (x >= 13.0 - 1e-9 && x <= 16.0 + 1e-9)
            return 3.0;
        return std::nan("");
    });
    const auto [edges, heights, widths] =
        PartsAlongPaths(mesh, {0.0, 0.0, -5.0, 20.0, 4.0, 10.0, 0.0}, 1.0, 3);
    ASSERT_EQ(edges.size(), 4u);
    ASSERT_EQ(heights.size(), 4u);
    for (std::size_t path = 0; path < edges.size(); ++path) {
        ASSERT_EQ(edges[path].size(), 4u);
        EXPECT_NEAR(edges[path][0].x, 4.0, 1e-6);
        EXPECT_NEAR(edges[path][1].x, 6.0, 1e-6);
        EXPECT_NEAR(edges[path][3].x, 13.0, 1e-6);
        EXPECT_DOUBLE_EQ(edges[path][2].z, 2.0);
        ASSERT_EQ(widths[path].size(), 2u);
        EXPECT_NEAR(widths[path][0], 2.0, 1e-6);
        EXPECT_NEAR(widths[path][1], 3.0, 1e-6);
        EXPECT_EQ(heights[path], (std::vector<double>{1.0, 2.0, 3.0}));
    }
    // Two parts asked for: the gaps do not fit, the two biggest parts give heights.
    const auto two = PartsAlongPaths(mesh, {0.0, 0.0, -5.0, 20.0, 4.0, 10.0, 0.0}, 1.0, 2);
    EXPECT_TRUE(two.edges.empty());
    ASSERT_FALSE(two.heights.empty());
    EXPECT_EQ(two.heights[0], (std::vector<double>{1.0, 2.0}));
}

TEST(CloudEdgeDimension, CloudsWithoutPointsGiveNoPaths) {
    const scan::ScanPointCloudMesh empty;
    const auto invalid = GridCloud(50, 20, 0.1, 0.1, 0.0, 0.0, [](double, double) { return std::nan(""); });
    for (const auto* mesh : {&empty, &invalid}) {
        const auto [edges, heights, widths] =
            PartsAlongPaths(*mesh, {0.0, 0.0, -5.0, 5.0, 2.0, 10.0, 0.0}, 0.5, 1);
        EXPECT_TRUE(heights.empty());
        EXPECT_TRUE(widths.empty() ||
                    std::all_of(widths.begin(), widths.end(), [](const auto& w) { return w.empty(); }));
        for (const auto& path : edges) {
            EXPECT_TRUE(path.empty());
        }
    }
}

}  // namespace
}  // namespace Quorvane::tools
