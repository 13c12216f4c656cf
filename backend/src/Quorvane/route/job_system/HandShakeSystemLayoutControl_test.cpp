#include "Quorvane/route/job_system/HandShakeSystemLayoutControl.h"

#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/assist/HandShakeAssistSystemLayoutControl.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/states/HandShakeState.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Quorvane::route {
namespace {

using testing::HubMessage;
using testing::kLayoutForAssistGuid;
using testing::kLayoutGuid;

std::string HsEntryText(const command::AssistEntry& entry) {
    return entry.device_id + (entry.is_added ? " added" : " kept") + (entry.is_master ? " master " : " ") +
           std::to_string(entry.row_index) + "/" + std::to_string(entry.column_index) + "/" +
           std::to_string(entry.master_index);
}

std::string HsEntryText(const Json::Value& entry) {
    return entry["device_id"].asString() + (entry["is_added"].asBool() ? " added" : " kept") +
           (entry["is_master"].asBool() ? " master " : " ") + std::to_string(entry["row_index"].asUInt()) +
           "/" + std::to_string(entry["col_index"].asUInt()) + "/" +
           std::to_string(entry["master_index"].asUInt());
}

template <class List>
std::vector<std::string> HsEntryTexts(const List& entries) {
    std::vector<std::string> texts;
    for (const auto& entry : entries) {
        texts.push_back(HsEntryText(entry));
    }
    return texts;
}

// A layout for an assist sensor as the desktop program sends it; it leaves
// this sensor out.
Json::Value HsDesktopLayoutForAssist(const std::string& runTimeGuid) {
    Json::Value request =
        testing::DesktopRequest(kLayoutForAssistGuid, 1, "SystemLayoutForAssistCmd", runTimeGuid);
    request["vek_result"] = false;
    request["assist_info"][0]["device_id"] = "OTHER";
    request["assist_info"][0]["is_added"] = false;
    request["assist_info"][0]["row_index"] = 0;
    request["assist_info"][0]["col_index"] = 2;
    request["assist_info"][0]["master_index"] = 2;
    request["master_info"]["existed"] = false;
    request["master_info"]["device_id"] = "";
    return request;
}

// The handshake knows no layout before: every device is new to it only in
// the sense that none is compared.
TEST(HandShakeLayoutEntries, IdsTakeTheirPlaceInOrderAndNoneCountsAsAdded) {
    struct Case {
        std::vector<std::string> ids;
        bool master_existed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, false, {"A kept 0/1/1", "B kept 0/2/2", "C kept 0/3/3"}},
        {{"A", "B", "C"}, true, {"A kept 0/1/1", "B kept 0/2/2", "C kept 0/3/3", "M kept master 0/0/0"}},
        {{}, true, {"M kept master 0/0/0"}},
        {{}, false, {}},
    };
    for (const Case& c : cases) {
        command::SystemLayoutCmd request(kLayoutGuid);
        request.group_device_ids = c.ids;
        request.master_existed = c.master_existed;
        request.master_device_id = "M";
        EXPECT_EQ(HsEntryTexts(HandShakeSystemLayoutVekVisitor::HandShakeEntries(request)), c.expected)
            << c.ids.size() << " ids, master " << c.master_existed;
    }
}

// Sensors in one process, each with its hub's handshake state: what the
// recording hub gets is routed between them as the logic modules would (the
// main sensor's texts to every assist sensor and to the master, the assist
// sensors' answers to the main sensor), and visitors run in the one logic
// module. The sensors share one settings store.
class HandShakeLayoutTest : public ::testing::Test {
protected:
    explicit HandShakeLayoutTest(bool mainSensor = true, std::initializer_list<const char*> assists = {})
        : layout_(testing::SensorLayout(mainSensor, mainSensor ? "MAIN" : "A1", assists)),
          modules_(layout_, false, true) {
        std::get<0>(std::get<2>(layout_)) = "MAIN";
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.sensor_layout_.main_sensor_id = "MAIN";
        settings.sensor_layout_.main_sensor_column_index = 4;
        settings.sensor_layout_.main_sensor_master_id = 4;
        main_ = std::make_unique<HandShakeState>(layout_);
    }

