#include "Quorvane/route/assist/ScanAlignmentControlUsedInAssist.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/assist/ScanAlignmentAssistVekVisitor.h"
#include "Quorvane/route/geometry/GeometryAssistTestSupport.h"
#include "Quorvane/route/geometry/ScanAlignmentControl.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

// Notes every alignment call in order; throws at the call named throw_at.
class AlignmentCallRecorder final : public AlignmentAssistTarget, public testing::GeometryCallNotes {
public:
    bool enabled = true;
    std::shared_ptr<scan::ProfileData> profile;

    bool SensorEnabled() override { return enabled; }
    void DisableDataCapture() override { Note("DisableDataCapture"); }
    void EnableDataCapture() override { Note("EnableDataCapture"); }
    void BeginCameraBatchSetting() override { Note("BeginCameraBatchSetting"); }
    void EndCameraBatchSetting(bool reset) override { Note("EndCameraBatchSetting", reset); }
    void ClearCacheBuffer() override { Note("ClearCacheBuffer"); }
    void SetFpgaParam() override { Note("SetFpgaParam"); }
    void ClearAlignmentParams() override { Note("ClearAlignmentParams"); }
    void RefreshAlignmentParams() override { Note("RefreshAlignmentParams"); }
    bool SetAlignmentParms(const std::array<double, 6>& p) override {
        Note("SetAlignmentParms", p[0], p[1], p[2], p[3], p[4], p[5]);
        return true;
    }
    void SingleFrames(int tries) override { Note("SingleFrames", tries); }
    std::shared_ptr<scan::ProfileData> CopyCurrentProfile() override {
        Note("CopyCurrentProfile");
        return profile ? std::make_shared<scan::ProfileData>(*profile) : nullptr;
    }
    std::array<double, 8> CurrentMeasure() override {
        Note("CurrentMeasure");
        return {-40.0, 10.0, 40.0, 10.0, 40.0, 70.0, -40.0, 70.0};
    }
    double SensorsYOffset() override {
        Note("SensorsYOffset");
        return 2.5;
    }
};

const char* const kForwardedAlignmentGuid = "8E9FADA6-316A-488F-9C98-46C0960CC8F2";

// An alignment step as the main sensor forwards it to sensor "A".
command::ScanAlignmentForAssistCmd AlignmentStep(std::uint8_t action, bool calcResult = true) {
    command::ScanAlignmentForAssistCmd cmd(kForwardedAlignmentGuid);
    cmd.run_time_guid = "RUN-ALIGN";
    cmd.action = action;
    cmd.calc_result = calcResult;
    cmd.cal_params["A"] = {0.5, 1.5, -2.0};  // y angle, x and z shift
    cmd.cal_params["B"] = {9.0, 9.0, 9.0};
    return cmd;
}

// The camera rewritten in one batch and the cache flushed.
const std::vector<std::string> kRewrite{"BeginCameraBatchSetting", "SetFpgaParam", "ClearCacheBuffer",
                                        "EndCameraBatchSetting 1"};

