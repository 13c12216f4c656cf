// The surface edge dimension tool in the project's default job on a cloud
// of the simulated head's groove scene: the groove's floor lies below the
// region's height band, so each path reads the plate, the groove as a gap
// and the plate again; the gap is the groove's width and both parts the
// plate's height.

#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDimension.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

using Quorvane::testing::simulation::ScenePart;
using Quorvane::testing::simulation::SimScene;
using testing::RawValueOf;

constexpr const char* kEdgeDimensionGuid = "B18581F2-B87A-4734-9D86-E772D69889D7";
// A wall is read within a grid step or two of the head's X spacing.
constexpr double kGrooveWallTolerance = 0.5;

TEST(SurfaceEdgeDimensionJob, TheGroovesWidthAndThePlateOnBothSides) {
    // A 6 mm plate over X -20 .. 10 with a groove 6 mm wide and 4 mm deep
    // about X -5.
    SimScene scene;
    scene.occlusion = false;
    scene.parts = {{ScenePart::Kind::kGroove, -20, 30, 0, 40, 6, 0, 6, 4, -1}};
    const testing::SceneCloud cloud = testing::CloudOfScene(scene, testing::kJobCloudLength);
    testing::CloudJob job(cloud.area, testing::kJobCloudLength);
    const double yMiddle = (cloud.mesh->y_origin_ + cloud.mesh->y_end_) / 2.0;

    auto dimension = job.Add<SurfaceEdgeDimension>(kEdgeDimensionGuid);
    auto& inputs = dimension->GetInputParameters();
    auto& region = dynamic_cast<parameter::GroupParameter&>(*inputs.at(SurfaceEdgeDimension::kRegionInput));
    // From the plate over the groove and past the plate's end; only heights
    // between 4 and 10 mm count.
    const double box[] = {-18.0, yMiddle - 5.0, 4.0, 32.0, 10.0, 6.0, 0.0};
    for (std::uint32_t child = 0; child < 7; ++child) {
        RawValueOf(*region.GetParameter(child)) = box[child];
    }
    std::get<0>(dynamic_cast<parameter::Int32ValueParameter&>(*inputs.at(SurfaceEdgeDimension::kNumberInput))
                    .Value()) = 2;
    std::get<1>(dynamic_cast<parameter::FloatValueParameter&>(*inputs.at(SurfaceEdgeDimension::kWidthInput))
                    .Value()
                    .first) = 6.0F;
    job.Edited(*dimension);
    ASSERT_EQ(dimension->GetOutputParameters().size(), 3u);
    job.Frame(cloud.mesh);
    ASSERT_FALSE(dimension->GetPathWidths().empty());
    for (std::uint32_t key = 0; key < 3; ++key) {
        ASSERT_EQ(testing::CloudToolOutput(*dimension, key).GetValid(), 0) << key;
    }
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*dimension, 0)), 6.0, testing::kFlatCellBound);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*dimension, 1)), 6.0, testing::kFlatCellBound);
    EXPECT_NEAR(RawValueOf(testing::CloudToolOutput(*dimension, 2)), 6.0, kGrooveWallTolerance);
}

}  // namespace
}  // namespace Quorvane::tools
