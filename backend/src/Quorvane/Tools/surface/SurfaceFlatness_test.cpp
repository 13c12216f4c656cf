/*
 * Checks how the flatness tool sizes its inputs, outputs and plane features to its regions or
 * grid, and which numbers, valid flags and drawings a measured or failed frame leaves behind. A
 * test edits parameters through the fixture's helpers, runs a synthetic cloud whose plane is known
 * in advance, and reads the tool back. Outputs come in triples of max, min and flatness: triple 0
 * is global, and local cell m, counted from 0, starts at output 3 (m + 1) and owns feature m + 1.
 * A state or valid flag of 0 means valid and 1 means not valid, so the checks for 1 are checks for
 * no result.
 */
#include "Quorvane/Tools/surface/SurfaceFlatness.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <array>
#include <cmath>
#include <map>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using testing::SurfaceGrid;

// Degrees per radian, 180 / pi: the features hold their angles in degrees, while std::atan gives
// radians.
constexpr double kFlatnessDegrees = 57.29577951308232;

// Keeps the map's own iteration order, and the vectors are compared element by element, so the
// expected lists must be written in ascending key order.
template <class Map>
std::vector<std::uint32_t> Keys(const Map& map) {
    std::vector<std::uint32_t> keys;
    for (const auto& [key, item] : map) {
        keys.push_back(key);
    }
    return keys;
}

// Both ends are included: Range(0, 5) gives six keys, the two output triples of a tool with one
// region.
std::vector<std::uint32_t> Range(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> keys;
    for (std::uint32_t key = from; key <= to; ++key) {
        keys.push_back(key);
    }
    return keys;
}

// The helpers that edit a parameter end in Settle, so a test can read the new layout straight
// after the call. Flags set directly on an output or feature need a Settle of their own before the
// next run or drawing.
class SurfaceFlatnessTest : public testing::FeatureToolTest {
protected:
    std::shared_ptr<SurfaceFlatness> AddFlatness() {
        auto tool = AddTool<SurfaceFlatness>();
        Settle(*tool);
        return tool;
    }
    // An edit as the framework applies it, repeated until a mode change has settled.
    static void Settle(Tool& tool) {
        // A mode change replaces the inputs themselves, so one round isn't enough: a later round
        // has to read the parameters that an earlier one put in place. The closing CacheParamers
        // picks up what the last UpdateParams left.
        for (int i = 0; i < 3; ++i) {
            tool.CacheParamers();
            tool.UpdateParams();
        }
        tool.CacheParamers();
    }
    // Must return void, because ASSERT_TRUE leaves the function by a plain return. A refused key
    // therefore skips Settle and fails the test, but the calling test still runs on with the old
    // choice.
    static void Choose(Tool& tool, std::uint32_t input, std::int32_t key) {
        ASSERT_TRUE(dynamic_cast<Int32ListOneActiveValueParameter&>(*tool.GetInputParameters().at(input))
                        .ActiveListItemByKey(key));
        Settle(tool);
    }
    static void SetFloat(Tool& tool, std::uint32_t input, double value) {
        // The value is narrowed to float. The cell sizes used here, such as 2.0 and 3.0, are exact
        // in float, so they can be compared exactly later; a NaN stays a NaN.
        std::get<1>(dynamic_cast<FloatValueParameter&>(*tool.GetInputParameters().at(input)).Value().first) =
            static_cast<float>(value);
        Settle(tool);
    }
    static void SetArea(Tool& tool, std::uint32_t input, const std::vector<double>& values) {
        auto& group = dynamic_cast<GroupParameter&>(*tool.GetInputParameters().at(input));
        // Values go to the group's children by position, starting at child 0; children past the
        // end of the list keep what they had.
        for (std::uint32_t child = 0; child < values.size(); ++child) {
            testing::RawValueOf(*group.GetParameter(child)) = values[child];
        }
        Settle(tool);
    }
    // The grid of w x l mm from (0, 0) in c x c mm cells.
    static void MakeGrid(SurfaceFlatness& tool, double w, double l, double cell) {
        // The mode has to come first, because keys 2, 3 and 4 change meaning with it: key 3 is a
        // region's box in Flexible and the cell width in GridPattern. Setting the width before the
        // switch would make SetFloat's reference cast throw.
        Choose(tool, SurfaceFlatness::RegionModeInput, SurfaceFlatness::kGridPattern);
        // Child 3 is the extent along x, which the storage test reads back as gridArea.size_x_.
        SetArea(tool, SurfaceFlatness::GridAreaInput, {0.0, 0.0, -5.0, w, l, 20.0, 0.0});
        SetFloat(tool, SurfaceFlatness::GridWidthInput, cell);
        SetFloat(tool, SurfaceFlatness::GridLengthInput, cell);
    }
    // Copies the shared pointers out, so the primitives outlive the local batch. It draws from the
    // state of the last run and doesn't measure again.
    static std::vector<std::shared_ptr<primitive::Primitive>> Draw(Tool& tool) {
        tool.BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
        tool.UpdatePrimitiveBatch(batch);
        return {batch->GetPrimitives().begin(), batch->GetPrimitives().end()};
    }
};

