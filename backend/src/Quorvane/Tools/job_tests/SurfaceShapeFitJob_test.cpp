// The surface cylinder, sphere and cone tools in the project's default job
// on clouds of the simulated head: the scene's cylinder gives its radius,
// and a sphere cap and a cone drawn as surfaces through the head's geometry
// give their radius, centre, apex and opening angle.

#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceCone.h"
#include "Quorvane/Tools/surface/SurfaceCylinder.h"
#include "Quorvane/Tools/surface/SurfaceSphere.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::CloudJob;
using testing::CloudToolOutput;
using testing::RawValueOf;
using testing::SceneCloud;

constexpr const char* kSphereGuid = "3D6FA6C0-D394-4C23-A764-2859FAEEA236";
constexpr const char* kConeGuid = "683627EF-8C3E-4D14-9E5C-227F2E5D50A7";
constexpr const char* kCylinderGuid = "1EC7417A-C286-4A42-B418-6D1276A55E94";
// A fit over a few hundred cells, each read within kFlatCellBound, lands
// well inside it; the belt's rows add up to half a row along the belt.
constexpr double kShapeFitTolerance = 0.1;
constexpr double kShapeDegree = 57.29577951308232;

void SetShapeRegion(Tool& tool, const std::vector<double>& box) {
    auto& region = dynamic_cast<parameter::GroupParameter&>(*tool.GetInputParameters().at(1));
    region.SetChecked(true);
    for (std::uint32_t child = 0; child < box.size(); ++child) {
        RawValueOf(*region.GetParameter(child)) = box[child];
    }
}

double ShapeOutput(const Tool& tool, std::uint32_t key) {
    EXPECT_EQ(CloudToolOutput(tool, key).GetValid(), 0) << "output " << key;
    return RawValueOf(CloudToolOutput(tool, key));
}

// A drawn surface z(x, y) with y the cloud's (belt position less half the
// cloud's length), without line noise.
SceneCloud CloudOfDrawnSurface(const std::function<double(double, double)>& height) {
    SimScene scene;
    scene.noise = 0.0;
    Quorvane::testing::SimulatedHeadClouds maker(scene);
    Quorvane::testing::CloudScan scan;
    scan.length = testing::kJobCloudLength;
    scan.row_pitch = testing::kJobCloudRowPitch;
    const auto clouds = maker.OfSurface(
        [&](double x, double belt) { return height(x, belt - testing::kJobCloudLength / 2.0); }, scan);
    if (clouds.size() != 1u || !clouds[0].mesh) {
        throw std::runtime_error("the drawn surface gave not one cloud");
    }
    return {clouds[0].mesh, maker.Head().Geometry().GetMeasuringArea()};
}

TEST(SurfaceShapeFitJob, TheScenesCylinderGivesItsRadius) {
    // Radius 15 on the belt, its axis along the belt at X = 0.
    SimScene scene;
    scene.parts = {{ScenePart::Kind::kCylinder, -15, 30, 0, 600, 0, 0, 0, 0, -1}};
    const SceneCloud cloud = testing::CloudOfScene(scene, testing::kJobCloudLength);
    ASSERT_TRUE(cloud.mesh);
    CloudJob job(cloud.area, testing::kJobCloudLength);
    auto cylinder = job.Add<SurfaceCylinder>(kCylinderGuid);
    // The crown, 10 mm to either side of the axis, the cloud's whole length.
    SetShapeRegion(*cylinder, {-10.0, cloud.mesh->y_origin_ - 1.0, 10.0, 20.0,
                               cloud.mesh->y_end_ - cloud.mesh->y_origin_ + 2.0, 30.0, 0.0});
    std::get<0>(dynamic_cast<parameter::Int32ValueParameter&>(
                    *cylinder->GetInputParameters().at(SurfaceCylinder::kWindowSizeInput))
                    .Value()) = 5;
    job.Edited(*cylinder);
    job.Frame(cloud.mesh);
    EXPECT_NEAR(ShapeOutput(*cylinder, 0), 15.0, kShapeFitTolerance);
}

TEST(SurfaceShapeFitJob, ADrawnSphereCapGivesItsCentreAndRadius) {
    // Radius 30 about (3, 0, -5): a cap 25 mm high over a 2 mm belt level.
    const auto cap = [](double x, double y) {
        const double d2 = (x - 3.0) * (x - 3.0) + y * y;
        return d2 < 900.0 ? std::max(2.0, -5.0 + std::sqrt(900.0 - d2)) : 2.0;
    };
    const SceneCloud cloud = CloudOfDrawnSurface(cap);
    CloudJob job(cloud.area, testing::kJobCloudLength);
    auto sphere = job.Add<SurfaceSphere>(kSphereGuid);
    sphere->GetOutputFeatures().at(SurfaceSphere::SphereFeature)->SetActive(true);
    SetShapeRegion(*sphere, {-12.0, -15.0, 5.0, 30.0, 30.0, 40.0});
    job.Edited(*sphere);
    job.Frame(cloud.mesh);
    EXPECT_NEAR(ShapeOutput(*sphere, SurfaceSphere::CenterX), 3.0, kShapeFitTolerance);
    EXPECT_NEAR(ShapeOutput(*sphere, SurfaceSphere::CenterY), 0.0, kShapeFitTolerance);
    EXPECT_NEAR(ShapeOutput(*sphere, SurfaceSphere::CenterZ), -5.0, kShapeFitTolerance);
    EXPECT_NEAR(ShapeOutput(*sphere, SurfaceSphere::Radius), 30.0, kShapeFitTolerance);
    EXPECT_LT(ShapeOutput(*sphere, SurfaceSphere::Deviation), testing::kFlatCellBound);
    // The published sphere is the measured one.
    const auto& feature = *sphere->GetOutputFeatures().at(SurfaceSphere::SphereFeature);
    EXPECT_DOUBLE_EQ(RawValueOf(*feature.GetSpecialParmeterByIndex(3)),
                     RawValueOf(CloudToolOutput(*sphere, SurfaceSphere::Radius)));
}

TEST(SurfaceShapeFitJob, ADrawnConeGivesItsApexAndOpeningAngle) {
    // z = 35 - 1.5 rho about (-2, 0) down to a 5 mm level.
    const auto cone = [](double x, double y) { return std::max(5.0, 35.0 - 1.5 * std::hypot(x + 2.0, y)); };
    const SceneCloud cloud = CloudOfDrawnSurface(cone);
    CloudJob job(cloud.area, testing::kJobCloudLength);
    auto tool = job.Add<SurfaceCone>(kConeGuid);
    // The flanks above the level, the tip left out.
    SetShapeRegion(*tool, {-14.0, -12.0, 8.0, 24.0, 24.0, 25.0, 0.0});
    job.Edited(*tool);
    job.Frame(cloud.mesh);
    EXPECT_NEAR(ShapeOutput(*tool, SurfaceCone::X), -2.0, kShapeFitTolerance);
    EXPECT_NEAR(ShapeOutput(*tool, SurfaceCone::Y), 0.0, kShapeFitTolerance);
    EXPECT_NEAR(ShapeOutput(*tool, SurfaceCone::Z), 35.0, kShapeFitTolerance);
    EXPECT_NEAR(ShapeOutput(*tool, SurfaceCone::Angle), 2.0 * std::atan(1.0 / 1.5) * kShapeDegree, 0.5);
}

}  // namespace
}  // namespace Quorvane::tools
