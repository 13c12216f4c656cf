/*
 * Checks the alignment calculation through its public members, with small synthetic profiles in
 * place of a sensor. The stationary tests make one Calculate call on a fresh object and look at
 * the returned pair or the transform. The moving tests first fill in the calibration, trigger, y
 * step and device id, then write frame_key and call Calculate once per frame on the same object,
 * so the order of frames is part of each case. Most of them use an empty or one-point profile,
 * which cannot be fitted, so that the row counter and direction can be watched without a finished
 * alignment getting in the way.
 */
#include "Quorvane/recon/ScanAlignmentCalculation.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/MovingCalibration.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Quorvane::scan {
namespace {

using testing::kRadian;

// A plate z = tan(tilt) x + height over x -10 .. 10 in codes of 1 um, not on a grid.
std::shared_ptr<ProfileData> TiltedPlate(double tiltDegrees, double height) {
    // The points span 20 mm, so even the steepest tilt used, 6 degrees, moves the ends by about
    // 1.05 mm, well inside the z range of -20 to 20.
    auto profile = std::make_shared<ProfileData>();
    profile->resolution_x = 0.001;
    profile->resolution_z = 0.001;
    profile->x_begin = -10.0, profile->x_end = 10.0, profile->z_bottom = -20.0, profile->z_top = 20.0;
    // 401 points, 0.05 apart, with both ends included: i = 400 gives x = 10.
    for (int i = 0; i <= 400; ++i) {
        const double x = -10.0 + i * 0.05;
        profile->profile_data_x32.push_back(x);
        profile->profile_data_z32.push_back(std::tan(tiltDegrees * kRadian) * x + height);
    }
    // Encoding reads the 32-bit points, so it has to run before they are cleared. What remains are
    // the codes alone, and TakeOwnProfile can then be seen to bring the points back.
    profile->EncodeData16();
    profile->profile_data_x32.clear();
    profile->profile_data_z32.clear();
    return profile;
}

// Everything not set here keeps its default, so the polygon target has no corners to work with.
setting::AlignmentSetting Stationary(std::int32_t target) {
    setting::AlignmentSetting settings;
    settings.alignmentType = 0;
    settings.stationaryTargetKey = target;
    return settings;
}

TEST(ScanAlignmentCalculation, TiltedFlatProfileGivesItsYAngle) {
    for (const double tilt : {-6.0, 0.0, 3.5}) {
        SCOPED_TRACE(tilt);
        // The last element of an entry is the profile. The bar calculation reads the two before it
        // as the column and the row.
        CalPlaneParam::Input profiles{{"own", {0, 0, 0, TiltedPlate(tilt, 2.0)}}};
        CalPlaneParam::Output results;
        ScanAlignmentCalculation calculation;
        EXPECT_EQ(calculation.Calculate(Stationary(0), profiles, results), std::make_pair(true, true));
        // The transform undoes the tilt, hence the opposite sign: a plate at 3.5 degrees gives
        // -3.5. The tolerance is in degrees and leaves room for the rounding of the points to
        // codes.
        EXPECT_NEAR(std::get<0>(results.at("own")), -tilt, 0.01);
    }
}

// The first flag tells whether the type and target are known, the second whether a transform came
// out. The bar case needs the check for empty results in Calculate: without profiles the bar
// calculation itself returns true. The unknown type uses a valid target, which shows that the type
// is decided first.
TEST(ScanAlignmentCalculation, StationaryOutcomes) {
    struct Case {
        const char* name;
        std::int32_t type;
        std::int32_t target;
        std::pair<bool, bool> expected;
    };
    // No profile at all: done, but nothing was aligned.
    const Case cases[] = {{"flat without profiles", 0, 0, {true, false}},
                          {"bar without profiles", 0, 1, {true, false}},
                          {"polygon without corners", 0, 2, {true, false}},
                          {"unknown target", 0, 3, {false, false}},
                          {"unknown type", 2, 0, {false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = Stationary(c.target);
        // Stationary set the type to 0; the case's own type has to replace it before the call.
        settings.alignmentType = c.type;
        CalPlaneParam::Input profiles;
        CalPlaneParam::Output results;
        ScanAlignmentCalculation calculation;
        EXPECT_EQ(calculation.Calculate(settings, profiles, results), c.expected);
    }
}

TEST(ScanAlignmentCalculation, TheOwnProfileIsTakenFromTheModuleAndDecoded) {
    ProfileData current = *TiltedPlate(0.0, 1.5);
    // One z code is spoilt while its x code stays valid, to see what decoding does with half a
    // point.
    current.profile_data_z[3] = 30001;  // out of the code range
    current.name = "frame";
    // This snapshot must be taken before the call, which empties the arrays it is compared with.
    const ProfileData before = current;
    const auto own = ScanAlignmentCalculation::TakeOwnProfile(current);
    ASSERT_NE(own, nullptr);
    // The points and the name change owner: the module's profile is empty.
    EXPECT_TRUE(current.profile_data_z.empty());
    EXPECT_TRUE(current.profile_data_x.empty());
    EXPECT_TRUE(current.profile_data_z32.empty());
    EXPECT_TRUE(current.name.empty());
    // The codes come over unchanged, the spoilt one included; decoding fills the 32-bit points
    // beside them.
    EXPECT_EQ(own->profile_data_z, before.profile_data_z);
    EXPECT_EQ(own->name, "frame");
    ASSERT_EQ(own->profile_data_z32.size(), before.profile_data_z.size());
    // 1.5 and -10 are whole multiples of the 0.001 resolution, so the way through the codes should
    // return them almost exactly.
    EXPECT_NEAR(own->profile_data_z32[0], 1.5, 1e-6);
    EXPECT_NEAR(own->profile_data_x32[0], -10.0, 1e-6);
    EXPECT_EQ(own->profile_data_z32[3], InvalidValue);
    // A bad z makes the whole point invalid, so x is marked too although its own code was good.
    EXPECT_EQ(own->profile_data_x32[3], InvalidValue);
}

// Both target blocks are filled with different numbers, so reading the wrong one would show in the
// width or the degrees of freedom. The values are exact in a float, which lets the comparisons
// with doubles be strict.
TEST(ScanAlignmentCalculation, MovingInputFollowsTheSelectedTarget) {
    setting::AlignmentSetting settings;
    settings.flag8 = true;
    settings.movingTarget0.value1.second = 30.0f;  // width
    settings.movingTarget0.value0.second = 5.0f;   // height
    settings.movingTarget0.value3.second = 8.0f;   // diameter
    settings.movingTarget0.dofKey = 2;
    settings.movingTarget1.value1.second = 40.0f;
    settings.movingTarget1.dofKey = 1;
    struct Case {
        std::int32_t target;
        double width, height, radius;
        std::int32_t dof;
    };
    // The diameter 8 gives the radius 4. Target 1 leaves its height and diameter unset and so
    // expects 0 for both. Key 7 selects no block and expects the -1 marker.
    const Case cases[] = {{0, 30.0, 5.0, 4.0, 2}, {1, 40.0, 0.0, 0.0, 1}, {7, 0.0, 0.0, 0.0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        settings.movingTargetKey = c.target;
        const InputPara input = ScanAlignmentCalculation::MovingInput(settings, 0.05, 0.2, 1);
        EXPECT_EQ(input.target_type, c.target);
        EXPECT_EQ(input.reserved, 1);
        EXPECT_DOUBLE_EQ(input.target_width, c.width);
        EXPECT_DOUBLE_EQ(input.target_height, c.height);
        EXPECT_DOUBLE_EQ(input.target_radius, c.radius);
        EXPECT_EQ(input.degrees_of_freedom, c.dof);
        EXPECT_DOUBLE_EQ(input.x_spacing, 0.05);
        EXPECT_DOUBLE_EQ(input.y_spacing, 0.2);
        EXPECT_TRUE(input.speed_factor_on);
        EXPECT_EQ(input.reserved2, 1);
    }
}

// One call of Calculate: the first three members feed the frame key, the last two are expected
// afterwards.
struct Frame {
    std::uint64_t frame_number;
    std::uint64_t time_stamp;
    std::int64_t encoder;
    std::int32_t rows;  // the row counter after the frame
    bool done;
};

// The source and mode use the numbers of Trigger, and all frames of a case run through one object,
// so each expected count builds on the frames before it.
struct RowCase {
    const char* name;
    std::int32_t source;
    std::int32_t mode;
    std::vector<Frame> frames;
};

// The target key is left alone because the moving branch of Calculate does not read it; the target
// is described to the calibration object instead.
setting::AlignmentSetting MovingSettings() {
    setting::AlignmentSetting settings;
    settings.alignmentType = 1;
    return settings;
}

TEST(ScanAlignmentCalculation, MovingRowCounterFollowsEncoderAndTime) {
    // Spacing 10: encoder counts per row, or time units of 0.02 x 10 per row.
    const RowCase cases[] = {
        {"encoder forward, first frame and standstill count nothing",
         1,
         0,
         {{1, 0, 100, 0, false}, {2, 0, 125, 3, false}, {3, 0, 135, 4, false}, {4, 0, 135, 4, false}}},
        {"encoder reversal stops, counted first outside bi-directional",
         1,
         0,
         {{1, 0, 0, 0, false}, {2, 0, 40, 4, false}, {3, 0, 30, 3, true}}},
        {"encoder reversal stops, not counted when bi-directional",
         1,
         2,
         {{1, 0, 0, 0, false}, {2, 0, 40, 4, false}, {3, 0, 30, 4, true}}},
        {"encoder backward from the start, bi-directional counts up",
         1,
         2,
         {{1, 0, 0, 0, false}, {2, 0, -20, 2, false}, {3, 0, -50, 5, false}}},
        {"encoder backward from the start, tracking counts down",
         1,
         1,
         {{1, 0, 0, 0, false}, {2, 0, -20, -2, false}}},
        // Every frame taken becomes the last one, counted or not.
        {"time steps, an older frame or stamp counts nothing",
         0,
         0,
         {{5, 1000, 0, 0, false},
          {6, 2500, 0, 3, false},
          {4, 4000, 0, 3, false},
          {7, 2000, 0, 3, false},
          {8, 3000, 0, 5, false}}},
        {"another source counts nothing", 3, 0, {{1, 0, 0, 0, false}, {2, 900, 900, 0, false}}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScanAlignmentCalculation calculation;
        calculation.moving_calibration = std::make_shared<MovingCalibration>();
        calculation.trigger = {c.source, c.mode, 10};
        calculation.y_step = 0.1;
        calculation.own_device_id = "own";
        CalPlaneParam::Input profiles{
            {"own", {0, 0, 0, std::make_shared<ProfileData>()}}};  // nothing to fit yet
        for (const Frame& f : c.frames) {
            SCOPED_TRACE(f.frame_number);
            // FrameKey lists the encoder first, while Frame starts with the frame number, so the
            // members are reordered here.
            calculation.frame_key = {f.encoder, f.time_stamp, f.frame_number};
            CalPlaneParam::Output results;
            const auto [done, success] = calculation.Calculate(MovingSettings(), profiles, results);
            EXPECT_EQ(done, f.done);
            EXPECT_FALSE(success);
            EXPECT_EQ(calculation.row_counter, f.rows);
            // In these cases a reversal is the one thing that ends the scan, so done and the error
            // text must appear together.
            EXPECT_EQ(calculation.error_text, f.done ? "Encoder direction changed !" : "");
        }
    }
}

// Each case starts from the opposite of the direction it expects after the second frame, so a call
// that was left out would be noticed. Standing still and the time trigger never see a movement and
// end up as forward.
TEST(ScanAlignmentCalculation, TheYDirectionIsSetOnceOnTheSecondFrame) {
    // The first frame leaves the direction as it was; the second sets it
    // from the movement seen (backward gives false), and later frames keep it.
    struct Case {
        const char* name;
        std::int32_t source;
        std::int32_t mode;
        bool before;
        std::int64_t encoders[3];
        bool after[3];
    };
    const Case cases[] = {
        {"encoder forward", 1, 0, false, {0, 40, 80}, {false, true, true}},
        {"encoder backward, tracking", 1, 1, true, {0, -20, -40}, {true, false, false}},
        {"encoder backward, bi-directional", 1, 2, true, {0, -20, -40}, {true, false, false}},
        {"encoder standing still", 1, 0, false, {5, 5, 5}, {false, true, true}},
        {"time trigger", 0, 0, false, {0, 0, 0}, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanAlignmentCalculation calculation;
        calculation.moving_calibration = std::make_shared<MovingCalibration>();
        calculation.moving_calibration->SetyDirection(c.before);
        calculation.trigger = {c.source, c.mode, 10};
        calculation.y_step = 0.1;
        calculation.own_device_id = "own";
        CalPlaneParam::Input profiles{{"own", {0, 0, 0, std::make_shared<ProfileData>()}}};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Stamps and frame numbers rise with every frame, so the time case is not skipped as
            // out of order.
            calculation.frame_key = {c.encoders[i], static_cast<std::uint64_t>(1000 * (i + 1)),
                                     static_cast<std::uint64_t>(i + 1)};
            CalPlaneParam::Output results;
            EXPECT_FALSE(calculation.Calculate(MovingSettings(), profiles, results).first);
            // The third frame repeats the second value in each case, as the pending flag is
            // cleared after the first setting.
            EXPECT_EQ(calculation.moving_calibration->YDirectionForward(), c.after[i]);
        }
    }
}

TEST(ScanAlignmentCalculation, MovingTravelIsRowsTimesYStep) {
    // A target of radius 1 is passed after 6 mm; 4 rows of 0.5 mm per frame.
    InputPara input;
    input.target_radius = 1.0;
    ScanAlignmentCalculation calculation;
    calculation.moving_calibration = std::make_shared<MovingCalibration>(input);
    // A spacing of 10 turns the 40 counts between frames into 4 rows, and 4 rows of 0.5 make 2 mm
    // of travel.
    calculation.trigger = {1, 0, 10};
    calculation.y_step = 0.5;
    calculation.own_device_id = "own";
    // One point: seen, but no reference surface to fit yet.
    auto point = std::make_shared<ProfileData>();
    point->profile_data_x32 = {0.0};
    point->profile_data_z32 = {1.0};
    CalPlaneParam::Input profiles{{"own", {0, 0, 0, point}}};
    std::vector<bool> done;
    // The loop ends with the first done frame, as a caller would. The limit of 200 allows six
    // frames, so a target that ended too late would give a longer list instead of an endless loop.
    for (std::int64_t encoder = 0; encoder <= 200 && (done.empty() || !done.back()); encoder += 40) {
        calculation.frame_key.encoder = encoder;
        CalPlaneParam::Output results;
        done.push_back(calculation.Calculate(MovingSettings(), profiles, results).first);
    }
    // Travel 0, 2, 4 goes on; 6 reaches the target's end without a fit.
    EXPECT_EQ(done, (std::vector<bool>{false, false, false, true}));
    // The same text covers an unsuccessful end of the target and a fit that returns nothing, so
    // this does not tell the two apart.
    EXPECT_EQ(calculation.information_text, "Calc failed");
}

TEST(ScanAlignmentCalculation, MovingRefusesAZeroSpacing) {
    ScanAlignmentCalculation calculation;
    calculation.moving_calibration = std::make_shared<MovingCalibration>();
    calculation.trigger = {1, 0, 0};
    calculation.y_step = 0.1;
    calculation.own_device_id = "own";
    // The own profile is present and full of points, so the spacing is left as the reason for the
    // refusal. It comes on the very first frame, before any division by the spacing.
    CalPlaneParam::Input profiles{{"own", {0, 0, 0, TiltedPlate(0.0, 1.0)}}};
    CalPlaneParam::Output results;
    EXPECT_EQ(calculation.Calculate(MovingSettings(), profiles, results), std::make_pair(true, false));
    EXPECT_EQ(calculation.information_text, "Calc failed");
}

TEST(ScanAlignmentCalculation, AYStepOfZeroOrBelowOnlyScalesTheTravel) {
    // The y step multiplies the row counter and nothing more: frames are
    // handed on and rows counted as with any other step (0 rows on the
    // first frame, 40 / 10 = 4 on the second).
    for (double yStep : {0.0, -0.5}) {
        SCOPED_TRACE(yStep);
        ScanAlignmentCalculation calculation;
        calculation.moving_calibration = std::make_shared<MovingCalibration>();
        calculation.trigger = {1, 0, 10};
        calculation.y_step = yStep;
        calculation.own_device_id = "own";
        CalPlaneParam::Input profiles{{"own", {0, 0, 0, std::make_shared<ProfileData>()}}};
        CalPlaneParam::Output results;
        calculation.frame_key = {0, 1000, 1};
        EXPECT_EQ(calculation.Calculate(MovingSettings(), profiles, results), std::make_pair(false, false));
        // A refusal would have written "Calc failed", so the empty text shows that the frame
        // reached the calibration.
        EXPECT_EQ(calculation.information_text, "");
        EXPECT_EQ(calculation.row_counter, 0);
        calculation.frame_key = {40, 2000, 2};
        // Only the counter matters here. With a step of -0.5 the travel handed on is 4 * -0.5 =
        // -2, while the rows stay at 4.
        calculation.Calculate(MovingSettings(), profiles, results);
        EXPECT_EQ(calculation.row_counter, 4);
        EXPECT_EQ(calculation.error_text, "");
    }
}

}  // namespace
}  // namespace Quorvane::scan