// A plane through 2 with a checkerboard of +-delta on a 0.5 mm grid over
// 0 .. 12 mm, off the cell borders: every 3 mm cell holds 6 x 6 points.
std::shared_ptr<scan::ScanPointCloudMesh> Checkerboard(double delta, double sx = 0.0, double sy = 0.0) {
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(24, 24, 0.5, 0.5, 0.25, 0.25, [=](double x, double y) {
            // Rounding turns each coordinate back into its column or row number, and the parity of
            // their sum picks the sign: (0.75, 0.25) gives 1 + 0, odd, so the height is 2 - delta.
            // Six points a side is an even count, so the signs cancel along each row and column of
            // a cell and neither shift nor tilt a least-squares plane.
            const auto k = std::lround((x - 0.25) / 0.5) + std::lround((y - 0.25) / 0.5);
            return 2.0 + sx * x + sy * y + (k % 2 == 0 ? delta : -delta);
        }));
}

TEST_F(SurfaceFlatnessTest, ANewToolHasItsInputsOutputsAndFeatures) {
    const auto tool = AddFlatness();
    // One Flexible region gives a single region key, 3; keys 4 to 17 stay absent until the count
    // grows.
    EXPECT_EQ(Keys(tool->GetInputParameters()), (std::vector<std::uint32_t>{0, 1, 2, 3, 18, 19, 20}));
    EXPECT_EQ(Keys(tool->GetOutputParameters()), Range(0, 5));
    EXPECT_EQ(Keys(tool->GetOutputFeatures()), Range(0, 1));
    for (std::uint32_t key = 0; key < 6; ++key) {
        EXPECT_EQ(Output(*tool, key).IsActive(), key == 0) << key;
    }
    EXPECT_EQ(tool->GetOutputFeatures().at(1)->GetName(), "Local Plane 1");
}

