/*
 * Runs the section tool on synthetic height grids whose profile is a known formula, so the
 * expected crossing and angle can be worked out by hand. The fixture supplies a tool bound to a
 * point at the origin, and its setters write a parameter and refresh the tool, because a run uses
 * only cached inputs. Most checks compare both the values and the states of the outputs: state 0
 * for a result, state 1 for none with the earlier values kept. Several tests reuse one tool over
 * many runs, so the order of their steps is part of what they check.
 */
#include "Quorvane/Tools/surface/SurfaceSectionIntersec.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <array>
#include <cmath>
#include <functional>

namespace Quorvane::tools {
namespace {

using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using Section = SurfaceSectionIntersec;

constexpr double kSectionTestDegrees = 57.29577951308232;

// -10 .. 10 on both axes at 0.1 mm.
std::shared_ptr<scan::ScanPointCloudMesh> SectionCloud(const std::function<double(double, double)>& z) {
    return std::make_shared<scan::ScanPointCloudMesh>(
        testing::SurfaceGrid(201, 201, 0.1, 0.1, -10.0, -10.0, z));
}

// Holds the point's source tool next to the section tool, so that a test can spoil, delete or
// replace the point between runs.
class SurfaceSectionIntersecTest : public testing::FeatureToolTest {
protected:
    // With the point at the origin, u equals the signed distance from the point. A length of 16
    // then samples from -8 to just under 8, well inside the grid.
    std::shared_ptr<Section> MakeSectionTool(std::uint8_t reference) {
        auto tool = AddTool<Section>();
        point_ = AddSource(Point3DFeature::kFeatureType);
        point_->SetPoint(0.0, 0.0, 0.0);
        Bind(*tool, Section::kPointInput, *point_);
        SetFloat(*tool, Section::kLengthInput, 16.0F);
        Choose(*tool, reference);
        return tool;
    }
    // Writes the stored value directly, which the tool does not notice by itself; the refresh
    // makes it cache the inputs again.
    static void SetFloat(Section& tool, std::uint32_t input, float value) {
        std::get<1>(dynamic_cast<FloatValueParameter&>(*tool.GetInputParameters().at(input)).Value().first) =
            value;
        Refresh(tool);
    }
    static void Choose(Section& tool, std::uint8_t reference) {
        // A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(dynamic_cast<Int32ListOneActiveValueParameter&>(
                        *tool.GetInputParameters().at(Section::kReferenceTypeInput))
                        .ActiveListItemByKey(reference));
        Refresh(tool);
    }
    // The six numbers are the low corner's x, y and z followed by the extents, so {-8, -1, -20,
    // 9.5, 2, 40} spans x from -8 to 1.5.
    static void SetBox(Section& tool, std::uint32_t input, const std::array<double, 6>& box) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(tool.GetInputParameters().at(input));
        for (std::uint32_t child = 0; child < 6; ++child) {
            testing::RawValueOf(*group->GetParameter(child)) = box[child];
        }
        Refresh(tool);
    }
    using Values = std::array<double, Section::OutputCount>;
    // Taken before a run, this is the snapshot that ExpectNoResult compares with afterwards.
    static Values ValuesOf(const Section& tool) {
        Values values{};
        for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
            values[key] = Value(tool, key);
        }
        return values;
    }
    // No result: every output in state 1, its value the one it held before.
    static void ExpectNoResult(const Section& tool, const Values& kept) {
        for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
            EXPECT_EQ(State(tool, key), 1) << key;
            // NaN is not equal to itself, so a kept NaN needs its own check.
            if (std::isnan(kept[key])) {
                EXPECT_TRUE(std::isnan(Value(tool, key))) << key;
            } else {
                EXPECT_EQ(Value(tool, key), kept[key]) << key;
            }
        }
    }

    std::shared_ptr<testing::FeatureSourceTool> point_;
};

