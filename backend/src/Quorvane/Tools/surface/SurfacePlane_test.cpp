/*
 * Feeds the plane tool synthetic height grids whose plane is known in advance and compares
 * outputs, plane feature, filtered stream and drawn primitives with values worked out from that
 * plane. Tests add the tool to the fixture's job, change parameters, call Refresh so the tool
 * takes them over, and then Run a cloud before reading results. A state of 0 means a valid output
 * and 1 an invalid one. Some tests refresh twice after checking a group, so that the last pass
 * starts with the group already checked.
 */
#include "Quorvane/Tools/surface/SurfacePlane.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/PlaneGeometry.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using testing::CellOf;
using testing::SurfaceGrid;

// 180 / pi, which turns the radians of std::atan into the degrees the angle outputs use.
constexpr double kPlaneToolDegrees = 57.29577951308232;

// Gives null if the input is not a group, and at() throws for an unknown key. Callers dereference
// the result directly, so pass only the keys of group inputs.
std::shared_ptr<GroupParameter> Group(const Tool& tool, std::uint32_t input) {
    return std::dynamic_pointer_cast<GroupParameter>(tool.GetInputParameters().at(input));
}

// z = sx x + sy y + z0 over the measure area's middle, 0.5 mm pitch.
std::shared_ptr<scan::ScanPointCloudMesh> Tilted(double sx, double sy, double z0) {
    // 40 steps of 0.5 from -10 and 36 from -9 make a patch of 1440 cells that straddles the
    // origin, where the plane's height is z0.
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(40, 36, 0.5, 0.5, -10.0, -9.0, [&](double x, double y) { return sx * x + sy * y + z0; }));
}

class SurfacePlaneTest : public testing::FeatureToolTest {
protected:
    // The Refresh brings the default parameters into the fitter, so a test can inspect the fitter
    // before any cloud has run.
    std::shared_ptr<SurfacePlane> AddPlaneTool() {
        auto tool = AddTool<SurfacePlane>();
        Refresh(*tool);
        return tool;
    }
    static void SetActive(Tool& tool, std::uint32_t output, bool active) {
        Output(tool, output).SetActive(active);
        Refresh(tool);
    }
    // Every call starts a new batch, so primitives counted by a test come from this call alone.
    // The returned vector shares ownership of them and stays usable after the batch is gone.
    static std::vector<std::shared_ptr<primitive::Primitive>> Draw(SurfacePlane& tool, bool pinned = false) {
        tool.BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
        if (pinned) {
            tool.UpdatePinPrimitiveBatch(batch);
        } else {
            tool.UpdatePrimitiveBatch(batch);
        }
        return {batch->GetPrimitives().begin(), batch->GetPrimitives().end()};
    }
    static Feature& PlaneOf(const Tool& tool) { return *tool.GetOutputFeatures().at(0); }
};

TEST_F(SurfacePlaneTest, ANewToolFitsTheWholeCloudWithoutBandAndShowsOnlyTheXAngle) {
    const auto tool = AddPlaneTool();
    const auto& fitter = *tool->GetFitPlane().cloudFitPlane;
    EXPECT_FALSE(fitter.useFitRegion);
    EXPECT_TRUE(fitter.fitRegions.empty());
    // Mode 1 is the fit without a percentile band; the data filtering test below sees 0 once the
    // band is on.
    EXPECT_EQ(fitter.filterMode, 1);
    EXPECT_EQ(tool->GetOutputParameters().size(), 10u);
    for (std::uint32_t key = 0; key < 10; ++key) {
        EXPECT_EQ(Output(*tool, key).IsActive(), key == 0) << key;
    }
    EXPECT_EQ(PlaneOf(*tool).GetFeatureType(), PlaneFeature::kFeatureType);
    ASSERT_EQ(Run(*tool, Tilted(0.1, 0.0, 2.0)), 0);
    std::size_t texts = 0;
    // Counting the texts as well as checking their tag proves that the nine inactive outputs draw
    // none.
    for (const auto& p : Draw(*tool)) {
        if (const auto text = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked3D>(p)) {
            EXPECT_EQ(text->value_tag, "X Angle:");
            ++texts;
        }
    }
    EXPECT_EQ(texts, 1u);
}

