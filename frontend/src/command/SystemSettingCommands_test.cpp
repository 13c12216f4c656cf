// Start-up, SDK server, profile display, statistics pin and reset commands:
// what the GUI step reports is what the sensor answered, never what was sent.

#include "command/SystemSettingCommands.h"

#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using Events = std::vector<std::string>;

class SystemSettingSteps : public ::testing::Test {
protected:
    testing::CommandFamilyScope scope_;
};

Json::Value SdkReply(bool server, bool scan, bool measure, unsigned control, unsigned data, unsigned notify) {
    Json::Value reply(Json::objectValue);
    reply["sdk_server_enable"] = server;
    reply["sdk_scan_data_enable"] = scan;
    reply["sdk_measure_data_enable"] = measure;
    reply["sdk_server_ctrl_port"] = control;
    reply["sdk_server_data_port"] = data;
    reply["sdk_server_notify_port"] = notify;
    return reply;
}

TEST_F(SystemSettingSteps, SdkServerReportsTheAnsweredSettingsOnly) {
    SdkServerSettingCmd defaults;
    Json::Value request(Json::objectValue);
    ASSERT_TRUE(defaults.ConvertToJsonValue(request));
    EXPECT_EQ(request["sdk_server_enable"], false);
    EXPECT_EQ(request["sdk_scan_data_enable"], false);
    EXPECT_EQ(request["sdk_measure_data_enable"], false);
    EXPECT_EQ(request["sdk_server_ctrl_port"].asUInt(), 60001u);
    EXPECT_EQ(request["sdk_server_data_port"].asUInt(), 60002u);
    EXPECT_EQ(request["sdk_server_notify_port"].asUInt(), 60003u);

    Json::Value wrongPort = SdkReply(true, true, false, 1, 2, 3);
    wrongPort["sdk_server_data_port"] = -2;
    Json::Value missing = SdkReply(true, true, false, 1, 2, 3);
    missing.removeMember("sdk_measure_data_enable");
    struct SdkCase {
        const char* name;
        std::string reply;
        Events expected;
    };
    const std::vector<SdkCase> cases{
        {"answer",
         utility::JsonToStdString(SdkReply(true, true, false, 10061, 10062, 10063)),
         {"SdkServerEnableStateNotify 1 1 0 10061 10062 10063", "unsaved", "SensorParamChanged"}},
        {"not json", "{", {}},
        {"negative port", utility::JsonToStdString(wrongPort), {"LogMsg"}},
        {"missing flag", utility::JsonToStdString(missing), {"LogMsg"}},
    };
    for (const SdkCase& row : cases) {
        SCOPED_TRACE(row.name);
        scope_.models.trace->Clear();
        SdkServerSettingCmd command;
        testing::AnswerCommand(command, row.reply);
        Events events = scope_.Events();
        for (std::string& event : events) {
            if (event.rfind("LogMsg", 0) == 0) {
                event = "LogMsg";
            }
        }
        EXPECT_EQ(events, row.expected);
        EXPECT_EQ(command.GetLastStep(), FINISHED);
    }
}

TEST_F(SystemSettingSteps, StartupRuningReportsTheAnsweredFlag) {
    StartupRuningCmd command;
    command.SetRuningStartUp(false);
    testing::AnswerCommand(command, "{\"runing_start_up\": true}");
    EXPECT_EQ(scope_.Events(), (Events{"UpdataStartupRuningState true", "unsaved", "SensorParamChanged"}));

    scope_.models.trace->Clear();
    StartupRuningCmd unanswered;
    unanswered.SetRuningStartUp(true);
    testing::AnswerCommand(unanswered, "{\"runing_start_up\": \"yes\"}");
    const Events events = scope_.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("\"runing_start_up\""), std::string::npos);
}

TEST_F(SystemSettingSteps, ShowProfileAndPinApplyOnlyWhatTheSensorConfirmed) {
    ShowProfileCmd show;
    show.SetProfile(1, "top", true);
    Json::Value request(Json::objectValue);
    ASSERT_TRUE(show.ConvertToJsonValue(request));
    EXPECT_EQ(request["profile_type"], 1u);
    EXPECT_EQ(request["profile_name"], "top");
    EXPECT_EQ(request["profile_show"], true);
    testing::AnswerCommand(show, "{\"project_info\": \"{\\\"00000000\\\": {}}\"}");
    EXPECT_EQ(scope_.Events(), (Events{"profile show control", "UpdateProfileShowControlInfo"}));

    scope_.models.trace->Clear();
    scope_.models.accept_profile_show_control = false;
    ShowProfileCmd rejected;
    testing::AnswerCommand(rejected, "{\"project_info\": \"{}\"}");
    EXPECT_EQ(scope_.Events(), (Events{"profile show control"}));

    for (const bool pinned : {false, true}) {
        scope_.models.trace->Clear();
        StatisticsParamsPinCmd pin;
        testing::AnswerCommand(
            pin, std::string("{\"tool_param_pin_result\": ") + (pinned ? "true" : "false") + "}");
        EXPECT_EQ(scope_.Events(), (pinned ? Events{"unsaved", "SensorParamChanged"} : Events{}));
    }
}

TEST_F(SystemSettingSteps, PinReadsItsRequestFormAndKeepsTheGuidsItRead) {
    StatisticsParamsPinCmd pin;
    Json::Value request(Json::objectValue);
    request["guid"] = StatisticsParamsPinCmd::kGuid;
    request["tool_runtime_guid"] = "tool";
    request["tool_param_runtime_guid"] = "param";
    EXPECT_FALSE(pin.ConvertFromJsonValue(request));
    EXPECT_EQ(pin.GetToolRunTimeGuid(), "tool");
    EXPECT_EQ(pin.GetParamRunTimeGuid(), "param");
    request["tool_param_pin"] = true;
    EXPECT_TRUE(pin.ConvertFromJsonValue(request));
    EXPECT_TRUE(pin.GetPin());
}

TEST_F(SystemSettingSteps, ResetCommandStateFinishesOnAnyAnswer) {
    ResetCommandStateCmd reset;
    Json::Value request(Json::objectValue);
    ASSERT_TRUE(reset.ConvertToJsonValue(request));
    EXPECT_EQ(request["cmd_state_str"], "");
    testing::AnswerCommand(reset, "{}");
    EXPECT_EQ(reset.GetLastStep(), FINISHED);
    EXPECT_TRUE(scope_.Events().empty());
}

}  // namespace
}  // namespace Quorvane::command