TEST_F(SurfaceFlatnessTest, RegionCountsAndGridsSizeTheOutputsAndFeatures) {
    const auto tool = AddFlatness();
    Choose(*tool, SurfaceFlatness::RegionCountInput, 15);
    // Fifteen regions fill keys 3 to 17 and so close the gap before key 18. The outputs follow as
    // 3 x (1 + 15) = 48.
    auto expected = Range(0, 20);
    EXPECT_EQ(Keys(tool->GetInputParameters()), expected);
    EXPECT_EQ(tool->GetOutputParameters().size(), 48u);
    EXPECT_TRUE(tool->IsCubeDraggerExisted(17));
    Choose(*tool, SurfaceFlatness::RegionCountInput, 2);
    EXPECT_EQ(Keys(tool->GetInputParameters()), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 18, 19, 20}));
    EXPECT_EQ(tool->GetOutputParameters().size(), 9u);
    EXPECT_EQ(tool->GetOutputFeatures().size(), 3u);
    // Only the regions and the grid area the tree holds show a box to drag.
    const auto shown = [&tool](std::uint32_t from, std::uint32_t to) {
        std::vector<std::uint32_t> keys;
        for (std::uint32_t key = from; key <= to; ++key) {
            const auto dragger = tool->GetCubeDragger(key);
            // A key may have no dragger or a disabled one; both count as not shown, so a box left
            // over from a larger count doesn't matter as long as it's disabled.
            if (dragger && dragger->IsEnabled()) {
                keys.push_back(key);
            }
        }
        return keys;
    };
    EXPECT_EQ(shown(2, 17), (std::vector<std::uint32_t>{3, 4}));
    // Expected outputs are 3 x (1 + cells), counting whole cells only: 10 x 6 at 3 gives 3 x 2 = 6
    // cells and 21 outputs, and the cap of 200 cells gives 603. With no cells, the global triple
    // remains.
    struct Case {
        double width, length, cell;
        std::size_t outputs;
    };
    const Case cases[] = {
        {10.0, 6.0, 3.0, 21},      // 3 x 2 cells
        {100.0, 100.0, 3.0, 603},  // 33 x 33, held to 200
        {2.0, 2.0, 3.0, 3},        // a cell larger than the area
        {10.0, 6.0, 0.0, 3},       // no cell size
        {10.0, 6.0, -3.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.length << " at " << c.cell);
        MakeGrid(*tool, c.width, c.length, c.cell);
        EXPECT_EQ(tool->GetOutputParameters().size(), c.outputs);
        EXPECT_EQ(tool->GetOutputFeatures().size(), c.outputs / 3);
        // The same key list as for two Flexible regions, but here 2, 3 and 4 are the grid area,
        // cell width and cell length. The shown boxes tell the modes apart: only the area at key 2
        // has one.
        EXPECT_EQ(Keys(tool->GetInputParameters()), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 18, 19, 20}));
        EXPECT_EQ(shown(2, 17), (std::vector<std::uint32_t>{2}));
    }
    // Back to Flexible: the remembered count and regions.
    Choose(*tool, SurfaceFlatness::RegionModeInput, SurfaceFlatness::kFlexible);
    // In GridPattern key 2 held the grid area, so the count of 2 can't have stayed in that input;
    // the tool itself has to carry it across the mode change.
    EXPECT_EQ(tool->GetRegionCount(), 2);
    EXPECT_EQ(Keys(tool->GetInputParameters()), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 18, 19, 20}));
    EXPECT_EQ(tool->GetOutputParameters().size(), 9u);
    EXPECT_EQ(shown(2, 17), (std::vector<std::uint32_t>{3, 4}));
    // A stored count past the fifteen regions.
    auto& count = dynamic_cast<Int32ListOneActiveValueParameter&>(*tool->GetInputParameters().at(2));
    // The entry is added first so that Choose can select it; the tool then holds 40 to 15, the
    // size of its fixed region arrays.
    count.AddListValue(40, "40", "40 Region");
    Choose(*tool, SurfaceFlatness::RegionCountInput, 40);
    EXPECT_EQ(tool->GetRegionCount(), 15);
    EXPECT_EQ(tool->GetOutputParameters().size(), 48u);
}