TEST_F(SurfacePlaneTest, RegionNumberBuildsBoundRegionsAndIsHeldToFour) {
    const auto tool = AddPlaneTool();
    const auto region = Group(*tool, SurfacePlane::RegionInput);
    region->SetChecked(true);
    auto& count = dynamic_cast<Int32ListOneActiveValueParameter&>(*region->GetParameter(0));
    // List keys are zero-based: key 3 selects four regions and key 0 selects one.
    ASSERT_TRUE(count.ActiveListItemByKey(3));
    Refresh(*tool);
    for (std::uint32_t k = 1; k <= 4; ++k) {
        ASSERT_TRUE(region->IsParameterIndexExisted(k)) << k;
        EXPECT_EQ(region->GetParameter(k)->GetName(), "Region " + std::to_string(k));
        // Child 0 of the group is the count itself, so regions sit at children 1 to 4. Their
        // draggers are 2 to 5, which leaves 6 free for kFilterDragger.
        EXPECT_TRUE(tool->IsCubeDraggerExisted(k + 1));
    }
    EXPECT_TRUE(tool->GetFitPlane().cloudFitPlane->useFitRegion);
    EXPECT_EQ(tool->GetFitPlane().cloudFitPlane->fitRegions.size(), 4u);
    // Shrinking the count must remove the surplus children while region 1 stays.
    ASSERT_TRUE(count.ActiveListItemByKey(0));
    Refresh(*tool);
    EXPECT_TRUE(region->IsParameterIndexExisted(1));
    for (std::uint32_t k = 2; k <= 4; ++k) {
        EXPECT_FALSE(region->IsParameterIndexExisted(k)) << k;
    }
    // A stored key past the four regions.
    count.AddListValue(9, "10 Regions", "");
    ASSERT_TRUE(count.ActiveListItemByKey(9));
    Refresh(*tool);
    // The number is held as a zero-based key too: 9 is cut to 3, and the fit still gets four
    // regions.
    EXPECT_EQ(tool->GetRegionNumber(), 3);
    EXPECT_EQ(tool->GetFitPlane().cloudFitPlane->fitRegions.size(), 4u);
}

TEST_F(SurfacePlaneTest, OutputsAndFeatureOfATiltedPlane) {
    struct Case {
        double sx, sy, z0;
    };
    const auto tool = AddPlaneTool();
    // All ten are switched on because the three error outputs stay invalid while none of them is
    // shown.
    for (std::uint32_t key = 0; key < 10; ++key) {
        SetActive(*tool, key, true);
    }
    PlaneOf(*tool).SetActive(true);
    Refresh(*tool);
    // The cases cover a tilt along one axis, a tilt along both with a negative slope, and a level
    // plane below zero, whose distance must come out negative.
    for (const Case& c : {Case{0.1, 0.0, 2.0}, Case{-0.2, 0.15, 5.0}, Case{0.0, 0.0, -1.0}}) {
        SCOPED_TRACE(::testing::Message() << c.sx << " " << c.sy << " " << c.z0);
        ASSERT_EQ(Run(*tool, Tilted(c.sx, c.sy, c.z0)), 0);
        // The X angle comes from the y slope alone, and the Y angle is taken after that rotation,
        // hence the cosine. For slopes -0.2 and 0.15, X is atan(0.15) = 8.53 degrees and Y is
        // atan(-0.2 * 0.989) = -11.19 degrees.
        const double angleX = std::atan(c.sy);
        // Length of the unscaled upward normal (-sx, -sy, 1). In the second case it is
        // sqrt(1.0625) = 1.0308, so the normal's z is 0.970 and the distance 5 / 1.0308 = 4.851.
        const double length = std::sqrt(1.0 + c.sx * c.sx + c.sy * c.sy);
        EXPECT_NEAR(Value(*tool, 0), angleX * kPlaneToolDegrees, 1e-5);
        EXPECT_NEAR(Value(*tool, 1), std::atan(c.sx * std::cos(angleX)) * kPlaneToolDegrees, 1e-5);
        EXPECT_NEAR(Value(*tool, 2), c.z0, 1e-5);
        EXPECT_NEAR(Value(*tool, 3), 0.0, 1e-5);
        EXPECT_NEAR(Value(*tool, 6), -c.sx / length, 1e-6);
        EXPECT_NEAR(Value(*tool, 8), 1.0 / length, 1e-6);
        EXPECT_NEAR(Value(*tool, 9), c.z0 / length, 1e-5);
        for (std::uint32_t key = 0; key < 10; ++key) {
            EXPECT_EQ(State(*tool, key), 0) << key;
        }
        // The plane helper turns the feature back into the fitted plane.
        BoundPlane bound;
        bound.Bind(&PlaneOf(*tool));
        const auto reading = bound.Read();
        ASSERT_TRUE(reading);
        PlaneGeometry::Slopes slopes;
        ASSERT_TRUE(
            PlaneGeometry::ToSlopes({reading->values[0], reading->values[1], reading->values[2]}, slopes));
        // The feature stores only three values, so recovering both slopes and the height proves
        // that they describe the fitted plane completely and in the order the helper expects.
        EXPECT_NEAR(slopes.x_slope, c.sx, 1e-5);
        EXPECT_NEAR(slopes.y_slope, c.sy, 1e-5);
        EXPECT_NEAR(slopes.height, c.z0, 1e-4);
    }
}

