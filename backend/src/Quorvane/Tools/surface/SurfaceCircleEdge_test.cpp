/*
 * Drives a circle-measuring tool over synthetic height clouds that hold a round bore or boss of
 * known size, and checks its outputs, features, drawings and stored form against that geometry. A
 * fixture sets up the tool with a ring of calipers around the feature and offers helpers that
 * write raw parameter values. Those writes need a Refresh before a run or a look at the tool's
 * records, since child parameters and records follow the refreshed settings. A test then runs the
 * tool on a cloud and reads values, states (0 valid, 1 not valid), edge points or primitives. The
 * order of runs matters, because features keep the last centre found when a later run has no
 * result.
 */
#include "Quorvane/Tools/surface/SurfaceCircleEdge.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Int32ValueParameter;
using parameter::StringListOneActiveValueParameter;
using testing::FeatureSourceTool;
using testing::SurfaceGrid;
using Circle = SurfaceCircleEdge;

// Pi / 180, to turn degrees into the radians that std::tan and std::cos take.
constexpr double kCircleEdgeDegree = 0.017453292519943295;

// A plate at height 2 with a bore (floor 0) or a boss (top 4) of radius 5
// about (centreX, -3), on a plane tilted about x by tiltDegrees; the hole's
// outline is round in the plane, so in plan it is squeezed along y.
std::shared_ptr<scan::ScanPointCloudMesh> RoundCloud(bool bore, double tiltDegrees = 0.0,
                                                     double centreX = 2.0) {
    // With no tilt t is 0 and c is 1, so the plane term vanishes and the outline is a true circle
    // in plan.
    const double t = std::tan(tiltDegrees * kCircleEdgeDegree);
    const double c = std::cos(tiltDegrees * kCircleEdgeDegree);
    // 241 samples at a pitch of 0.1 from (-10, -15) span x -10 .. 14 and y -15 .. 9, which puts
    // the default centre (2, -3) in the middle with 7 units of plate beyond the rim.
    return std::make_shared<scan::ScanPointCloudMesh>(
        SurfaceGrid(241, 241, 0.1, 0.1, -10.0, -15.0, [=](double x, double y) {
            // Dividing the y offset by the cosine turns a plan distance into a distance along the
            // tilted plane. At 20 degrees the rim is reached at a y offset of 5 * 0.94 = 4.7
            // instead of 5.
            const bool inside = std::hypot(x - centreX, (y + 3.0) / c) < 5.0;
            // The bore or boss is a vertical step of 2 on the tilted plate, up or down, so the
            // step height at the rim does not depend on the tilt.
            return t * (y + 3.0) + (inside ? (bore ? 0.0 : 4.0) : 2.0);
        }));
}