TEST_F(SurfaceFlatnessTest, CheckerboardFlatnessInBothUnitsAndGridCells) {
    constexpr double kDelta = 0.01;
    const auto tool = AddFlatness();
    MakeGrid(*tool, 12.0, 6.0, 3.0);
    // Output 5 is the flatness of the first cell: 3 x (0 + 1) + 2.
    Output(*tool, 5).SetActive(true);
    Settle(*tool);
    // Unit 1 reports µm and unit 2 mm: a delta of 0.01 mm reads as max 10, min -10 and flatness 20
    // in µm. The tolerance is scaled too, so both units are held to the same 0.0001 mm.
    for (const auto& [unit, scale] : {std::pair<int, double>{1, 1000.0}, std::pair<int, double>{2, 1.0}}) {
        SCOPED_TRACE(unit);
        Choose(*tool, SurfaceFlatness::UnitInput, unit);
        ASSERT_EQ(Run(*tool, Checkerboard(kDelta)), 0);
        EXPECT_NEAR(Value(*tool, 0), kDelta * scale, 1e-4 * scale);
        EXPECT_NEAR(Value(*tool, 1), -kDelta * scale, 1e-4 * scale);
        EXPECT_NEAR(Value(*tool, 2), 2 * kDelta * scale, 1e-4 * scale);
        // 12 x 6 mm in 3 mm cells is 4 x 2 = 8 cells, so the local triples start at keys 3, 6, ...
        // 24 and key + 2 is each cell's flatness.
        for (std::uint32_t key = 3; key < 27; key += 3) {
            EXPECT_NEAR(Value(*tool, key + 2), 2 * kDelta * scale, 1e-4 * scale) << key;
        }
    }
    EXPECT_EQ(tool->GetGridCells().size(), 8u);
    EXPECT_TRUE(tool->IsGridDrawOn());
    // Cell m's outline carries output 3 (m + 1)'s pin flag.
    Output(*tool, 6).SetPin(true);
    Settle(*tool);
    std::vector<bool> pins;
    for (const auto& p : Draw(*tool)) {
        const auto polygon = std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(p);
        // Only unfilled polygons aimed at the tool itself count as cell outlines. They're
        // collected in drawing order, so the expected vector also fixes that order.
        if (polygon && !polygon->is_filled && polygon->GetTargetRunTimeGuid() == tool->GetRunTimeGuid()) {
            pins.push_back(polygon->IsPin());
        }
    }
    EXPECT_EQ(pins, (std::vector<bool>{false, true, false, false, false, false, false, false}));
}

TEST_F(SurfaceFlatnessTest, ASurfaceOnItsOwnPlaneIsNoResult) {
    // Level heights: every point lies on its plane, max = min = flatness = 0,
    // which reads as nothing measured.
    const auto tool = AddFlatness();
    MakeGrid(*tool, 12.0, 6.0, 3.0);
    for (const auto& [index, feature] : tool->GetOutputFeatures()) {
        feature->SetActive(true);
    }
    Settle(*tool);
    const auto level = std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(24, 24, 0.5, 0.5, 0.25, 0.25, [](double, double) { return 0.0; }));
    // The run still reports 0: a surface with nothing to measure is not a failed run, and only the
    // flags on outputs and features tell the two apart.
    ASSERT_EQ(Run(*tool, level), 0);
    for (const auto& [key, output] : tool->GetOutputParameters()) {
        SCOPED_TRACE(key);
        EXPECT_EQ(State(*tool, key), 1);
    }
    for (const auto& [index, feature] : tool->GetOutputFeatures()) {
        SCOPED_TRACE(index);
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(feature->GetSpecialParmeterByIndex(slot)->GetValid(), 1) << slot;
        }
    }
    EXPECT_TRUE(std::isnan(tool->GetGlobalPlane()[0]));
}