TEST_F(SurfaceSectionIntersecTest, ANewToolAndItsLineRegion) {
    auto tool = AddTool<Section>();
    const char* const names[] = {"Point", "Angle", "Length", "Reference Type", "Region", "Region"};
    // Starts at 1 because the tool's own inputs begin at that key. The names pin the order in
    // which InitTool adds them, on which the key constants depend.
    for (std::uint32_t key = 1; key <= 6; ++key) {
        EXPECT_EQ(tool->GetInputParameters().at(key)->GetName(), names[key - 1]);
    }
    const char* const outputs[] = {"X", "Z", "Angle"};
    for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
        EXPECT_EQ(Output(*tool, key).GetName(), outputs[key]);
        EXPECT_EQ(Output(*tool, key).IsActive(), key == 0);
    }
    EXPECT_EQ(Output(*tool, 0).GetTag(), 1u);
    EXPECT_EQ(Output(*tool, 1).GetTag(), 64u);
    // Both regions' Z is half the area's Z minimum (-10).
    for (const std::uint32_t input : {Section::kLineRegionInput, Section::kSectionRegionInput}) {
        const auto group = std::dynamic_pointer_cast<GroupParameter>(tool->GetInputParameters().at(input));
        EXPECT_DOUBLE_EQ(testing::RawValueOf(*group->GetParameter(2)), -5.0);
        // The group ends after the six box values.
        EXPECT_FALSE(group->GetParameter(6));
    }
    // A new tool refers to the X axis, so its line region has no dragger until a line reference is
    // chosen.
    EXPECT_FALSE(tool->IsCubeDraggerExisted(Section::kLineDragger));
    EXPECT_TRUE(tool->IsCubeDraggerExisted(Section::kSectionDragger));
    Choose(*tool, Section::Line);
    ASSERT_TRUE(tool->IsCubeDraggerExisted(Section::kLineDragger));
    const auto line =
        std::dynamic_pointer_cast<GroupParameter>(tool->GetInputParameters().at(Section::kLineRegionInput));
    EXPECT_TRUE(line->GetParameter(0)->IsActive());
    // Going back to an axis has to deactivate the line region's inputs again.
    Choose(*tool, Section::XAxis);
    EXPECT_FALSE(line->GetParameter(0)->IsActive());
}

TEST_F(SurfaceSectionIntersecTest, RampsMeetTheAxes) {
    struct RampCase {
        const char* name;
        double angle;  // of the section, degrees
        double m, c;   // z = m u + c along the section
        std::uint8_t reference;
        double x, z;
    };
    // On the X axis the expected x is -c / m, as in -2 / 0.4 = -5 for the turned case; on the Z
    // axis x is 0 and z is c.
    const RampCase cases[] = {
        {"rising along x, X axis", 0.0, 0.5, 1.0, Section::XAxis, -2.0, 0.0},
        {"falling along x, X axis", 0.0, -1.0, 3.0, Section::XAxis, 3.0, 0.0},
        {"rising along x, Z axis", 0.0, 0.5, 1.0, Section::ZAxis, 0.0, 1.0},
        {"rising along y, Z axis", 90.0, 0.25, 2.0, Section::ZAxis, 0.0, 2.0},
        {"turned by 30 degrees, X axis", 30.0, 0.4, 2.0, Section::XAxis, -5.0, 0.0},
    };
    auto tool = MakeSectionTool(Section::XAxis);
    // Reaches from -9 to 9 in x and y, so samples from -8 to 8 are inside at every section angle
    // used here.
    SetBox(*tool, Section::kSectionRegionInput, {-9.0, -9.0, -20.0, 18.0, 18.0, 40.0});
    for (const auto& r : cases) {
        SCOPED_TRACE(r.name);
        const double t = r.angle / kSectionTestDegrees;
        const double ct = std::cos(t), st = std::sin(t);
        SetFloat(*tool, Section::kAngleInput, static_cast<float>(r.angle));
        Choose(*tool, r.reference);
        // The height depends only on the distance along the section, so the fitted slope is m
        // itself whatever the angle.
        ASSERT_EQ(Run(*tool, SectionCloud([&](double x, double y) { return r.m * (ct * x + st * y) + r.c; })),
                  kPointCloudStatusOk);
        for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
            ASSERT_EQ(State(*tool, key), 0) << key;
        }
        EXPECT_NEAR(Value(*tool, Section::X), r.x, 1e-3);
        EXPECT_NEAR(Value(*tool, Section::Z), r.z, 1e-3);
        EXPECT_NEAR(Value(*tool, Section::Angle), std::atan(r.m) * kSectionTestDegrees, 1e-3);
    }
    // A level line never reaches the X axis: the last case's values stay,
    // marked not valid.
    SetFloat(*tool, Section::kAngleInput, 0.0F);
    Choose(*tool, Section::XAxis);
    // The values of the 30 degree case, read after the settings have changed but before the next
    // run, so they show what that run must keep.
    const Values turned = ValuesOf(*tool);
    EXPECT_NEAR(turned[Section::X], -5.0, 1e-3);
    ASSERT_EQ(Run(*tool, SectionCloud([](double, double) { return 2.0; })), kPointCloudStatusOk);
    ExpectNoResult(*tool, turned);
}