// Holds the helpers the tests share. Most are static and work on the tool they are given;
// BindPlane also needs the fixture's job_, because the plane list is filled by a confluence of
// that job.
class SurfaceCircleEdgeTest : public testing::FeatureToolTest {
protected:
    // The advanced box has to be ticked before Child() is used here: while it is unticked the
    // group has no children to write to. The closing Refresh brings the values written after
    // Advanced() into effect together.
    std::shared_ptr<Circle> MakeCircleTool() {
        auto tool = AddTool<Circle>();
        // A ring of radius 6 about the feature: calipers reach over 4 .. 8.
        SetRegion(*tool, {-4.0, -9.0, -10.0, 12.0, 12.0, 40.0, 0.0});
        Advanced(*tool, true);
        // A quarter of the step of 2 at the rim, so the edge is well above the threshold while a
        // flat plate gives nothing.
        SetFloat(*Child(*tool, 4), 0.5F);  // absolute threshold
        // Equal to the sample pitch of the clouds made by RoundCloud.
        SetFloat(*Child(*tool, 2), 0.1F);  // path spacing
        // With this key the same tool finds a bore and a boss, whose steps run in opposite
        // directions from the plate at 2: down to 0 and up to 4.
        Choose(*tool->GetInputParameters().at(Circle::kStepDirectionInput), 2);
        SetFloat(*tool->GetInputParameters().at(Circle::kCaliperLengthInput), 4.0F);
        SetFloat(*tool->GetInputParameters().at(Circle::kCaliperWidthInput), 0.5F);
        Refresh(*tool);
        return tool;
    }
    // Writes the seven region values in child order: x, y and z of the start, the three extents,
    // then the turn in degrees. The box {-4, -9, -10, 12, 12, 40, 0} covers x -4 .. 8 and y -9 ..
    // 3, so its middle is (2, -3) and half its side is the ring radius of 6.
    static void SetRegion(Circle& tool, const std::array<double, 7>& values) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(tool.GetInputParameters().at(1));
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*group->GetParameter(child)) = values[child];
        }
        Refresh(tool);
    }
    static std::shared_ptr<GroupParameter> AdvancedGroup(const Circle& tool) {
        return std::dynamic_pointer_cast<GroupParameter>(
            tool.GetInputParameters().at(Circle::kAdvancedInput));
    }
    // Ticking creates the advanced children and unticking removes them, both on Refresh, so
    // pointers from Child() should be fetched after this call.
    static void Advanced(Circle& tool, bool on) {
        AdvancedGroup(tool)->SetChecked(on);
        Refresh(tool);
    }
    // Gives null for a child that is not there at present, which is how tests check that an
    // optional parameter has appeared or gone.
    static std::shared_ptr<parameter::Parameter> Child(const Circle& tool, std::uint32_t index) {
        return AdvancedGroup(tool)->GetParameter(index);
    }
    static std::shared_ptr<GroupParameter> ChildGroup(const Circle& tool, std::uint32_t index) {
        return std::dynamic_pointer_cast<GroupParameter>(Child(tool, index));
    }
    // The reference cast throws std::bad_cast when the parameter is of another type, so a wrong
    // index ends the test instead of writing elsewhere. The value reaches the tool's records after
    // a Refresh.
    static void SetFloat(parameter::Parameter& parameter, float value) {
        std::get<1>(dynamic_cast<FloatValueParameter&>(parameter).Value().first) = value;
    }
    static void SetInt(parameter::Parameter& parameter, int value) {
        std::get<0>(dynamic_cast<Int32ValueParameter&>(parameter).Value()) = value;
    }
    // Picks a list entry by its key, not its position. A key the list does not offer is a fatal
    // failure, but ASSERT_TRUE returns from this helper alone: the calling test goes on with the
    // old choice.
    static void Choose(parameter::Parameter& parameter, std::int32_t key) {
        ASSERT_TRUE(dynamic_cast<Int32ListOneActiveValueParameter&>(parameter).ActiveListItemByKey(key));
    }
    // Sets the caliper count and fit type, then the zone circle where the fit has one. For fits
    // without that second child the zone argument has no effect.
    static void SetCalipers(Circle& tool, int count, std::uint8_t fit, std::uint8_t zone = 0) {
        SetInt(*tool.GetInputParameters().at(Circle::kCaliperCountInput), count);
        Choose(*ChildGroup(tool, Circle::kFitChild)->GetParameter(0), fit);
        // Needed before the lookup below: the second child follows the cached fit type, so without
        // it a switch to FitMzc would still find no child and the zone would be skipped.
        Refresh(tool);
        if (const auto witch = ChildGroup(tool, Circle::kFitChild)->GetParameter(1)) {
            Choose(*witch, zone);
            Refresh(tool);
        }
    }
    // Asks for one mask and fills its box, whose values are in the same order as the region's.
    static void SetOneMask(Circle& tool, const std::array<double, 7>& box) {
        Choose(*ChildGroup(tool, Circle::kMaskChild)->GetParameter(0), 1);
        // The mask group does not exist until the new count has been taken over; only then can
        // child 1 be fetched and written.
        Refresh(tool);
        const auto mask =
            std::dynamic_pointer_cast<GroupParameter>(ChildGroup(tool, Circle::kMaskChild)->GetParameter(1));
        ASSERT_TRUE(mask);
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*mask->GetParameter(child)) = box[child];
        }
        Refresh(tool);
    }
    static std::shared_ptr<StringListOneActiveValueParameter> PlaneList(const Circle& tool) {
        return std::dynamic_pointer_cast<StringListOneActiveValueParameter>(Child(tool, Circle::kPlaneChild));
    }
    // Selects the source's plane as reference. The source has to be in the plane list before its
    // guid can be picked, hence a confluence ahead of the choice; the one after it lets the tool
    // take up the new reference before the next run.
    void BindPlane(Circle& tool, const FeatureSourceTool& source) {
        RunConfluence(job_);
        ASSERT_TRUE(PlaneList(tool));
        ASSERT_TRUE(PlaneList(tool)->ActiveListItemByKey(source.FeatureGuid()));
        RunConfluence(job_);
    }
    // Feature 0 is the circle, with x, y, z and radius at indexes 0 .. 3; feature 1 is its centre
    // point, with x, y and z at 0 .. 2.
    static double FeatureValue(const Tool& tool, std::uint32_t feature, std::uint32_t index) {
        return testing::RawValueOf(*tool.GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(index));
    }
    static std::uint8_t FeatureState(const Tool& tool, std::uint32_t feature, std::uint32_t index) {
        return tool.GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(index)->GetValid();
    }
    // Switches on the output features and caches the settings again, so that the next run fills
    // them in.
    static void ActivateFeatures(Circle& tool) {
        for (auto& [index, feature] : tool.GetOutputFeatures()) {
            feature->SetActive(true);
        }
        tool.CacheParamers();
    }
    static std::array<double, 2> CentreOf(const Circle& tool) {
        return {Value(tool, Circle::X), Value(tool, Circle::Y)};
    }
    // No result; both features keep the centre of the last circle found
    // (the origin before any), the point's z 0, all marked not valid.
    static void ExpectNoResult(const Circle& tool, const std::array<double, 2>& lastCentre) {
        for (std::uint32_t key = 0; key < Circle::kOutputCount; ++key) {
            // Checked apart from the status of the run, since a run without a circle may still
            // return Ok, as it does on a flat cloud.
            EXPECT_EQ(State(tool, key), 1) << key;
            // isnan is needed because NaN compares unequal to itself, so EXPECT_EQ could not match
            // it.
            EXPECT_TRUE(std::isnan(Value(tool, key))) << key;
        }
        for (std::uint32_t index = 0; index < 4; ++index) {
            EXPECT_EQ(FeatureState(tool, 0, index), 1) << index;
        }
        for (std::uint32_t index = 0; index < 3; ++index) {
            EXPECT_EQ(FeatureState(tool, 1, index), 1) << index;
        }
        for (std::uint32_t feature : {0U, 1U}) {
            // An exact comparison: the old centre has to be kept as it was, not computed anew.
            EXPECT_EQ(FeatureValue(tool, feature, 0), lastCentre[0]) << feature;
            EXPECT_EQ(FeatureValue(tool, feature, 1), lastCentre[1]) << feature;
        }
        EXPECT_TRUE(std::isnan(FeatureValue(tool, 0, 3))) << "no radius";
        EXPECT_EQ(FeatureValue(tool, 1, 2), 0.0);
    }
};

