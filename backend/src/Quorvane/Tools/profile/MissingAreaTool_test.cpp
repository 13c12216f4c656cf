/*
 * Runs the tool inside a small job on made-up point profiles and checks the areas, the valid flags
 * and the drawn lines. The fixture adds a fresh tool for each test, a frame is then pushed through
 * the job, and the outputs are read back by index. A valid flag of 0 means measured and 1 means no
 * result. The cases cover a full rectangle, lost anchoring, a slight tilt, a wrong size and too
 * few usable points.
 */
#include "Quorvane/Tools/profile/MissingAreaTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/AreaToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "common/primitive/Primitives2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::OutputValue;
using testing::RawValueOf;

constexpr const char* kMissingToolGuid = "894C718D-8353-440A-89CE-19144955A928";

// The corners of a width x height rectangle around (10, 0) turned by
// degrees, with points inside it and an invalid point far away.
std::shared_ptr<scan::ProfileData> CornersAndInside(double width, double height, double degrees) {
    const double c = std::cos(degrees * 3.14159265358979323846 / 180.0);
    const double s = std::sin(degrees * 3.14159265358979323846 / 180.0);
    std::vector<double> xs;
    std::vector<double> zs;
    // In units of the side lengths, so the first four rows are the corners. The last two stay
    // under 0.5 in both coordinates and lie inside, where they must not change the hull.
    const double local[][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}, {0.1, 0.2}, {-0.2, 0.0}};
    for (const auto& p : local) {
        const double u = p[0] * width;
        const double v = p[1] * height;
        xs.push_back(10.0 + c * u - s * v);
        zs.push_back(s * u + c * v);
    }
    // Were this point counted, the hull would reach out to X 500 and the rectangle would miss the
    // expected size in every test that measures.
    xs.push_back(500.0);
    zs.push_back(1e9);
    return std::make_shared<scan::ProfileData>(testing::PointProfile(xs, zs));
}

class MissingAreaToolTest : public ::testing::Test {
protected:
    void SetUp() override { tool_ = job_.Add<MissingAreaTool>(kMissingToolGuid); }
    // Writes the expected sides straight into inputs 1 and 2. Edited must follow, as the tool
    // works from its own copies of the inputs.
    void Expect(float width, float height) {
        for (std::uint32_t input : {1u, 2u}) {
            std::get<1>(std::dynamic_pointer_cast<parameter::FloatValueParameter>(
                            tool_->GetInputParameterByIndex(input))
                            ->Value()
                            .first) = input == 1 ? width : height;
        }
        job_.Edited(*tool_);
    }
    double Value(std::uint32_t index) const { return RawValueOf(OutputValue(*tool_, index)); }
    int Valid(std::uint32_t index) const { return OutputValue(*tool_, index).GetValid(); }

    testing::EdgeToolJob job_;
    std::shared_ptr<MissingAreaTool> tool_;
};

TEST_F(MissingAreaToolTest, SquareWithPointsInsideMissesNothing) {
    job_.Frame(CornersAndInside(20.0, 20.0, 0.0));
    for (std::uint32_t index = 0; index < MissingAreaTool::OutputCount; ++index) {
        ASSERT_EQ(Valid(index), 0) << index;
    }
    EXPECT_NEAR(Value(MissingAreaTool::Area), 400.0, 1e-3);
    EXPECT_NEAR(Value(MissingAreaTool::MinRectArea), 400.0, 1e-3);
    EXPECT_NEAR(Value(MissingAreaTool::MissingArea), 0.0, 1e-3);
    // Four lines each for the hull and the rectangle: the inside points add no hull edge. A colour
    // without green counts as red, the rest as yellow.
    int red = 0;
    int yellow = 0;
    const auto batch = testing::DrawnBatch(*tool_);
    for (const auto& item : batch->GetPrimitives()) {
        if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            (line->color[1] == 0.0F ? red : yellow) += 1;
        }
    }
    EXPECT_EQ(red, 4);
    EXPECT_EQ(yellow, 4);
}