std::vector<std::string> Joined(std::vector<std::string> head, const std::vector<std::string>& middle,
                                std::vector<std::string> tail) {
    head.insert(head.end(), middle.begin(), middle.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

class ScanAlignmentAssistControlTest : public testing::GeometryAssistTest {
protected:
    ScanAlignmentAssistControlTest() : main_layout_(testing::SensorLayout(true, "MAIN", {})) {
        std::get<3>(main_layout_)["A"] = {true, 1, 3, 0};  // row 1, column 3
    }

    Json::Value AnswerTo(const command::ScanAlignmentForAssistCmd& cmd) {
        return AnswerOn<ScanAlignmentAssistVekVisitor>(cmd, recorder_);
    }
    // What the main sensor reads from this answer.
    ScanAlignmentVekVisitor::AssistReadings MainReads(const Json::Value& answer) {
        return ScanAlignmentVekVisitor::ReadAssistAnswers({{"A", {true, answer["ext_str"].asString()}}},
                                                          main_layout_);
    }

    SensorLayoutInfoType main_layout_;
    std::shared_ptr<AlignmentCallRecorder> recorder_ = std::make_shared<AlignmentCallRecorder>();
};

TEST_F(ScanAlignmentAssistControlTest, EachStepRunsItsCallsInOrderAndTheMainSensorReadsTheRange) {
    const std::vector<std::string> measure{"CurrentMeasure", "SensorsYOffset"};
    struct Case {
        const char* what;
        command::ScanAlignmentForAssistCmd cmd;
        std::vector<std::string> calls;
        bool measured;
    };
    command::ScanAlignmentForAssistCmd withoutOwnEntry = AlignmentStep(3);
    withoutOwnEntry.cal_params.erase("A");
    const Case cases[] = {
        {"drop the alignment",
         AlignmentStep(1),
         {"BeginCameraBatchSetting", "ClearAlignmentParams", "SetFpgaParam", "ClearCacheBuffer",
          "EndCameraBatchSetting 1", "DisableDataCapture"},
         false},
        {"apply the computed alignment", AlignmentStep(3),
         Joined({"SetAlignmentParms 1.5 0 -2 0 0.5 0"}, kRewrite,
                {"CurrentMeasure", "SensorsYOffset", "DisableDataCapture"}),
         true},
        {"apply without an own entry", withoutOwnEntry,
         Joined({"RefreshAlignmentParams"}, kRewrite,
                {"CurrentMeasure", "SensorsYOffset", "DisableDataCapture"}),
         true},
        {"apply a failed computation", AlignmentStep(3, false),
         Joined({"RefreshAlignmentParams"}, kRewrite,
                {"CurrentMeasure", "SensorsYOffset", "EnableDataCapture"}),
         true},
        {"clear the alignment", AlignmentStep(4),
         Joined({"SetAlignmentParms 0 0 0 0 0 0"}, kRewrite,
                {"CurrentMeasure", "SensorsYOffset", "DisableDataCapture"}),
         true},
        {"single frame", AlignmentStep(5), {"SingleFrames 20", "EnableDataCapture"}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        const Json::Value answer = AnswerTo(test.cmd);
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(recorder_->calls, test.calls);
        const Json::Value result = Extension(answer);
        EXPECT_EQ(result["action_type"].asInt(), test.cmd.action);
        EXPECT_FALSE(result.isMember("cal_profile"));
        EXPECT_FALSE(result.isMember("vek_result"));
        EXPECT_EQ(result["cur_device_id"].asString(), "A");
        const auto read = MainReads(answer);
        if (test.measured) {
            ASSERT_EQ(read.measurement_areas.count("A"), 1u) << result;
            EXPECT_EQ(read.measurement_areas.at("A")[5], 70.0);
            EXPECT_EQ(read.y_offsets.at("A"), 2.5);
        } else {
            EXPECT_EQ(result["current_measure"][5].asDouble(), 0.0);
        }
    }
}

TEST_F(ScanAlignmentAssistControlTest, AProfileStepAnswersWithTheCapturedProfileOrMarksTheDefaultOne) {
    auto captured = std::make_shared<scan::ProfileData>();
    captured->resolution_z = 0.01;
    captured->x_begin = -20.0;
    captured->profile_data_x = {10, 20, 30};
    captured->profile_data_z = {100, -200, 300};
    struct Case {
        const char* what;
        std::shared_ptr<scan::ProfileData> profile;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"a frame came", captured, {"SingleFrames 20", "CopyCurrentProfile"}},
        {"no frame came", nullptr,
         Joined({"SingleFrames 20", "CopyCurrentProfile", "RefreshAlignmentParams"}, kRewrite,
                {"EnableDataCapture"})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        recorder_->profile = test.profile;
        const Json::Value answer = AnswerTo(AlignmentStep(2));
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(recorder_->calls, test.calls);
        const Json::Value result = Extension(answer);
        EXPECT_EQ(result["action_type"].asInt(), 2);
        EXPECT_FALSE(result.isMember("current_measure"));
        const auto read = MainReads(answer);
        ASSERT_EQ(read.profiles.count("A"), 1u) << result;
        const auto& profile = std::get<3>(read.profiles.at("A"));
        if (test.profile) {
            EXPECT_FALSE(result.isMember("vek_result"));
            EXPECT_EQ(profile->profile_data_z, test.profile->profile_data_z);
            EXPECT_EQ(profile->x_begin, -20.0);
        } else {
            // Lists left empty travel without their keys.
            EXPECT_FALSE(result["cal_profile"].isMember("profile_data_z"));
            ASSERT_TRUE(result.isMember("vek_result")) << result;
            EXPECT_FALSE(result["vek_result"].asBool());
        }
    }
    recorder_->profile.reset();
}

TEST_F(ScanAlignmentAssistControlTest, ADisabledSensorOrAnUnknownStepRunsNothingAndMarksItsZeros) {
    struct Case {
        const char* what;
        bool enabled;
        std::uint8_t action;
    };
    const Case cases[] = {{"disabled, profile step", false, 2}, {"disabled", false, 3}, {"step 6", true, 6}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        recorder_->calls.clear();
        recorder_->enabled = test.enabled;
        const Json::Value answer = AnswerTo(AlignmentStep(test.action));
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_TRUE(recorder_->calls.empty());
        const Json::Value result = Extension(answer);
        EXPECT_EQ(result["action_type"].asInt(), test.action);
        EXPECT_FALSE(result.isMember("cal_profile"));
        EXPECT_EQ(result["current_measure"].size(), 8u);
        EXPECT_EQ(result["current_measure"][0].asDouble(), 0.0);
        ASSERT_TRUE(result.isMember("vek_result")) << result;
        EXPECT_FALSE(result["vek_result"].asBool());
    }
    recorder_->enabled = true;
}

TEST_F(ScanAlignmentAssistControlTest, AFailingCallStillClosesTheBatchAndRestartsCapture) {
    struct Case {
        std::int32_t step;
        const char* failing;
    };
    const Case cases[] = {
        {3, "SetFpgaParam"}, {3, "CurrentMeasure"}, {1, "ClearAlignmentParams"}, {1, "ClearCacheBuffer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + c.failing);
        recorder_ = std::make_shared<AlignmentCallRecorder>();
        recorder_->throw_at = c.failing;
        EXPECT_EQ((AnswerCountOnceDropped<ScanAlignmentAssistVekVisitor>(AlignmentStep(c.step), recorder_)),
                  0u);
        ASSERT_FALSE(recorder_->calls.empty());
        EXPECT_EQ(recorder_->calls.back(), "EnableDataCapture");
        // The batch opened for the camera is closed again.
        int opened = 0;
        for (const std::string& call : recorder_->calls) {
            opened += call == "BeginCameraBatchSetting" ? 1 : call == "EndCameraBatchSetting 1" ? -1 : 0;
        }
        EXPECT_EQ(opened, 0);
    }
}

}  // namespace
}  // namespace Quorvane::route
