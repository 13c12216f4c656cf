/*
 * Checks which camera calls each forwarded region step causes, in which order, and what the main
 * sensor gets back. RoiStep builds the command, the visitor runs against a RoiCallRecorder instead
 * of a camera, and the recorded texts are compared with the list RoiSteps builds. The answer is
 * read back through RoiAssistResult. Steps that fail are checked by the absence of an answer and
 * by the calls that were still made, above all those that close the batch and restart capture.
 */
#include "Quorvane/route/assist/ScanROIControlUsedInAssist.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/route/assist/AssistScanRoiVekVisitor.h"
#include "Quorvane/route/geometry/GeometryAssistTestSupport.h"
#include "Quorvane/route/geometry/ScanROIControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <sstream>

namespace Quorvane::route {
namespace {

// Notes every region call in order; throws at the call named throw_at.
class RoiCallRecorder final : public RoiAssistTarget, public testing::GeometryCallNotes {
public:
    // With these defaults each call succeeds; a test spoils one of them to make a single call
    // fail.
    bool enabled = true;
    bool accept_image_mode = true;
    bool accept_alignment = true;
    std::pair<std::int32_t, std::int32_t> image_size{1280, 512};

    // Not noted, so a sensor that is disabled leaves an entirely empty call list.
    bool SensorEnabled() override { return enabled; }
    void DisableDataCapture() override { Note("DisableDataCapture"); }
    void EnableDataCapture() override { Note("EnableDataCapture"); }
    void BeginCameraBatchSetting() override { Note("BeginCameraBatchSetting"); }
    void EndCameraBatchSetting(bool reset) override { Note("EndCameraBatchSetting", reset); }
    void ClearCacheBuffer() override { Note("ClearCacheBuffer"); }
    void SetScanSolution(double step) override { Note("SetScanSolution", step); }
    // Start x -40, start z 10, width 80 and height 60, so the range covers x from -40 to 40 and z
    // from 10 to 70.
    Rectangle FullRangeWindow() override {
        Note("FullRangeWindow");
        return {-40.0, 10.0, 80.0, 60.0};
    }
    // The call is noted before the answer is given, so a refused mode shows up in the list too.
    bool SetCameraImageMode(ImageMode mode, const Rectangle& w) override {
        Note("SetCameraImageMode", static_cast<int>(mode), std::get<0>(w), std::get<1>(w), std::get<2>(w),
             std::get<3>(w));
        return accept_image_mode;
    }
    bool SetAlignmentParms(const std::array<double, 6>& p) override {
        Note("SetAlignmentParms", p[0], p[1], p[2], p[3], p[4], p[5]);
        return accept_alignment;
    }
    void ResetPendingFrames() override { Note("ResetPendingFrames"); }
    void SetFpgaParam() override { Note("SetFpgaParam"); }
    // The corners of the full range as x and z pairs: (-40, 10), (40, 10), (40, 70) and (-40, 70).
    std::array<double, 8> CurrentMeasure() override {
        Note("CurrentMeasure");
        return {-40.0, 10.0, 40.0, 10.0, 40.0, 70.0, -40.0, 70.0};
    }
    double SensorsYOffset() override {
        Note("SensorsYOffset");
        return 2.5;
    }
    std::pair<std::int32_t, std::int32_t> CameraImageSize() override {
        Note("CameraImageSize");
        return image_size;
    }
};

const char* const kForwardedRoiStepGuid = "4D617C6B-FC30-4E7C-A20A-791C71106308";
// Matches the entry RoiStep stores for sensor "A", the sensor under test.
const char* const kOwnAlignment = "SetAlignmentParms 1 2 3 0.5 0.25 0.125";
const char* const kZeroAlignment = "SetAlignmentParms 0 0 0 0 0 0";

// A region step as the main sensor forwards it to sensor "A".
command::ScanROIForAssistCmd RoiStep(std::int32_t step, const std::string& active, bool subSampled) {
    command::ScanROIForAssistCmd cmd(kForwardedRoiStepGuid);
    cmd.run_time_guid = "RUN-ROI";
    cmd.active_device_id = active;
    cmd.roi_operation_type = step;
    cmd.is_sub_sampling = subSampled;
    // The two spacings differ so that the recorded call tells which was taken: step 1 uses 0.05,
    // the steps after it 0.1.
    cmd.init_point_space = 0.05;
    cmd.cur_point_space = 0.1;
    // Edited: x start -10, z start 20, field of view 30, range 25.
    cmd.roi_values.values = {30.0f,  0.2f,   80.0f, 25.0f, 0.2f,  60.0f,
                             -10.0f, -40.0f, 40.0f, 20.0f, 10.0f, 70.0f};
    // To return to: x start -20, z start 15, x range 50, z range 40.
    cmd.roi_for_cancel.roi_is_valid = true;
    // The window is read from places 6, 9, 0 and 3, here -20, 15, 50 and 40. The edited region
    // uses the same places with other numbers, so taking the wrong region shows in the call.
    cmd.roi_for_cancel.values = {50.0, 0.2, 80.0, 40.0, 0.2, 60.0, -20.0, -40.0, 40.0, 15.0, 10.0, 70.0};
    cmd.alignment["A"] = {1.0, 2.0, 3.0, 0.5, 0.25, 0.125};
    // Would show up as nines in the call if the alignment of the wrong sensor were taken.
    cmd.alignment["B"] = {9.0, 9.0, 9.0, 9.0, 9.0, 9.0};
    return cmd;
}

// Capture off and the batch opened, the middle calls, then the common tail;
// a step that moves the window reads the whole range first.
std::vector<std::string> RoiSteps(std::vector<std::string> middle) {
    std::vector<std::string> calls;
    // An empty middle stands for a step that leaves the window alone: the list is then nine calls
    // long and starts with DisableDataCapture.
    if (!middle.empty()) {
        calls.emplace_back("FullRangeWindow");
    }
    calls.insert(calls.end(), {"DisableDataCapture", "BeginCameraBatchSetting"});
    calls.insert(calls.end(), middle.begin(), middle.end());
    // Range, offset and image size are read while the batch is still open, after the window is
    // set.
    for (const char* call : {"SetFpgaParam", "CurrentMeasure", "SensorsYOffset", "CameraImageSize",
                             "EndCameraBatchSetting 1", "ClearCacheBuffer", "EnableDataCapture"}) {
        calls.emplace_back(call);
    }
    return calls;
}

class ScanRoiAssistControlTest : public testing::GeometryAssistTest {
protected:
    Json::Value AnswerTo(const command::ScanROIForAssistCmd& cmd) {
        return AnswerOn<AssistScanRoiVekVisitor>(cmd, recorder_);
    }

