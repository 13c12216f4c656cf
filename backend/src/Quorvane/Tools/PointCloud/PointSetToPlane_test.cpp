/*
 * Exercises PointSetToPlane through its parameters, without touching its private state. The
 * fixture builds the tool inside a test job; its helpers write raw parameter values, and a caching
 * or refresh call then carries them into the tool. A run reads three things: the cloud passed in,
 * the published point list and, when one is bound, the plane of a second tool. That second tool is
 * PlaneSourceTool, which lets a test change the plane between runs. Valid flag 0 marks a good
 * output and 1 a bad one, and several tests check that a bad output still holds its last value.
 */
#include "Quorvane/Tools/PointCloud/PointSetToPlane.h"

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace Quorvane::tools {
namespace {

using testing::MakeFlatMesh;
using testing::MeshesOf;
using testing::RawValueOf;
using testing::RunConfluence;
using testing::TestJobScope;
using testing::TestTool;

constexpr const char* kPointSetGuid = "7D6A9C3E-2B4F-4A51-8E6D-0F1C2B3A4D5E";

// A tool publishing one plane feature whose values the test writes.
class PlaneSourceTool : public TestTool {
public:
    // Puts one active plane feature at output key 0, after the base class has set itself up.
    // SetPlane and PlaneGuid look it up there, so both need InitTool to have run.
    void InitTool() override {
        TestTool::InitTool();
        auto feature = FeatureFactory::CreateFeatureFromType(PlaneFeature::kFeatureType);
        feature->InitFeature();
        feature->SetActive(true);
        GetOutputFeatures()[0] = feature;
    }
    // Writes straight through the value handles, so no confluence is needed: the next Run of a
    // bound tool already measures against the new angles and distance.
    void SetPlane(double xAngle, double yAngle, double distance) {
        const auto* plane = dynamic_cast<const PlaneFeature*>(GetOutputFeatures().at(0).get());
        std::get<1>(*plane->GetXAngleValue().Get()) = xAngle;
        std::get<1>(*plane->GetYAngleValue().Get()) = yAngle;
        std::get<1>(*plane->GetZOffsetValue().Get()) = distance;
    }
    const std::string& PlaneGuid() const { return GetOutputFeatures().at(0)->GetRunTimeGuid(); }
};

class PointSetToPlaneTest : public ::testing::Test {
protected:
    // The measure area is set before the tool is made because the default regions come from it.
    // Its x range 0 to 40 gives region 0 an x of 10 and a width of 20, and its heights -5 to 20
    // give a height of 25.
    void SetUp() override {
        auto& settings = setting::CoreSettingManager::Instance();
        settings.PointCloudMeasureArea = {0.0, 40.0, 0.0, 40.0, -5.0, 20.0};
        tool_ = std::make_shared<PointSetToPlane>(kPointSetGuid, utility::UUID::GenerateUUID());
        tool_->InitTool();
        tool_->UpdateParams();
        tool_->CacheParamers();
        job_.AppendTool(tool_);
    }
    // Casts to a reference, so an input that is not a group throws std::bad_cast and fails the
    // test instead of yielding a null pointer.
    parameter::GroupParameter& Group(std::uint32_t input) const {
        return dynamic_cast<parameter::GroupParameter&>(*tool_->GetInputParameters().at(input));
    }
    // Changes the stored parameter alone. The tool goes on using its cached copy until
    // CacheParamers runs, so callers follow this with Refresh or CacheParamers.
    void SetInt(std::uint32_t input, int value) const {
        std::get<0>(
            dynamic_cast<parameter::Int32ValueParameter&>(*tool_->GetInputParameters().at(input)).Value()) =
            value;
    }
    void SetFloat(parameter::Parameter& parameter, float value) const {
        std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(parameter).Value().first) = value;
    }
    // Caches on both sides of the update: the first pass takes in edited values such as the point
    // count, UpdateParams then adapts the children and outputs, and the second pass reads the
    // children that now exist.
    void Refresh() const {
        tool_->CacheParamers();
        tool_->UpdateParams();
        tool_->CacheParamers();
    }
    // Places region `point` (its "Region" group) as a box.
    void PlaceRegion(std::uint32_t point, double x, double y, double z, double w, double d, double h) const {
        // A region takes two neighbouring children, its box group and then its size, so region 2
        // has its group at index 4 and its size at 5.
        auto& region = dynamic_cast<parameter::GroupParameter&>(
            *Group(PointSetToPlane::RegionInput).GetParameter(2 * point));
        // Six of the record's seven values, in record order; the z angle keeps the value it had.
        const double values[] = {x, y, z, w, d, h};
        for (std::uint32_t child = 0; child < 6; ++child) {
            RawValueOf(*region.GetParameter(child)) = values[child];
        }
        tool_->CacheParamers();
    }
    // Key 0 holds the count of published points. Region j then takes three keys from 3j + 1: max
    // distance, radius and average distance, so region 1 uses keys 4, 5 and 6.
    parameter::Parameter& Output(std::uint32_t key) const {
        return *ParameterUtility::GetOutputValueParameter(tool_->GetOutputParameters().at(key));
    }
    // Goes through the whole run sequence and returns the status of Vek. PostVek is called even
    // when that status is not 0.
    std::int32_t Run(const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) const {
        tool_->PreVek();
        const std::int32_t status = tool_->Vek(MeshesOf(mesh), Tool::MeshGroup());
        tool_->PostVek();
        return status;
    }
    // Replaces the shared list instead of adding to it. The list belongs to a process-wide
    // instance, so without the reset, points from an earlier call would still be candidates.
    static void Publish(const std::vector<ToolRuntimeDataShareManager::Point>& points) {
        auto& shared = ToolRuntimeDataShareManager::Instance();
        shared.ResetRuntimeData();
        for (const auto& point : points) {
            shared.AppendPoint(point);
        }
    }

    // Declaration order matters here: members are destroyed in reverse, so the tool pointer and
    // the job go before the modules scope that they were created under.
    testing::CloudToolModulesScope modules_;
    TestJobScope job_;
    std::shared_ptr<PointSetToPlane> tool_;
};

// The regions are placed from the settings' measure area: without the
// settings module there is no tool, only the module's error.
TEST(PointSetToPlaneModules, MadeWithoutTheSettingsIsTheModuleError) {
    // Uses plain TEST, so the fixture does not start the modules. If something else in the process
    // has, the error cannot occur and the case is skipped.
    if (setting::CoreSettingManager::IsStartedUp()) {
        GTEST_SKIP() << "the settings run in this process";
    }
    try {
        PointSetToPlane tool(kPointSetGuid, "no-settings");
        ADD_FAILURE() << "made without the settings";
    } catch (const std::logic_error& error) {
        const std::string what = error.what();
        // Which message appears depends on whether the module has not been started yet or was
        // already destroyed after an earlier test in the same process.
        EXPECT_TRUE(what == "Trying to access a module but it hasn't been started up yet." ||
                    what == "Trying to access a destroyed module.")
            << what;
    }
}

TEST_F(PointSetToPlaneTest, ChildrenOutputsAndRegionsFollowThePointCount) {
    const auto& inputs = tool_->GetInputParameters();
    ASSERT_EQ(inputs.size(), 7u);
    EXPECT_EQ(inputs.at(1)->GetName(), "Point Size");
    EXPECT_EQ(inputs.at(3)->GetName(), "Plane");
    // One count plus three values for the single default point; with three points the same sum
    // gives 1 + 3 * 3 = 10.
    EXPECT_EQ(tool_->GetOutputParameters().size(), 4u);
    ASSERT_EQ(Group(PointSetToPlane::RegionInput).GetParameters().size(), 2u);
    EXPECT_EQ(Group(PointSetToPlane::RegionInput).GetParameter(0)->GetName(), "Region0");
    EXPECT_FLOAT_EQ(std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(
                                    *Group(PointSetToPlane::RegionInput).GetParameter(1))
                                    .Value()
                                    .first),
                    0.5F);
    EXPECT_TRUE(Group(PointSetToPlane::FitRegionInput).GetParameters().empty());
    // Default placement from the measure area.
    EXPECT_EQ(tool_->GetRegionRecord(0)[0], 10.0);
    EXPECT_EQ(tool_->GetRegionRecord(0)[3], 20.0);
    EXPECT_EQ(tool_->GetRegionRecord(0)[5], 25.0);

    SetInt(PointSetToPlane::PointCountInput, 3);
    Refresh();
    ASSERT_EQ(Group(PointSetToPlane::RegionInput).GetParameters().size(), 6u);
    EXPECT_EQ(Group(PointSetToPlane::RegionInput).GetParameter(4)->GetName(), "Region2");
    ASSERT_EQ(tool_->GetOutputParameters().size(), 10u);
    const char* shown[] = {"Max Distance 2", "Radius 2", "Average Distance 2", "Max Distance 3"};
    // Keys 4 to 6 belong to the second point and key 7 starts the third. Shown names count from
    // one, whereas the region groups count from zero.
    for (std::uint32_t key = 4; key < 8; ++key) {
        EXPECT_EQ(Output(key).GetShowName(), shown[key - 4]);
    }
    EXPECT_EQ(Output(4).GetTag(), 0x1000u);
    EXPECT_EQ(Output(5).GetTag(), 0x2000u);
    for (std::uint32_t dragger = 0; dragger < 3; ++dragger) {
        EXPECT_TRUE(tool_->IsCubeDraggerExisted(dragger));
    }

    // Shrinking has to take away the surplus children, outputs and draggers, not just stop using
    // them.
    SetInt(PointSetToPlane::PointCountInput, 1);
    Refresh();
    EXPECT_EQ(Group(PointSetToPlane::RegionInput).GetParameters().size(), 2u);
    EXPECT_EQ(tool_->GetOutputParameters().size(), 4u);
    EXPECT_FALSE(tool_->IsCubeDraggerExisted(2));

    // A stored count out of range is held to 1..200.
    SetInt(PointSetToPlane::PointCountInput, 100000);
    Refresh();
    // 200 is the length of the record arrays and also the index of the first fit dragger, so a
    // larger count would run past the arrays and into the fit draggers.
    EXPECT_EQ(tool_->GetPointCount(), 200u);
    SetInt(PointSetToPlane::PointCountInput, -4);
    Refresh();
    EXPECT_EQ(tool_->GetPointCount(), 1u);

    Group(PointSetToPlane::FitRegionInput).SetChecked(true);
    Refresh();
    ASSERT_EQ(Group(PointSetToPlane::FitRegionInput).GetParameters().size(), 2u);
    EXPECT_EQ(Group(PointSetToPlane::FitRegionInput).GetParameter(0)->GetName(), "Fit Region0");
    // Dragger 200 is the fit region of point 0, since fit draggers are numbered from
    // kFitDraggerBase.
    EXPECT_EQ(tool_->GetCubeDraggerValidRect(200)[3], 10.0);
    EXPECT_EQ(tool_->GetFitRecord(0)[4], 10.0);
    Group(PointSetToPlane::FitRegionInput).SetChecked(false);
    Refresh();
    EXPECT_TRUE(Group(PointSetToPlane::FitRegionInput).GetParameters().empty());
    EXPECT_FALSE(tool_->IsCubeDraggerExisted(200));
}