TEST_F(SurfaceCircleEdgeTest, ANewToolAndItsAdvancedChildren) {
    auto tool = AddTool<Circle>();
    const auto& inputs = tool->GetInputParameters();
    // Twelve inputs, of which the eleven with keys 1 .. 11 are checked by name below; names[key -
    // 1] shifts the keys to the array's zero base.
    ASSERT_EQ(inputs.size(), 12u);
    const char* const names[] = {"Region",
                                 "Caliper Count",
                                 "Caliper Length",
                                 "Caliper Width",
                                 "Edge Source",
                                 "Step Direction",
                                 "Edge Search Direction",
                                 "Selection Type",
                                 "Outlier Fraction",
                                 "Show Advanced Parameters",
                                 "Circle Measure Type"};
    for (std::uint32_t key = 1; key <= 11; ++key) {
        EXPECT_EQ(inputs.at(key)->GetName(), names[key - 1]);
    }
    // The region's height is the area's whole z span (-10 .. 30).
    EXPECT_DOUBLE_EQ(
        testing::RawValueOf(*std::dynamic_pointer_cast<GroupParameter>(inputs.at(1))->GetParameter(5)), 40.0);
    EXPECT_TRUE(AdvancedGroup(*tool)->GetParameters().empty());
    const char* const outputs[] = {"X", "Y", "Radius", "Roundness", "Min Error", "Max Error"};
    for (std::uint32_t key = 0; key < Circle::kOutputCount; ++key) {
        EXPECT_EQ(Output(*tool, key).GetName(), outputs[key]);
        // A new tool has X as its single active output, which is also why one label is expected in
        // the display test.
        EXPECT_EQ(Output(*tool, key).IsActive(), key == 0);
    }
    EXPECT_EQ(Output(*tool, 0).GetTag(), 0x1000u);
    EXPECT_EQ(Output(*tool, 1).GetTag(), 0x2000u);
    EXPECT_EQ(tool->GetOutputFeatures().at(0)->GetFeatureType(), Circle3DFeature::kFeatureType);
    EXPECT_EQ(tool->GetOutputFeatures().at(1)->GetFeatureType(), Point3DFeature::kFeatureType);

    Advanced(*tool, true);
    for (std::uint32_t child = 0; child <= 12; ++child) {
        EXPECT_TRUE(Child(*tool, child)) << child;
    }
    // The mask child starts with just its count list, as no mask has been asked for yet.
    EXPECT_EQ(ChildGroup(*tool, Circle::kMaskChild)->GetParameters().size(), 1u);
    EXPECT_FALSE(ChildGroup(*tool, Circle::kFitChild)->GetParameter(1));
    // "Witch Circle" follows the cached fit type.
    Choose(*ChildGroup(*tool, Circle::kFitChild)->GetParameter(0), Circle::FitMzc);
    Refresh(*tool);
    EXPECT_TRUE(ChildGroup(*tool, Circle::kFitChild)->GetParameter(1));
    Choose(*ChildGroup(*tool, Circle::kFitChild)->GetParameter(0), Circle::FitMcc);
    Refresh(*tool);
    EXPECT_FALSE(ChildGroup(*tool, Circle::kFitChild)->GetParameter(1));
    // The record uses its own numbering, not necessarily the list key: here 2 stands for FitMcc,
    // while the inscribed fit, key 1 in the list, is recorded as 4.
    EXPECT_EQ(tool->GetCaliperRecord().fit_type, 2);

    // Two masks, then one: mask groups follow, bound to boxes 2 and 3.
    const auto masks = ChildGroup(*tool, Circle::kMaskChild);
    Choose(*masks->GetParameter(0), 2);
    Refresh(*tool);
    EXPECT_TRUE(masks->GetParameter(1) && masks->GetParameter(2));
    EXPECT_EQ(masks->GetParameter(2)->GetName(), "Mask Region2");
    // Mask n uses box n + 1, so the first mask has box 2 and the second box 3.
    EXPECT_TRUE(tool->IsCubeDraggerExisted(2) && tool->IsCubeDraggerExisted(3));
    EXPECT_EQ(tool->GetCaliperRecord().masks.size(), 2u);
    Choose(*masks->GetParameter(0), 1);
    Refresh(*tool);
    EXPECT_FALSE(masks->GetParameter(2));
    EXPECT_EQ(tool->GetCaliperRecord().mask_count, 1);
    // Its box stays registered as it was; the search reads one mask.
    ASSERT_TRUE(tool->IsCubeDraggerExisted(3));
    EXPECT_TRUE(tool->GetCubeDragger(3)->IsEnabled());
    EXPECT_EQ(tool->GetCaliperRecord().masks.size(), 1u);

    // Unticking drops the children and the plane list; settings stay.
    SetFloat(*Child(*tool, 2), 0.3F);
    Refresh(*tool);
    Advanced(*tool, false);
    EXPECT_TRUE(AdvancedGroup(*tool)->GetParameters().empty());
    EXPECT_FALSE(tool->IsFeatureReferenceExisted(0));
    // A tolerance is used because 0.3F is not exactly 0.3: as a double it is about 0.300000012.
    EXPECT_NEAR(tool->GetEdgeRecord().path_spacing, 0.3, 1e-6);
    EXPECT_EQ(tool->GetCaliperRecord().fit_type, 2);
}

