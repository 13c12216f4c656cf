// The surface curvature and bounds tools in the project's default job on
// clouds of the simulated head: order 2 takes the crown of a cylinder away
// down to the line noise, and the bounds tool measures a plate, also
// through a turned region.

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/job_tests/SimulatedHeadClouds.h"
#include "Quorvane/Tools/surface/SurfaceBounds.h"
#include "Quorvane/Tools/surface/SurfaceCurvature.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/runtime/UUID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;

// Casts a parameter to the wanted kind and throws on a null or wrong-typed one, so a changed
// parameter layout ends the test with a message instead of a null dereference. The returned
// reference owns nothing: the tool must keep the parameter alive while it is in use.
template <class Kind>
Kind& SurfaceParameterAs(const std::shared_ptr<parameter::Parameter>& parameter) {
    auto kind = std::dynamic_pointer_cast<Kind>(parameter);
    if (!kind) {
        throw std::logic_error("the tool has no such parameter");
    }
    return *kind;
}

// One 40 mm cloud of the scene, then the default job with the given tool.
class SurfaceToolJob : public ::testing::Test {
protected:
    // Has to run before MakeJob, which copies area_ into the core settings. A failed ASSERT leaves
    // only this helper, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop there too.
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
    // The tool is made once the job's modules run: it reads the core settings.
    template <class Kind>
    void MakeJob(const char* guid, std::shared_ptr<Kind>& made) {
        modules_ = std::make_unique<job::testing::JobModulesScope>();
        ToolDefaultValueManager::StartUp();
        {
            // The lock lasts for this block only and is released before the default job is
            // fetched. The Y range of -20 .. 20 is as long as the 40 mm scan.
            auto& settings = setting::CoreSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.PointCloudMeasureArea = {area_.x_min, area_.x_max, -20.0,
                                              20.0,        area_.z_min, area_.z_max};
        }
        job_ = job::JobManager::Instance().GetDefaultJob();
        ASSERT_NE(job_, nullptr);
        // The caller's typed pointer and tool_ share one object: the test reads results through
        // the first, the fixture's helpers work through the second.
        made = std::make_shared<Kind>(guid, utility::UUID::GenerateUUID());
        tool_ = made;
        tool_->InitTool();
        tool_->CacheParamers();
        ASSERT_TRUE(job_->AppendTool(tool_));
        Refresh();
    }
    // Tool and job are let go before the modules they run on. Without modules_ the job was never
    // set up, as after a failed MakeCloud, and there is nothing to shut down.
    void TearDown() override {
        if (modules_) {
            tool_.reset();
            job_.reset();
            ToolDefaultValueManager::ShutDown();
            modules_.reset();
        }
    }
    // Needed after each round of edits and before the next frame. The second pass caches and
    // applies again what the first UpdateParams changed; the last CacheParamers takes in the
    // second update before the job works out its tool links and order anew.
    void Refresh() {
        for (int i = 0; i < 2; ++i) {
            tool_->CacheParamers();
            tool_->UpdateParams();
        }
        tool_->CacheParamers();
        job_->UpdateToolsConfluence();
        job_->UpdateToolVekOrder();
    }
    void RunFrame() { job_->Vek(Tool::MeshGroup{true, {cloud_}}, Tool::MeshGroup{}); }
    double Output(std::uint32_t key) const {
        return testing::RawValueOf(
            *ParameterUtility::GetOutputValueParameter(tool_->GetOutputParameters().at(key)));
    }
    // Fills the children from index 0 in list order; children past the end of the list keep their
    // values. The curvature region gets six numbers, the bounds region a seventh for its turn.
    static void SetValues(parameter::GroupParameter& group, const std::vector<double>& values) {
        for (std::uint32_t child = 0; child < values.size(); ++child) {
            testing::RawValueOf(*group.GetParameter(child)) = values[child];
        }
    }

    std::shared_ptr<scan::ScanPointCloudMesh> cloud_;
    geometry::SensorGeometry::MeasuringArea area_{};
    std::unique_ptr<job::testing::JobModulesScope> modules_;
    std::shared_ptr<job::Job> job_;
    std::shared_ptr<CommonPointCloudTool> tool_;
};

// Root mean square of the valid heights of a cloud.
double RootMeanSquare(const scan::ScanPointCloudMesh& cloud) {
    double sum = 0.0;
    int count = 0;
    for (const float h : cloud.heights_) {
        // 1e9 marks a cell without a height; a single one let into the sum would swamp the result.
        if (h != 1e9F) {
            sum += static_cast<double>(h) * h;
            ++count;
        }
    }
    // With no valid cell the NaN fails both the lower and the upper bound of the caller, so an
    // empty residual cannot pass as a flat one.
    return count > 0 ? std::sqrt(sum / count) : std::nan("");
}