    // An assist sensor of MAIN in this process.
    void AddAssist(const char* id) {
        SensorLayoutInfoType layout = testing::SensorLayout(false, id, {});
        std::get<0>(std::get<2>(layout)) = "MAIN";
        assists_.push_back(std::make_unique<HandShakeState>(layout));
    }
    static void Connected(std::map<std::string, bool> assists, bool master) {
        LogicModule::Instance().assist_connect_state_ = std::move(assists);
        LogicModule::Instance().master_connected_ = master;
    }
    void Request(const Json::Value& request) {
        main_->ProcessStateNotify(std::make_shared<FrontendRequstNotify>(
            std::make_shared<std::string>(utility::JsonToStdString(request))));
    }

    bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            if (!RouteOne()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return true;
    }
    void Settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end) {
            if (!RouteOne()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    }
    bool RouteOne() {
        for (auto kind : {HubMessage::Notify, HubMessage::ToOtherBackends, HubMessage::ToMainBackend,
                          HubMessage::ToFrontend, HubMessage::Visitor}) {
            if (!hub_.Has(kind)) {
                continue;
            }
            if (auto message = hub_.Next(kind, {}, std::chrono::seconds(0))) {
                Route(*message);
                return true;
            }
        }
        return false;
    }
    void Route(HubMessage& message) {
        switch (message.kind) {
            case HubMessage::Notify:
                main_->ProcessStateNotify(message.notify);
                for (auto& assist : assists_) {
                    assist->ProcessStateNotify(message.notify);
                }
                break;
            case HubMessage::ToOtherBackends: {
                Json::Value text;
                utility::ParseJsonText(message.text, text);
                published_.push_back(text);
                if (master_answers_) {
                    // The master answers with a whole command, as the handshake reads it.
                    main_->ProcessStateNotify(
                        testing::ReplyOf(testing::CommandTextOf<command::MasterSettingNotifyCmd>(
                            "400C46D4-3876-4A1F-B532-A485BD47C60C",
                            [&](command::MasterSettingNotifyCmd& answer) {
                                answer.device_id = "M1";
                                answer.feed_back_cmd_guid = text["guid"].asString();
                                answer.feed_back_cmd_run_time_guid = text["run_time_guid"].asString();
                            })));
                }
                for (auto& assist : assists_) {
                    assist->ProcessStateNotify(testing::PublishedOf(message.text));
                }
                break;
            }
            case HubMessage::ToMainBackend: {
                Json::Value answer;
                utility::ParseJsonText(message.text, answer);
                acknowledgements_.push_back(answer);
                main_->ProcessStateNotify(testing::ReplyOf(message.text));
                break;
            }
            case HubMessage::ToFrontend: {
                Json::Value reply;
                utility::ParseJsonText(message.text, reply);
                replies_.push_back(reply);
                break;
            }
            case HubMessage::Visitor:
                if (message.visitor) {
                    testing::WalkVisitor(*message.visitor, EModuleTyp_Logic);
                }
                break;
            default:
                break;
        }
    }

    std::string ProjectPath() const { return folder_.ProjectPath(); }
    int Reboots() {
        const auto steps = device_.Steps();
        return static_cast<int>(std::count(steps.begin(), steps.end(), std::string("reboot")));
    }
    const Json::Value* Forwarded() const {
        for (const Json::Value& text : published_) {
            if (text["guid"].asString() == kLayoutForAssistGuid) {
                return &text;
            }
        }
        return nullptr;
    }
    // The layout as the settings hold it: "id on row/col/master" per assist
    // sensor, the master (or "none") and this sensor's own place.
    static std::vector<std::string> SettingsLayout() {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        const auto& layout = settings.sensor_layout_;
        std::vector<std::string> texts;
        for (const auto& [id, assist] : layout.assist_sensors) {
            texts.push_back(id + (assist.enable ? " on " : " off ") + std::to_string(assist.row_index) + "/" +
                            std::to_string(assist.column_index) + "/" + std::to_string(assist.master_id));
        }
        texts.push_back("master " + (layout.master_existed ? layout.master_device_id : std::string("none")));
        texts.push_back("own " + std::to_string(layout.main_sensor_row_index) + "/" +
                        std::to_string(layout.main_sensor_column_index) + "/" +
                        std::to_string(layout.main_sensor_master_id));
        return texts;
    }
    Json::Value SettingsFile() const { return folder_.SettingsFile(); }
    static bool Announcing() { return LogicModule::Instance().board_enabled_; }

    testing::RecordedDeviceSteps device_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
    testing::WorkingDataFolder folder_;
    testing::RouteTestHub hub_;
    bool master_answers_ = false;
    std::unique_ptr<HandShakeState> main_;
    std::vector<std::unique_ptr<HandShakeState>> assists_;
    std::vector<Json::Value> published_;
    std::vector<Json::Value> acknowledgements_;
    std::vector<Json::Value> replies_;
};