// One tool goes through both shapes, three caliper counts and four fits, so each run also checks
// that nothing of the previous setting lingers.
TEST_F(SurfaceCircleEdgeTest, BoresAndBossesByEachFitAndCaliperCount) {
    struct FitCase {
        std::uint8_t fit;
        std::uint8_t zone;
    };
    // FitMzc appears twice, since it can report either of its two circles; zone 0 is the inner and
    // 1 the outer.
    const FitCase fits[] = {
        {Circle::FitLsc, 0}, {Circle::FitMcc, 0}, {Circle::FitMzc, 0}, {Circle::FitMzc, 1}};
    auto tool = MakeCircleTool();
    for (const bool bore : {true, false}) {
        const auto cloud = RoundCloud(bore);
        for (const int calipers : {4, 12, 36}) {
            for (const auto& [fit, zone] : fits) {
                SCOPED_TRACE(::testing::Message() << (bore ? "bore" : "boss") << ", " << calipers
                                                  << " calipers, fit " << int(fit) << ", zone " << int(zone));
                SetCalipers(*tool, calipers, fit, zone);
                ASSERT_EQ(Run(*tool, cloud), kPointCloudStatusOk);
                EXPECT_EQ(tool->GetCaliperBoxes().size(), static_cast<std::size_t>(calipers));
                for (std::uint32_t key = 0; key < Circle::kOutputCount; ++key) {
                    EXPECT_EQ(State(*tool, key), 0) << key;
                }
                EXPECT_NEAR(Value(*tool, Circle::X), 2.0, 0.05);
                EXPECT_NEAR(Value(*tool, Circle::Y), -3.0, 0.05);
                // The tolerance of 0.15 is one and a half sample pitches, as the rim is known no
                // better than the grid that samples it.
                EXPECT_NEAR(Value(*tool, Circle::Radius), 5.0, 0.15);
                EXPECT_LT(Value(*tool, Circle::Roundness), 0.25);
                // Errors are signed, positive outside the circle, so the spread is the maximum
                // minus the minimum. Errors of -0.04 and 0.05, for instance, give a roundness of
                // 0.09.
                EXPECT_DOUBLE_EQ(Value(*tool, Circle::Roundness),
                                 Value(*tool, Circle::MaxError) - Value(*tool, Circle::MinError));
                EXPECT_LE(Value(*tool, Circle::MinError), 0.0);
                EXPECT_GE(Value(*tool, Circle::MaxError), 0.0);
            }
            // The zone's two circles: "outer" reports the larger radius.
            SetCalipers(*tool, calipers, Circle::FitMzc, 0);
            Run(*tool, cloud);
            const double inner = Value(*tool, Circle::Radius);
            SetCalipers(*tool, calipers, Circle::FitMzc, 1);
            Run(*tool, cloud);
            // Greater or equal, because the two circles coincide when the edge points are
            // perfectly round.
            EXPECT_GE(Value(*tool, Circle::Radius), inner);
        }
    }
}

TEST_F(SurfaceCircleEdgeTest, AnInscribedFitFromAStoredJobReportsTheInscribedCircle) {
    // The "Type" list offers key 1 only in jobs stored with it.
    auto tool = MakeCircleTool();
    auto& type = dynamic_cast<Int32ListOneActiveValueParameter&>(
        *ChildGroup(*tool, Circle::kFitChild)->GetParameter(0));
    // Has to come before SetCalipers: the list of a new tool has no entry with this key, and
    // Choose would fail on it.
    type.AddListValue(Circle::FitMic, "MIC", "MIC");
    SetCalipers(*tool, 36, Circle::FitMic);
    EXPECT_EQ(tool->GetCaliperRecord().fit_type, 4);
    for (const bool bore : {true, false}) {
        SCOPED_TRACE(bore ? "bore" : "boss");
        ASSERT_EQ(Run(*tool, RoundCloud(bore)), kPointCloudStatusOk);
        for (std::uint32_t key = 0; key < Circle::kOutputCount; ++key) {
            EXPECT_EQ(State(*tool, key), 0) << key;
        }
        EXPECT_NEAR(Value(*tool, Circle::X), 2.0, 0.05);
        EXPECT_NEAR(Value(*tool, Circle::Y), -3.0, 0.05);
        EXPECT_NEAR(Value(*tool, Circle::Radius), 5.0, 0.15);
        // No edge point lies inside it.
        double nearest = std::numeric_limits<double>::infinity();
        for (const auto& p : tool->GetEdgePoints()) {
            nearest =
                std::min(nearest, std::hypot(p.x - Value(*tool, Circle::X), p.y - Value(*tool, Circle::Y)));
        }
        // The largest circle with no point inside touches at least one of them, so the nearest
        // edge point lies exactly one radius from the centre.
        EXPECT_NEAR(nearest, Value(*tool, Circle::Radius), 1e-9);
        EXPECT_DOUBLE_EQ(Value(*tool, Circle::MinError), 0.0) << "every point on or outside it";
        EXPECT_GE(Value(*tool, Circle::MaxError), 0.0);
    }
}