TEST_F(PointSetToPlaneTest, ReferencedPlaneGivesHeightsAboveIt) {
    auto source = std::make_shared<PlaneSourceTool>();
    source->InitTool();
    source->CacheParamers();
    job_.AppendTool(source);
    // Confluence runs once before the plane is chosen by its GUID and once after; the binding is
    // checked after the second.
    RunConfluence(job_);
    auto plane = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        tool_->GetInputParameters().at(PointSetToPlane::PlaneInput));
    ASSERT_TRUE(plane->ActiveListItemByKey(source->PlaneGuid()));
    RunConfluence(job_);
    ASSERT_TRUE(tool_->IsPlaneBound());

    PlaceRegion(0, 0.0, 0.0, -1.0, 10.0, 10.0, 10.0);
    const auto mesh = MakeFlatMesh(100, 100, 0.1, 0.1, 0.0, 0.0, 3.0F);
    struct Case {
        const char* name;
        double xAngle;
        double distance;
        double maxDistance;
    };
    // The cloud is flat at 3, so the expected distance is 3 - 1 = 2 and then 3 - (-0.5) = 3.5.
    // With equal heights throughout, the average matches the maximum.
    const Case cases[] = {{"level plane at 1", 0.0, 1.0, 2.0}, {"level plane at -0.5", 0.0, -0.5, 3.5}};
    // The second point lies outside the region's box. It still raises the count in output 0 to 2,
    // but it is not measured.
    Publish({{5.0F, 5.0F, 0.75F}, {20.0F, 20.0F, 1.0F}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source->SetPlane(c.xAngle, 0.0, c.distance);
        ASSERT_EQ(Run(mesh), 0);
        EXPECT_EQ(RawValueOf(Output(0)), 2.0) << "every published point counts";
        EXPECT_EQ(Output(1).GetValid(), 0);
        EXPECT_NEAR(RawValueOf(Output(1)), c.maxDistance, 1e-6);
        EXPECT_NEAR(RawValueOf(Output(3)), c.maxDistance, 1e-6);
        // The radius output repeats the third value of the published point, 0.75 here, and does
        // not depend on the plane.
        EXPECT_FLOAT_EQ(static_cast<float>(RawValueOf(Output(2))), 0.75F);
        ASSERT_EQ(tool_->GetMeasuredPoints().size(), 1u);
        // The measured point carries the averaged cloud height, 3, in place of the published third
        // value.
        EXPECT_FLOAT_EQ(tool_->GetMeasuredPoints()[0][2], 3.0F);
    }
    // An x angle of 90 degrees: n = (0, -1, ~6e-17), so a cell's distance
    // is -y - 1. The window's rows 40 .. 59 lie at y = 4.0 .. 5.9.
    source->SetPlane(90.0, 0.0, 1.0);
    ASSERT_EQ(Run(mesh), 0);
    EXPECT_EQ(Output(1).GetValid(), 0);
    // The maximum is signed, not by magnitude: y = 4.0 gives -5.0, which beats the -6.9 at y =
    // 5.9. The mean y of 4.95 gives the average, -5.95.
    EXPECT_NEAR(RawValueOf(Output(1)), -5.0, 1e-9);
    EXPECT_NEAR(RawValueOf(Output(3)), -5.95, 1e-9);
    // A plane value that is no number measures nothing.
    source->SetPlane(0.0, 0.0, std::nan(""));
    // The status stays 0 when a region cannot be measured; the failure shows in that region's
    // valid flags.
    ASSERT_EQ(Run(mesh), 0);
    EXPECT_EQ(Output(1).GetValid(), 1);
    EXPECT_NEAR(RawValueOf(Output(1)), -5.0, 1e-9) << "the value is left as it was";
    // A point outside the region's heights is no candidate.
    source->SetPlane(0.0, 0.0, 1.0);
    // The box reaches from -1 up to 9, so a third value of 12 falls outside. The plane is finite
    // again, which leaves the point as the cause of the result.
    Publish({{5.0F, 5.0F, 12.0F}});
    ASSERT_EQ(Run(mesh), 0);
    EXPECT_EQ(Output(1).GetValid(), 1);

    // The plane source gone: the next confluence falls back to the local fit.
    job_.RemoveTool(source);
    // Drops the test's own reference as well, so that it does not keep the source and its plane
    // feature alive during the next confluence.
    source.reset();
    RunConfluence(job_);
    EXPECT_FALSE(tool_->IsPlaneBound());
}