TEST_F(SurfaceSectionIntersecTest, AVeeMeetsItsTwoLinesAndParallelLinesGiveNoResult) {
    // The regions end at x = 1.5 and begin at x = 2.5, which keeps the bottom of the vee at 2 out
    // of both, so neither fit sees a sample of the other flank.
    auto tool = MakeSectionTool(Section::Line);
    // The left flank in the section region, the right one in the line region.
    SetBox(*tool, Section::kSectionRegionInput, {-8.0, -1.0, -20.0, 9.5, 2.0, 40.0});
    // Runs from x = 2.5 to 8.
    SetBox(*tool, Section::kLineRegionInput, {2.5, -1.0, -20.0, 5.5, 2.0, 40.0});
    // Slopes -1 and 0.5 meeting at u = 2, z = 1.
    ASSERT_EQ(Run(*tool, SectionCloud([](double x, double) {
                  return x < 2.0 ? 1.0 - (x - 2.0) : 1.0 + 0.5 * (x - 2.0);
              })),
              kPointCloudStatusOk);
    for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
        ASSERT_EQ(State(*tool, key), 0) << key;
    }
    EXPECT_NEAR(Value(*tool, Section::X), 2.0, 1e-3);
    EXPECT_NEAR(Value(*tool, Section::Z), 1.0, 1e-3);
    // Slope -1 of the section line against 0.5 of the reference line: (-1 - 0.5) / (1 - 0.5) = -3,
    // or about -71.57 degrees.
    EXPECT_NEAR(Value(*tool, Section::Angle), std::atan(-1.5 / 0.5) * kSectionTestDegrees, 1e-3);

    // A step: two lines of one slope. No crossing; the angle between them is 0.
    ASSERT_EQ(Run(*tool, SectionCloud([](double x, double) { return 0.2 * x + (x < 2.0 ? 0.0 : 3.0); })),
              kPointCloudStatusOk);
    // The states say no result although the values below have changed: parallel lines are the one
    // case that writes values without making them valid.
    for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
    }
    EXPECT_TRUE(std::isnan(Value(*tool, Section::X)));
    EXPECT_TRUE(std::isnan(Value(*tool, Section::Z)));
    EXPECT_EQ(Value(*tool, Section::Angle), 0.0);
    // Too few samples in the section region: no line; the step's values
    // (NaN, NaN, 0) stay in state 1.
    SetBox(*tool, Section::kSectionRegionInput, {-8.0, -1.0, -20.0, 0.15, 2.0, 40.0});
    ASSERT_EQ(Run(*tool, SectionCloud([](double x, double) { return x; })), kPointCloudStatusOk);
    // Comparing with the values of the step run shows that a missing line leaves the outputs
    // alone, while parallel lines overwrite them.
    ExpectNoResult(*tool, {std::nan(""), std::nan(""), 0.0});
}

