// The point set to plane tool in the project's default job on a cloud of the
// simulated head's plate scene: a tool publishes a plane at the belt and
// points on the plate, and every point's "Max Distance" is the plate's
// height within what the reconstruction reads of a flat face.

#include "Quorvane/Tools/PointCloud/PointSetToPlane.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/job_tests/SimulatedHeadClouds.h"
#include "Quorvane/core/UUID.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace Quorvane::tools {
namespace {

constexpr double kPlateHeight = 10.0;
// The plate along the whole belt: X -20 .. 10.
constexpr double kPlateFrom = -20.0;
constexpr double kPlateWidth = 30.0;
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
        return TestTool::Vek(top, bottom);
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

TEST(PointSetToPlaneJob, MaxDistancesOfPlatePointsAboveTheBeltPlaneAreThePlateHeight) {
    // The cloud first: the head's reconstruction and the job's modules do
    // not live at once.
    std::vector<Quorvane::testing::SimulatedCloud> clouds;
    {
        Quorvane::testing::simulation::SimScene scene;
        scene.noise = 0.0;
        scene.parts = {{Quorvane::testing::simulation::ScenePart::Kind::kPlate, kPlateFrom, kPlateWidth, 0, 600,
                        kPlateHeight, 0, 0, 0, -1}};
        Quorvane::testing::SimulatedHeadClouds maker(scene);
        Quorvane::testing::CloudScan scan;
        scan.length = 40.0;
        scan.row_pitch = 0.5;
        clouds = maker.OfScene(scan);
    }
    ASSERT_EQ(clouds.size(), 1u);

    job::testing::JobModulesScope modules;
    ToolDefaultValueManager::StartUp();
    auto job = job::JobManager::Instance().GetDefaultJob();
    ASSERT_NE(job, nullptr);
    const auto rewire = [&] {
        job->UpdateToolsConfluence();
        job->UpdateToolVekOrder();
    };
    auto source = std::make_shared<BeltPlaneTool>();
    source->InitTool();
    source->CacheParamers();
    ASSERT_TRUE(job->AppendTool(source));
    auto tool = std::make_shared<PointSetToPlane>("7D6A9C3E-2B4F-4A51-8E6D-0F1C2B3A4D5E",
                                                  utility::UUID::GenerateUUID());
    tool->InitTool();
    tool->CacheParamers();
    ASSERT_TRUE(job->AppendTool(tool));
    tool->UpdateParams();
    rewire();

    const auto& inputs = tool->GetInputParameters();
    std::get<0>(ParameterAs<parameter::Int32ValueParameter>(inputs.at(PointSetToPlane::PointCountInput)).Value()) =
        3;
    tool->CacheParamers();
    tool->UpdateParams();
    tool->CacheParamers();
    ASSERT_TRUE(ParameterAs<parameter::StringListOneActiveValueParameter>(inputs.at(PointSetToPlane::PlaneInput))
                    .ActiveListItemByKey(source->PlaneGuid()));
    rewire();
    ASSERT_TRUE(tool->IsPlaneBound());

    // Three points on the plate's top, each in a box of its own.
    const std::array<std::array<float, 2>, 3> onPlate{{{-14.0F, -10.0F}, {-5.0F, 0.0F}, {4.0F, 12.0F}}};
    auto& regions = ParameterAs<parameter::GroupParameter>(inputs.at(PointSetToPlane::RegionInput));
    for (std::uint32_t point = 0; point < onPlate.size(); ++point) {
        auto& region = ParameterAs<parameter::GroupParameter>(regions.GetParameter(2 * point));
        const double box[] = {onPlate[point][0] - 4.0, onPlate[point][1] - 4.0, 5.0, 8.0, 8.0, 10.0};
        for (std::uint32_t child = 0; child < 6; ++child) {
            testing::RawValueOf(*region.GetParameter(child)) = box[child];
        }
        source->points.push_back({onPlate[point][0], onPlate[point][1], static_cast<float>(kPlateHeight)});
    }
    tool->CacheParamers();

    job->Vek(Tool::MeshGroup{true, {clouds[0].mesh}}, Tool::MeshGroup{});
    const auto output = [&](std::uint32_t key) -> parameter::Parameter& {
        return *ParameterUtility::GetOutputValueParameter(tool->GetOutputParameters().at(key));
    };
    EXPECT_EQ(testing::RawValueOf(output(0)), 3.0) << "every published point counts";
    for (std::uint32_t point = 0; point < onPlate.size(); ++point) {
        SCOPED_TRACE(::testing::Message() << "point " << point + 1);
        parameter::Parameter& maxDistance = output(1 + 3 * point);
        ASSERT_EQ(maxDistance.GetShowName(), point == 0 ? "Max Distance" : "Max Distance " + std::to_string(point + 1));
        EXPECT_EQ(maxDistance.GetValid(), 0);
        EXPECT_NEAR(testing::RawValueOf(maxDistance), kPlateHeight, kFlatFaceBound);
    }
    ToolDefaultValueManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane::tools