TEST_F(SurfaceToolJob, OrderTwoLeavesTheCylinderCrownAsNoise) {
    // Radius 15, axis along the belt at X = 0.
    SimScene scene;
    scene.parts = {{ScenePart::Kind::kCylinder, -15, 30, 0, 600, 0, 0, 0, 0, -1}};
    ASSERT_NO_FATAL_FAILURE(MakeCloud(scene));
    std::shared_ptr<SurfaceCurvature> tool;
    ASSERT_NO_FATAL_FAILURE(MakeJob("5D01C326-1C9B-41D7-9F3A-2DE7487A7756", tool));
    auto& advanced = SurfaceParameterAs<parameter::GroupParameter>(tool->GetInputParameters().at(2));
    advanced.SetChecked(true);
    Refresh();
    auto& setting = SurfaceParameterAs<parameter::GroupParameter>(advanced.GetParameter(2));
    ASSERT_TRUE(SurfaceParameterAs<parameter::Int32ListOneActiveValueParameter>(setting.GetParameter(0))
                    .ActiveListItemByKey(1));
    Refresh();
    // The crown: 10 mm across the axis, the cloud's whole length.
    SetValues(SurfaceParameterAs<parameter::GroupParameter>(setting.GetParameter(1)),
              {-5.0, cloud_->y_origin_ - 1.0, 15.0, 10.0, cloud_->y_end_ - cloud_->y_origin_ + 2.0, 20.0});
    Refresh();
    // Over X -5 .. 5 a radius of 15 sags by 15 - sqrt(225 - 25) = 0.86 mm. Taken about its mean
    // height that is an RMS of about 0.25, just over the 0.2 that order 0 has to leave. The low
    // bound shows that the crown is really there for order 2 to remove.
    struct Case {
        std::int32_t order;
        double low;
        double high;
    };
    // Order 0 leaves the crown's sag (0.8 mm across); order 2 the noise.
    for (const Case& c : {Case{0, 0.2, 1.0}, Case{2, 0.0, 0.03}}) {
        SCOPED_TRACE(c.order);
        ASSERT_TRUE(
            SurfaceParameterAs<parameter::Int32ListOneActiveValueParameter>(tool->GetInputParameters().at(1))
                .ActiveListItemByKey(c.order));
        Refresh();
        RunFrame();
        // Stops here on a failed fit, before residualCloud is dereferenced.
        ASSERT_TRUE(tool->IsLastFitOk());
        const auto& residual = *tool->GetCurvature().residualCloud;
        // The residual starts at the region's left side, not at the cloud's, give or take one grid
        // step.
        EXPECT_NEAR(residual.x_origin_, -5.0, cloud_->x_pitch_ + 1e-9);
        const double rms = RootMeanSquare(residual);
        EXPECT_GE(rms, c.low);
        EXPECT_LE(rms, c.high);
        EXPECT_GE(Output(0), 0.0);
    }
}

TEST_F(SurfaceToolJob, BoundsMeasureThePlateAlsoThroughATurnedRegion) {
    // X -20 .. 10, 15 mm along the belt, 10 mm high.
    SimScene scene;
    scene.noise = 0.0;
    scene.parts = {{ScenePart::Kind::kPlate, -20, 30, 12, 15, 10, 0, 0, 0, -1}};
    ASSERT_NO_FATAL_FAILURE(MakeCloud(scene));
    std::shared_ptr<SurfaceBounds> tool;
    ASSERT_NO_FATAL_FAILURE(MakeJob("878ABD1B-40ED-4C04-9EFE-B6F001C4C4C8", tool));
    // The height band of 9 .. 11 holds the plate's top at 10 and leaves out the belt. In Y the
    // region reaches 1 mm past the cloud at both ends, so no border row is cut off.
    auto& region = SurfaceParameterAs<parameter::GroupParameter>(tool->GetInputParameters().at(1));
    // The plate's top only.
    SetValues(region, {-40.0, cloud_->y_origin_ - 1.0, 9.0, 80.0, cloud_->y_end_ - cloud_->y_origin_ + 2.0,
                       2.0, 0.0});
    Refresh();
    RunFrame();
    EXPECT_NEAR(Output(7), 30.0, 1.5);
    EXPECT_NEAR(Output(6), 15.0, 1.5);
    EXPECT_NEAR(Output(8), 0.0, 0.2);
    EXPECT_NEAR(Output(0), -5.0, 1.0);
    // An axis has the same direction after half a turn, so 179 and -1 degrees both have to count
    // as nearly 0. Adding 90 before the remainder turns both into 89, clear of the jump at 180.
    EXPECT_NEAR(std::fmod(Output(9) + 90.0, 180.0), 90.0, 2.0);
    // The first run's centre places the turned region and is also what the second run is compared
    // with, which allows 0.2 mm where the nominal centre needs 1.0. The plate's half diagonal,
    // sqrt(15² + 7.5²) = 16.8, is under 20, so the region holds the whole plate at any turn about
    // that centre.
    const double x = Output(0);
    const double y = Output(1);
    // A 40 x 40 region about the plate's centre, turned by 30 degrees.
    SetValues(region, {x - 20.0, y - 20.0, 9.0, 40.0, 40.0, 2.0, 30.0});
    Refresh();
    RunFrame();
    // The sizes must stay the plate's own. A box aligned with the turned region would measure 30
    // cos 30 + 15 sin 30 = 33.5 in length, outside the tolerance.
    EXPECT_NEAR(Output(7), 30.0, 1.5);
    EXPECT_NEAR(Output(6), 15.0, 1.5);
    EXPECT_NEAR(Output(0), x, 0.2);
    EXPECT_NEAR(Output(1), y, 0.2);
}

}  // namespace
}  // namespace Quorvane::tools