TEST_F(SurfaceSectionIntersecTest, TheRegionsFollowTheirAnchorInEveryRun) {
    auto tool = MakeSectionTool(Section::Line);
    SetBox(*tool, Section::kSectionRegionInput, {-8.0, -1.0, -20.0, 9.5, 2.0, 40.0});
    SetBox(*tool, Section::kLineRegionInput, {2.5, -1.0, -20.0, 5.5, 2.0, 40.0});
    // The regions are tied to this anchor at 0, so a later change of its value moves them by the
    // difference.
    const auto anchor = AnchorX(*tool, 0.0);
    // Slopes -1 and 0.5 meeting at u = bottom, z = 1.
    const auto vee = [](double bottom) {
        return SectionCloud([bottom](double x, double) {
            return x < bottom ? 1.0 - (x - bottom) : 1.0 + 0.5 * (x - bottom);
        });
    };
    ASSERT_EQ(Run(*tool, vee(2.0)), kPointCloudStatusOk);
    EXPECT_NEAR(Value(*tool, Section::X), 2.0, 1e-3);
    // Vee and anchor 1.5 mm on: each region keeps its own flank; regions
    // left behind would give the line region a piece of the left flank.
    testing::RawValueOf(*anchor->OutputValue()) = 1.5;
    // With the anchor at 1.5 the regions cover x from -6.5 to 3 and from 4 to 9.5, again on either
    // side of the bottom at 3.5. No refresh is made in between, so the run itself has to fetch the
    // moved boxes.
    ASSERT_EQ(Run(*tool, vee(3.5)), kPointCloudStatusOk);
    for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
        ASSERT_EQ(State(*tool, key), 0) << key;
    }
    EXPECT_NEAR(Value(*tool, Section::X), 3.5, 1e-3);
    EXPECT_NEAR(Value(*tool, Section::Z), 1.0, 1e-3);
}

