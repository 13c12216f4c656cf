#include "Quorvane/Tools/surface/SurfaceEasyFlatness.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/PlaneGeometry.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceFlatness.h"
#include "Quorvane/Tools/surface/SurfacePlane.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;
using testing::SurfaceGrid;

constexpr double kCheckerDelta = 0.01;

// z = sx x + sy y + z0 with a +-delta checkerboard on a 0.5 mm grid from (0, 0), 16 x 10 mm.
std::shared_ptr<scan::ScanPointCloudMesh> Surface(double sx, double sy, double z0,
                                                  double delta = kCheckerDelta, double pitch = 0.5) {
    const auto columns = static_cast<std::int32_t>(16.0 / pitch) + 1,
               rows = static_cast<std::int32_t>(10.0 / pitch) + 1;
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(columns, rows, pitch, pitch, 0.0, 0.0, [=](double x, double y) {
            const auto k = std::lround(x / pitch) + std::lround(y / pitch);
            return sx * x + sy * y + z0 + (k % 2 == 0 ? delta : -delta);
        }));
}

class SurfaceEasyFlatnessTest : public testing::FeatureToolTest {
protected:
    std::shared_ptr<SurfaceEasyFlatness> AddEasy() {
        auto tool = AddTool<SurfaceEasyFlatness>();
        // 4 x 3 cells of 3 mm over 1 .. 13 x 0.5 .. 9.5.
        SetRegion(*tool, {1.0, 0.5, -20.0, 12.0, 9.0, 60.0, 0.0});
        return tool;
    }
    static void SetRegion(Tool& tool, const std::vector<double>& values) {
        auto& group =
            dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(SurfaceEasyFlatness::RegionInput));
        for (std::uint32_t child = 0; child < values.size(); ++child) {
            testing::RawValueOf(*group.GetParameter(child)) = values[child];
        }
        Refresh(tool);
    }
    static void SetFloat(Tool& tool, std::uint32_t input, double value) {
        std::get<1>(dynamic_cast<FloatValueParameter&>(*tool.GetInputParameters().at(input)).Value().first) =
            static_cast<float>(value);
        Refresh(tool);
    }
    // Chooses a feature of another tool as the tool's "Plane".
    void BindPlane(Tool& tool, const std::string& featureGuid) {
        testing::RunConfluence(job_);
        auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            tool.GetInputParameters().at(SurfaceEasyFlatness::PlaneInput));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->ActiveListItemByKey(featureGuid));
        testing::RunConfluence(job_);
    }
    void ExpectNoResult(const SurfaceEasyFlatness& tool) {
        for (std::uint32_t key = 0; key < SurfaceEasyFlatness::kOutputCount; ++key) {
            EXPECT_EQ(State(tool, key), 1) << key;
            EXPECT_TRUE(std::isnan(Value(tool, key))) << key;
        }
        EXPECT_TRUE(std::isnan(tool.GetReferencePlane()[0]));
    }
};

