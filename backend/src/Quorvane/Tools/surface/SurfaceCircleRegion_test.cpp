#include "Quorvane/Tools/surface/SurfaceCircleRegion.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::CellOf;
using testing::SurfaceGrid;

// 81 x 81 cells at 0.5 mm from (-20, -20): the node (0, 0) is cell (40, 40).
std::shared_ptr<scan::ScanPointCloudMesh> CircleSource() {
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>(SurfaceGrid(
        81, 81, 0.5, 0.5, -20.0, -20.0, [](double x, double y) { return 3.0 + 0.01 * x - 0.02 * y; }));
    mesh->has_intensity_ = true;
    mesh->intensity_.assign(mesh->heights_.size(), 200);
    return mesh;
}

// Every cell of the cut against its distance from the centre: the cells
// within the outer circle, less the hole; a row's first and last cell on or
// inside the inner circle belong to the ring (an inner radius below the
// pitch makes no hole).
void ExpectRing(const scan::ScanPointCloudMesh& cut, const scan::ScanPointCloudMesh& source, double a,
                double b, double outer, double inner) {
    std::size_t kept = 0;
    const double px = cut.x_pitch_;
    const bool holed = inner >= px;
    for (std::int32_t r = 0; r < cut.height_; ++r) {
        for (std::int32_t c = 0; c < cut.width_; ++c) {
            const double x = cut.x_origin_ + c * px, y = cut.y_origin_ + r * cut.y_pitch_;
            const double d = std::hypot(x - a, y - b);
            const auto inHole = [&](double cx) { return holed && std::hypot(cx - a, y - b) <= inner + 1e-9; };
            const bool hole = inHole(x) && inHole(x - px) && inHole(x + px);
            const bool in = d <= outer + 1e-9 && !hole;
            const auto sc = static_cast<std::int32_t>(std::lround((x - source.x_origin_) / source.x_pitch_));
            const auto sr = static_cast<std::int32_t>(std::lround((y - source.y_origin_) / source.y_pitch_));
            ASSERT_EQ(CellOf(const_cast<scan::ScanPointCloudMesh&>(cut), c, r),
                      in ? CellOf(const_cast<scan::ScanPointCloudMesh&>(source), sc, sr) : 1e9F)
                << c << " " << r << " at distance " << d;
            kept += in ? 1 : 0;
        }
    }
    EXPECT_GT(kept, 0u);
    for (const auto i : cut.intensity_) {
        ASSERT_EQ(i, 0);
    }
}