TEST_F(PointSetToPlaneTest, LocalFitMeasuresABumpAgainstThePlaneAroundIt) {
    PlaceRegion(0, 0.0, 0.0, -1.0, 10.0, 10.0, 10.0);
    // Whole window measured, each cell its own height.
    SetFloat(*Group(PointSetToPlane::RegionInput).GetParameter(1), 2.0F);
    SetInt(PointSetToPlane::FilterNumberInput, 0);
    tool_->CacheParamers();
    const double base = 1.0;
    const double bump = 0.5;
    auto mesh = MakeFlatMesh(100, 100, 0.1, 0.1, 0.0, 0.0, static_cast<float>(base));
    const float px = 5.05F;
    const float py = 5.05F;
    const auto window = PointSetMeasure::MeasuringWindow(*mesh, px, py, 2.0, false);
    ASSERT_EQ(window.columns.Size(), 19);
    // Ranges are half open, and the heights are stored row by row with 100 columns to a row, hence
    // row * 100 + column.
    for (std::int32_t row = window.rows.first; row < window.rows.end; ++row) {
        for (std::int32_t column = window.columns.first; column < window.columns.end; ++column) {
            mesh->heights_[static_cast<std::size_t>(row * 100 + column)] = static_cast<float>(base + bump);
        }
    }
    Publish({{px, py, 0.25F}});
    ASSERT_EQ(Run(mesh), 0);
    ASSERT_EQ(Output(1).GetValid(), 0);
    // The spikes (the bump, 0.5 above) leave the fit: the plane is z = 1,
    // so the greatest distance is the bump's height. The reference patch
    // (half side 2 mm) covers the whole fit area, bump included.
    const auto area = PointSetMeasure::MeasuringWindow(*mesh, px, py, 4.0, false);
    const double areaCells = static_cast<double>(area.columns.Size()) * area.rows.Size();
    const double bumpCells = static_cast<double>(window.columns.Size()) * window.rows.Size();
    // Mean height of the patch with the bump included. If the bump filled a quarter of it, this
    // would be 1.125 and the expected average 1.5 - 1.125 = 0.375.
    const double reference = (areaCells * base + bumpCells * bump) / areaCells;
    EXPECT_NEAR(RawValueOf(Output(1)), bump, 1e-5);
    // The two outputs have different baselines: the maximum is taken from the fitted plane, the
    // average from the mean height of the reference patch.
    EXPECT_NEAR(RawValueOf(Output(3)), base + bump - reference, 1e-5);
    EXPECT_FLOAT_EQ(static_cast<float>(RawValueOf(Output(2))), 0.25F);

    // Drawn: three texts and three markers for the measured point.
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    tool_->BeginPrimitiveBatch();
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(batch));
    EXPECT_EQ(batch->GetPrimitives().size(), 6u);

    // No published point: nothing measured, nothing drawn; the outputs are
    // not valid and keep their values.
    const double average = RawValueOf(Output(3));
    Publish({});
    ASSERT_EQ(Run(mesh), 0);
    EXPECT_EQ(Output(0).GetValid(), 1);
    EXPECT_EQ(Output(1).GetValid(), 1);
    EXPECT_EQ(Output(3).GetValid(), 1);
    EXPECT_EQ(RawValueOf(Output(3)), average);
    auto empty = std::make_shared<primitive::PrimitiveBatch>(tool_->GetRunTimeGuid());
    // Drawing nothing still counts as success.
    ASSERT_TRUE(tool_->UpdatePrimitiveBatch(empty));
    EXPECT_TRUE(empty->GetPrimitives().empty());
    // The list keeps an entry for the unmeasured region, filled with NaN, so an index still names
    // the same region.
    EXPECT_TRUE(std::isnan(tool_->GetMeasuredPoints().at(0)[0]));
}