TEST_F(SurfaceEasyFlatnessTest, EitherToolsPlaneFeatureLeavesATiltedPlaneFlat) {
    constexpr double kSx = 0.08, kSy = -0.05, kZ0 = 3.0;
    const auto mesh = Surface(kSx, kSy, kZ0);
    // The plane tool over the whole cloud, the flatness tool's global plane over a grid.
    auto plane = AddTool<SurfacePlane>();
    plane->GetOutputFeatures().at(0)->SetActive(true);
    Refresh(*plane);
    auto flatness = AddTool<SurfaceFlatness>();
    ASSERT_TRUE(
        dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(*flatness->GetInputParameters().at(1))
            .ActiveListItemByKey(SurfaceFlatness::kGridPattern));
    for (int i = 0; i < 3; ++i) {
        Refresh(*flatness);
        flatness->UpdateParams();
    }
    auto& area =
        dynamic_cast<GroupParameter&>(*flatness->GetInputParameters().at(SurfaceFlatness::GridAreaInput));
    const std::vector<double> box{0.25, 0.25, -20.0, 15.0, 9.0, 60.0, 0.0};
    for (std::uint32_t child = 0; child < box.size(); ++child) {
        testing::RawValueOf(*area.GetParameter(child)) = box[child];
    }
    flatness->GetOutputFeatures().at(0)->SetActive(true);
    Refresh(*flatness);
    auto easy = AddEasy();
    for (const Tool* source :
         {static_cast<const Tool*>(plane.get()), static_cast<const Tool*>(flatness.get())}) {
        SCOPED_TRACE(source->GetName());
        BindPlane(*easy, source->GetOutputFeatures().at(0)->GetRunTimeGuid());
        ASSERT_EQ(Run(*plane, mesh), 0);
        ASSERT_EQ(Run(*flatness, mesh), 0);
        ASSERT_EQ(Run(*easy, mesh), 0);
        EXPECT_NEAR(Value(*easy, 2), 0.0, kCheckerDelta);
        EXPECT_NEAR(Value(*easy, 0), 0.0, kCheckerDelta);
        EXPECT_NEAR(Value(*easy, 1), 0.0, kCheckerDelta);
        EXPECT_EQ(Value(*easy, 3), 0.0);
        EXPECT_EQ(Value(*easy, 5), 0.0);
        // The plane the cells were judged against is the tilted one.
        const auto& [a, b, c, e] = easy->GetReferencePlane();
        EXPECT_NEAR(-a / c, kSx, 1e-4);
        EXPECT_NEAR(-b / c, kSy, 1e-4);
        EXPECT_NEAR(e / c, kZ0, 1e-3);
    }
}

TEST_F(SurfaceEasyFlatnessTest, RaisedAndSunkenCellsAreCountedAndDrawn) {
    // Level at 2, cells 1 and 6 (of 4 x 3) raised by 0.3, cell 10 sunk by 0.3.
    auto mesh = Surface(0.0, 0.0, 2.0, 0.0);
    const auto offset = [](double x, double y) {
        const int ix = static_cast<int>(std::floor((x - 1.0) / 3.0)),
                  iy = static_cast<int>(std::floor((y - 0.5) / 3.0));
        const int j = iy * 4 + ix;
        return x < 1.0 || y < 0.5 ? 0.0 : (j == 1 || j == 6 ? 0.3 : (j == 10 ? -0.3 : 0.0));
    };
    for (std::int32_t r = 0; r < mesh->height_; ++r) {
        for (std::int32_t c = 0; c < mesh->width_; ++c) {
            testing::CellOf(*mesh, c, r) += static_cast<float>(offset(c * 0.5, r * 0.5));
        }
    }
    auto source = AddSource(PlaneFeature::kFeatureType);
    source->SetPlane(0.0, 0.0, 2.0);
    auto easy = AddEasy();
    BindPlane(*easy, source->FeatureGuid());
    ASSERT_EQ(Run(*easy, mesh), 0);
    // A cell's window reaches one column and row into its neighbours.
    EXPECT_GT(Value(*easy, 0), 0.2);
    EXPECT_LE(Value(*easy, 0), 0.3 + 1e-6);
    EXPECT_LT(Value(*easy, 1), -0.2);
    EXPECT_GE(Value(*easy, 1), -0.3 - 1e-6);
    EXPECT_EQ(Value(*easy, 3), 2.0);
    EXPECT_EQ(Value(*easy, 4), 1.0);
    ASSERT_EQ(easy->GetGridCells().size(), 12u);
    EXPECT_EQ(easy->GetGridCells()[1].first, (std::pair<bool, std::int32_t>{true, 2}));
    EXPECT_EQ(easy->GetGridCells()[10].first, (std::pair<bool, std::int32_t>{true, 1}));
    easy->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(easy->GetRunTimeGuid());
    ASSERT_TRUE(easy->UpdatePrimitiveBatch(batch));
    std::size_t red = 0, blue = 0;
    for (const auto& p : batch->GetPrimitives()) {
        if (const auto polygon = std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(p)) {
            red += polygon->line_color == primitive::Color4f{1.0F, 0.0F, 0.0F, 1.0F} ? 1 : 0;
            blue += polygon->line_color == primitive::Color4f{0.0F, 0.0F, 1.0F, 1.0F} ? 1 : 0;
            EXPECT_NEAR(polygon->points[0][2], 2.0F, 1e-5F);
        }
    }
    EXPECT_EQ(red, 2u);
    EXPECT_EQ(blue, 1u);
    // Without the plane the fit over the cell means judges them.
    source->SetPlane(0.0, 0.0, 2.0);
    auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        easy->GetInputParameters().at(SurfaceEasyFlatness::PlaneInput));
    ASSERT_TRUE(list->ActiveListItemByKey(""));
    testing::RunConfluence(job_);
    ASSERT_EQ(Run(*easy, mesh), 0);
    EXPECT_EQ(State(*easy, 2), 0);
    EXPECT_GT(Value(*easy, 2), 0.3);
    EXPECT_LT(Value(*easy, 2), 0.6);
    // A frame without cloud: the same values, no longer valid.
    std::array<double, SurfaceEasyFlatness::kOutputCount> before{};
    for (std::uint32_t key = 0; key < SurfaceEasyFlatness::kOutputCount; ++key) {
        ASSERT_EQ(State(*easy, key), 0) << key;
        before[key] = Value(*easy, key);
    }
    EXPECT_EQ(Run(*easy, nullptr), kPointCloudStatusNoInput);
    for (std::uint32_t key = 0; key < SurfaceEasyFlatness::kOutputCount; ++key) {
        EXPECT_EQ(State(*easy, key), 1) << key;
        EXPECT_EQ(Value(*easy, key), before[key]) << key;
    }
}