TEST_F(SurfaceFlatnessTest, ARunAfterOthersMeasuresAsAFirstRun) {
    // The tool keeps its fit's lists from frame to frame: a frame after
    // clouds of other sizes, with cells that fail and cells that measure,
    // gives what a new tool's first frame gives.
    const auto holed = [](double delta) {
        auto mesh = Checkerboard(delta, 0.01, -0.02);
        for (std::size_t i = 0; i < mesh->heights_.size(); ++i) {
            // The first six of every 24 heights cover a 3 mm strip, so one strip of four cells
            // loses all its points and can fit no plane. Every seventh height thins out the
            // remaining cells, which still measure with fewer points.
            if (i % 24 < 6 || i % 7 == 0) {
                mesh->heights_[i] = 1e9F;
            }
        }
        return mesh;
    };
    const std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> clouds{
        Checkerboard(0.01), holed(0.02), Checkerboard(0.03, 0.02, 0.01), holed(0.01)};
    const auto kept = AddFlatness();
    MakeGrid(*kept, 12.0, 12.0, 3.0);
    for (std::size_t frame = 0; frame < clouds.size(); ++frame) {
        SCOPED_TRACE(frame);
        // Built anew for each frame, so it has no earlier lists to carry over, while the kept tool
        // goes through all four clouds in turn.
        const auto fresh = AddFlatness();
        MakeGrid(*fresh, 12.0, 12.0, 3.0);
        ASSERT_EQ(Run(*kept, clouds[frame]), Run(*fresh, clouds[frame]));
        ASSERT_EQ(kept->GetOutputParameters().size(), fresh->GetOutputParameters().size());
        std::size_t valid = 0;
        for (const auto& [key, output] : fresh->GetOutputParameters()) {
            ASSERT_EQ(State(*kept, key), State(*fresh, key)) << key;
            if (State(*fresh, key) == 0) {
                // Compared exactly, without a tolerance: both tools do the same arithmetic on the
                // same points, so even one point left over from an earlier frame could show.
                EXPECT_EQ(Value(*kept, key), Value(*fresh, key)) << key;
                ++valid;
            }
        }
        // Without this, a frame in which neither tool measured anything would pass as equal.
        EXPECT_GT(valid, 0u);
        const auto& planes = kept->GetLocalPlanes();
        ASSERT_EQ(planes.size(), fresh->GetLocalPlanes().size());
        std::size_t invalid = 0;
        for (std::size_t k = 0; k < planes.size(); ++k) {
            const auto& [used, plane] = fresh->GetLocalPlanes()[k];
            ASSERT_EQ(planes[k].first, used) << k;
            invalid += used ? 0 : 1;
            // The coefficients are compared only for cells that got a plane; for the others just
            // the flag has to match.
            if (used) {
                EXPECT_EQ(planes[k].second, plane) << k;
            }
        }
        // The clouds alternate between full and holed, so frames 1 and 3 must have failed cells
        // and frames 0 and 2 none. This proves that the comparison covers both kinds of cell.
        EXPECT_EQ(invalid > 0, frame % 2 == 1);
    }
}