TEST_F(SurfaceCircleEdgeTest, FeaturesCarryTheCircleAndItsCentre) {
    auto tool = MakeCircleTool();
    ActivateFeatures(*tool);
    ASSERT_EQ(Run(*tool, RoundCloud(true)), kPointCloudStatusOk);
    EXPECT_DOUBLE_EQ(FeatureValue(*tool, 0, 0), Value(*tool, Circle::X));
    EXPECT_DOUBLE_EQ(FeatureValue(*tool, 0, 1), Value(*tool, Circle::Y));
    // Accepts heights from -0.01 to 2.01, the bore's floor and the plate with a small margin.
    EXPECT_NEAR(FeatureValue(*tool, 0, 2), 1.0, 1.01) << "the rim lies between 0 and 2";
    EXPECT_DOUBLE_EQ(FeatureValue(*tool, 0, 3), Value(*tool, Circle::Radius));
    EXPECT_DOUBLE_EQ(FeatureValue(*tool, 1, 0), Value(*tool, Circle::X));
    // The point feature has z 0 even though the circle feature carries a height of the rim.
    EXPECT_DOUBLE_EQ(FeatureValue(*tool, 1, 2), 0.0);
    for (std::uint32_t index = 0; index < 4; ++index) {
        EXPECT_EQ(FeatureState(*tool, 0, index), 0);
    }

    // Kept for both failing runs below. The good run between them uses the same cloud and
    // settings, so it leaves the same centre behind.
    const auto found = CentreOf(*tool);

    // A flat cloud has no rim: no result; the features keep the centre
    // found before, marked not valid.
    EXPECT_EQ(Run(*tool, testing::MakeFlatMesh(200, 200, 0.1, 0.1, -10.0, -15.0, 1.0F)), kPointCloudStatusOk);
    ExpectNoResult(*tool, found);
    // Measures again so that there are fresh points on display before the run without a cloud.
    ASSERT_EQ(Run(*tool, RoundCloud(true)), kPointCloudStatusOk);
    const auto drawn = tool->GetEdgePoints().size();
    ASSERT_GT(drawn, 0u);
    // No cloud at all: no result either; the last points stay drawn.
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    ExpectNoResult(*tool, found);
    EXPECT_EQ(tool->GetEdgePoints().size(), drawn);
}

TEST_F(SurfaceCircleEdgeTest, OutliersAreFlaggedAndLeftOutOfTheResiduals) {
    auto tool = MakeCircleTool();
    SetCalipers(*tool, 36, Circle::FitLsc);
    const auto cloud = RoundCloud(true);
    Run(*tool, cloud);
    // With the outlier fraction at its starting value there are no flags, rather than a list of
    // false ones.
    EXPECT_TRUE(tool->GetOutlierFlags().empty());
    const double roundness = Value(*tool, Circle::Roundness);
    SetFloat(*tool->GetInputParameters().at(Circle::kOutlierInput), 20.0F);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, cloud), kPointCloudStatusOk);
    const auto& flags = tool->GetOutlierFlags();
    ASSERT_EQ(flags.size(), tool->GetEdgePoints().size());
    // The fraction is a percentage and the count is rounded down: 20 percent of 36 points would be
    // 7 flagged, as 36 / 5 is 7 in whole numbers.
    EXPECT_EQ(static_cast<std::size_t>(std::count(flags.begin(), flags.end(), true)), flags.size() / 5);
    // Roundness covers the kept points alone, so dropping the worst fifth must not raise it.
    EXPECT_LE(Value(*tool, Circle::Roundness), roundness);
}

TEST_F(SurfaceCircleEdgeTest, ATurnedMaskDropsThePointsUnderIt) {
    auto tool = MakeCircleTool();
    SetCalipers(*tool, 36, Circle::FitLsc);
    // Turned 45 degrees over the rim's right side (x = 7).
    const std::array<double, 7> box{6.0, -4.0, -10.0, 2.0, 2.0, 40.0, 45.0};
    SetOneMask(*tool, box);
    ASSERT_EQ(Run(*tool, RoundCloud(true)), kPointCloudStatusOk);
    scan::RegionInform turned;
    // Uses the library's own polygon and bounds for the same seven values, so the test does not
    // need its own rotation formula.
    turned.SetRegionInform({box[0], box[1], box[2], box[3], box[4], box[5], box[6]});
    std::size_t inBoundingBox = 0;
    for (const auto& p : tool->GetEdgePoints()) {
        EXPECT_FALSE(scan::RegionInform::IsInterPolygon(p.x, p.y, turned.polygon_)) << p.x << ", " << p.y;
        // Counts points inside the upright bounds but outside the turned polygon. Had the mask
        // been applied as its bounding box, this would stay 0.
        inBoundingBox +=
            p.x > turned.x_min_ && p.x < turned.x_max_ && p.y > turned.y_min_ && p.y < turned.y_max_;
    }
    EXPECT_GT(inBoundingBox, 0u) << "the box's corners outside the turned mask keep their points";
    EXPECT_NEAR(Value(*tool, Circle::Radius), 5.0, 0.15);
}