TEST_F(SurfaceEasyFlatnessTest, ThePlaneFeatureIsUsedAsStored) {
    // Heights are stored in single precision: a level surface at 0.1 lies at
    // 0.100000001490116119384765625, and a plane feature at 0.1 (double) lies
    // 1.4901161138e-9 below it. Rounding the plane to single precision would
    // make every distance 0.
    auto source = AddSource(PlaneFeature::kFeatureType);
    source->SetPlane(0.0, 0.0, 0.1);
    auto easy = AddEasy();
    BindPlane(*easy, source->FeatureGuid());
    ASSERT_EQ(Run(*easy, Surface(0.0, 0.0, 0.1, 0.0)), 0);
    for (std::uint32_t key : {0u, 1u}) {
        EXPECT_EQ(State(*easy, key), 0) << key;
        EXPECT_NEAR(Value(*easy, key), 1.4901161138e-9, 1e-18) << key;
    }
    EXPECT_EQ(Value(*easy, 2), 0.0);
}

TEST_F(SurfaceEasyFlatnessTest, RunsWithoutAResult) {
    struct Case {
        const char* name;
        std::vector<double> region;
        double gridWidth;
        bool withPlane;
        double distance;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"a plane feature without value", {1.0, 0.5, -20.0, 12.0, 9.0, 60.0, 0.0}, 3.0, true, nan},
        {"no grid width", {1.0, 0.5, -20.0, 12.0, 9.0, 60.0, 0.0}, 0.0, true, 2.0},
        {"grid width not a number", {1.0, 0.5, -20.0, 12.0, 9.0, 60.0, 0.0}, nan, true, 2.0},
        {"width just under one cell", {1.0, 0.5, -20.0, 2.99, 9.0, 60.0, 0.0}, 3.0, true, 2.0},
        {"region off the cloud", {100.0, 0.5, -20.0, 12.0, 9.0, 60.0, 0.0}, 3.0, true, 2.0},
        {"the height band misses the surface", {1.0, 0.5, 10.0, 12.0, 9.0, 5.0, 0.0}, 3.0, true, 2.0},
        // Four cells are too few for a fit of their own.
        {"four cells without plane", {1.0, 0.5, -20.0, 12.0, 3.0, 60.0, 0.0}, 3.0, false, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto easy = AddEasy();
        if (c.withPlane) {
            auto source = AddSource(PlaneFeature::kFeatureType);
            source->SetPlane(0.0, 0.0, c.distance);
            BindPlane(*easy, source->FeatureGuid());
        }
        ASSERT_EQ(Run(*easy, Surface(0.0, 0.0, 2.0)), 0);
        SetRegion(*easy, c.region);
        SetFloat(*easy, SurfaceEasyFlatness::GridWidthInput, c.gridWidth);
        EXPECT_EQ(Run(*easy, Surface(0.0, 0.0, 2.0)), 0);
        ExpectNoResult(*easy);
        job_.RemoveTool(easy);
        easy->PreToolDestory();
    }
    auto easy = AddEasy();
    FailAnchoring(*easy);
    EXPECT_EQ(Run(*easy, Surface(0.0, 0.0, 2.0)), 4);
    ExpectNoResult(*easy);
}