// A main sensor without assist sensors: the layout is saved (a master keeps
// the assist sensors, without one none are kept), answered, and the sensor
// restarts; this sensor's own place goes back to the origin.
TEST_F(HandShakeLayoutTest, TheLayoutIsSavedAnsweredAndTheSensorRestarts) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;
        bool master_existed;
        std::vector<std::string> entries;
        std::vector<std::string> settings;
    };
    const Case cases[] = {
        {"three ids and a master",
         {"A", "B", "C"},
         true,
         {"A kept 0/1/1", "B kept 0/2/2", "C kept 0/3/3", "M7 kept master 0/0/0"},
         {"A on 0/1/1", "B on 0/2/2", "C on 0/3/3", "master M7", "own 0/0/0"}},
        {"two ids without a master",
         {"A", "B"},
         false,
         {"A kept 0/1/1", "B kept 0/2/2"},
         {"master none", "own 0/0/0"}},
        {"a master without ids", {}, true, {"M7 kept master 0/0/0"}, {"master none", "own 0/0/0"}},
    };
    int request = 0;
    for (const Case& c : cases) {
        std::ofstream(ProjectPath()) << "{}";
        const int rebootsBefore = Reboots();
        const std::string guid = "REQ-" + std::to_string(++request);
        Request(testing::DesktopLayoutRequest(guid, c.ids, c.master_existed, "M7"));
        ASSERT_TRUE(RunUntil([&] { return Reboots() > rebootsBefore; })) << c.name;
        ASSERT_EQ(replies_.size(), static_cast<std::size_t>(request)) << c.name;
        const Json::Value& reply = replies_.back();
        EXPECT_FALSE(testing::ReplyFailed(reply)) << c.name << ": " << reply;
        EXPECT_EQ(reply["guid"].asString(), kLayoutGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), guid);
        EXPECT_TRUE(reply["vek_result"].asBool());
        EXPECT_EQ(reply["group_id"].asString(), "MAIN");
        EXPECT_EQ(HsEntryTexts(reply["assist_info"]), c.entries) << c.name;
        EXPECT_EQ(SettingsLayout(), c.settings) << c.name;
        EXPECT_FALSE(std::filesystem::exists(ProjectPath())) << c.name;
        EXPECT_FALSE(Announcing());
        EXPECT_NE(main_->CurrentControl(), nullptr) << c.name << ": the restart ends the control";
    }
    EXPECT_TRUE(published_.empty()) << "a sensor without assist sensors forwards nothing";
    const auto steps = device_.Steps();
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 3),
              (std::vector<std::string>{"sync", "wait 4000", "reboot"}));
}

TEST_F(HandShakeLayoutTest, TheSettingsFileHoldsTheNewLayout) {
    Request(testing::DesktopLayoutRequest("REQ-F", {"A", "B", "C"}, true, "M7"));
    ASSERT_TRUE(RunUntil([&] { return Reboots() == 1; }));
    const std::string text = utility::JsonToStdString(SettingsFile());
    for (const char* expected :
         {"\"sensor_id\":\"A\"", "\"sensor_id\":\"B\"", "\"sensor_id\":\"C\"", "\"M7\""}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
    }
}

