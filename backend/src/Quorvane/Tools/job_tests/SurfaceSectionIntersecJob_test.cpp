// The surface section intersection tool in the project's default job on a
// cloud of the simulated head's step scene, its section through a point
// that a tool of the job publishes: the fitted line of either level meets
// the Z axis at that level's height.

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceSectionIntersec.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::RawValueOf;

constexpr const char* kSectionGuid = "B3E81D22-971F-4036-8118-DBDCECC4202A";
// A level read over many cells with the line noise.
constexpr double kSectionLevelTolerance = 0.1;
constexpr double kSectionAngleTolerance = 0.5;  // degrees

TEST(SurfaceSectionIntersecJob, EachLevelOfTheStepMeetsTheZAxisAtItsHeight) {
    // A step from 3 to 8 mm whose upper level begins at X -5.
    SimScene scene;
    scene.parts = {{ScenePart::Kind::kStep, -20, 30, 0, 600, 3, 8, 15, 0, -1}};
    const testing::SceneCloud cloud = testing::CloudOfScene(scene, testing::kJobCloudLength);
    testing::CloudJob job(cloud.area, testing::kJobCloudLength);
    const double yMiddle = (cloud.mesh->y_origin_ + cloud.mesh->y_end_) / 2.0;

    auto point = std::make_shared<testing::FeatureSourceTool>(Point3DFeature::kFeatureType);
    job.Append(point);
    point->SetPoint(0.0, yMiddle, 0.0);
    auto section = job.Add<SurfaceSectionIntersec>(kSectionGuid);
    auto& inputs = section->GetInputParameters();
    std::get<1>(
        dynamic_cast<parameter::FloatValueParameter&>(*inputs.at(SurfaceSectionIntersec::kLengthInput))
            .Value()
            .first) = 30.0F;
    ASSERT_TRUE(dynamic_cast<parameter::Int32ListOneActiveValueParameter&>(
                    *inputs.at(SurfaceSectionIntersec::kReferenceTypeInput))
                    .ActiveListItemByKey(SurfaceSectionIntersec::ZAxis));
    job.Edited(*section);
    job.Choose(inputs.at(SurfaceSectionIntersec::kPointInput), point->FeatureGuid());

    struct Level {
        const char* name;
        std::array<double, 6> box;
        double height;
    };
    const Level levels[] = {{"upper", {-3.0, yMiddle - 1.0, 6.0, 12.0, 2.0, 4.0}, 8.0},
                            {"lower", {-15.0, yMiddle - 1.0, 1.0, 8.0, 2.0, 4.0}, 3.0}};
    auto& region =
        dynamic_cast<parameter::GroupParameter&>(*inputs.at(SurfaceSectionIntersec::kSectionRegionInput));
    for (const auto& level : levels) {
        SCOPED_TRACE(level.name);
        for (std::uint32_t child = 0; child < 6; ++child) {
            RawValueOf(*region.GetParameter(child)) = level.box[child];
        }
        job.Edited(*section);
        job.Frame(cloud.mesh);
        for (std::uint32_t key = 0; key < SurfaceSectionIntersec::OutputCount; ++key) {
            ASSERT_EQ(testing::CloudToolOutput(*section, key).GetValid(), 0) << key;
        }
        EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*section, SurfaceSectionIntersec::Z)), level.height,
                    kSectionLevelTolerance);
        EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*section, SurfaceSectionIntersec::Angle)), 0.0,
                    kSectionAngleTolerance);
    }
}

}  // namespace
}  // namespace Quorvane::tools