TEST_F(SurfaceFlatnessTest, TiltedPlaneFeaturesAndNoResultCases) {
    constexpr double kSx = 0.1, kSy = -0.05;
    const auto tool = AddFlatness();
    MakeGrid(*tool, 12.0, 6.0, 3.0);
    for (const auto& [index, feature] : tool->GetOutputFeatures()) {
        feature->SetActive(true);
    }
    Settle(*tool);
    ASSERT_EQ(Run(*tool, Checkerboard(0.01, kSx, kSy)), 0);
    // The surface is z = 2 + 0.1 x - 0.05 y. Slot 0 holds atan(-0.05), about -2.862 degrees; slot
    // 1 holds atan(0.1 x cos of that angle), about 5.704 degrees; slot 2 holds the plane's
    // distance from the origin, 2 / sqrt(1.0125), about 1.988.
    const double angleX = std::atan(kSy);
    const double length = std::sqrt(1.0 + kSx * kSx + kSy * kSy);
    // The global plane and the first and fourth cells lie on the same tilted surface, so one set
    // of expected numbers serves all three.
    for (std::uint32_t index : {0u, 1u, 4u}) {
        auto& feature = *tool->GetOutputFeatures().at(index);
        SCOPED_TRACE(index);
        EXPECT_NEAR(testing::RawValueOf(*feature.GetSpecialParmeterByIndex(0)), angleX * kFlatnessDegrees,
                    1e-3);
        EXPECT_NEAR(testing::RawValueOf(*feature.GetSpecialParmeterByIndex(1)),
                    std::atan(kSx * std::cos(angleX)) * kFlatnessDegrees, 1e-3);
        EXPECT_NEAR(testing::RawValueOf(*feature.GetSpecialParmeterByIndex(2)), 2.0 / length, 1e-3);
    }
    struct Case {
        const char* name;
        double delta;
        double cell;
    };
    // A cell size of 0, below 0 or not a number gives no grid: every output
    // and the plane feature marked not valid, keeping the numbers they had.
    std::map<std::uint32_t, double> measured;
    for (const auto& [key, output] : tool->GetOutputParameters()) {
        measured[key] = Value(*tool, key);
    }
    const double measuredDistance =
        testing::RawValueOf(*tool->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(2));
    // Only the width is changed and the length stays 3, so one unusable size is enough to lose the
    // grid. NaN needs its own case because each ordered comparison with it is false: a test for
    // "<= 0" alone would let it through.
    for (const Case& c : {Case{"no cell size", 0.01, 0.0}, Case{"negative cell size", 0.01, -3.0},
                          Case{"cell size not a number", 0.01, std::nan("")}}) {
        SCOPED_TRACE(c.name);
        SetFloat(*tool, SurfaceFlatness::GridWidthInput, c.cell);
        ASSERT_EQ(Run(*tool, Checkerboard(c.delta)), 0);
        // With no cells only outputs 0 to 2 exist, so these are compared with the global numbers
        // measured before the loop.
        for (const auto& [key, output] : tool->GetOutputParameters()) {
            EXPECT_EQ(State(*tool, key), 1) << key;
            EXPECT_EQ(Value(*tool, key), measured[key]) << key;
        }
        const auto& feature = *tool->GetOutputFeatures().at(0);
        EXPECT_EQ(feature.GetSpecialParmeterByIndex(2)->GetValid(), 1);
        EXPECT_EQ(testing::RawValueOf(*feature.GetSpecialParmeterByIndex(2)), measuredDistance);
        EXPECT_TRUE(std::isnan(tool->GetGlobalPlane()[0]));
        for (const auto& p : Draw(*tool)) {
            const auto polygon = std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(p);
            EXPECT_FALSE(polygon && polygon->is_filled);
        }
    }
    SetFloat(*tool, SurfaceFlatness::GridWidthInput, 3.0);
    // The grid's cells come back as new features.
    for (const auto& [index, feature] : tool->GetOutputFeatures()) {
        feature->SetActive(true);
    }
    Settle(*tool);
    ASSERT_EQ(Run(*tool, Checkerboard(0.01, kSx, kSy)), 0);
    ASSERT_EQ(State(*tool, 0), 0);
    {
        // A frame without cloud: every output and feature keeps its value,
        // no longer valid.
        std::map<std::uint32_t, double> before;
        for (const auto& [key, output] : tool->GetOutputParameters()) {
            before[key] = Value(*tool, key);
        }
        ASSERT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
        for (const auto& [key, output] : tool->GetOutputParameters()) {
            EXPECT_EQ(State(*tool, key), 1) << key;
            EXPECT_EQ(Value(*tool, key), before[key]) << key;
        }
        const std::array<double, 3> plane{angleX * kFlatnessDegrees,
                                          std::atan(kSx * std::cos(angleX)) * kFlatnessDegrees, 2.0 / length};
        for (std::uint32_t index : {0u, 1u, 4u}) {
            SCOPED_TRACE(index);
            auto& feature = *tool->GetOutputFeatures().at(index);
            for (std::uint32_t slot = 0; slot < 3; ++slot) {
                EXPECT_EQ(feature.GetSpecialParmeterByIndex(slot)->GetValid(), 1) << slot;
                EXPECT_NEAR(testing::RawValueOf(*feature.GetSpecialParmeterByIndex(slot)), plane[slot], 1e-3)
                    << slot;
            }
        }
        // A good frame between the two failures makes everything valid again, so the flags checked
        // after the failed anchoring can't be left over from the missing cloud.
        ASSERT_EQ(Run(*tool, Checkerboard(0.01, kSx, kSy)), 0);
        ASSERT_EQ(State(*tool, 0), 0);
    }
    // A failed anchoring marks every output not valid and keeps its value;
    // the features keep theirs, the grid and the local planes are not drawn.
    std::map<std::uint32_t, double> kept;
    for (const auto& [key, output] : tool->GetOutputParameters()) {
        kept[key] = Value(*tool, key);
    }
    const double featureDistance =
        testing::RawValueOf(*tool->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(2));
    FailAnchoring(*tool);
    ASSERT_EQ(Run(*tool, Checkerboard(0.01, kSx, kSy)), kPointCloudStatusAnchoringFailed);
    for (const auto& [key, output] : tool->GetOutputParameters()) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_EQ(Value(*tool, key), kept[key]) << key;
    }
    const auto& global = *tool->GetOutputFeatures().at(0);
    // Unlike a missing cloud, a failed anchoring leaves the feature flagged valid, with its number
    // untouched, although every output is marked not valid.
    EXPECT_EQ(global.GetSpecialParmeterByIndex(2)->GetValid(), 0);
    EXPECT_EQ(testing::RawValueOf(*global.GetSpecialParmeterByIndex(2)), featureDistance);
    for (const auto& p : Draw(*tool)) {
        const auto polygon = std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(p);
        EXPECT_FALSE(polygon && polygon->line_color[1] == 1.0F && !polygon->is_filled) << "no grid drawn";
    }
}

