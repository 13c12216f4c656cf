// The surface plane tool in the project's default job on a cloud of the
// simulated head: a plate tilted by 10 degrees across the belt gives its
// tilt and height, and a later plane tool measures the band of cells the
// first offers as its "Plane Filter" stream.

#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfacePlane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::CloudJob;
using testing::CloudOfScene;
using testing::RawValueOf;

using testing::kFlatCellBound;
using testing::kJobCloudLength;

constexpr const char* kPlaneGuid = "1E57051B-6CAF-4D25-B916-43796255B10C";
constexpr double kTilt = 10.0;
constexpr double kTopAtMiddle = 10.0;
// The tilt the reconstruction gives a plane face within (degrees).
constexpr double kTiltBound = 0.3;

double PlaneValue(const Tool& tool, std::uint32_t key) {
    EXPECT_EQ(testing::CloudToolOutput(tool, key).GetValid(), 0) << key;
    return RawValueOf(testing::CloudToolOutput(tool, key));
}

TEST(SurfacePlaneJob, ATiltedPlateAndTheBandALaterToolMeasures) {
    // X -15 .. 15 across the belt, the cloud's whole length; its top rises with x.
    SimScene scene;
    ScenePart plate{ScenePart::Kind::kPlate, -15, 30, 0, 600, kTopAtMiddle, 0, 0, 0, -1};
    plate.tilt = kTilt;
    scene.parts = {plate};
    const auto cloud = CloudOfScene(scene, kJobCloudLength);
    CloudJob job(cloud.area, kJobCloudLength);
    auto plane = job.Add<SurfacePlane>(kPlaneGuid);
    for (const std::uint32_t key :
         {SurfacePlane::StdOutput, SurfacePlane::DistanceOutput, SurfacePlane::YAngleOutput}) {
        testing::CloudToolOutput(*plane, key).SetActive(true);
    }
    // One region on the plate's top, clear of its edges.
    auto& region =
        dynamic_cast<parameter::GroupParameter&>(*plane->GetInputParameters().at(SurfacePlane::RegionInput));
    region.SetChecked(true);
    dynamic_cast<parameter::GroupParameter&>(*plane->GetInputParameters().at(SurfacePlane::PlaneFilterInput))
        .SetChecked(true);
    job.Edited(*plane);
    job.Edited(*plane);
    auto box = std::dynamic_pointer_cast<parameter::GroupParameter>(region.GetParameter(1));
    ASSERT_TRUE(box);
    const double top[] = {-12.0, -15.0, 0.0, 24.0, 30.0, 40.0};
    for (std::uint32_t child = 0; child < 6; ++child) {
        RawValueOf(*box->GetParameter(child)) = top[child];
    }
    job.Edited(*plane);

    // A second plane tool on the first one's band, over its whole cloud.
    auto later = job.Add<SurfacePlane>(kPlaneGuid);
    const std::string offered = CloudJob::OfferedCloud(*plane, SurfacePlane::kPlaneFilterTag);
    ASSERT_FALSE(offered.empty()) << "the plane tool offers no band";
    job.Choose(later->GetReferenceParameters().at(1), offered);
    ASSERT_TRUE(later->IsReferenceDataSource());
    testing::CloudToolOutput(*later, SurfacePlane::YAngleOutput).SetActive(true);
    job.Edited(*later);

    job.Frame(cloud.mesh);
    const double tilt = kTilt / 57.29577951308232;
    EXPECT_NEAR(PlaneValue(*plane, SurfacePlane::XAngleOutput), 0.0, kTiltBound);
    EXPECT_NEAR(PlaneValue(*plane, SurfacePlane::YAngleOutput), kTilt, kTiltBound);
    EXPECT_NEAR(PlaneValue(*plane, SurfacePlane::ZOffsetOutput), kTopAtMiddle, kFlatCellBound);
    EXPECT_NEAR(PlaneValue(*plane, SurfacePlane::DistanceOutput), kTopAtMiddle * std::cos(tilt),
                kFlatCellBound);
    EXPECT_LT(PlaneValue(*plane, SurfacePlane::StdOutput), kFlatCellBound);

    const auto band = plane->GetStreamCloud();
    ASSERT_TRUE(band);
    std::size_t kept = 0;
    for (const float h : band->heights_) {
        kept += h != 1e9F ? 1 : 0;
    }
    // The plate's top is in the band, the belt is not.
    EXPECT_GT(kept, band->CellCount() / 4);
    EXPECT_LT(kept, band->CellCount());
    EXPECT_NEAR(PlaneValue(*later, SurfacePlane::YAngleOutput),
                PlaneValue(*plane, SurfacePlane::YAngleOutput), 0.1);
    EXPECT_NEAR(PlaneValue(*later, SurfacePlane::ZOffsetOutput),
                PlaneValue(*plane, SurfacePlane::ZOffsetOutput), kFlatCellBound);
}

}  // namespace
}  // namespace Quorvane::tools