TEST(SurfaceCircleRegionCutTest, DiscsAndRings) {
    const auto source = CircleSource();
    const auto disc = SurfaceCircleRegion::Cut(*source, 0.0, 0.0, 10.0, 0.0);
    ASSERT_EQ(disc->width_, 41);
    ASSERT_EQ(disc->height_, 41);
    EXPECT_DOUBLE_EQ(disc->x_origin_, -10.0);
    EXPECT_DOUBLE_EQ(disc->y_end_, 10.0);
    ExpectRing(*disc, *source, 0.0, 0.0, 10.0, 0.0);
    // The first and last rows hold the single cell under the centre.
    for (const std::int32_t row : {0, 40}) {
        std::size_t n = 0;
        for (std::int32_t c = 0; c < 41; ++c) {
            n += CellOf(*disc, c, row) != 1e9F ? 1 : 0;
        }
        EXPECT_EQ(n, 1u) << row;
        EXPECT_NE(CellOf(*disc, 20, row), 1e9F);
    }
    EXPECT_EQ(CellOf(*disc, 0, 0), 1e9F);
    const auto ring = SurfaceCircleRegion::Cut(*source, 0.0, 0.0, 10.0, 5.0);
    ExpectRing(*ring, *source, 0.0, 0.0, 10.0, 5.0);
    // Inner radius 5: at y = 0 the hole is x = -4.5 .. 4.5; at y = 1 the
    // inner chord runs over x = -4.5 .. 4.5 (half chord 4.899), whose end
    // cells stay though they lie 4.61 from the centre; at y = 4.5 over
    // x = -2 .. 2 (half chord 2.179); y = 5 only touches the circle.
    struct RingCell {
        std::int32_t column, row;  // of the cut; (20, 20) is the centre
        bool kept;
    };
    for (const RingCell& cell :
         {RingCell{30, 20, true}, RingCell{29, 20, false}, RingCell{11, 20, false}, RingCell{10, 20, true},
          RingCell{29, 22, true}, RingCell{28, 22, false}, RingCell{11, 22, true}, RingCell{30, 22, true},
          RingCell{20, 30, true}, RingCell{20, 29, false}, RingCell{24, 29, true}, RingCell{23, 29, false}}) {
        EXPECT_EQ(CellOf(*ring, cell.column, cell.row) != 1e9F, cell.kept) << cell.column << " " << cell.row;
    }
    // An inner radius below the pitch makes no hole: the centre stays.
    const auto small = SurfaceCircleRegion::Cut(*source, 0.0, 0.0, 10.0, 0.25);
    ExpectRing(*small, *source, 0.0, 0.0, 10.0, 0.0);
    EXPECT_NE(CellOf(*small, 20, 20), 1e9F);
    // An inner radius of one pitch: a ring with only the centre left out.
    const auto pitchRing = SurfaceCircleRegion::Cut(*source, 0.0, 0.0, 10.0, 0.5);
    ExpectRing(*pitchRing, *source, 0.0, 0.0, 10.0, 0.5);
    EXPECT_EQ(CellOf(*pitchRing, 20, 20), 1e9F);
    EXPECT_NE(CellOf(*pitchRing, 21, 20), 1e9F);
    EXPECT_NE(CellOf(*pitchRing, 20, 21), 1e9F);
    // An outer radius of one pitch or less copies nothing.
    const auto tiny = SurfaceCircleRegion::Cut(*source, 0.0, 0.0, 0.5, 0.0);
    ASSERT_EQ(tiny->width_, 3);
    for (const float z : tiny->heights_) {
        EXPECT_EQ(z, 1e9F);
    }
    // Off the nodes, and reaching past the grid's edge.
    const auto edge = SurfaceCircleRegion::Cut(*source, 16.3, -17.1, 6.2, 2.1);
    EXPECT_DOUBLE_EQ(edge->x_end_, 20.0);
    EXPECT_DOUBLE_EQ(edge->y_origin_, -20.0);
    ExpectRing(*edge, *source, 16.3, -17.1, 6.2, 2.1);
}

TEST(SurfaceCircleRegionCutTest, MissesAndNonsenseGiveNoCells) {
    const auto source = CircleSource();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double a, b, outer, inner;
    };
    for (const Case& c :
         {Case{"beside the grid", 60.0, 0.0, 10.0, 0.0}, Case{"negative radius", 0.0, 0.0, -3.0, 0.0},
          Case{"centre not a number", kNaN, 0.0, 10.0, 0.0},
          Case{"radius not a number", 0.0, 0.0, kNaN, 0.0}}) {
        SCOPED_TRACE(c.what);
        const auto cut = SurfaceCircleRegion::Cut(*source, c.a, c.b, c.outer, c.inner);
        EXPECT_EQ(cut->CellCount(), 0u);
        EXPECT_TRUE(cut->heights_.empty());
    }
    auto flat = CircleSource();
    flat->x_pitch_ = 0.0;
    EXPECT_EQ(SurfaceCircleRegion::Cut(*flat, 0.0, 0.0, 10.0, 0.0)->CellCount(), 0u);
}

class SurfaceCircleRegionTest : public testing::FeatureToolTest {
protected:
    static void SetFloat(Tool& tool, std::uint32_t input, float value) {
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*tool.GetInputParameters().at(input))
                        .Value()
                        .first) = value;
    }
    static void Offer(SurfaceCircleRegion& tool, bool on) {
        dynamic_cast<parameter::BooleanValueParameter&>(
            *tool.GetInputParameters().at(SurfaceCircleRegion::OutputCloudInput))
            .Value() = on;
        Refresh(tool);
        tool.UpdateToolsConfluence();
    }
    static void Choose(SurfaceCircleRegion& tool, std::int32_t type) {
        ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                        *tool.GetInputParameters().at(SurfaceCircleRegion::PointTypeInput))
                        .ActiveListItemByKey(type));
        Refresh(tool);
    }
};

