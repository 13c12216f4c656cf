/*
 * Measures two rounded panels that face each other across a gap and compares gap, flush and found
 * flags with values worked out from the corner geometry. Panels builds the profile and Param the
 * settings, which are set before compute is called; one test runs on the defaults instead. Failing
 * runs are checked too, because compute fills part of the result before it returns false.
 */
#include "Quorvane/Tools/profile/algorithms/GapAndFlash.h"

#include "Quorvane/Tools/profile/algorithms/PanelProfileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quorvane::tools {
namespace {

using testing::PanelPair;

// The profile runs over X 0..23.9; each panel's first 7 mm from the profile
// end put its tangent point straight above its centre.
constexpr double kR = 2.0;
constexpr double kLeftEdge = 7.0;
constexpr double kRightEdge = 16.9;

scan::ProfileData Panels(double rightLevel) {
    return PanelPair(0.0, 0.1, 240, kLeftEdge, kRightEdge, kR, rightLevel);
}

std::shared_ptr<GapAndFlash::GapAndFlashParam> Param(bool referenceLeft, int axis, double maxGap) {
    auto param = std::make_shared<GapAndFlash::GapAndFlashParam>();
    param->reference_left = referenceLeft;
    param->measurement_axis = axis;
    // Zero sets no limit: a gap of about 5.92 passes with it.
    param->max_gap_width = maxGap;
    return param;
}

TEST(GapAndFlash, MirroredPanelsGiveGapAlongEachAxisAndSignedFlush) {
    // Left edge point (9, -2), right edge point (14.9, -2.5).
    const double dx = (kRightEdge - kR) - (kLeftEdge + kR);
    // dx is 14.9 - 9 = 5.9. The flush is -2 - (-2.5) = 0.5 seen from the left panel and changes
    // sign seen from the right one.
    struct Case {
        bool referenceLeft;
        int axis;
        double gap;
        double flush;
    };
    const Case cases[] = {
        {true, 0, dx, 0.5},
        {true, 1, dx, 0.5},
        {true, 2, std::hypot(dx, 0.5), 0.5},
        {false, 2, std::hypot(dx, 0.5), -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.referenceLeft << " axis " << c.axis);
        GapAndFlash measure;
        measure.setGapAndFlashParam(Param(c.referenceLeft, c.axis, 0.0));
        auto result = std::make_shared<GapAndFlash::GapAndFlashResult>();
        ASSERT_TRUE(measure.compute(Panels(-0.5), result));
        EXPECT_TRUE(result->left_found);
        EXPECT_TRUE(result->right_found);
        EXPECT_NEAR(result->gap, c.gap, 1e-5);
        EXPECT_NEAR(result->flush, c.flush, 1e-6);
    }
}

TEST(GapAndFlash, MaximumGapIsAStrictLimitAndAnUnknownAxisFails) {
    const double gap = std::hypot((kRightEdge - kR) - (kLeftEdge + kR), 0.5);
    struct Case {
        int axis;
        double maxGap;
        bool ok;
    };
    // The gap on axis 2 is about 5.92, so limits 0.01 above and below it bracket the decision.
    const Case cases[] = {
        {2, 0.0, true}, {2, gap + 0.01, true}, {2, gap - 0.01, false}, {3, 0.0, false}, {-1, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.axis << " " << c.maxGap);
        GapAndFlash measure;
        measure.setGapAndFlashParam(Param(true, c.axis, c.maxGap));
        auto result = std::make_shared<GapAndFlash::GapAndFlashResult>();
        EXPECT_EQ(measure.compute(Panels(-0.5), result), c.ok);
        EXPECT_NEAR(result->flush, 0.5, 1e-6);  // written before the gap decides
    }
    // A gap equal to the maximum fails.
    GapAndFlash measure;
    measure.setGapAndFlashParam(Param(true, 2, 0.0));
    auto result = std::make_shared<GapAndFlash::GapAndFlashResult>();
    ASSERT_TRUE(measure.compute(Panels(-0.5), result));
    // Reusing the measured gap as the limit makes both numbers identical, so the strict comparison
    // decides here and not rounding.
    measure.setGapAndFlashParam(Param(true, 2, result->gap));
    EXPECT_FALSE(measure.compute(Panels(-0.5), std::make_shared<GapAndFlash::GapAndFlashResult>()));
}

TEST(GapAndFlash, OneMissingCornerFailsAndSaysWhich) {
    scan::ProfileData profile = Panels(-0.5);
    // Blanking X 0 to 5.9 leaves about 1 mm of the left panel before its edge at X 7; the right
    // panel keeps its full length.
    for (std::size_t i = 0; i < 60; ++i) {
        profile.profile_data_z32[i] = scan::InvalidValue;  // left surface too short
    }
    GapAndFlash measure;
    auto result = std::make_shared<GapAndFlash::GapAndFlashResult>();
    EXPECT_FALSE(measure.compute(profile, result));
    EXPECT_FALSE(result->left_found);
    EXPECT_TRUE(result->right_found);
}

TEST(GapAndFlash, CallerFromLeftFlagsAreOverwrittenAndNonUniformIsRefused) {
    auto param = Param(true, 2, 0.0);
    // Both flags go in reversed. The setter writes to the caller's own parameter objects, so the
    // correction shows in param itself.
    param->left_param->from_left = false;
    param->right_param->from_left = true;
    GapAndFlash measure;
    measure.setGapAndFlashParam(param);
    EXPECT_TRUE(param->left_param->from_left);
    EXPECT_FALSE(param->right_param->from_left);
    EXPECT_EQ(measure.left_corner->param, param->left_param);

    scan::ProfileData profile = Panels(-0.5);
    // The same panels give both corners when sampled uniformly; here both found flags stay false.
    profile.uniform_sampling = false;
    auto result = std::make_shared<GapAndFlash::GapAndFlashResult>();
    EXPECT_FALSE(measure.compute(profile, result));
    EXPECT_FALSE(result->left_found);
    EXPECT_FALSE(result->right_found);
}

}  // namespace
}  // namespace Quorvane::tools