    // One recorder serves all cases of a test unless the test replaces it, so its calls are
    // cleared before each case.
    std::shared_ptr<RoiCallRecorder> recorder_ = std::make_shared<RoiCallRecorder>();
};

TEST_F(ScanRoiAssistControlTest, EachStepSetsTheWindowInOrderAndTheMainSensorReadsTheAnswer) {
    struct Case {
        std::int32_t step;
        const char* active;
        bool sub_sampled;
        std::vector<std::string> calls;
    };
    // Step 1 shows the whole range with zero alignment, step 2 goes back to the region for cancel,
    // step 3 takes the edited region and step 4 the whole range again. Mode 2 is used in step 2 of
    // a sub-sampled sensor alone, and pending frames are reset in steps 3 and 4 of the edited
    // sensor alone.
    const Case cases[] = {
        // The edited sensor.
        {1, "A", false,
         RoiSteps({"SetScanSolution 0.05", "SetCameraImageMode 1 -40 10 80 60", kZeroAlignment})},
        {2, "A", true, RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 2 -20 15 50 40", kOwnAlignment})},
        {2, "A", false,
         RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 1 -20 15 50 40", kOwnAlignment})},
        {3, "A", false,
         RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 1 -10 20 30 25", kOwnAlignment,
                   "ResetPendingFrames"})},
        {4, "A", true,
         RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 1 -40 10 80 60", kOwnAlignment,
                   "ResetPendingFrames"})},
        // Another sensor that runs sub-sampled follows with its whole range.
        {1, "B", true, RoiSteps({"SetScanSolution 0.05", "SetCameraImageMode 1 -40 10 80 60"})},
        {2, "B", true, RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 2 -40 10 80 60", kOwnAlignment})},
        {3, "B", true, RoiSteps({})},
        {4, "B", true, RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 1 -40 10 80 60"})},
        // One that does not only reports its unchanged range.
        {1, "B", false, RoiSteps({})},
        {2, "B", false, RoiSteps({})},
        {4, "B", false, RoiSteps({})},
        // The edited sensor is named by its whole id.
        {3, "AB", false, RoiSteps({})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE("step " + std::to_string(test.step) + " active " + test.active +
                     (test.sub_sampled ? " sub-sampled" : ""));
        recorder_->calls.clear();
        const Json::Value answer = AnswerTo(RoiStep(test.step, test.active, test.sub_sampled));
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(recorder_->calls, test.calls);

        const Json::Value result = Extension(answer);
        // The mark is written for a step that was not carried out, so its absence means the
        // numbers are real.
        EXPECT_FALSE(result.isMember("vek_result"));
        EXPECT_FALSE(result.isMember("action_type"));
        const auto read = RoiAssistResult::Read(result);
        ASSERT_TRUE(read.has_value()) << result;
        // The z of the third corner, start 10 plus height 60.
        EXPECT_EQ(read->measure[5], 70.0);
        EXPECT_EQ(read->image_size, std::make_pair(1280, 512));
        EXPECT_EQ(read->y_offset, 2.5);
    }
}

TEST_F(ScanRoiAssistControlTest, ADisabledSensorOrAnUnknownStepChangesNothingAndMarksItsZeros) {
    struct Case {
        const char* what;
        bool enabled;
        std::int32_t step;
    };
    // The steps run from 1 to 4, so 0 and 5 lie just outside at either end.
    const Case cases[] = {{"disabled", false, 3}, {"step 0", true, 0}, {"step 5", true, 5}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        recorder_->enabled = test.enabled;
        const Json::Value answer = AnswerTo(RoiStep(test.step, "A", true));
        // The answer itself counts as a success; that nothing was done is told by the mark in its
        // extension.
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_TRUE(recorder_->calls.empty());
        const Json::Value result = Extension(answer);
        // The presence is checked first because jsoncpp reads a missing member as null, and null
        // as false.
        ASSERT_TRUE(result.isMember("vek_result")) << result;
        EXPECT_FALSE(result["vek_result"].asBool());
        const auto read = RoiAssistResult::Read(result);
        ASSERT_TRUE(read.has_value()) << result;
        EXPECT_EQ(read->measure, setting::MeasurementAreaSetting{});
        EXPECT_EQ(read->image_size, std::make_pair(0, 0));
    }
    recorder_->enabled = true;
}

TEST_F(ScanRoiAssistControlTest, AMissingAlignmentEntryKeepsTheStoredAlignment) {
    command::ScanROIForAssistCmd cmd = RoiStep(3, "A", false);
    // The entry of "B" stays in the command and must not be used in its place.
    cmd.alignment.erase("A");
    const Json::Value answer = AnswerTo(cmd);
    EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
    // The usual list of step 3 without the alignment call; the window is still set and the pending
    // frames reset.
    EXPECT_EQ(recorder_->calls,
              RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 1 -10 20 30 25", "ResetPendingFrames"}));
}

// The edited window goes to the camera as it comes, whatever its size or
// place; the reconstruction decides whether it can take it.
TEST_F(ScanRoiAssistControlTest, TheEditedWindowGoesToTheCameraAsItComes) {
    // In the second case the window starts at x 20 and is 30 wide, so it ends at 50, past the
    // right end of the range at 40.
    const struct {
        const char* what;
        std::function<void(command::ScanROIForAssistCmd&)> change;
    } cases[] = {
        {"field of view 0.1", [](auto& cmd) { cmd.roi_values.values[0] = 0.1f; }},
        {"window beyond the measuring range", [](auto& cmd) { cmd.roi_values.values[6] = 20.0f; }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        command::ScanROIForAssistCmd cmd = RoiStep(3, "A", false);
        test.change(cmd);
        const Json::Value answer = AnswerTo(cmd);
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        const auto& v = cmd.roi_values.values;
        std::ostringstream expected;
        // The places of the region in the order of the call: x start, z start, width, height.
        // Default stream precision prints 0.1f as 0.1.
        expected << "SetCameraImageMode 1 " << v[6] << " " << v[9] << " " << v[0] << " " << v[3];
        EXPECT_NE(std::find(recorder_->calls.begin(), recorder_->calls.end(), expected.str()),
                  recorder_->calls.end())
            << expected.str();
    }
}

// The region to return to is taken whatever its validity flag says: after a
// reset it holds the full area, marked not valid.
TEST_F(ScanRoiAssistControlTest, StepTwoReturnsToTheForwardedRegionAlsoWhenItIsNotMarkedValid) {
    const struct {
        bool sub_sampled;
        const char* mode_call;
    } cases[] = {{false, "SetCameraImageMode 1 -20 15 50 40"}, {true, "SetCameraImageMode 2 -20 15 50 40"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.sub_sampled ? "sub-sampled" : "not sub-sampled");
        recorder_->calls.clear();
        command::ScanROIForAssistCmd cmd = RoiStep(2, "A", test.sub_sampled);
        // Only the flag changes; the numbers of the region stay and are what the expected call
        // shows.
        cmd.roi_for_cancel.roi_is_valid = false;
        const Json::Value answer = AnswerTo(cmd);
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(recorder_->calls, RoiSteps({"SetScanSolution 0.1", test.mode_call, kOwnAlignment}));
        EXPECT_FALSE(Extension(answer).isMember("vek_result"));
    }
}

TEST_F(ScanRoiAssistControlTest, AnUnusableSpacingIsRefusedBeforeCaptureStops) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::int32_t step;
        std::function<void(command::ScanROIForAssistCmd&)> spoil;
    };
    // Each case spoils the spacing its own step reads, the current one for step 4 and the initial
    // one for step 1.
    const Case cases[] = {
        {"zero spacing", 4, [](auto& cmd) { cmd.cur_point_space = 0.0; }},
        {"initial spacing not a number", 1, [nan](auto& cmd) { cmd.init_point_space = nan; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        command::ScanROIForAssistCmd cmd = RoiStep(test.step, "A", false);
        test.spoil(cmd);
        EXPECT_EQ((AnswerCountOnceDropped<AssistScanRoiVekVisitor>(cmd, recorder_)), 0u);
        // Reading the range is the one call allowed before the refusal; a DisableDataCapture in
        // the list would fail here.
        for (const std::string& call : recorder_->calls) {
            EXPECT_EQ(call, "FullRangeWindow");
        }
    }
}

TEST_F(ScanRoiAssistControlTest, AFailingCallStillClosesTheBatchAndRestartsCapture) {
    struct Case {
        const char* what;
        std::function<void(RoiCallRecorder&)> spoil;
    };
    // Two calls that report a refusal and one that throws, at different depths of the step, have
    // to end in the same two closing calls.
    const Case cases[] = {
        {"image mode refused", [](RoiCallRecorder& r) { r.accept_image_mode = false; }},
        {"alignment refused", [](RoiCallRecorder& r) { r.accept_alignment = false; }},
        {"throw while programming", [](RoiCallRecorder& r) { r.throw_at = "SetFpgaParam"; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new recorder for each case, since the spoiled setting would otherwise last into the
        // next one.
        recorder_ = std::make_shared<RoiCallRecorder>();
        test.spoil(*recorder_);
        EXPECT_EQ((AnswerCountOnceDropped<AssistScanRoiVekVisitor>(RoiStep(4, "A", false), recorder_)), 0u);
        // Stops the test on a short list, where size minus 2 would wrap around to a huge index.
        ASSERT_GE(recorder_->calls.size(), 2u);
        // These two calls are neighbours only after a failure; in a step that succeeds,
        // ClearCacheBuffer lies between them.
        EXPECT_EQ(recorder_->calls[recorder_->calls.size() - 2], "EndCameraBatchSetting 1");
        EXPECT_EQ(recorder_->calls.back(), "EnableDataCapture");
    }
}

// A camera that reports no image size (below 0) fails the step after the
// window is set: no wrapped size reaches the main sensor.
TEST_F(ScanRoiAssistControlTest, ACameraWithoutAnImageSizeFailsTheStep) {
    // One negative side is enough, even with a usable 512 beside it.
    recorder_->image_size = {-1, 512};
    EXPECT_EQ((AnswerCountOnceDropped<AssistScanRoiVekVisitor>(RoiStep(4, "A", false), recorder_)), 0u);
    // The list is that of a complete step 4, ClearCacheBuffer included: the camera keeps the new
    // window and capture runs again, though no answer is sent.
    EXPECT_EQ(recorder_->calls, RoiSteps({"SetScanSolution 0.1", "SetCameraImageMode 1 -40 10 80 60",
                                          kOwnAlignment, "ResetPendingFrames"}));
}

}  // namespace
}  // namespace Quorvane::route
