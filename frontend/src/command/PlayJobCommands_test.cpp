// Play, job-state, scan-mode, motion-calibration and matrix commands against
// recording models: signal order, the primitive rule and replies that
// cannot be read.

#include "command/PlayJobCommands.h"

#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using Events = std::vector<std::string>;

const std::string kJobStateGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
const std::string kScanModeGuid = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
const std::string kPlayGuid = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
const std::string kMotionGuid = "D5F81306-2F3A-4E5B-805C-8E4000A8D99B";
const std::string kMatrixGuid = "A862C6D8-3D8E-4CC3-BE63-8B532784698A";

std::string Object(const std::string& key, const Json::Value& value) {
    Json::Value reply(Json::objectValue);
    reply[key] = value;
    return utility::JsonToStdString(reply);
}

class PlayJobSteps : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& guid : {kJobStateGuid, kScanModeGuid, kMatrixGuid}) {
            scope_.models.AddScanModel(guid);
        }
        scope_.models.AddGlobalModel(kPlayGuid);
        scope_.models.AddGlobalModel(kMotionGuid);
    }
    testing::CommandFamilyScope scope_;
};

TEST_F(PlayJobSteps, JobStateSignalsInOrderForStates4And3And1) {
    struct JobCase {
        std::int32_t state;
        std::int32_t scan_mode;
        Events expected;
    };
    const std::string update = "UpdateProjectSetting " + kJobStateGuid;
    const std::string scan = "UpdateScanSetting " + kJobStateGuid;
    const std::vector<JobCase> cases{
        {4,
         1,
         {update, "NotifyActiveToolRuntimeGuid '' true", "ShowToolPrimitives true", scan,
          "SensorParamChanged"}},
        {4,
         0,
         {update, "NotifyActiveToolRuntimeGuid '' true", "ShowToolPrimitives false", scan,
          "SensorParamChanged"}},
        {3, 2, {update, "ShowToolPrimitives false", scan, "SensorParamChanged"}},
        {1, 2, {update, "ShowToolPrimitives true", scan, "SensorParamChanged"}},
        {5, 1, {update, "ShowToolPrimitives true", scan, "SensorParamChanged"}},
        {0,
         1,
         {update, "NotifyActiveToolRuntimeGuid '' true", "ShowToolPrimitives true", scan,
          "SensorParamChanged"}},
    };
    for (const JobCase& row : cases) {
        SCOPED_TRACE(row.state);
        scope_.models.job_state = row.state;
        scope_.models.scan_mode = row.scan_mode;
        JobStateCmd command;
        command.SetJobState("{\"value\": 0}");
        testing::AnswerCommand(command,
                               Object("job_state_str", "{\"value\": " + std::to_string(row.state) + "}"));
        Events emitted;
        for (const std::string& event : scope_.Events()) {
            if (event.rfind("convert", 0) != 0 && event.rfind("update ", 0) != 0 && event != "unsaved") {
                emitted.push_back(event);
            }
        }
        EXPECT_EQ(emitted, row.expected);
        EXPECT_EQ(scope_.models.scan_models[kJobStateGuid]->last["value"], row.state);
        EXPECT_TRUE(scope_.models.saved) << "a page switch changes nothing to save";
        scope_.models.trace->Clear();
    }
}

TEST_F(PlayJobSteps, JobStateReportsNothingWithoutAReadableReply) {
    for (const std::string& reply :
         {std::string("not json"), std::string("{}"), Object("job_state_str", 3)}) {
        SCOPED_TRACE(reply);
        JobStateCmd command;
        command.SetJobState("{\"value\": 3}");
        testing::AnswerCommand(command, reply);
        EXPECT_EQ(command.GetLastStep(), FINISHED);
        for (const std::string& event : scope_.Events()) {
            EXPECT_EQ(event.rfind("LogMsg", 0), 0u) << event;
        }
        EXPECT_TRUE(scope_.models.saved);
        scope_.models.trace->Clear();
    }
}