// A refused request changes nothing, restarts nothing and leaves no control.
TEST_F(HandShakeLayoutTest, BadIdsAreRefusedAndChangeNothing) {
    const std::vector<std::string> before = SettingsLayout();
    int request = 0;
    for (const testing::RefusedLayout& c : testing::RefusedLayouts()) {
        Request(testing::DesktopLayoutRequest("REQ-R" + std::to_string(++request), c.ids, true, "M7"));
        ASSERT_TRUE(RunUntil([&] { return replies_.size() == static_cast<std::size_t>(request); })) << c.name;
        Settle();
        EXPECT_TRUE(testing::ReplyFailed(replies_.back())) << c.name << ": " << replies_.back();
        EXPECT_EQ(SettingsLayout(), before) << c.name;
        EXPECT_TRUE(std::filesystem::exists(ProjectPath())) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/Data/Vek/Settings.json")) << c.name;
        EXPECT_TRUE(Announcing()) << c.name;
        EXPECT_TRUE(device_.Steps().empty()) << c.name;
        EXPECT_EQ(main_->CurrentControl(), nullptr) << c.name;
    }
}

class HandShakeLayoutOnAssistTest : public HandShakeLayoutTest {
protected:
    HandShakeLayoutOnAssistTest() : HandShakeLayoutTest(false) {}
};

// On an assist sensor the system layout request installs its control as
// anywhere, and the control leaves the layout alone: no answer, no restart.
TEST_F(HandShakeLayoutOnAssistTest, ASystemLayoutRequestInstallsAControlThatDoesNothing) {
    Request(testing::DesktopLayoutRequest("REQ-I", {"B"}, true, "M7"));
    Settle();
    EXPECT_NE(main_->CurrentControl(), nullptr);
    EXPECT_TRUE(replies_.empty());
    EXPECT_TRUE(device_.Steps().empty());
}

// Sent by the desktop program during the handshake, a layout that leaves
// this sensor out makes it a stand-alone main sensor; it answers and restarts.
TEST_F(HandShakeLayoutOnAssistTest, ALayoutFromTheDesktopIsAnsweredAndRestarts) {
    Request(HsDesktopLayoutForAssist("REQ-D"));
    ASSERT_TRUE(RunUntil([&] { return Reboots() == 1; }));
    ASSERT_EQ(replies_.size(), 1u);
    const Json::Value& reply = replies_[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kLayoutForAssistGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-D");
    EXPECT_TRUE(reply["vek_result"].asBool());
    EXPECT_FALSE(reply.isMember("assist_info")) << reply;
    EXPECT_TRUE(acknowledgements_.empty()) << "the desktop program asked, not the main sensor";
    auto& settings = APPSettingManager::Instance();
    const auto lock = settings.Lock();
    EXPECT_TRUE(settings.sensor_layout_.main_sensor);
    EXPECT_EQ(settings.sensor_layout_.main_sensor_id, "A1");
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "wait 4000", "reboot"}));
}

// A layout replaced before its step ran is answered with an error; the step
// already posted still saves, so the sensor restarts all the same.
TEST_F(HandShakeLayoutOnAssistTest, AReplacedLayoutIsAnsweredAndStillRestarts) {
    Request(HsDesktopLayoutForAssist("REQ-D1"));
    Request(HsDesktopLayoutForAssist("REQ-D2"));
    ASSERT_TRUE(RunUntil([&] { return replies_.size() == 2 && Reboots() == 2; }))
        << replies_.size() << " replies, " << Reboots() << " restarts";
    EXPECT_EQ(replies_[0]["run_time_guid"].asString(), "REQ-D1");
    EXPECT_TRUE(testing::ReplyFailed(replies_[0])) << replies_[0];
    EXPECT_EQ(replies_[1]["run_time_guid"].asString(), "REQ-D2");
    EXPECT_FALSE(testing::ReplyFailed(replies_[1])) << replies_[1];
    EXPECT_TRUE(replies_[1]["vek_result"].asBool());
}

