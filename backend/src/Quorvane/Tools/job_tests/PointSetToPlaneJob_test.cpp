// The point set to plane tool in the project's default job on clouds of the
// simulated head's plate scenes: a tool publishes a plane at the belt and
// points on the plates, and every point's "Max Distance" is its plate's
// height within what the reconstruction reads of a flat face; a region
// anchored to another tool's X output follows it to the other plate.

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/PointCloud/PointSetToPlane.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/job_tests/SimulatedHeadClouds.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/runtime/UUID.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;

// A flat face reads within a few hundredths of its height; a window's mean
// within one.
constexpr double kFlatFaceBound = 0.03;

// Publishes a level plane at the belt and, every frame, the points the
// test gives it.
class BeltPlaneTool : public testing::TestTool {
public:
    void InitTool() override {
        TestTool::InitTool();
        auto feature = FeatureFactory::CreateFeatureFromType(PlaneFeature::kFeatureType);
        feature->InitFeature();
        feature->SetActive(true);
        GetOutputFeatures()[0] = feature;
    }
    using TestTool::Vek;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        const auto* plane = dynamic_cast<const PlaneFeature*>(GetOutputFeatures().at(0).get());
        std::get<1>(*plane->GetXAngleValue().Get()) = 0.0;
        std::get<1>(*plane->GetYAngleValue().Get()) = 0.0;
        std::get<1>(*plane->GetZOffsetValue().Get()) = 0.0;
        auto& shared = ToolRuntimeDataShareManager::Instance();
        shared.ResetRuntimeData();
        for (const auto& point : points) {
            shared.AppendPoint(point);
        }
        return CommonProfileTool::Vek(top, bottom);
    }
    const std::string& PlaneGuid() const { return GetOutputFeatures().at(0)->GetRunTimeGuid(); }

    std::vector<ToolRuntimeDataShareManager::Point> points;
};

template <class Kind>
Kind& ParameterAs(const std::shared_ptr<parameter::Parameter>& parameter) {
    auto kind = std::dynamic_pointer_cast<Kind>(parameter);
    if (!kind) {
        throw std::logic_error("the tool has no such parameter");
    }
    return *kind;
}

// Plates along the whole belt, without line noise.
SimScene PlateScene(const std::vector<ScenePart>& plates) {
    SimScene scene;
    scene.noise = 0.0;
    scene.parts = plates;
    return scene;
}

// One cloud of the scene (40 mm, a row every 0.5 mm), then the project's
// default job with the plane tool and a point set to plane tool bound to
// its plane: the head's reconstruction and the job's modules do not live at
// once.
class PointSetJob : public ::testing::Test {
protected:
    void MakeCloud(const SimScene& scene) {
        Quorvane::testing::SimulatedHeadClouds maker(scene);
        Quorvane::testing::CloudScan scan;
        scan.length = 40.0;
        scan.row_pitch = 0.5;
        const auto clouds = maker.OfScene(scan);
        ASSERT_EQ(clouds.size(), 1u);
        cloud_ = clouds[0].mesh;
        area_ = maker.Head().Geometry().GetMeasuringArea();
    }
    // The tools the point set reads from come before it: with `anchored`, a
    // tool sharing an X value for the 3-D tools' anchors.
    void MakeJob(std::int32_t points, bool anchored = false) {
        modules_ = std::make_unique<job::testing::JobModulesScope>();
        ToolDefaultValueManager::StartUp();
        {
            // The point-cloud measure area as the job gives it: the head's
            // range across and in height, the cloud's along the belt.
            auto& settings = setting::CoreSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.PointCloudMeasureArea = {area_.x_min, area_.x_max, -20.0,
                                              20.0,        area_.z_min, area_.z_max};
        }
        job_ = job::JobManager::Instance().GetDefaultJob();
        ASSERT_NE(job_, nullptr);
        source_ = std::make_shared<BeltPlaneTool>();
        Append(source_);
        if (anchored) {
            anchor_ = testing::MakeSharedValueTool(testing::kCloudXTag, 0.0);
            ASSERT_TRUE(job_->AppendTool(anchor_));
            Rewire();
        }
        tool_ = std::make_shared<PointSetToPlane>("7D6A9C3E-2B4F-4A51-8E6D-0F1C2B3A4D5E",
                                                  utility::UUID::GenerateUUID());
        Append(tool_);
        std::get<0>(
            ParameterAs<parameter::Int32ValueParameter>(Input(PointSetToPlane::PointCountInput)).Value()) =
            points;
        Refresh();
        ASSERT_TRUE(
            ParameterAs<parameter::StringListOneActiveValueParameter>(Input(PointSetToPlane::PlaneInput))
                .ActiveListItemByKey(source_->PlaneGuid()));
        Rewire();
        ASSERT_TRUE(tool_->IsPlaneBound());
    }
    void TearDown() override {
        if (modules_) {
            job_.reset();
            ToolDefaultValueManager::ShutDown();
            modules_.reset();
        }
    }
    void Append(const std::shared_ptr<Tool>& tool) {
        tool->InitTool();
        tool->CacheParamers();
        ASSERT_TRUE(job_->AppendTool(tool));
        tool->UpdateParams();
        Rewire();
    }
    void Rewire() {
        job_->UpdateToolsConfluence();
        job_->UpdateToolVekOrder();
    }
    void Refresh() {
        tool_->CacheParamers();
        tool_->UpdateParams();
        tool_->CacheParamers();
        Rewire();
    }
    std::shared_ptr<parameter::Parameter> Input(std::uint32_t index) const {
        return tool_->GetInputParameters().at(index);
    }
    // Region `point` a box of 8 x 8 mm around (x, y), heights 5 to 25 mm,
    // measuring a square of 2 mm (four rows of the cloud).
    void PlaceRegion(std::uint32_t point, double x, double y) {
        auto& regions = ParameterAs<parameter::GroupParameter>(Input(PointSetToPlane::RegionInput));
        auto& region = ParameterAs<parameter::GroupParameter>(regions.GetParameter(2 * point));
        const double box[] = {x - 4.0, y - 4.0, 5.0, 8.0, 8.0, 20.0};
        for (std::uint32_t child = 0; child < 6; ++child) {
            testing::RawValueOf(*region.GetParameter(child)) = box[child];
        }
        std::get<1>(
            ParameterAs<parameter::FloatValueParameter>(regions.GetParameter(2 * point + 1)).Value().first) =
            2.0F;
        tool_->CacheParamers();
    }
    void RunFrame() { job_->Vek(Tool::MeshGroup{true, {cloud_}}, Tool::MeshGroup{}); }
    parameter::Parameter& Output(std::uint32_t key) const {
        return *ParameterUtility::GetOutputValueParameter(tool_->GetOutputParameters().at(key));
    }
    // Point `point`'s "Max Distance" measured at `height`.
    void ExpectMaxDistance(std::uint32_t point, double height) const {
        SCOPED_TRACE(::testing::Message() << "point " << point + 1);
        parameter::Parameter& maxDistance = Output(1 + 3 * point);
        ASSERT_EQ(maxDistance.GetShowName(), "Max Distance " + std::to_string(point + 1));
        EXPECT_EQ(maxDistance.GetValid(), 0);
        EXPECT_NEAR(testing::RawValueOf(maxDistance), height, kFlatFaceBound);
    }

