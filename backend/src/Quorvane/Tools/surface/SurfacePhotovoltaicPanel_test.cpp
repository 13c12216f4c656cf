#include "Quorvane/Tools/surface/SurfacePhotovoltaicPanel.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Panel = SurfacePhotovoltaicPanel;

// The panel's edges: line 1 y = 0, line 2 x = 0 (no slope), line 3 y = 10,
// line 4 y = x - 20 (45 degrees).
const std::array<XYLine, Panel::kLineCount> kPanelLines{XYLine::Sloped(0.0, 0.0), XYLine::ParallelToY(0.0),
                                                        XYLine::Sloped(0.0, 10.0),
                                                        XYLine::Sloped(1.0, -20.0)};

TEST(SurfacePhotovoltaicPanelJudge, PointsAgainstFourLines) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 2>> points;
        Panel::Bands bands;
        double direction;
        std::vector<std::array<double, 3>> expected;  // x, y, remove in order
    };
    Panel::Bands corner;  // every band 0: the corner mode
    Panel::Bands leftX;
    leftX.leftX = 1.5F;
    leftX.rightCornerY = 1.0F;
    leftX.rightCornerX = 3.0F;
    Panel::Bands cornerBands;
    cornerBands.leftCornerY = 2.0F;
    cornerBands.rightCornerY = 2.0F;
    cornerBands.rightCornerX = 1.0F;
    cornerBands.leftCornerX = 1.0F;
    Panel::Bands turned;
    turned.rotationAngle = 90.0F;
    turned.translationX = 1.0F;
    turned.translationY = 2.0F;
    const Case cases[] = {
        // On neither line 1 nor line 3, far from 2 and 4: grade 2 each.
        {"three ordered by y",
         {{5.0, 6.0}, {4.0, 3.0}, {5.0, 5.0}},
         corner,
         0.0,
         {{4.0, 3.0, 1.0}, {5.0, 5.0, 1.0}, {5.0, 6.0, 1.0}}},
        {"a single one", {{5.0, 5.0}}, corner, 1.0, {{5.0, 5.0, 1.0}}},
        {"ordered by x",
         {{8.0, 5.0}, {2.0, 5.5}, {5.0, 5.0}},
         corner,
         1.0,
         {{2.0, 5.5, 1.0}, {5.0, 5.0, 1.0}, {8.0, 5.0, 1.0}}},
        // Left X 1.5: d1 0.5 stays; d1 5 with d3 5 is removed.
        {"left X mode", {{5.0, 0.5}, {5.0, 5.0}}, leftX, 1.0, {{5.0, 0.5, 0.0}, {5.0, 5.0, 1.0}}},
        // d1 5 beyond 1.5, d3 0.5 within 1, d2 and d4 beyond 3: removed, all-clear drops.
        {"left X, near line 3", {{5.0, 9.5}}, leftX, 0.0, {{5.0, 9.5, 1.0}}},
        // At exactly d1 = 2 the corner mode never flags.
        {"exactly at the band", {{5.0, 2.0}}, cornerBands, 1.0, {{5.0, 2.0, 0.0}}},
        // Near line 2 (x = 0.5 within 1): grade 1; the pair is ordered by x.
        {"near line 2", {{0.5, 5.0}, {6.0, 6.0}}, cornerBands, 1.0, {{0.5, 5.0, 1.0}, {6.0, 6.0, 1.0}}},
        // 90 degrees: x out = y - Ty, y out = Tx - x.
        {"a turned frame", {{5.0, 5.0}}, turned, 1.0, {{3.0, -4.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto judgement = Panel::Judge(c.points, kPanelLines, c.bands);
        EXPECT_EQ(judgement.direction, c.direction);
        ASSERT_EQ(judgement.points.size(), c.expected.size());
        std::int32_t removed = 0;
        for (std::size_t n = 0; n < c.expected.size(); ++n) {
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(judgement.points[n][k], c.expected[n][k], 1e-9) << n << " " << k;
            }
            removed += c.expected[n][2] == 1.0 ? 1 : 0;
        }
        EXPECT_EQ(judgement.removed, removed);
    }
}

class SurfacePhotovoltaicPanelTest : public testing::FeatureToolTest {
protected:
    std::shared_ptr<Panel> AddPanel(std::size_t pointCount) {
        for (std::size_t j = 0; j < Panel::kLineCount; ++j) {
            lines_[j] = AddSource(LineFeature::kFeatureType);
            const XYLine& line = kPanelLines[j];
            lines_[j]->SetLine(line.has_slope, line.k, line.b);
        }
        for (std::size_t n = 0; n < Panel::kPointCount; ++n) {
            points_[n] = AddSource(Point3DFeature::kFeatureType);
            points_[n]->SetPoint(5.0, 3.0 + n, 0.0);
        }
        auto panel = AddTool<Panel>();
        for (std::uint32_t j = 0; j < Panel::kLineCount; ++j) {
            Bind(*panel, Panel::FirstLineInput + j, *lines_[j]);
        }
        for (std::uint32_t n = 0; n < pointCount; ++n) {
            Bind(*panel, Panel::FirstPointInput + n, *points_[n]);
        }
        return panel;
    }
    // Nothing judged: every output valid with 0.
    void ExpectAllZero(const Panel& panel) {
        for (std::uint32_t key = 0; key < Panel::kOutputCount; ++key) {
            EXPECT_EQ(State(panel, key), 0) << key;
            EXPECT_EQ(Value(panel, key), 0.0) << key;
        }
    }

    std::array<std::shared_ptr<testing::FeatureSourceTool>, Panel::kLineCount> lines_;
    std::array<std::shared_ptr<testing::FeatureSourceTool>, Panel::kPointCount> points_;
};

TEST_F(SurfacePhotovoltaicPanelTest, TheFeaturesOfEarlierToolsAreJudged) {
    auto panel = AddPanel(2);
    // Neither the cloud nor its absence matters.
    ASSERT_EQ(Run(*panel, nullptr), kPointCloudStatusOk);
    // Two points of grade 2 ordered by y.
    EXPECT_EQ(Value(*panel, Panel::DirectionOutput), 0.0);
    EXPECT_EQ(Value(*panel, Panel::NumberOutput), 2.0);
    EXPECT_EQ(Value(*panel, Panel::RemoveNumberOutput), 2.0);
    EXPECT_EQ(Value(*panel, Panel::RemaindNumberOutput), 0.0);
    EXPECT_EQ(Value(*panel, Panel::FirstPointOutput), 5.0);
    EXPECT_EQ(Value(*panel, Panel::FirstPointOutput + 1), 3.0);
    EXPECT_EQ(Value(*panel, Panel::FirstPointOutput + 4), 4.0);
    // The third place without a point: 0, valid.
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(State(*panel, Panel::FirstPointOutput + 6 + slot), 0);
        EXPECT_EQ(Value(*panel, Panel::FirstPointOutput + 6 + slot), 0.0);
    }
    // A point whose y failed is skipped: the second one moves up.
    points_[0]->SetValue(1, NAN, 1);
    ASSERT_EQ(Run(*panel, nullptr), kPointCloudStatusOk);
    EXPECT_EQ(Value(*panel, Panel::NumberOutput), 1.0);
    EXPECT_EQ(Value(*panel, Panel::FirstPointOutput + 1), 4.0);
    // Failed anchoring is reported and the points are judged all the same.
    FailAnchoring(*panel);
    EXPECT_EQ(Run(*panel, SmallMesh()), kPointCloudStatusAnchoringFailed);
    EXPECT_EQ(State(*panel, Panel::NumberOutput), 0);
    EXPECT_EQ(Value(*panel, Panel::NumberOutput), 1.0);
}

TEST_F(SurfacePhotovoltaicPanelTest, WithoutEveryLineOrAPointEveryOutputIsZero) {
    auto panel = AddPanel(3);
    ASSERT_EQ(Run(*panel, nullptr), kPointCloudStatusOk);
    ASSERT_EQ(State(*panel, Panel::DirectionOutput), 0);
    // A sloped line whose slope failed.
    lines_[3]->SetLine(true, NAN, -20.0, 1);
    Run(*panel, nullptr);
    ExpectAllZero(*panel);
    lines_[3]->SetLine(true, 1.0, -20.0);
    Run(*panel, nullptr);
    ASSERT_EQ(State(*panel, Panel::DirectionOutput), 0);
    // No usable point.
    for (const auto& point : points_) {
        point->SetValue(0, NAN, 1);
    }
    Run(*panel, nullptr);
    ExpectAllZero(*panel);
    // A panel without its points chosen.
    auto unbound = AddTool<Panel>();
    for (std::uint32_t j = 0; j < Panel::kLineCount; ++j) {
        Bind(*unbound, Panel::FirstLineInput + j, *lines_[j]);
    }
    Run(*unbound, nullptr);
    ExpectAllZero(*unbound);
}

}  // namespace
}  // namespace Quorvane::tools