TEST_F(SurfacePlaneTest, ErrorOutputsAreComputedOnlyWhenShown) {
    const auto tool = AddPlaneTool();
    auto mesh = Tilted(0.0, 0.0, 2.0);
    // One cell of 1440 stands 0.5 above the level plane. It barely moves the fit, so the largest
    // error stays above 0.4 and the other cells end slightly below the plane.
    CellOf(*mesh, 3, 3) = 2.5F;
    ASSERT_EQ(Run(*tool, mesh), 0);
    for (std::uint32_t key : {3u, 4u, 5u}) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
    }
    // Output 5 is still inactive here, so the pin alone has to trigger the calculation. It brings
    // all three errors: the comparisons for keys 3 and 4 would fail on NaN.
    Output(*tool, 5).SetPin(true);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, mesh), 0);
    EXPECT_EQ(State(*tool, 5), 0);
    EXPECT_GT(Value(*tool, 5), 0.4);
    EXPECT_LT(Value(*tool, 4), 0.0);
    EXPECT_GT(Value(*tool, 3), 0.0);
    // The pinned Max Error shows its text, line and marker in the pinned batch.
    std::size_t lines = 0, markers = 0, texts = 0;
    // The X angle is active but not pinned, so its text must be absent from this batch and the
    // count stays at one.
    for (const auto& p : Draw(*tool, true)) {
        lines += std::dynamic_pointer_cast<primitive::Line3DPrimitive>(p) ? 1 : 0;
        markers += std::dynamic_pointer_cast<primitive::PointMarker3DPrimitive>(p) ? 1 : 0;
        texts += std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked3D>(p) ? 1 : 0;
        EXPECT_TRUE(p->IsPin());
    }
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(markers, 1u);
    EXPECT_EQ(texts, 1u);
}