TEST_F(PlayJobSteps, PlayStateAppliesTheAnswerAndAPublishedStateButNeverTheSentText) {
    PlayStateCmd answered;
    answered.SetPlayState("{\"value\": \"sent\"}");
    testing::AnswerCommand(answered, Object("play_state_str", "{\"value\": \"sensor\"}"));
    EXPECT_EQ(scope_.Events(),
              (Events{"convert " + kPlayGuid, "update " + kPlayGuid, "UpdateProjectSetting " + kPlayGuid}));
    EXPECT_EQ(scope_.models.global_models[kPlayGuid]->last["value"], "sensor");

    scope_.models.trace->Clear();
    PlayStateCmd unanswered;
    unanswered.SetPlayState("{\"value\": \"sent\"}");
    testing::AnswerCommand(unanswered, "{\"run_time_guid\": \"r\"}");
    const Events afterUnanswered = scope_.Events();
    EXPECT_FALSE(std::any_of(afterUnanswered.begin(), afterUnanswered.end(),
                             [](const std::string& event) { return event.rfind("convert", 0) == 0; }));

    scope_.models.trace->Clear();
    PlayStateCmd published;
    published.AppendStep(NET_SUB);
    published.SetReplyText(
        std::make_shared<std::string>(Object("play_state_str", "{\"value\": \"published\"}")));
    published.RunLogic();
    ASSERT_TRUE(published.IsNeedUpdateUI());
    published.UpdateUI();
    EXPECT_EQ(scope_.models.global_models[kPlayGuid]->last["value"], "published");
    EXPECT_EQ(published.GetLastStep(), FINISHED);
}

TEST_F(PlayJobSteps, ScanModeWalksItsModelsWithThePrimitiveRuleAndAppliesTheShowSetting) {
    scope_.models.scan_mode = 2;
    Json::Value reply(Json::objectValue);
    reply["scan_model_str"] = "{}";
    reply["parameter_serialize_string"] =
        "{\"models\": [{\"guid\": \"" + kScanModeGuid + "\"}, {\"guid\": \"" + kMatrixGuid + "\"}]}";
    reply["show_setting_serialize_string"] = "{\"a\": 1}";
    ScanModelCmd command;
    testing::AnswerCommand(command, utility::JsonToStdString(reply));
    Events emitted;
    for (const std::string& event : scope_.Events()) {
        if (event.rfind("convert", 0) != 0 && event.rfind("update ", 0) != 0 && event != "unsaved") {
            emitted.push_back(event);
        }
    }
    EXPECT_EQ(emitted,
              (Events{"UpdateScanSetting " + kScanModeGuid, "ShowToolPrimitives true",
                      "UpdateScanSetting " + kMatrixGuid, "ShowToolPrimitives true", "SensorParamChanged",
                      "profile show control", "UpdateProfileShowControlInfo"}));

    // Without "models" the show setting still applies; rejected switches emit nothing.
    scope_.models.trace->Clear();
    scope_.models.accept_profile_show_control = false;
    reply["parameter_serialize_string"] = "{}";
    ScanModelCmd second;
    testing::AnswerCommand(second, utility::JsonToStdString(reply));
    EXPECT_EQ(scope_.Events(), (Events{"profile show control"}));
}