TEST_F(SurfaceCircleEdgeTest, RingAndMaskFollowTheirAnchorInEveryRun) {
    auto tool = MakeCircleTool();
    SetCalipers(*tool, 36, Circle::FitLsc);
    // Over the rim's right side (x = 7).
    SetOneMask(*tool, {6.0, -4.0, -10.0, 2.0, 2.0, 40.0, 0.0});
    // The anchor is set up at 0, so the value of 3 written next is a shift of +3 in x for both the
    // ring and the mask.
    const auto anchor = AnchorX(*tool, 0.0);
    // Bore and anchor 3 mm on: the mask lies over the rim at x = 10 now.
    testing::RawValueOf(*anchor->OutputValue()) = 3.0;
    ASSERT_EQ(Run(*tool, RoundCloud(true, 0.0, 5.0)), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, Circle::X), 0);
    // The ring has to move for this: left about x = 2 it reaches to x = 10 only at its outer
    // limit, where the bore's right rim now lies.
    EXPECT_NEAR(Value(*tool, Circle::X), 5.0, 0.1);
    EXPECT_NEAR(Value(*tool, Circle::Radius), 5.0, 0.15);
    // Seen from the centre, a mask 2 wide covers about 23 degrees of the rim, or two to three of
    // 36 calipers, so more than 30 points should be left.
    ASSERT_GT(tool->GetEdgePoints().size(), 30u);
    for (const auto& p : tool->GetEdgePoints()) {
        // The mask box x 6 .. 8 moved by 3, with y unchanged at -4 .. -2.
        EXPECT_FALSE(p.x > 9.0 && p.x < 11.0 && p.y > -4.0 && p.y < -2.0) << p.x << ", " << p.y;
    }
}

TEST_F(SurfaceCircleEdgeTest, AReferencePlaneMeasuresInThePlane) {
    auto tool = MakeCircleTool();
    SetCalipers(*tool, 36, Circle::FitLsc);
    ActivateFeatures(*tool);
    const auto tilted = RoundCloud(true, 20.0);
    // In plan the tilted bore is an ellipse of half axes 5 and 4.7.
    ASSERT_EQ(Run(*tool, tilted), kPointCloudStatusOk);
    // A circle fitted to the ellipse has a radius near the mean of its half axes, (5 + 4.7) / 2 =
    // 4.85, and a roundness near their difference of 0.3.
    EXPECT_LT(Value(*tool, Circle::Radius), 4.95);
    EXPECT_GT(Value(*tool, Circle::Roundness), 0.2);

    auto plane = AddSource(PlaneFeature::kFeatureType);
    // z = tan 20 (y + 3) + 2: x angle 20, y angle 0.
    plane->SetPlane(20.0, 0.0,
                    (2.0 + 3.0 * std::tan(20.0 * kCircleEdgeDegree)) * std::cos(20.0 * kCircleEdgeDegree));
    BindPlane(*tool, *plane);
    ASSERT_EQ(Run(*tool, tilted), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*tool, Circle::Radius), 5.0, 0.1);
    // The centre is reported in the cloud's frame.
    EXPECT_NEAR(Value(*tool, Circle::X), 2.0, 0.05);
    EXPECT_NEAR(Value(*tool, Circle::Y), -3.0, 0.1);
    EXPECT_NEAR(FeatureValue(*tool, 0, 2), 1.0, 1.01);
    // Edge points are also given in the cloud's frame, so they stay within the ring box's x range
    // of -4 .. 8.
    for (const auto& p : tool->GetEdgePoints()) {
        ASSERT_GT(p.x, -4.0);
        ASSERT_LT(p.x, 8.0);
    }

    // A plane marked invalid is no plane: the cloud's own plane again.
    plane->SetValue(0, 20.0, 1);
    ASSERT_EQ(Run(*tool, tilted), kPointCloudStatusOk);
    EXPECT_LT(Value(*tool, Circle::Radius), 4.95);
    // The last centre found before the plane goes away, which the failed run further down has to
    // keep.
    const auto unlevelled = CentreOf(*tool);
    // Made valid again so that the next run fails because the plane's tool is gone, not because
    // its value is marked invalid.
    plane->SetValue(0, 20.0, 0);

    // The plane's tool deleted between runs: no result, nothing read.
    job_.RemoveTool(plane);
    plane->PreToolDestory();
    // Drops the test's own pointer, so that nothing here keeps the deleted tool alive during the
    // run.
    plane.reset();
    EXPECT_EQ(Run(*tool, tilted), kPointCloudStatusOk);
    ExpectNoResult(*tool, unlevelled);
    // The next confluence finds it gone: "forbidden", the cloud's plane.
    RunConfluence(job_);
    ASSERT_EQ(Run(*tool, tilted), kPointCloudStatusOk);
    EXPECT_EQ(State(*tool, Circle::Radius), 0);
    EXPECT_LT(Value(*tool, Circle::Radius), 4.95);
}

TEST_F(SurfaceCircleEdgeTest, FailedAnchoringGivesNoResult) {
    auto tool = MakeCircleTool();
    ActivateFeatures(*tool);
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, RoundCloud(true)), kPointCloudStatusAnchoringFailed);
    // The tool has not found a circle yet, so the kept centre is the origin.
    ExpectNoResult(*tool, {0.0, 0.0});
}