TEST_F(SurfacePlaneTest, RunsWithoutAPlaneLeaveNoValue) {
    struct Case {
        const char* name;
        bool emptyCloud;
        bool failAnchoring;
        std::int32_t status;
    };
    // An empty cloud is a normal run with status 0 that just finds no plane, while failed
    // anchoring is reported as status 4. Both must clear the values.
    const Case cases[] = {
        {"every cell empty", true, false, 0},
        {"anchoring failed", false, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tool = AddPlaneTool();
        Group(*tool, SurfacePlane::RegionInput)->SetChecked(true);
        Group(*tool, SurfacePlane::PlaneFilterInput)->SetChecked(true);
        PlaneOf(*tool).SetActive(true);
        Refresh(*tool);
        // A good run comes first, so that the invalid values checked below prove the second run
        // cleared real results and did not merely leave a new tool's initial state.
        ASSERT_EQ(Run(*tool, Tilted(0.0, 0.0, 1.0)), 0);
        ASSERT_EQ(State(*tool, 0), 0);
        if (c.failAnchoring) {
            FailAnchoring(*tool);
        }
        auto mesh = Tilted(0.0, 0.0, 1.0);
        if (c.emptyCloud) {
            // 1e9 is the height that marks a cell as empty.
            mesh->heights_.assign(mesh->heights_.size(), 1e9F);
        }
        EXPECT_EQ(Run(*tool, mesh), c.status);
        for (std::uint32_t key = 0; key < 10; ++key) {
            EXPECT_EQ(State(*tool, key), 1) << key;
            EXPECT_TRUE(std::isnan(Value(*tool, key))) << key;
        }
        // The feature's three values must be cleared along with the outputs, since other tools
        // read the plane through the feature.
        for (std::uint32_t slot = 0; slot < 3; ++slot) {
            auto& value = *PlaneOf(*tool).GetSpecialParmeterByIndex(slot);
            EXPECT_EQ(value.GetValid(), 1) << slot;
            EXPECT_TRUE(std::isnan(testing::RawValueOf(value))) << slot;
        }
        if (c.emptyCloud) {
            // The band of a failed fit: an all-empty cloud.
            ASSERT_TRUE(tool->GetStreamCloud());
            for (const float h : tool->GetStreamCloud()->heights_) {
                EXPECT_EQ(h, 1e9F);
            }
        }
        // No primitive of the missing plane.
        for (const auto& p : Draw(*tool)) {
            EXPECT_FALSE(std::dynamic_pointer_cast<primitive::Polygon3DPrimitive>(p));
        }
        // The job outlives the loop's cases, so the tool leaves it before being torn down and the
        // next case does not run beside it.
        job_.RemoveTool(tool);
        tool->PreToolDestory();
    }
    // No cloud: status 2, the last values stay in the outputs and the
    // feature, no longer valid.
    const auto tool = AddPlaneTool();
    for (std::uint32_t key = 0; key < 10; ++key) {
        SetActive(*tool, key, true);
    }
    PlaneOf(*tool).SetActive(true);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, Tilted(0.0, 0.0, 1.0)), 0);
    EXPECT_EQ(Run(*tool, nullptr), 2);
    // Level plane at height 1: angles 0, offset 1, normal (0, 0, 1), distance 1.
    const std::array<std::pair<std::uint32_t, double>, 6> kept{
        {{0, 0.0}, {1, 0.0}, {2, 1.0}, {6, 0.0}, {8, 1.0}, {9, 1.0}}};
    for (const auto& [key, value] : kept) {
        EXPECT_NEAR(Value(*tool, key), value, 1e-6) << key;
    }
    for (std::uint32_t key = 0; key < 10; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
    }
    BoundPlane bound;
    bound.Bind(&PlaneOf(*tool));
    EXPECT_FALSE(bound.IsGood());
    for (std::uint32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(PlaneOf(*tool).GetSpecialParmeterByIndex(slot)->GetValid(), 1) << slot;
    }
    // ReadAngles still delivers the kept numbers although IsGood is false, so a caller that needs
    // a current plane has to check validity itself.
    const auto angles = bound.ReadAngles();
    ASSERT_TRUE(angles);
    EXPECT_NEAR(angles->x_angle, 0.0, 1e-6);
    EXPECT_NEAR(angles->y_angle, 0.0, 1e-6);
    EXPECT_NEAR(angles->distance, 1.0, 1e-6);
}