    std::shared_ptr<scan::ScanPointCloudMesh> cloud_;
    geometry::SensorGeometry::MeasuringArea area_{};
    std::unique_ptr<job::testing::JobModulesScope> modules_;
    std::shared_ptr<job::Job> job_;
    std::shared_ptr<BeltPlaneTool> source_;
    std::shared_ptr<testing::TestTool> anchor_;
    std::shared_ptr<PointSetToPlane> tool_;
};

TEST_F(PointSetJob, MaxDistancesOfPlatePointsAboveTheBeltPlaneAreThePlateHeight) {
    // X -20 .. 10, 10 mm high.
    ASSERT_NO_FATAL_FAILURE(
        MakeCloud(PlateScene({{ScenePart::Kind::kPlate, -20, 30, 0, 600, 10, 0, 0, 0, -1}})));
    ASSERT_NO_FATAL_FAILURE(MakeJob(3));
    // Three points on the plate's top, each in a box of its own.
    const std::array<std::array<float, 2>, 3> onPlate{{{-14.0F, -10.0F}, {-5.0F, 0.0F}, {4.0F, 12.0F}}};
    for (std::uint32_t point = 0; point < onPlate.size(); ++point) {
        PlaceRegion(point, onPlate[point][0], onPlate[point][1]);
        source_->points.push_back({onPlate[point][0], onPlate[point][1], 10.0F});
    }
    RunFrame();
    EXPECT_EQ(testing::RawValueOf(Output(0)), 3.0) << "every published point counts";
    for (std::uint32_t point = 0; point < onPlate.size(); ++point) {
        ExpectMaxDistance(point, 10.0);
    }
}

TEST_F(PointSetJob, AnAnchoredRegionFollowsItsAnchorToTheOtherPlate) {
    // 10 mm over X -30 .. -10, 20 mm over X 5 .. 25.
    ASSERT_NO_FATAL_FAILURE(
        MakeCloud(PlateScene({{ScenePart::Kind::kPlate, -30, 20, 0, 600, 10, 0, 0, 0, -1},
                              {ScenePart::Kind::kPlate, 5, 20, 0, 600, 20, 0, 0, 0, -1}})));
    ASSERT_NO_FATAL_FAILURE(MakeJob(1, true));
    PlaceRegion(0, -20.0, 0.0);
    const auto anchors =
        ParameterAs<parameter::GroupParameter>(tool_->GetReferenceParameters().at(0)).GetParameter(0);
    ASSERT_TRUE(ParameterAs<parameter::StringListOneActiveValueParameter>(anchors).ActiveListItemByKey(
        anchor_->OutputValue()->GetRunTimeGuid()));
    Rewire();
    source_->points = {{-20.0F, 0.0F, 10.0F}, {15.0F, 0.0F, 20.0F}};
    struct Case {
        double anchor;
        double height;
    };
    for (const Case c : {Case{0.0, 10.0}, Case{35.0, 20.0}, Case{0.0, 10.0}}) {
        SCOPED_TRACE(::testing::Message() << "anchor at " << c.anchor);
        testing::RawValueOf(*anchor_->OutputValue()) = c.anchor;
        RunFrame();
        ExpectMaxDistance(0, c.height);
    }
}

}  // namespace
}  // namespace Quorvane::tools