TEST_F(SurfaceFlatnessTest, TwoHundredCellsDrawEveryOutlineWithinTheOutputs) {
    const auto tool = AddFlatness();
    MakeGrid(*tool, 100.0, 100.0, 3.0);
    // The points span 0 to 100 mm in 1 mm steps, covering the whole grid. The small sine keeps the
    // surface off its own plane, since a perfectly flat one would read as nothing measured.
    const auto mesh = std::make_shared<scan::ScanPointCloudMesh>(SurfaceGrid(
        101, 101, 1.0, 1.0, 0.0, 0.0, [](double x, double y) { return 1.0 + 0.01 * std::sin(x + y); }));
    ASSERT_EQ(Run(*tool, mesh), 0);
    // 33 x 33 = 1089 cells are kept for drawing, though the outputs stop at 200 cells, or 603
    // entries. The last outline, m = 1088, would look up output 3267, so pin lookups have to be
    // bounds-checked, as Pinned does by returning false past the end.
    EXPECT_EQ(tool->GetGridCells().size(), 1089u);
    std::size_t outlines = 0;
    for (const auto& p : Draw(*tool)) {
        const auto polygon = std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(p);
        outlines += polygon && !polygon->is_filled ? 1 : 0;
    }
    EXPECT_EQ(outlines, 1089u);
}

TEST_F(SurfaceFlatnessTest, AStoredGridKeepsItsAreaAndCellSizes) {
    const auto tool = AddFlatness();
    MakeGrid(*tool, 12.0, 6.0, 2.0);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    auto loaded = std::make_shared<SurfaceFlatness>(tool->GetGuid(), tool->GetRunTimeGuid());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    // A new tool starts out Flexible, so the stored mode has to settle before the grid inputs can
    // be read.
    Settle(*loaded);
    EXPECT_EQ(loaded->GetRegionMode(), SurfaceFlatness::kGridPattern);
    EXPECT_DOUBLE_EQ(loaded->GetInputParm().gridArea.size_x_, 12.0);
    EXPECT_DOUBLE_EQ(loaded->GetInputParm().cellWidth, 2.0);
    // 12 / 2 by 6 / 2 gives 6 x 3 = 18 cells, which also confirms the area's length and the cell
    // length, not checked directly above.
    EXPECT_EQ(loaded->LocalCount(), 18u);
}

}  // namespace
}  // namespace Quorvane::tools