TEST_F(SurfaceCircleEdgeTest, DisplayOfARunAndOfAFailedOne) {
    auto tool = MakeCircleTool();
    SetCalipers(*tool, 12, Circle::FitLsc);
    // Counts the primitives of one type in a batch; the comparison adds 1 or 0.
    const auto count = [](const primitive::PrimitiveBatch& batch, primitive::Primitive::PrimitiveType type) {
        std::size_t n = 0;
        for (const auto& item : batch.GetPrimitives()) {
            n += item->GetType() == type;
        }
        return n;
    };
    ASSERT_EQ(Run(*tool, RoundCloud(true)), kPointCloudStatusOk);
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    EXPECT_EQ(count(*batch, primitive::Primitive::Points3D), 1u);
    // One box per caliper, matching the count of 12 set above.
    EXPECT_EQ(count(*batch, primitive::Primitive::Cube3D), 12u);
    EXPECT_EQ(count(*batch, primitive::Primitive::Circle3D), 1u);
    EXPECT_EQ(count(*batch, primitive::Primitive::FloatValueWithChecked3D), 1u) << "only X is shown";
    for (const auto& item : batch->GetPrimitives()) {
        if (item->GetType() == primitive::Primitive::Circle3D) {
            const auto& circle = dynamic_cast<const primitive::Circle3DPrimitive&>(*item);
            EXPECT_NEAR(circle.radius, Value(*tool, Circle::Radius), 1e-5);
        }
        if (item->GetType() == primitive::Primitive::FloatValueWithChecked3D) {
            const auto& label = dynamic_cast<const primitive::FloatValueTextWithChecked3D&>(*item);
            // The label names the output and carries its run-time guid, which ties the drawn text
            // to that output.
            EXPECT_EQ(label.value_tag, "X:");
            EXPECT_EQ(label.GetTargetRunTimeGuid(), Output(*tool, 0).GetRunTimeGuid());
        }
    }
    // With outliers: kept points yellow, dropped ones red.
    SetFloat(*tool->GetInputParameters().at(Circle::kOutlierInput), 20.0F);
    Refresh(*tool);
    Run(*tool, RoundCloud(true));
    // A new batch for each display, because counts would otherwise include the primitives of the
    // earlier run.
    batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    tool->UpdatePrimitiveBatch(batch);
    EXPECT_EQ(count(*batch, primitive::Primitive::Points3D), 2u);

    // No circle: calipers still drawn, no circle, no label, nothing not finite.
    Run(*tool, testing::MakeFlatMesh(200, 200, 0.1, 0.1, -10.0, -15.0, 1.0F));
    batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    EXPECT_EQ(count(*batch, primitive::Primitive::Cube3D), 12u);
    EXPECT_EQ(count(*batch, primitive::Primitive::Circle3D), 0u);
    EXPECT_EQ(count(*batch, primitive::Primitive::FloatValueWithChecked3D), 0u);
    Json::Value written;
    ASSERT_TRUE(batch->ConvertToJsonValue(written));
    // The outputs are NaN after a run without a circle, so one of them slipping into a primitive
    // would show up here; an empty string means none was found.
    EXPECT_EQ(testing::NonFiniteNumbersIn(written), "");
}

TEST_F(SurfaceCircleEdgeTest, NothingDrawnIsNotFinite) {
    auto tool = MakeCircleTool();
    ActivateFeatures(*tool);
    // The order covers a good run, then no cloud while the last points are still drawn, then a
    // cloud without a rim.
    ExpectFiniteDrawings(
        *tool, {RoundCloud(true), nullptr, testing::MakeFlatMesh(200, 200, 0.1, 0.1, -10.0, -15.0, 1.0F)});
}

