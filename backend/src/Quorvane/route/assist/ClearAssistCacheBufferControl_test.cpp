#include "Quorvane/route/assist/ClearAssistCacheBufferControl.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ClearMultiSyncCacheBufferVisitor.h"
#include "Quorvane/route/job_system/ShowProfileControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::HubMessage;

const char* const kClearCacheGuid = "A7519DBB-6EE0-4757-8975-C7B457CC39BC";
const char* const kMasterStateGuid = "48E6B20F-6407-4E9F-B322-C8E74AD9E41F";

Json::Value ClearCommand(const std::string& runTimeGuid, std::uint64_t stamp) {
    Json::Value cmd;
    cmd["guid"] = kClearCacheGuid;
    cmd["group"] = 10;
    cmd["name"] = "ClearAssistCacheBufferCmd";
    cmd["description"] = "ClearAssistCacheBufferCmd!";
    cmd["run_time_guid"] = runTimeGuid;
    cmd["master_time_stamp"] = Json::UInt64(stamp);
    return cmd;
}

// The settings and the controls of both sides of a main sensor "MAIN" with
// its assist sensor "A"; the synchronised run is live.
class ClearAssistCacheBufferControlTest : public ::testing::Test {
protected:
    ClearAssistCacheBufferControlTest()
        : main_layout_(testing::SensorLayout(true, "MAIN", {"A"})),
          assist_layout_(testing::SensorLayout(false, "A", {})),
          modules_(main_layout_, true) {
        RegisterRunTimeControls();
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.PlayState.play_state = 1;
    }
    ~ClearAssistCacheBufferControlTest() override { UnregisterRunTimeControls(); }

    testing::ManualControlClock clock_;
    SensorLayoutInfoType main_layout_;
    SensorLayoutInfoType assist_layout_;
    testing::SyncModules modules_;
    testing::RouteTestHub hub_;
};

// The assist sensor alone: every forwarded clearing is answered once with
// its own command and exchange, whether or not it synchronises sensors.
TEST_F(ClearAssistCacheBufferControlTest, TheAnswerNamesTheForwardedCommandAndThisSensor) {
    FakePeers peers;
    ControlDriver driver(hub_, assist_layout_, peers);
    std::uint64_t stamp = 0;
    driver.Handle<ClearMultiSyncCacheBufferVisitor>([&](ClearMultiSyncCacheBufferVisitor& visitor) {
        stamp = visitor.master_time_stamp;
        testing::WalkVisitor(visitor, 0);  // no reconstruction or synchronisation here
    });
    driver.Deliver(testing::PublishedOf(utility::JsonToStdString(ClearCommand("MAIN-RUN-1", 987654321))));
    ASSERT_TRUE(driver.RunUntil([&] { return !driver.MainAnswers().empty(); }));
    driver.Settle();
    ASSERT_EQ(driver.MainAnswers().size(), 1u);
    const Json::Value& answer = driver.MainAnswers()[0];
    EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
    EXPECT_EQ(answer["guid"].asString(), "113E514A-2D14-4093-9941-A9DF9680CD4D");
    EXPECT_EQ(answer["device_id"].asString(), "A");
    EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), kClearCacheGuid);
    EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), "MAIN-RUN-1");
    EXPECT_EQ(stamp, 987654321u);
    EXPECT_EQ(driver.State().CurrentControl(), nullptr);
}

// A command of another class under the clearing's GUID clears nothing and is
// not answered.
TEST_F(ClearAssistCacheBufferControlTest, AnotherCommandClassIsNotAnswered) {
    auto control = std::make_shared<ClearAssistCacheBufferControl>("A");
    auto other = std::make_shared<command::DataCommand>(kClearCacheGuid, "Other", "", 10);
    other->run_time_guid = "MAIN-RUN-2";
    control->InitCmd(other);
    control->VekControl();
    EXPECT_FALSE(hub_.Next(HubMessage::ToMainBackend, {}, std::chrono::seconds(1)));
    EXPECT_FALSE(hub_.Has(HubMessage::Visitor));
}