TEST_F(SurfaceSectionIntersecTest, WithoutAGoodPointOrAUsableCloudNothingIsMeasured) {
    auto tool = MakeSectionTool(Section::ZAxis);
    SetBox(*tool, Section::kSectionRegionInput, {-9.0, -9.0, -20.0, 18.0, 18.0, 40.0});
    const auto ramp = SectionCloud([](double x, double) { return 0.5 * x + 1.0; });
    // A good run first, so that there are valid values for the failing runs to keep.
    ASSERT_EQ(Run(*tool, ramp), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, Section::Z), 0);
    // Z axis on z = 0.5 u + 1: X 0, Z 1, Angle atan(0.5).
    const Values measured = {0.0, 1.0, std::atan(0.5) * kSectionTestDegrees};
    for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
        EXPECT_NEAR(Value(*tool, key), measured[key], 1e-3) << key;
    }
    // The exact values are kept beside the rounded expectation, since a run without a result must
    // not alter them at all.
    const Values held = ValuesOf(*tool);

    // The point's value not in state 0, then good again.
    point_->SetValue(0, 0.0, 1);
    // A missing point is not an error of the run: the status stays OK and only the output states
    // tell of it.
    EXPECT_EQ(Run(*tool, ramp), kPointCloudStatusOk);
    ExpectNoResult(*tool, held);
    // The same point becomes usable again without being bound anew, because the tool looks it up
    // in every run.
    point_->SetValue(0, 0.0, 0);
    ASSERT_EQ(Run(*tool, ramp), kPointCloudStatusOk);
    EXPECT_EQ(State(*tool, Section::Z), 0);

    // A sample pitch that is not a positive number, and a very long section
    // whose samples stay those over the cloud.
    auto broken = SectionCloud([](double x, double) { return x; });
    // The tool takes the smaller pitch, and std::min with NaN as its first argument returns NaN,
    // which then fails the test for a positive pitch.
    broken->x_pitch_ = std::nan("");
    const Values again = ValuesOf(*tool);
    EXPECT_EQ(Run(*tool, broken), kPointCloudStatusOk);
    ExpectNoResult(*tool, again);
    // At a pitch of 0.1 this would be about 10^13 samples without clipping to the cloud.
    SetFloat(*tool, Section::kLengthInput, 1e12F);
    ASSERT_EQ(Run(*tool, ramp), kPointCloudStatusOk);
    // The clipped section covers the 201 columns and one pitch at either side, well below this
    // limit of 406.
    EXPECT_LE(tool->GetSampleCount(), 2u * 201u + 4u);
    EXPECT_EQ(State(*tool, Section::Z), 0);
    EXPECT_NEAR(Value(*tool, Section::Z), 1.0, 1e-3);
    // A cloud whose end is far off: still no more samples than cells across it.
    auto wide = SectionCloud([](double x, double) { return 0.5 * x + 1.0; });
    // Clipping alone no longer helps, since the cloud claims to reach that far. The limit of 2 *
    // (201 + 201) + 4 steps from the first sample applies instead, which allows one sample more,
    // 809.
    wide->x_end_ = 1e12;
    // The result is left unchecked here; only the number of samples matters.
    Run(*tool, wide);
    EXPECT_LE(tool->GetSampleCount(), 2u * (201u + 201u) + 5u);
    // Back to the length of the earlier runs before the display is checked.
    SetFloat(*tool, Section::kLengthInput, 16.0F);

    // The display shows the section plane while there is a point.
    tool->BeginPrimitiveBatch();
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    ASSERT_EQ(batch->GetPrimitives().size() > 0, true);
    std::size_t planes = 0;
    for (const auto& item : batch->GetPrimitives()) {
        // Adds 1 for each polygon, as the comparison converts to 0 or 1.
        planes += item->GetType() == primitive::Primitive::Polygon3D;
    }
    EXPECT_EQ(planes, 1u);

    // The point's tool deleted between runs: no point, nothing drawn.
    job_.RemoveTool(point_);
    // Out of the job, told of its removal and then released by the fixture, so the section tool is
    // left with a reference to a point that no longer exists.
    point_->PreToolDestory();
    point_.reset();
    const Values beforeGone = ValuesOf(*tool);
    EXPECT_EQ(Run(*tool, ramp), kPointCloudStatusOk);
    ExpectNoResult(*tool, beforeGone);
    // A new batch, so the plane drawn earlier cannot be mistaken for one drawn now.
    batch = std::make_shared<primitive::PrimitiveBatch>(tool->GetRunTimeGuid());
    // The update still succeeds without a point; only the plane is absent.
    ASSERT_TRUE(tool->UpdatePrimitiveBatch(batch));
    for (const auto& item : batch->GetPrimitives()) {
        EXPECT_NE(item->GetType(), primitive::Primitive::Polygon3D);
    }

    // No cloud: last frame's values stay, never as this frame's.
    point_ = AddSource(Point3DFeature::kFeatureType);
    point_->SetPoint(0.0, 0.0, 0.0);
    // The new source needs its own binding and a refresh, as the old reference belonged to the
    // deleted tool.
    Bind(*tool, Section::kPointInput, *point_);
    Refresh(*tool);
    ASSERT_EQ(Run(*tool, ramp), kPointCloudStatusOk);
    ASSERT_EQ(State(*tool, Section::Z), 0);
    const Values lastFrame = ValuesOf(*tool);
    EXPECT_NEAR(lastFrame[Section::Z], 1.0, 1e-3);
    // A missing cloud does change the status, unlike a missing point.
    EXPECT_EQ(Run(*tool, nullptr), kPointCloudStatusNoInput);
    ExpectNoResult(*tool, lastFrame);
}