TEST_F(PointSetToPlaneTest, FailedRunsMarkTheOutputsNotValidAndKeepTheirValues) {
    PlaceRegion(0, 0.0, 0.0, -1.0, 10.0, 10.0, 10.0);
    const auto mesh = MakeFlatMesh(100, 100, 0.1, 0.1, 0.0, 0.0, 1.0F);
    Publish({{5.05F, 5.05F, 0.5F}});
    ASSERT_EQ(Run(mesh), 0);
    ASSERT_EQ(Output(1).GetValid(), 0);
    const double radius = RawValueOf(Output(2));
    EXPECT_FLOAT_EQ(static_cast<float>(radius), 0.5F);
    // Calls Vek directly with empty groups. Having no cloud gives status 2, unlike having no
    // published point, which gives 0.
    EXPECT_EQ(tool_->Vek(Tool::MeshGroup(), Tool::MeshGroup()), 2) << "no cloud";
    EXPECT_EQ(Output(1).GetValid(), 1);
    EXPECT_EQ(RawValueOf(Output(2)), radius);

    // An anchor whose value has failed: status 4, every output not valid.
    auto anchor = testing::MakeSharedValueTool(testing::kCloudXTag, 0.0);
    job_.AppendTool(anchor);
    tool_->UpdateParams();
    RunConfluence(job_);
    const auto group =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetReferenceParameters().at(0));
    ASSERT_TRUE(
        std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(group->GetParameter(0))
            ->ActiveListItemByKey(anchor->OutputValue()->GetRunTimeGuid()));
    RunConfluence(job_);
    // Shows that the outputs become valid again with a working anchor, so the marks checked below
    // can only come from the failed one.
    ASSERT_EQ(Run(mesh), 0);
    EXPECT_EQ(Output(0).GetValid(), 0);
    // Set directly on the anchor's output with no confluence in between; the next run sees it.
    anchor->OutputValue()->SetValid(1);
    EXPECT_EQ(Run(mesh), 4);
    EXPECT_EQ(Output(0).GetValid(), 1);
    EXPECT_EQ(RawValueOf(Output(0)), 1.0) << "the count is left as it was";
    EXPECT_EQ(Output(2).GetValid(), 1);
    EXPECT_EQ(RawValueOf(Output(2)), radius);
    // A run stopped by its anchor leaves the list empty, in contrast to the NaN entry of a run
    // that merely finds no point.
    EXPECT_TRUE(tool_->GetMeasuredPoints().empty());
}

