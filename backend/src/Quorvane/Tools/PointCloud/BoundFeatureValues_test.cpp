#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/framework/Feature.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

class BoundPlaneTest : public testing::FeatureToolTest {};

// Read rounds the three values to single precision first; ReadStored uses
// them as they are.
TEST_F(BoundPlaneTest, ReadRoundsToSinglePrecisionAndReadStoredDoesNot) {
    struct Case {
        const char* what;
        double xAngle, yAngle, distance;
        double storedDistance, singleDistance;
        double storedNormalX, singleNormalX;
    };
    const Case cases[] = {
        // 0.1 in single precision is 0.100000001490116119384765625.
        {"a tenth", 0.0, 0.0, 0.1, 0.1, 0.100000001490116119384765625, 0.0, 0.0},
        // 2^24 + 1 has no single-precision form: it rounds to 2^24.
        {"past 24 bits", 0.0, 0.0, 16777217.0, 16777217.0, 16777216.0, 0.0, 0.0},
        // 1e-50 degrees is 0 in single precision; as stored the normal
        // leans by -tan(1e-50 * pi / 180) = -1.7453292519943295e-52.
        {"a tiny tilt", 0.0, 1e-50, 0.0, 0.0, 0.0, -1.7453292519943295e-52, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = AddSource(PlaneFeature::kFeatureType);
        source->SetPlane(c.xAngle, c.yAngle, c.distance);
        BoundPlane plane;
        plane.Bind(source->GetOutputFeatures().at(0).get());
        const auto single = plane.Read();
        const auto stored = plane.ReadStored();
        ASSERT_TRUE(single);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->distance, c.storedDistance);
        EXPECT_EQ(single->distance, c.singleDistance);
        EXPECT_EQ(stored->normal[0], c.storedNormalX);
        EXPECT_EQ(single->normal[0], c.singleNormalX);
        EXPECT_EQ(stored->normal[2], 1.0);
        EXPECT_EQ(single->normal[2], 1.0);
    }
}

}  // namespace
}  // namespace Quorvane::tools