TEST_F(SurfaceSectionIntersecTest, NothingDrawnIsNotFinite) {
    auto tool = MakeSectionTool(Section::Line);
    SetBox(*tool, Section::kSectionRegionInput, {-8.0, -1.0, -20.0, 9.5, 2.0, 40.0});
    SetBox(*tool, Section::kLineRegionInput, {2.5, -1.0, -20.0, 5.5, 2.0, 40.0});
    auto unpitched = SectionCloud([](double x, double) { return x; });
    unpitched->x_pitch_ = std::nan("");
    // The first cloud has flanks of slopes -1 and 1, where the denominator of the angle comes to
    // about 0; the others are no cloud, parallel lines and an unusable pitch. Each takes a
    // different way through the run before drawing.
    ExpectFiniteDrawings(
        *tool, {SectionCloud([](double x, double) { return std::abs(x - 2.0); }), nullptr,
                SectionCloud([](double x, double) { return 0.2 * x + (x < 2.0 ? 0.0 : 3.0); }), unpitched});
}

TEST_F(SurfaceSectionIntersecTest, FailedAnchoringAndAStoredTool) {
    auto tool = MakeSectionTool(Section::ZAxis);
    SetBox(*tool, Section::kSectionRegionInput, {-9.0, -9.0, -20.0, 18.0, 18.0, 40.0});
    Json::Value stored;
    ASSERT_TRUE(tool->ConvertToJsonValue(stored));
    // Same type but a new run-time guid, so the copy is a separate tool.
    auto loaded = std::make_shared<Section>(tool->GetGuid(), utility::UUID::GenerateUUID());
    ASSERT_TRUE(loaded->ConvertFromJsonValue(stored));
    // Loading fills the parameters only. The extent stays 0 until the refresh below caches them
    // and it becomes 18.
    EXPECT_DOUBLE_EQ(loaded->GetSectionRegion()[3], 0.0) << "boxes come with the next cache";
    Refresh(*loaded);
    EXPECT_DOUBLE_EQ(loaded->GetSectionRegion()[3], 18.0);
    Json::Value damaged = stored;
    for (auto& input : damaged["input_parameters"]) {
        if (input["index"].asUInt() == Section::kSectionRegionInput) {
            // Leaves two of the region's values, so the check for six has to refuse the tree.
            input["value"]["group"].resize(2);
        }
    }
    auto refused = std::make_shared<Section>(tool->GetGuid(), utility::UUID::GenerateUUID());
    EXPECT_FALSE(refused->ConvertFromJsonValue(damaged));
    // The line region's values are read only for a line reference.
    for (const bool line : {false, true}) {
        Json::Value cut = stored;
        for (auto& input : cut["input_parameters"]) {
            if (input["index"].asUInt() == Section::kLineRegionInput) {
                input["value"]["group"].resize(2);
            }
            if (line && input["index"].asUInt() == Section::kReferenceTypeInput) {
                // Index 2 is the third entry of the reference list, the line.
                input["value"]["active_index"] = 2;
            }
        }
        auto read = std::make_shared<Section>(tool->GetGuid(), utility::UUID::GenerateUUID());
        EXPECT_EQ(read->ConvertFromJsonValue(cut), !line) << line;
    }

    // A failed anchoring marks the outputs not valid and keeps the values
    // of the run before.
    ASSERT_EQ(Run(*tool, SectionCloud([](double x, double) { return x; })), kPointCloudStatusOk);
    // On z = x this run gives X 0, Z 0 and an angle of 45 degrees, so the angle shows best that
    // old values are kept.
    ASSERT_EQ(State(*tool, Section::Angle), 0);
    std::array<double, Section::OutputCount> before{};
    for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
        before[key] = Value(*tool, key);
    }
    FailAnchoring(*tool);
    EXPECT_EQ(Run(*tool, SectionCloud([](double x, double) { return x; })), kPointCloudStatusAnchoringFailed);
    for (std::uint32_t key = 0; key < Section::OutputCount; ++key) {
        EXPECT_EQ(State(*tool, key), 1) << key;
        // Compared exactly, because a failed anchoring has to leave the values untouched and not
        // merely close.
        EXPECT_EQ(Value(*tool, key), before[key]) << key;
    }
}

}  // namespace
}  // namespace Quorvane::tools