TEST_F(PointSetToPlaneTest, StoredRegionsOfAnotherClassAreLeftOut) {
    Json::Value stored;
    ASSERT_TRUE(tool_->ConvertToJsonValue(stored));
    // Region0's "X" stored as a float value.
    Json::Value& x = stored["input_parameters"][5]["value"]["group"][0]["value"]["group"][0]["value"];
    // Guards the long index path above: if the stored layout shifts, the test stops here instead
    // of altering some other value.
    ASSERT_EQ(x["name"].asString(), "X");
    x["type"] = 4;
    auto loaded = std::make_shared<PointSetToPlane>(kPointSetGuid, utility::UUID::GenerateUUID());
    loaded->InitTool();
    loaded->ConvertFromJsonValue(stored);
    // Same cache, update, cache order as Refresh, spelled out because the helper works on the
    // fixture's tool and not on this one.
    loaded->CacheParamers();
    loaded->UpdateParams();
    loaded->CacheParamers();
    loaded->PostConfluenceProcess();
    // With a child of the wrong class the region is passed over, so it gets no dragger.
    EXPECT_FALSE(loaded->IsCubeDraggerExisted(0));
    Publish({{5.05F, 5.05F, 0.5F}});
    const auto mesh = MakeFlatMesh(100, 100, 0.1, 0.1, 0.0, 0.0, 1.0F);
    // Checks just that a run copes with the region left out; its status and outputs are not
    // examined.
    EXPECT_NO_THROW(loaded->Vek(MeshesOf(mesh), Tool::MeshGroup()));
}

}  // namespace
}  // namespace Quorvane::tools
