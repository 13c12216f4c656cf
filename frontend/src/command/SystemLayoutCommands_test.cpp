// Layout, assist conversion, recovery, network address and upgrade
// commands: requests, the layout chain, the notices and the answers that
// must not be shown as success.

#include "command/SystemLayoutCommands.h"

#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;
using Events = std::vector<std::string>;

const std::string kFinished = "SystemLayoutChangeNotify sensor has finished system layout change!";
const std::string kBegin = "SystemLayoutChangeNotify begin process added sensor...";
const std::string kSent = "SystemLayoutChangeNotify update command created and wait sensor response...";
const std::string kAnswered =
    "SystemLayoutChangeNotify sensor has recived update command and wait vek finsh...";

class LayoutSteps : public ::testing::Test {
protected:
    Events Signals() const {
        Events events;
        for (const std::string& event : scope_.Events()) {
            if (event != "unsaved") {
                events.push_back(event);
            }
        }
        return events;
    }
    testing::CommandFamilyScope scope_;
};

Json::Value AssistElement(const std::string& id, bool added, bool master, int row, int col, int masterIndex) {
    Json::Value element(Json::objectValue);
    element["device_id"] = id;
    element["is_added"] = added;
    element["is_master"] = master;
    element["row_index"] = row;
    element["col_index"] = col;
    element["master_index"] = masterIndex;
    return element;
}

TEST_F(LayoutSteps, LayoutRequestsWriteTheirKeys) {
    SystemLayoutCmd empty;
    Json::Value value(Json::objectValue);
    ASSERT_TRUE(empty.ConvertToJsonValue(value));
    EXPECT_TRUE(value["group_device_ids"].isArray());
    EXPECT_EQ(value["group_device_ids"].size(), 0u);

    SystemLayoutCmd filled;
    filled.SetLayout({"A", "B"}, true, "M");
    Json::Value filledValue(Json::objectValue);
    ASSERT_TRUE(filled.ConvertToJsonValue(filledValue));
    ASSERT_EQ(filledValue["group_device_ids"].size(), 2u);
    EXPECT_EQ(filledValue["group_device_ids"][1]["id"], "B");
    EXPECT_EQ(filledValue["master_info"]["existed"], true);
    EXPECT_EQ(filledValue["master_info"]["device_id"], "M");

    SystemLayoutForAssistCmd noAssists;
    Json::Value assistValue(Json::objectValue);
    ASSERT_TRUE(noAssists.ConvertToJsonValue(assistValue));
    EXPECT_FALSE(assistValue.isMember("assist_info"));

    // Its own reader widens the indexes with their sign.
    SystemLayoutForAssistCmd read;
    Json::Value request(Json::objectValue);
    request["master_info"]["existed"] = true;
    request["master_info"]["device_id"] = "M";
    request["assist_info"].append(AssistElement("S1", true, false, -1, 2, 0));
    ASSERT_TRUE(read.ConvertFromJsonValue(request));
    ASSERT_EQ(read.GetAssistSensors().size(), 1u);
    EXPECT_EQ(std::get<0>(std::get<2>(read.GetAssistSensors()[0])), static_cast<std::size_t>(-1));
    EXPECT_TRUE(read.GetMasterExisted());
    Json::Value written(Json::objectValue);
    ASSERT_TRUE(read.ConvertToJsonValue(written));
    EXPECT_EQ(written["assist_info"][0]["row_index"].asUInt64(), 18446744073709551615ULL);
    request["assist_info"][0]["row_index"] = "x";
    SystemLayoutForAssistCmd mistyped;
    EXPECT_FALSE(mistyped.ConvertFromJsonValue(request));
    EXPECT_TRUE(mistyped.GetAssistSensors().empty());
}