TEST_F(SurfaceEasyFlatnessTest, CellWindowsAndTheirPointCounts) {
    struct Case {
        const char* name;
        double width;
        double pitch;
        double emptyShare;  // of the cells' points left out of the band
        double gridWidth;
        std::size_t cells;
        std::size_t valid;
    };
    // At 0.1 mm a 3 mm cell reads 31 x 31 points and needs more than 270;
    // a width equal to the grid's within 0.001 makes one column. Cells of
    // 1/32 mm on the 33 x 21 cloud: 384 x 3 = 1152 cells; cell ix starts at
    // column 2 + ceil(ix / 16) and reads up to 6 columns short of column 26
    // by 7, 7 and 6 rows, so it has more points than its 8 or 9 needed
    // while it reads 2 columns or more (ix <= 352): 353 x 3 valid. A grid
    // width so small its count is infinite gives no cells.
    const Case cases[] = {
        {"one column", 3.0005, 0.5, 0.0, 3.0, 3, 3},
        {"0.1 mm pitch, all points", 12.0, 0.1, 0.0, 3.0, 12, 12},
        {"0.1 mm pitch, under 271 points", 12.0, 0.1, 0.75, 3.0, 12, 0},
        {"more cells than points", 12.0, 0.5, 0.0, 0.03125, 1152, 1059},
        {"an infinite cell count", 12.0, 0.5, 0.0, 1e-320, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = Surface(0.0, 0.0, 2.0, 0.0, c.pitch);
        std::size_t k = 0;
        for (auto& h : mesh->heights_) {
            // Every fourth row kept: rows of 31 x 31 hold about 240.
            const auto row = static_cast<std::int32_t>(k++ / static_cast<std::size_t>(mesh->width_));
            if (c.emptyShare > 0.0 && row % 4 != 0) {
                h = 50.0F;
            }
        }
        SurfaceEasyFlatness::InputParm input{
            {1.0, 0.5, -20.0, c.width, 9.0, 60.0, 0.0}, c.gridWidth, 3.0, 0.1, -0.1};
        SurfaceEasyFlatness::Result result{};
        std::vector<SurfaceEasyFlatness::Cell> cells;
        SurfaceEasyFlatness::getFlatnessAverageGrid(*mesh, input, result, cells, {0.0, 0.0, 1.0, -2.0});
        EXPECT_EQ(cells.size(), c.cells);
        std::size_t valid = 0;
        for (const auto& cell : cells) {
            valid += cell.first.first ? 1 : 0;
        }
        EXPECT_EQ(valid, c.valid);
    }
}

}  // namespace
}  // namespace Quorvane::tools