TEST_F(SurfacePlaneTest, PlaneFilterOffersTheBandAroundThePlane) {
    const auto tool = AddPlaneTool();
    const auto filter = Group(*tool, SurfacePlane::PlaneFilterInput);
    filter->SetChecked(true);
    Refresh(*tool);
    ASSERT_TRUE(filter->IsParameterIndexExisted(0));
    ASSERT_TRUE(filter->IsParameterIndexExisted(1));
    ASSERT_TRUE(filter->IsParameterIndexExisted(2));
    tool->UpdateToolsConfluence();
    auto& shares = ToolParameterShareManager::Instance();
    EXPECT_TRUE(shares.IsParameterRegisted(filter->GetRunTimeGuid()));
    // Registering the share does not create a cloud; the stream stays null until a run has filled
    // it.
    EXPECT_FALSE(tool->GetStreamCloud());
    auto mesh = Tilted(0.1, 0.0, 2.0);
    // The lift of 0.5 puts this cell outside the default band of -0.2 to 0.2, while the rest of
    // the grid lies on the plane.
    CellOf(*mesh, 5, 5) += 0.5F;
    // The 16-bit heights count in steps of this pitch, so a height of 1.5 becomes 1500.
    mesh->z_pitch_ = 0.001;
    ASSERT_EQ(Run(*tool, mesh), 0);
    const auto band = tool->GetStreamCloud();
    ASSERT_TRUE(band);
    EXPECT_EQ(band->CellCount(), mesh->CellCount());
    EXPECT_EQ(CellOf(*band, 5, 5), 1e9F);
    // A removed cell needs its empty mark in both height arrays: 1e9 as float and 32000 as 16-bit.
    // With a width of 40 the index is 5 * 40 + 5 = 205.
    EXPECT_EQ(band->heights16_[5 * band->width_ + 5], 32000);
    EXPECT_EQ(CellOf(*band, 0, 0), CellOf(*mesh, 0, 0));
    EXPECT_EQ(band->heights16_[0], static_cast<std::int16_t>(std::trunc(CellOf(*mesh, 0, 0) / 0.001)));
    const auto text = tool->GetStreamText();
    ASSERT_TRUE(text);
    // A new frame gives a new cloud and text; the old ones stay as they were.
    ASSERT_EQ(Run(*tool, mesh), 0);
    // The local pointer still owns the first text, so its address cannot be reused and a different
    // pointer really means a new object.
    EXPECT_NE(tool->GetStreamText(), text);
    // The tool's clouds go with its run-time data; the offered one stays.
    tool->ClearRealTimeResource();
    EXPECT_FALSE(tool->GetFilteredCloud());
    EXPECT_TRUE(tool->GetStreamCloud());
    filter->SetChecked(false);
    Refresh(*tool);
    // The share registration is brought in line with the checkbox here, so the test calls it
    // before looking at the share manager.
    tool->UpdateToolsConfluence();
    EXPECT_FALSE(shares.IsParameterRegisted(filter->GetRunTimeGuid()));
    EXPECT_TRUE(filter->GetParameters().empty());
    // Checked again: the children come back with the last thresholds.
    filter->SetChecked(true);
    Refresh(*tool);
    tool->UpdateToolsConfluence();
    EXPECT_FLOAT_EQ(
        std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(filter->GetParameter(2))
                        ->Value()
                        .first),
        0.2F);
    // A tool that goes takes its stream with it.
    job_.RemoveTool(tool);
    tool->PreToolDestory();
    EXPECT_FALSE(shares.IsParameterRegisted(filter->GetRunTimeGuid()));
}

TEST_F(SurfacePlaneTest, DataFilteringComesBackAtItsDefaults) {
    const auto tool = AddPlaneTool();
    const auto filtering = Group(*tool, SurfacePlane::DataFilteringInput);
    filtering->SetChecked(true);
    Refresh(*tool);
    Refresh(*tool);
    ASSERT_TRUE(filtering->IsParameterIndexExisted(0));
    // Value() hands out a reference, so this writes into the parameter itself; the Refresh after
    // it carries the 80 to the fitter.
    std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(filtering->GetParameter(0))
                    ->Value()
                    .first) = 80.0F;
    Refresh(*tool);
    EXPECT_EQ(tool->GetFitPlane().cloudFitPlane->filterMode, 0);
    EXPECT_DOUBLE_EQ(tool->GetFitPlane().cloudFitPlane->upperPercent, 80.0);
    // The band refit still finds the plane.
    ASSERT_EQ(Run(*tool, Tilted(0.0, 0.1, 3.0)), 0);
    // Every cell lies on the plane, so whatever the percentile band cuts away, the remaining cells
    // give the same offset.
    EXPECT_NEAR(Value(*tool, 2), 3.0, 1e-5);
    // Unchecking and checking again must bring back the default 95, not the 80 entered above.
    filtering->SetChecked(false);
    Refresh(*tool);
    filtering->SetChecked(true);
    Refresh(*tool);
    Refresh(*tool);
    EXPECT_FLOAT_EQ(
        std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(filtering->GetParameter(0))
                        ->Value()
                        .first),
        95.0F);
}