TEST_F(PlayJobSteps, MotionCalibrationDefaultsAndPulseCount) {
    MotionCalibrationCmd defaults;
    Json::Value request(Json::objectValue);
    ASSERT_TRUE(defaults.ConvertToJsonValue(request));
    const Json::Value& info = request["cmd_info"];
    EXPECT_EQ(info["modify_type"], -1);
    EXPECT_EQ(info["global_setting"], true);
    EXPECT_EQ(info["resolution"], 0.0);
    EXPECT_EQ(info["speed"], 0.0);
    EXPECT_EQ(info["reset_pulse_count"], false);
    EXPECT_EQ(info["cal_pulse_count"], false);

    struct PulseCase {
        const char* name;
        std::string reply;
        Events tail;
    };
    const std::string text = "{\"models\": [], \"global_model\": {\"value\": 1}}";
    Json::Value withCount(Json::objectValue);
    withCount["param_ser_str"] = text;
    withCount["pulse_count"] = Json::Int64(123456789012LL);
    const std::vector<PulseCase> cases{
        {"without pulse count", Object("param_ser_str", text), {"SensorParamChanged", "MotionPulseCount 0"}},
        {"with pulse count",
         utility::JsonToStdString(withCount),
         {"SensorParamChanged", "MotionPulseCount 123456789012"}},
        {"without global model",
         Object("param_ser_str", "{\"models\": []}"),
         {"convert " + kMotionGuid, "update " + kMotionGuid}},
    };
    for (const PulseCase& row : cases) {
        SCOPED_TRACE(row.name);
        scope_.models.trace->Clear();
        MotionCalibrationCmd command;
        testing::AnswerCommand(command, row.reply);
        const Events events = scope_.Events();
        ASSERT_GE(events.size(), row.tail.size());
        EXPECT_EQ(Events(events.end() - static_cast<std::ptrdiff_t>(row.tail.size()), events.end()),
                  row.tail);
    }
}

TEST_F(PlayJobSteps, MatrixEditRebuildsTheJobViewsInOrder) {
    scope_.models.tools = {{"second", "", "g2", "", 2, 0}, {"first", "", "g1", "", 1, 0}};
    scope_.models.active_device_id = "00000000";
    scope_.models.job_state = 1;
    scope_.models.scan_mode = 1;
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed);
        scope_.models.trace->Clear();
        Json::Value reply(Json::objectValue);
        reply["job_serialize_string"] = "{\"version\": \"2.6.0.1\"}";
        reply["parameter_serialize_string"] = "{}";
        reply["is_remove_job"] = removed;
        MatrixEditCmd command;
        testing::AnswerCommand(command, utility::JsonToStdString(reply));
        Events expected{"project image",
                        "RefreshFromJob",
                        "ClearProfileData",
                        "ClearImageData",
                        "ClearToolPrimitives",
                        "NotifyActiveToolRuntimeGuid '' true",
                        "UpdateAllToolList first second",
                        "UpdateToolOutputInfo",
                        "UpdateDeviceList",
                        "SwitchDeviceByID 00000000",
                        "UpdateProfileShowControlInfo",
                        "ShowToolPrimitives true",
                        "unsaved",
                        "SensorParamChanged"};
        if (!removed) {
            expected.push_back("JobNotRemoved");
        }
        expected.push_back("UpdateScanSetting " + kMatrixGuid);
        EXPECT_EQ(scope_.Events(), expected);
    }
    // A job text that does not parse leaves only the last signal.
    scope_.models.trace->Clear();
    MatrixEditCmd broken;
    testing::AnswerCommand(broken, Object("job_serialize_string", "{broken"));
    EXPECT_EQ(scope_.Events(), (Events{"UpdateScanSetting " + kMatrixGuid}));
}

TEST(PlayJobWithoutModels, StepsFinishWithoutTheirModules) {
    testing::CommandFamilyScope scope(
        testing::RecordingModelsScope::Parts{false, false, false, false, false});
    JobStateCmd job;
    testing::AnswerCommand(job, Object("job_state_str", "{\"value\": 3}"));
    MatrixEditCmd matrix;
    testing::AnswerCommand(matrix, Object("job_serialize_string", "{}"));
    PlayStateCmd play;
    testing::AnswerCommand(play, Object("play_state_str", "{}"));
    for (const VekCommand* command : std::initializer_list<const VekCommand*>{&job, &matrix, &play}) {
        EXPECT_EQ(command->GetLastStep(), FINISHED) << command->GetName();
        EXPECT_FALSE(command->IsNeedUpdateUI());
    }
    EXPECT_TRUE(scope.Events().empty());
}

}  // namespace
}  // namespace Quorvane::command