// A layout from the main sensor waits for its step in the modules with no
// time-out, however long it takes; once the step took the layout the main
// sensor hears of it and the sensor restarts.
TEST_F(HandShakeLayoutOnAssistTest, ALayoutFromTheMainSensorIsWaitedForWithoutATimeOutThenAcknowledged) {
    Json::Value forwarded = HsDesktopLayoutForAssist("FORWARD-1");
    main_->ProcessStateNotify(testing::PublishedOf(utility::JsonToStdString(forwarded)));
    ASSERT_NE(main_->CurrentControl(), nullptr);
    for (const auto& timeout : clock_.Expire()) {
        main_->ProcessStateNotify(timeout);
    }
    EXPECT_NE(main_->CurrentControl(), nullptr);
    EXPECT_TRUE(acknowledgements_.empty());
    EXPECT_EQ(Reboots(), 0);
    ASSERT_TRUE(RunUntil([&] { return Reboots() == 1; }));
    Settle();
    EXPECT_EQ(acknowledgements_.size(), 1u);
    EXPECT_TRUE(replies_.empty());
    EXPECT_EQ(main_->CurrentControl(), nullptr);
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "wait 4000", "reboot"}));
}

class HandShakeLayoutWithAssistsTest : public HandShakeLayoutTest {
protected:
    HandShakeLayoutWithAssistsTest() : HandShakeLayoutTest(true, {"A1", "A2"}) {}
};

// A main sensor and its two assist sensors in one process, each in its
// handshake: the main sensor forwards the layout, each assist sensor takes it,
// acknowledges under its own id and the forwarded GUIDs and restarts, and the
// main sensor answers once both and the master acknowledged, then restarts.
TEST_F(HandShakeLayoutWithAssistsTest, AMainAndTwoAssistsForwardAcknowledgeAnswerAndRestart) {
    AddAssist("A1");
    AddAssist("A2");
    master_answers_ = true;
    Connected({{"A1", true}, {"A2", true}}, true);
    Request(testing::DesktopLayoutRequest("REQ-6", {"A2", "A1"}, true, "M1"));
    ASSERT_TRUE(RunUntil([&] { return !replies_.empty() && Reboots() == 3; }))
        << replies_.size() << " replies, " << acknowledgements_.size() << " acknowledgements, " << Reboots()
        << " restarts";
    Settle();

    const Json::Value* forwarded = Forwarded();
    ASSERT_NE(forwarded, nullptr);
    const std::string forwardedGuid = (*forwarded)["run_time_guid"].asString();
    EXPECT_NE(forwardedGuid, "REQ-6");
    EXPECT_EQ(HsEntryTexts((*forwarded)["assist_info"]),
              (std::vector<std::string>{"A2 kept 0/1/1", "A1 kept 0/2/2"}));
    EXPECT_FALSE((*forwarded)["assist_info"][0].isMember("is_master"));
    EXPECT_TRUE((*forwarded)["master_info"]["existed"].asBool());
    EXPECT_EQ((*forwarded)["master_info"]["device_id"].asString(), "M1");

    std::vector<std::string> acknowledged;
    for (const Json::Value& answer : acknowledgements_) {
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), forwardedGuid);
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), kLayoutForAssistGuid);
        acknowledged.push_back(answer["device_id"].asString());
    }
    std::sort(acknowledged.begin(), acknowledged.end());
    EXPECT_EQ(acknowledged, (std::vector<std::string>{"A1", "A2"}));
    ASSERT_EQ(replies_.size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(replies_[0])) << replies_[0];
    EXPECT_EQ(replies_[0]["run_time_guid"].asString(), "REQ-6");
    EXPECT_TRUE(replies_[0]["vek_result"].asBool());
    EXPECT_EQ(replies_[0]["assist_info"].size(), 3u);
    EXPECT_EQ(Reboots(), 3) << "the main sensor and both assist sensors restart";
    for (auto& assist : assists_) {
        EXPECT_EQ(assist->CurrentControl(), nullptr) << "an acknowledged assist control leaves";
    }
}

// Only connected assist sensors are waited for, also right after forwarding;
// the master only when it took part in the handshake.
TEST_F(HandShakeLayoutWithAssistsTest, SensorsThatAreNotConnectedAreNotWaitedFor) {
    Connected({{"A1", false}}, false);
    Request(testing::DesktopLayoutRequest("REQ-7", {"A1", "A2"}, true, "M1"));
    ASSERT_TRUE(RunUntil([&] { return Reboots() == 1; }));
    ASSERT_NE(Forwarded(), nullptr);
    ASSERT_EQ(replies_.size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(replies_[0])) << replies_[0];
    EXPECT_TRUE(acknowledgements_.empty());
}