// Both sides through one router: the main sensor's request pauses the master,
// the assist sensor's control clears its caches and answers, then the main
// sensor clears its own, works, resumes the master and replies.
TEST_F(ClearAssistCacheBufferControlTest, TheMainSensorsPauseAndTheAssistsClearingCompleteTogether) {
    RunTimeState main(main_layout_);
    RunTimeState assist(assist_layout_);
    main.InitState();
    assist.InitState();
    FakePeers master;  // answers as the master only
    master.SetMasterExtension(R"({"master_time_stamp":4242})");
    std::vector<Json::Value> replies;
    std::vector<Json::Value> assist_answers;
    std::vector<std::uint64_t> clearing_stamps;
    const auto walk = [&](IModuleVisitor& visitor) {
        if (auto* clearing = dynamic_cast<ClearMultiSyncCacheBufferVisitor*>(&visitor)) {
            clearing_stamps.push_back(clearing->master_time_stamp);
            testing::WalkVisitor(visitor, 0);
        } else if (dynamic_cast<ShowProfileToGlobalVekVisitor*>(&visitor) != nullptr) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        } else if (dynamic_cast<SendShowProfileStateVekResultToFrontend*>(&visitor) != nullptr) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        } else {
            visitor.OnDropped();  // the preparing and restoring steps report at once
        }
    };
    // Routes each message: notices to both states (each control takes only
    // its own), texts for the other backends to the master and the assist
    // sensor, the assist sensor's answers to the main sensor.
    const auto routeOne = [&](HubMessage& message) {
        switch (message.kind) {
            case HubMessage::Notify:
                main.ProcessStateNotify(message.notify);
                assist.ProcessStateNotify(message.notify);
                break;
            case HubMessage::ToOtherBackends:
                for (const auto& answer : master.Answer(message.text)) {
                    main.ProcessStateNotify(answer);
                }
                assist.ProcessStateNotify(testing::PublishedOf(message.text));
                break;
            case HubMessage::ToMainBackend: {
                Json::Value answer;
                utility::ParseJsonText(message.text, answer);
                assist_answers.push_back(answer);
                main.ProcessStateNotify(FakePeers::Text(message.text));
                break;
            }
            case HubMessage::ToFrontend: {
                Json::Value reply;
                utility::ParseJsonText(message.text, reply);
                replies.push_back(reply);
                break;
            }
            case HubMessage::Visitor:
                if (message.visitor) {
                    walk(*message.visitor);
                }
                break;
            default:
                break;
        }
    };
    Json::Value request =
        testing::DesktopRequest("F9D4DF9B-022B-4F7A-BA06-EE660972A84B", 38, "ProfileShowCmd", "REQ-1");
    request["profile_type"] = 0;
    request["profile_show"] = true;
    request["profile_name"] = "Top";
    main.ProcessStateNotify(std::make_shared<FrontendRequstNotify>(
        std::make_shared<std::string>(utility::JsonToStdString(request))));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (replies.empty() && std::chrono::steady_clock::now() < end) {
        bool handled = false;
        for (auto kind : {HubMessage::Notify, HubMessage::ToOtherBackends, HubMessage::ToMainBackend,
                          HubMessage::ToFrontend, HubMessage::Visitor}) {
            if (auto message = hub_.Next(kind, {}, std::chrono::seconds(0))) {
                routeOne(*message);
                handled = true;
                break;
            }
        }
        if (!handled) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(replies[0])) << replies[0];

    // Pause, the assist sensor's clearing, resume: in this order.
    const auto& published = master.Published();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0]["guid"].asString(), kMasterStateGuid);
    EXPECT_EQ(published[0]["master_state"].asInt(), 0);
    EXPECT_EQ(published[1]["guid"].asString(), kClearCacheGuid);
    EXPECT_EQ(published[1]["master_time_stamp"].asUInt64(), 4242u);
    EXPECT_EQ(published[2]["guid"].asString(), kMasterStateGuid);
    EXPECT_EQ(published[2]["master_state"].asInt(), 1);
    ASSERT_EQ(assist_answers.size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(assist_answers[0])) << assist_answers[0];
    EXPECT_EQ(assist_answers[0]["device_id"].asString(), "A");
    EXPECT_EQ(assist_answers[0]["feed_back_cmd_run_time_guid"].asString(),
              published[1]["run_time_guid"].asString());
    // The assist sensor's clearing, then the main sensor's, both with the stamp.
    EXPECT_EQ(clearing_stamps, (std::vector<std::uint64_t>{4242, 4242}));
    EXPECT_EQ(assist.CurrentControl(), nullptr);
}

}  // namespace
}  // namespace Quorvane::route