TEST_F(LayoutSteps, LayoutAnswersDecideTheChain) {
    struct LayoutCase {
        const char* name;
        Json::Value reply;
        Events expected;
    };
    Json::Value emptyAssists(Json::objectValue);
    emptyAssists["vek_result"] = true;
    emptyAssists["group_id"] = "G";
    emptyAssists["assist_info"] = Json::Value(Json::arrayValue);
    Json::Value three = emptyAssists;
    three["assist_info"].append(AssistElement("S0", false, false, 0, 0, 0));
    three["assist_info"].append(AssistElement("S1", true, true, 0, 1, 0));
    three["assist_info"].append(AssistElement("S2", true, false, 0, 2, 0));
    Json::Value refused(Json::objectValue);
    refused["vek_result"] = false;
    refused["group_id"] = "G";
    Json::Value plain(Json::objectValue);
    plain["vek_result"] = true;
    plain["group_id"] = "G";
    Json::Value noGroup(Json::objectValue);
    noGroup["vek_result"] = true;
    Json::Value badElement = three;
    badElement["assist_info"][2]["is_added"] = 1;
    const std::vector<LayoutCase> cases{
        {"empty assist list", emptyAssists, {kFinished, kFinished, "ApplyLayoutRequestNotify true"}},
        {"two added", three, {kFinished, kFinished, kBegin, "RequestMainSensorChangeToAssist G S1(m) S2 @0"}},
        {"refused", refused, {kFinished, "ApplyLayoutRequestNotify false"}},
        {"no assists", plain, {kFinished, "ApplyLayoutRequestNotify true"}},
        {"no group: no layout answer", noGroup, {}},
        {"mistyped element", badElement, {"LogMsg"}},
    };
    for (const LayoutCase& row : cases) {
        SCOPED_TRACE(row.name);
        scope_.models.trace->Clear();
        SystemLayoutCmd command;
        testing::AnswerCommand(command, utility::JsonToStdString(row.reply));
        Events events = Signals();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.front(), kSent);
        EXPECT_EQ(events[1], kAnswered);
        events.erase(events.begin(), events.begin() + 2);
        for (std::string& event : events) {
            if (event.rfind("LogMsg", 0) == 0) {
                event = "LogMsg";
            }
        }
        EXPECT_EQ(events, row.expected);
        EXPECT_EQ(command.GetLastStep(), FINISHED);
    }
}

TEST_F(LayoutSteps, AChainOfTwoEntriesCarriesTheDevicePrefix) {
    const AssistSensorEntries entries{{"S1", false, {0, 1, 0}}, {"S2", true, {0, 2, 0}}};
    MainSensorToAssistCmd first;
    first.SetChain("G", entries, 0);
    first.UpdateNoticePrefix();
    Json::Value request(Json::objectValue);
    ASSERT_TRUE(first.ConvertToJsonValue(request));
    EXPECT_EQ(request["group_id"], "G");
    EXPECT_EQ(request["device_id"], "S1");
    EXPECT_EQ(request["col_index"].asUInt64(), 1u);
    testing::AnswerCommand(first, "{\"vek_result\": true}");
    EXPECT_EQ(Signals(),
              (Events{"SystemLayoutChangeNotify [S1]update command created and wait sensor response...",
                      "SystemLayoutChangeNotify [S1]sensor has recived update command and wait vek finsh...",
                      "SystemLayoutChangeNotify [S1]sensor has finished system layout change!",
                      "SystemLayoutChangeNotify [S1]begin process added sensor...",
                      "RequestMainSensorChangeToAssist G S1 S2(m) @1"}));

    scope_.models.trace->Clear();
    MainSensorToAssistCmd second;
    second.SetChain("G", entries, 1);
    second.UpdateNoticePrefix();
    EXPECT_EQ(second.GetNoticePrefix(), "[S2]");
    testing::AnswerCommand(second, "{\"vek_result\": true}");
    const Events events = Signals();
    EXPECT_EQ(events.back(), "ApplyLayoutRequestNotify true");
    EXPECT_EQ(events[events.size() - 2],
              "SystemLayoutChangeNotify [S2]sensor has finished system layout change!");

    scope_.models.trace->Clear();
    MainSensorToAssistCmd failing;
    failing.SetChain("G", entries, 0);
    testing::AnswerCommand(failing, "{\"vek_result\": false}");
    EXPECT_EQ(Signals().back(), "ApplyLayoutRequestNotify false");
}

TEST_F(LayoutSteps, AnIndexBeyondTheEntriesIsNeverSentAndEndsTheChain) {
    MainSensorToAssistCmd command;
    command.SetChain("G", {{"S1", false, {0, 1, 0}}}, 1);
    command.RunLogic();
    EXPECT_EQ(command.GetLastStep(), FINISHED);
    EXPECT_TRUE(command.IsFailed());
    EXPECT_FALSE(command.IsNeedRunLogic());
    const Events events = Signals();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].rfind("LogMsg", 0), 0u);
    EXPECT_EQ(events[1], "ApplyLayoutRequestNotify false");
}