TEST_F(MissingAreaToolTest, FailedAnchoringKeepsTheValuesFlaggedAsNoResult) {
    // A good frame comes first, so that there is a value of 400 to keep once the anchor is lost.
    const auto producer = testing::AnchorXToNewProducer(job_, *tool_);
    job_.Frame(CornersAndInside(20.0, 20.0, 0.0));
    ASSERT_EQ(Valid(MissingAreaTool::Area), 0);

    testing::LoseValue(*producer);
    // The three steps are called directly so that the status returned by Vek can be checked. The
    // 10 x 10 profile would give an area of 100, so reading 400 afterwards proves that this frame
    // wrote nothing.
    tool_->PreVek();
    EXPECT_EQ(tool_->Vek({true, {CornersAndInside(10.0, 10.0, 0.0)}}, {}), kStatusAnchoringFailed);
    tool_->PostVek();
    for (std::uint32_t index = 0; index < MissingAreaTool::OutputCount; ++index) {
        EXPECT_EQ(Valid(index), 1) << index;
    }
    EXPECT_NEAR(Value(MissingAreaTool::Area), 400.0, 1e-3);
}

// With unequal sides, a swap of width and height at a small tilt would compare 30 with 20 and
// reject the frame. The area stays 20 * 30 = 600 at each tilt.
TEST_F(MissingAreaToolTest, TiltEitherWayComparesTheSameSides) {
    Expect(20.0F, 30.0F);
    for (double tilt : {-1.0, 0.0, 1.0}) {
        job_.Frame(CornersAndInside(20.0, 30.0, tilt));
        ASSERT_EQ(Valid(MissingAreaTool::MinRectArea), 0) << tilt;
        EXPECT_NEAR(Value(MissingAreaTool::MinRectArea), 600.0, 1e-2) << tilt;
    }
    // 16 mm is 0.8 of the expected width: outside the exclusive window.
    job_.Frame(CornersAndInside(16.0, 30.0, 0.0));
    EXPECT_EQ(Valid(MissingAreaTool::MissingArea), 1);
    EXPECT_EQ(testing::DrawnBatch(*tool_)->GetPrimitives().size(), 0u);
}

TEST_F(MissingAreaToolTest, FewOrCollinearPointsGiveNoResult) {
    const double nan = std::nan("");
    // In order: no profile, an empty one, three points, four on one line, and five of which two
    // hold a NaN. The last leaves (0, 0), (20, 20) and (0, 20), which span a 20 x 20 box, so it is
    // the point count and not the size that rules it out.
    const std::shared_ptr<scan::ProfileData> cases[] = {
        nullptr, std::make_shared<scan::ProfileData>(),
        std::make_shared<scan::ProfileData>(testing::PointProfile({0, 20, 20}, {0, 0, 20})),
        std::make_shared<scan::ProfileData>(testing::PointProfile({0, 5, 10, 20}, {0, 0, 0, 0})),
        std::make_shared<scan::ProfileData>(testing::PointProfile({0, nan, 20, 20, 0}, {0, 5, nan, 20, 20}))};
    for (const auto& profile : cases) {
        // Each case starts from a measured frame, so the flags and NaN values below must come from
        // the bad profile and not from an earlier state. Unlike lost anchoring, these cases also
        // clear the values.
        job_.Frame(CornersAndInside(20.0, 20.0, 0.0));
        ASSERT_EQ(Valid(MissingAreaTool::MissingArea), 0);
        job_.Frame(profile);
        for (std::uint32_t index = 0; index < MissingAreaTool::OutputCount; ++index) {
            EXPECT_EQ(Valid(index), 1) << index;
            EXPECT_TRUE(std::isnan(Value(index))) << index;
        }
        EXPECT_TRUE(testing::AllPrimitivesFinite(*tool_));
    }
}

}  // namespace
}  // namespace Quorvane::tools