TEST_F(SurfaceCircleEdgeTest, AStoredToolComesBackAndADamagedOneIsRefused) {
    auto tool = MakeCircleTool();
    const auto masks = ChildGroup(*tool, Circle::kMaskChild);
    Choose(*masks->GetParameter(0), 2);
    Refresh(*tool);
    // Two masks, one off the ring and one over its left side.
    const std::array<std::array<double, 7>, 2> boxes{
        {{100.0, 100.0, -10.0, 2.0, 2.0, 40.0, 0.0}, {-4.0, -5.0, -10.0, 2.0, 4.0, 40.0, 0.0}}};
    for (std::uint32_t j = 0; j < 2; ++j) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(masks->GetParameter(j + 1));
        for (std::uint32_t child = 0; child < 7; ++child) {
            testing::RawValueOf(*group->GetParameter(child)) = boxes[j][child];
        }
    }
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, RoundCloud(true)), kPointCloudStatusOk);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // Shares the stored tool's guid but gets a run-time guid of its own, so both can be in the job
    // together.
    auto loaded = std::make_shared<Circle>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    job_.AppendTool(loaded);
    Refresh(*loaded);
    loaded->PostConfluenceProcess();
    EXPECT_EQ(loaded->GetMaskRegionCount(), 2u);
    EXPECT_EQ(Run(*loaded, RoundCloud(true)), kPointCloudStatusOk);
    EXPECT_EQ(loaded->GetEdgePoints().size(), tool->GetEdgePoints().size());
    for (std::uint32_t key = 0; key < Circle::kOutputCount; ++key) {
        EXPECT_EQ(State(*loaded, key), 0) << key;
        // Both tools run on identical clouds, so a loaded tool must give the same numbers and not
        // just similar ones.
        EXPECT_DOUBLE_EQ(Value(*loaded, key), Value(*tool, key)) << key;
    }
    for (const auto& p : loaded->GetEdgePoints()) {
        EXPECT_FALSE(p.x < -2.0 && std::abs(p.y + 3.0) < 2.0) << "masked: " << p.x << ", " << p.y;
    }

    // A stored mask count past four, one mask group lost: four masks, and a
    // run that measures without throwing.
    Json::Value counted = stored;
    // Walks the stored tree down to the mask count list, the first entry in the mask child's
    // group.
    for (auto& input : counted["input_parameters"]) {
        if (input["index"].asUInt() != Circle::kAdvancedInput) {
            continue;
        }
        for (auto& child : input["value"]["group"]) {
            if (child["index"].asUInt() != Circle::kMaskChild) {
                continue;
            }
            auto& list = child["value"]["group"][0]["value"];
            // Copies an existing entry so that the added one is complete and differs in its key
            // alone; making 9 active then asks for nine masks.
            Json::Value item = list["list"][0];
            item["index"] = 9;
            list["list"].append(item);
            list["active_index"] = 9;
            Json::Value kept(Json::arrayValue);
            for (const auto& mask : child["value"]["group"]) {
                // Leaves out the second mask group, so the loaded tool has to cope with a gap as
                // well as with the count.
                if (mask["index"].asUInt() != 2) {
                    kept.append(mask);
                }
            }
            child["value"]["group"] = kept;
        }
    }
    auto clamped = std::make_shared<Circle>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(clamped->ConvertFromJsonValue(counted));
    job_.AppendTool(clamped);
    Refresh(*clamped);
    clamped->PostConfluenceProcess();
    EXPECT_EQ(clamped->GetMaskRegionCount(), 4u);
    EXPECT_LE(clamped->GetCaliperRecord().masks.size(), 4u);
    EXPECT_NO_THROW(Run(*clamped, RoundCloud(true)));

    Json::Value damaged = stored;
    for (auto& input : damaged["input_parameters"]) {
        if (input["index"].asUInt() == Circle::kRegionInput) {
            // Keeps three of the region's seven values, which is enough damage for the load to be
            // refused.
            input["value"]["group"].resize(3);
        }
    }
    auto refused = std::make_shared<Circle>(tool->GetGuid(), utility::UUID::GenerateUUID());
    EXPECT_FALSE(refused->ConvertFromJsonValue(damaged));
}

// An empty stored list loads and reads as key -1, a value every record field
// passes over; a mask group without one of its values is refused like the
// region.
TEST_F(SurfaceCircleEdgeTest, AStoredEmptyListLoadsAndAMaskWithoutAValueIsRefused) {
    auto tool = MakeCircleTool();
    // Settings other than 0, so that the fallback to 0 after emptying the lists can be told from a
    // value that was simply loaded.
    Choose(*tool->GetInputParameters().at(Circle::kEdgeSourceInput), 1);
    Choose(*tool->GetInputParameters().at(Circle::kSelectionInput), 2);
    Choose(*ChildGroup(*tool, Circle::kMaskChild)->GetParameter(0), 1);
    Refresh(*tool);
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));

    // A control: the untouched data brings back 1 and 2, so the zeros further down are due to the
    // emptied lists.
    auto whole = std::make_shared<Circle>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(whole->ConvertFromJsonValue(stored));
    job_.AppendTool(whole);
    Refresh(*whole);
    EXPECT_EQ(whole->GetCaliperRecord().edge_source, 1);
    EXPECT_EQ(whole->GetEdgeRecord().edge_par.selection, 2);

    Json::Value emptied = stored;
    for (auto& input : emptied["input_parameters"]) {
        const auto index = input["index"].asUInt();
        if (index == Circle::kEdgeSourceInput || index == Circle::kSelectionInput) {
            input["value"]["list"] = Json::Value(Json::arrayValue);
        }
    }
    auto empty = std::make_shared<Circle>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(empty->ConvertFromJsonValue(emptied));
    job_.AppendTool(empty);
    Refresh(*empty);
    // Key -1 as a byte is 255: neither field takes it, both keep the fresh
    // record's 0 (height, strongest edge).
    EXPECT_EQ(empty->GetCaliperRecord().edge_source, 0);
    EXPECT_EQ(empty->GetEdgeRecord().edge_par.selection, 0);

    Json::Value damaged = stored;
    bool cut = false;
    for (auto& input : damaged["input_parameters"]) {
        if (input["index"].asUInt() != Circle::kAdvancedInput) {
            continue;
        }
        for (auto& child : input["value"]["group"]) {
            if (child["index"].asUInt() != Circle::kMaskChild) {
                continue;
            }
            for (auto& mask : child["value"]["group"]) {
                if (mask["index"].asUInt() == 1) {
                    // Cuts the first mask from seven values to six, which loses the last one, its
                    // turn.
                    mask["value"]["group"].resize(6);
                    cut = true;
                }
            }
        }
    }
    // Makes sure a mask was really cut; otherwise the load below would be tried on undamaged data.
    ASSERT_TRUE(cut);
    auto refused = std::make_shared<Circle>(tool->GetGuid(), utility::UUID::GenerateUUID());
    EXPECT_FALSE(refused->ConvertFromJsonValue(damaged));
}

}  // namespace
}  // namespace Quorvane::tools