// Once the settings changed, neither a silent assist sensor nor a newer
// request leaves the sensor running half changed: the request is answered
// with an error and the sensor restarts into the saved layout.
TEST_F(HandShakeLayoutWithAssistsTest, ASilentAssistEndsInAnErrorAndTheRestart) {
    AddAssist("A1");
    Connected({{"A1", true}, {"A2", true}}, false);
    Request(testing::DesktopLayoutRequest("REQ-8", {"A1", "A2"}, true, "M1"));
    ASSERT_TRUE(RunUntil([&] { return acknowledgements_.size() == 1 && Reboots() == 1; }));
    Settle();
    EXPECT_TRUE(replies_.empty()) << "A2 is connected and has not answered";
    for (const auto& timeout : clock_.Expire()) {
        main_->ProcessStateNotify(timeout);
    }
    ASSERT_TRUE(RunUntil([&] { return Reboots() == 2; }));
    Settle();
    ASSERT_EQ(replies_.size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(replies_[0])) << replies_[0];
    EXPECT_EQ(replies_[0]["run_time_guid"].asString(), "REQ-8");
    EXPECT_NE(replies_[0]["error"]["error_msg"].asString().find("A2"), std::string::npos) << replies_[0];
    EXPECT_EQ(Reboots(), 2) << "the assist sensor and the main sensor, once each";
}

// A project file that cannot be deleted: the layout is saved, nothing is
// handed on, the reply says false and the sensor restarts.
TEST_F(HandShakeLayoutWithAssistsTest, AProjectFileThatCannotGoIsReportedAndNothingIsForwarded) {
    folder_.HoldProjectFile();
    Connected({{"A1", true}, {"A2", true}}, false);
    Request(testing::DesktopLayoutRequest("REQ-P", {"A1"}, true, "M1"));
    ASSERT_TRUE(RunUntil([&] { return Reboots() == 1 && replies_.size() == 1; }));
    Settle();
    EXPECT_FALSE(testing::ReplyFailed(replies_[0])) << replies_[0];
    EXPECT_EQ(replies_[0]["run_time_guid"].asString(), "REQ-P");
    EXPECT_FALSE(replies_[0]["vek_result"].asBool());
    EXPECT_EQ(Forwarded(), nullptr);
    EXPECT_EQ(SettingsLayout(), (std::vector<std::string>{"A1 on 0/1/1", "master M1", "own 0/0/0"}));
}

TEST_F(HandShakeLayoutWithAssistsTest, AReplacingRequestEndsInAnErrorAndTheRestart) {
    Connected({{"A1", true}, {"A2", true}}, false);
    Request(testing::DesktopLayoutRequest("REQ-9", {"A1"}, true, "M1"));
    ASSERT_TRUE(RunUntil([&] { return Forwarded() != nullptr; }));
    Settle();
    EXPECT_TRUE(replies_.empty());
    // Refused at once: only the replaced request changed the sensor.
    Request(testing::DesktopLayoutRequest("REQ-10", {"X", ""}, false, ""));
    ASSERT_TRUE(RunUntil([&] { return Reboots() == 1 && replies_.size() == 2; }));
    Settle();
    ASSERT_EQ(replies_.size(), 2u);
    EXPECT_EQ(replies_[0]["run_time_guid"].asString(), "REQ-9");
    EXPECT_TRUE(testing::ReplyFailed(replies_[0])) << replies_[0];
    EXPECT_EQ(replies_[1]["run_time_guid"].asString(), "REQ-10");
    EXPECT_TRUE(testing::ReplyFailed(replies_[1])) << replies_[1];
    EXPECT_EQ(SettingsLayout(), (std::vector<std::string>{"A1 on 0/1/1", "master M1", "own 0/0/0"}));
    EXPECT_EQ(Reboots(), 1);
}

}  // namespace
}  // namespace Quorvane::route