TEST_F(LayoutSteps, AssistLayoutRecoveryAndNetworkReportSuccessOnlyWithoutAnError) {
    SystemLayoutForAssistCmd assist;
    testing::AnswerCommand(assist, "{\"vek_result\": false}");
    EXPECT_EQ(Signals().back(), kFinished);

    const std::string errorReply =
        "{\"error\": {\"error_level\": 2, \"error_code\": 5, \"error_msg\": \"no accelerator\"}}";
    struct RecoverCase {
        std::string reply;
        bool shown;
    };
    for (const RecoverCase& row : std::vector<RecoverCase>{
             {"{}", true}, {errorReply, false}, {"x", false}, {"{\"error\": 3}", false}}) {
        SCOPED_TRACE(row.reply);
        scope_.models.trace->Clear();
        ExceptionAcceleratedSensorRecoverCmd recover;
        testing::AnswerCommand(recover, row.reply);
        const Events events = Signals();
        EXPECT_EQ(events.back() == "SystemLayoutChangeNotify sensor has finished restore!", row.shown);
        EXPECT_EQ(events.front(),
                  "SystemLayoutChangeNotify Restore command created and wait sensor response...");
    }

    struct NetworkCase {
        std::string reply;
        Events tail;
    };
    const std::vector<NetworkCase> networkCases{
        {"{}",
         {"SensorParamChanged", "MasterIpModifyNotify sensor has finished system Ip change!",
          "MasterIpModifyRequestNotify true"}},
        {errorReply, {"SensorParamChanged", "MasterIpModifyRequestNotify false"}},
        {"not json",
         {"MasterIpModifyNotify sensor has recived Ip modify command and wait vek finsh...",
          "SensorParamChanged"}},
    };
    for (const NetworkCase& row : networkCases) {
        SCOPED_TRACE(row.reply);
        scope_.models.trace->Clear();
        scope_.models.saved = true;
        ModifyNetWorkAddress network;
        network.SetAddress("static", "192.168.1.10", "255.255.255.0", "192.168.1.1");
        testing::AnswerCommand(network, row.reply);
        const Events events = Signals();
        ASSERT_GE(events.size(), row.tail.size());
        EXPECT_EQ(Events(events.end() - static_cast<std::ptrdiff_t>(row.tail.size()), events.end()),
                  row.tail);
        EXPECT_FALSE(scope_.models.saved);
        EXPECT_EQ(network.GetLastStep(), FINISHED);
    }
}

TEST_F(LayoutSteps, UpgradeAnswersActionsOneAndTwoOnly) {
    UpgradeCmd request;
    request.SetAction(UpgradeCmd::kStartUpgrade, true);
    Json::Value value(Json::objectValue);
    ASSERT_TRUE(request.ConvertToJsonValue(value));
    EXPECT_EQ(value["action_type"], 1);
    EXPECT_EQ(value["is_master_need_upgrade"], true);

    struct UpgradeCase {
        std::string reply;
        Events expected;
    };
    const std::vector<UpgradeCase> cases{
        {"{\"vek_result\": true, \"action_type\": 1}", {"UpgradeRequestNotify 1 1"}},
        {"{\"vek_result\": false, \"action_type\": 1}", {"UpgradeRequestNotify 0 1"}},
        {"{\"vek_result\": true, \"action_type\": 2}", {"UpgradeRequestNotify 1 2"}},
        {"{\"vek_result\": true, \"action_type\": 257}", {"LogMsg"}},
        {"{\"vek_result\": true, \"action_type\": 0}", {"LogMsg"}},
        {"{\"vek_result\": true}", {}},
        {"{\"action_type\": 1}", {}},
        {"{\"vek_result\": 1, \"action_type\": 1}", {"LogMsg"}},
    };
    for (const UpgradeCase& row : cases) {
        SCOPED_TRACE(row.reply);
        scope_.models.trace->Clear();
        UpgradeCmd command;
        testing::AnswerCommand(command, row.reply);
        Events events = Signals();
        for (std::string& event : events) {
            if (event.rfind("LogMsg", 0) == 0) {
                event = "LogMsg";
            }
        }
        EXPECT_EQ(events, row.expected);
    }
}

}  // namespace
}  // namespace Quorvane::command