TEST_F(SurfacePlaneTest, ARunAfterOthersMeasuresAsAFirstRun) {
    // The tool keeps its fit's point list from frame to frame: with and
    // without the band, after clouds of other sizes and a cloud with no
    // plane, every value (the errors shown) is a new tool's first run's.
    const auto wavy = [](double sx, std::int32_t side) {
        // The sine ripple gives the cells real deviations of up to about 0.2, so the error outputs
        // are not zero and the percentile band has something to cut.
        return std::make_shared<scan::ScanPointCloudMesh>(
            SurfaceGrid(side, side - 4, 0.5, 0.5, -10.0, -9.0,
                        [&](double x, double y) { return sx * x - 0.05 * y + 0.2 * std::sin(3.0 * x + y); }));
    };
    const auto empty = std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(20, 20, 0.5, 0.5, -10.0, -9.0, [](double, double) { return std::nan(""); }));
    // The sizes go from 1440 cells to 480, then to a cloud without a plane, then up to 1152.
    // Points left over from a larger or failed frame would change the next result.
    const std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> clouds{wavy(0.1, 40), wavy(-0.2, 24), empty,
                                                                        wavy(0.05, 36)};
    const auto setUp = [&](bool band) {
        auto tool = AddPlaneTool();
        for (const std::uint32_t output :
             {SurfacePlane::StdOutput, SurfacePlane::MinErrorOutput, SurfacePlane::MaxErrorOutput}) {
            SetActive(*tool, output, true);
        }
        Group(*tool, SurfacePlane::DataFilteringInput)->SetChecked(band);
        Refresh(*tool);
        Refresh(*tool);
        return tool;
    };
    for (const bool band : {false, true}) {
        SCOPED_TRACE(band);
        const auto kept = setUp(band);
        for (std::size_t frame = 0; frame < clouds.size(); ++frame) {
            SCOPED_TRACE(frame);
            // A new tool for every frame is the reference, while the kept one carries its storage
            // through the whole sequence.
            const auto fresh = setUp(band);
            ASSERT_EQ(Run(*kept, clouds[frame]), Run(*fresh, clouds[frame]));
            for (const auto& [key, output] : fresh->GetOutputParameters()) {
                ASSERT_EQ(State(*kept, key), State(*fresh, key)) << key;
                // Invalid outputs can hold NaN, which never equals itself, so values are compared
                // only when they are valid.
                if (State(*fresh, key) == 0) {
                    // Exact equality is intended: the same arithmetic on the same cells must give
                    // identical numbers, and a tolerance could hide a leftover point.
                    EXPECT_EQ(Value(*kept, key), Value(*fresh, key)) << key;
                }
            }
            // Guards the comparison above against passing with nothing valid: the deviation must
            // be valid for every cloud but the empty one. The clouds are compared by pointer.
            EXPECT_EQ(State(*fresh, SurfacePlane::StdOutput) == 0, clouds[frame] != empty);
        }
    }
}

TEST_F(SurfacePlaneTest, CirclesAreDrawnOnlyForUsedRegions) {
    const auto tool = AddPlaneTool();
    const auto circle = Group(*tool, SurfacePlane::CircleInput);
    circle->SetChecked(true);
    Refresh(*tool);
    Refresh(*tool);
    // Draws anew on each call, so the count follows the parameters of the latest Refresh.
    const auto circles = [&] {
        std::size_t n = 0;
        for (const auto& p : Draw(*tool)) {
            n += std::dynamic_pointer_cast<primitive::Circle3DPrimitive>(p) ? 1 : 0;
        }
        return n;
    };
    // The circle group is checked, but no region is in use yet, so there is nothing to inscribe a
    // circle in.
    EXPECT_EQ(circles(), 0u);
    Group(*tool, SurfacePlane::RegionInput)->SetChecked(true);
    Refresh(*tool);
    Refresh(*tool);
    EXPECT_EQ(circles(), 1u);
    // Switching on the group's first child adds a second circle to the single region, hence two
    // below.
    dynamic_cast<parameter::BooleanValueParameter&>(*circle->GetParameter(0)).Value() = true;
    Refresh(*tool);
    EXPECT_EQ(circles(), 2u);
    // The fit over the circle of region 1 (the default region covers the cloud's middle).
    ASSERT_EQ(Run(*tool, Tilted(0.1, 0.0, 2.0)), 0);
    // At x = y = 0 the plane's height is 2.0, and as the cloud is exactly flat, any subset of its
    // cells chosen by the circle must give that offset.
    EXPECT_NEAR(Value(*tool, 2), 2.0, 1e-5);
}

}  // namespace
}  // namespace Quorvane::tools