TEST_F(SurfaceCircleRegionTest, ANewToolAndItsCustomCentre) {
    const auto tool = AddTool<SurfaceCircleRegion>();
    const auto& inputs = tool->GetInputParameters();
    ASSERT_EQ(inputs.size(), 8u);
    EXPECT_EQ(inputs.at(2)->GetName(), "Point");
    EXPECT_EQ(inputs.at(7)->GetName(), "OutPut Cloud");
    EXPECT_EQ(inputs.at(7)->GetTag(), SurfaceCircleRegion::kOutputCloudTag);
    EXPECT_EQ(tool->GetPointType(), SurfaceCircleRegion::FeaturePoint);
    EXPECT_FALSE(inputs.at(3)->IsActive());
    // Offering off: the anchoring status, nothing offered.
    EXPECT_EQ(Run(*tool, CircleSource()), 0);
    EXPECT_FALSE(tool->GetStreamCloud());
    Choose(*tool, SurfaceCircleRegion::Custom);
    EXPECT_TRUE(inputs.at(3)->IsActive());
    EXPECT_TRUE(inputs.at(4)->IsActive());
    SetFloat(*tool, SurfaceCircleRegion::XInput, 5.0F);
    SetFloat(*tool, SurfaceCircleRegion::YInput, -2.5F);
    SetFloat(*tool, SurfaceCircleRegion::RadiusInput, 4.0F);
    SetFloat(*tool, SurfaceCircleRegion::InnerRadiusInput, 1.0F);
    Offer(*tool, true);
    auto& shares = ToolParameterShareManager::Instance();
    EXPECT_TRUE(shares.IsParameterRegisted(inputs.at(7)->GetRunTimeGuid()));
    const auto source = CircleSource();
    source->z_pitch_ = 0.001;
    ASSERT_EQ(Run(*tool, source), 0);
    const auto cut = tool->GetStreamCloud();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut, tool->GetCircleCloud());
    ExpectRing(*cut, *source, 5.0, -2.5, 4.0, 1.0);
    ASSERT_EQ(cut->heights16_.size(), cut->heights_.size());
    EXPECT_EQ(cut->heights16_[0], 32000);
    // Each run a fresh cloud; after the run data go, the next run builds one.
    tool->ClearRealTimeResource();
    EXPECT_FALSE(tool->GetCircleCloud());
    EXPECT_EQ(tool->GetStreamCloud(), cut);
    ASSERT_EQ(Run(*tool, source), 0);
    EXPECT_NE(tool->GetStreamCloud(), cut);
    // Without a cloud the run's status is the anchoring's: 0.
    EXPECT_EQ(Run(*tool, nullptr), 0);
    EXPECT_FALSE(tool->GetStreamCloud());
    Offer(*tool, false);
    EXPECT_FALSE(shares.IsParameterRegisted(inputs.at(7)->GetRunTimeGuid()));
}

TEST_F(SurfaceCircleRegionTest, AReferencedCentre) {
    auto point = AddSource(Point3DFeature::kFeatureType);
    point->SetPoint(-6.0, 4.5, 3.0);
    const auto tool = AddTool<SurfaceCircleRegion>();
    SetFloat(*tool, SurfaceCircleRegion::RadiusInput, 3.0F);
    Offer(*tool, true);
    const auto source = CircleSource();
    // No point chosen: the origin.
    ASSERT_EQ(Run(*tool, source), 0);
    ASSERT_TRUE(tool->GetStreamCloud());
    ExpectRing(*tool->GetStreamCloud(), *source, 0.0, 0.0, 3.0, 0.0);
    Bind(*tool, SurfaceCircleRegion::PointInput, *point);
    ASSERT_EQ(Run(*tool, source), 0);
    ASSERT_TRUE(tool->GetStreamCloud());
    ExpectRing(*tool->GetStreamCloud(), *source, -6.0, 4.5, 3.0, 0.0);
    // The point follows its tool at every run.
    point->SetPoint(2.0, 1.0, 3.0);
    ASSERT_EQ(Run(*tool, source), 0);
    ExpectRing(*tool->GetStreamCloud(), *source, 2.0, 1.0, 3.0, 0.0);
    // A point without a result: no cut of this frame.
    point->SetValue(0, 2.0, 1);
    ASSERT_EQ(Run(*tool, source), 0);
    EXPECT_FALSE(tool->GetStreamCloud());
}

TEST_F(SurfaceCircleRegionTest, FailedAnchoringOffersNothing) {
    const auto tool = AddTool<SurfaceCircleRegion>();
    Offer(*tool, true);
    ASSERT_EQ(Run(*tool, CircleSource()), 0);
    ASSERT_TRUE(tool->GetStreamCloud());
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, CircleSource()), 4);
    EXPECT_FALSE(tool->GetStreamCloud());
}

}  // namespace
}  // namespace Quorvane::tools
