/*
 * Tests a request for a new sensor layout, from its id rules up to several sensors in one process.
 * The first tests call static functions with tables of cases. The fixture tests send a request as
 * desktop JSON through a driver, pump messages until a reply, a forwarded text or a reboot
 * appears, then compare the replies, the settings in memory and on disk, the project file and the
 * device's step list. The settings and the logic module are process-wide singletons, so the
 * fixture sets the present layout before each test's request. The last test routes the messages
 * itself between one main and two assist sensors.
 */
#include "Quorvane/route/job_system/SystemLayoutControl.h"

#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/StoreFiles.h"
#include "Quorvane/route/assist/AssistSystemLayoutControl.h"
#include "Quorvane/route/job_system/SystemControlTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace Quorvane::route {
namespace {

using testing::FakePeers;
using testing::kLayoutForAssistGuid;
using testing::kLayoutGuid;
using testing::PeerBehaviour;

command::SystemLayoutCmd LayoutRequest(std::vector<std::string> ids, bool masterExisted,
                                       std::string masterId) {
    command::SystemLayoutCmd request(kLayoutGuid);
    request.group_device_ids = std::move(ids);
    request.master_existed = masterExisted;
    request.master_device_id = std::move(masterId);
    return request;
}

// Writes an entry as one line so that a whole list compares with plain strings: the id, added or
// kept, the word master if set, then row/column/master index. The third of three new ids reads "C
// added 0/3/3", a master already present "M1 kept master 0/0/0".
std::string EntryText(const command::AssistEntry& entry) {
    return entry.device_id + (entry.is_added ? " added" : " kept") + (entry.is_master ? " master " : " ") +
           std::to_string(entry.row_index) + "/" + std::to_string(entry.column_index) + "/" +
           std::to_string(entry.master_index);
}

std::vector<std::string> EntryTexts(const std::vector<command::AssistEntry>& entries) {
    std::vector<std::string> texts;
    for (const auto& entry : entries) {
        texts.push_back(EntryText(entry));
    }
    return texts;
}

// An id's column and master index are both its position counted from 1, with row 0, so zeros in
// all three are left to the master. The master's id counts only with master_existed: with no ids
// and the flag off, "M1" yields no entry at all.
TEST(SystemLayoutEntries, IdsTakeTheirPlaceInOrderAndTheMasterComesLast) {
    struct Case {
        std::vector<std::string> ids;
        bool master_existed;
        std::string master_id;
        std::vector<std::string> expected;
    };
    // The present layout has assist sensor B and master M1.
    const Case cases[] = {
        {{"A", "B", "C"}, false, "", {"A added 0/1/1", "B kept 0/2/2", "C added 0/3/3"}},
        {{"A"}, true, "M1", {"A added 0/1/1", "M1 kept master 0/0/0"}},
        {{"A"}, true, "M2", {"A added 0/1/1", "M2 added master 0/0/0"}},
        {{}, true, "M1", {"M1 kept master 0/0/0"}},
        {{}, false, "M1", {}},
        // An id listed twice gives two entries.
        {{"A", "C", "A"}, false, "", {"A added 0/1/1", "C added 0/2/2", "A added 0/3/3"}},
    };
    for (const Case& c : cases) {
        // The last two arguments are the present layout, and is_added means not found there. B is
        // therefore kept while A and C are added, and a request naming M2 as master gets an added
        // entry because the present master is M1.
        const auto entries = SystemLayoutVekVisitor::LayoutEntries(
            LayoutRequest(c.ids, c.master_existed, c.master_id), {"B"}, "M1");
        EXPECT_EQ(EntryTexts(entries), c.expected) << c.ids.size() << " ids, master " << c.master_id;
    }
}

// CheckLayoutIds hands back the reason for a refusal, and an empty string means accepted. The
// rules cover the assist ids only: an empty master id, the sensor's own id as master and a master
// that is also in the assist list all pass, and so does an id listed twice.
TEST(SystemLayoutIds, OnlyEmptyIdsAndThisSensorAsItsOwnAssistAreRefused) {
    struct Case {
        std::vector<std::string> ids;
        bool master_existed;
        std::string master_id;
        bool accepted;
    };
    const Case cases[] = {
        {{"A", "B", "C"}, true, "M", true},
        {{}, false, "", true},
        {{"A"}, false, "", true},
        {{"A", ""}, false, "", false},
        {{"A", "MAIN"}, false, "", false},
        {{"A", "B", "A"}, false, "", true},
        {{"A"}, true, "", true},
        {{"A"}, true, "MAIN", true},
        {{"A"}, true, "A", true},
    };
    for (const Case& c : cases) {
        const std::string refusal =
            SystemLayoutControl::CheckLayoutIds(LayoutRequest(c.ids, c.master_existed, c.master_id), "MAIN");
        EXPECT_EQ(refusal.empty(), c.accepted)
            << c.ids.size() << " ids, master " << c.master_id << ": " << refusal;
    }
}

// The sensor_layout object wherever the settings file holds it.
Json::Value FindLayoutObject(const Json::Value& value) {
    if (value.isObject()) {
        if (value.isMember("sensor_layout")) {
            return value["sensor_layout"];
        }
        for (const auto& name : value.getMemberNames()) {
            Json::Value found = FindLayoutObject(value[name]);
            // A null result from one branch only means that this branch lacks the layout, so the
            // search goes on with the next member.
            if (!found.isNull()) {
                return found;
            }
        }
    } else if (value.isArray()) {
        for (const auto& element : value) {
            Json::Value found = FindLayoutObject(element);
            if (!found.isNull()) {
                return found;
            }
        }
    }
    return Json::Value();
}

// Fixture whose present layout has the given assist sensors, or none by default. Visitors that the
// control sends out are run against the real modules through the handlers set in the constructor.
class SystemLayoutControlTest : public testing::SystemControlTest {
protected:
    explicit SystemLayoutControlTest(std::initializer_list<const char*> assists = {})
        : SystemControlTest(assists, true) {
        {
            // The inner block gives the lock back before the handlers are set up, as the settings
            // helpers below and the code under test need the same settings. A layout with assist
            // sensors starts with master M1, one without starts with an empty master id.
            auto& settings = APPSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.sensor_layout_.master_device_id = assists.size() > 0 ? "M1" : "";
        }
        // The layout visitor walks the logic module alone, while the reboot visitor below walks
        // the reconstruction module as well. The last test repeats this choice in its own walk, so
        // a change here belongs there too.
        driver_.Handle<SystemLayoutVekVisitor>(
            [](SystemLayoutVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Logic); });
        // The successful result leaves through this visitor and shows up as "reply" in the
        // device's steps. Error answers take another way: they appear in the driver's replies but
        // add no such step.
        NoteReply<SendSystemLayoutResultToFrontend>();
        driver_.Handle<SystemLayoutRebootVekVisitor>([](SystemLayoutRebootVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_ReConstruction);
        });
    }

    void Request(const std::string& runTimeGuid, const std::vector<std::string>& ids, bool masterExisted,
                 const std::string& masterId) {
        driver_.Request(utility::JsonToStdString(
            testing::DesktopLayoutRequest(runTimeGuid, ids, masterExisted, masterId)));
    }
    std::string ProjectPath() const { return folder_.ProjectPath(); }
    bool Rebooted() { return device_.Rebooted(); }
    // Assist sensors of the settings in memory, as "id enable row/col/master".
    static std::vector<std::string> SettingsAssists() {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        std::vector<std::string> texts;
        for (const auto& [id, assist] : settings.sensor_layout_.assist_sensors) {
            texts.push_back(id + (assist.enable ? " on " : " off ") + std::to_string(assist.row_index) + "/" +
                            std::to_string(assist.column_index) + "/" + std::to_string(assist.master_id));
        }
        return texts;
    }
    // The flag decides, not the id: with master_existed off the answer is "none" even if an id is
    // still stored.
    static std::string SettingsMaster() {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        return settings.sensor_layout_.master_existed ? settings.sensor_layout_.master_device_id : "none";
    }
    Json::Value SettingsFileLayout() const { return FindLayoutObject(folder_.SettingsFile()); }
    static bool Announcing() { return LogicModule::Instance().board_enabled_; }

    testing::WorkingDataFolder folder_;
};

TEST_F(SystemLayoutControlTest, ThreeIdsAreSavedAnsweredAndTheSensorReboots) {
    Request("REQ-1", {"A", "B", "C"}, true, "M7");
    // The reboot is the last step of the sequence, so waiting for it means that the reply, the
    // settings and the project file are all in their final state when they are checked.
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kLayoutGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_TRUE(reply["vek_result"].asBool());
    EXPECT_EQ(reply["group_id"].asString(), "MAIN");
    // Three assist entries plus the master make four. C is third, so it sits at array index 2 with
    // column and master index 3, and M7 follows at index 3.
    ASSERT_EQ(reply["assist_info"].size(), 4u) << reply;
    EXPECT_EQ(reply["assist_info"][2]["device_id"].asString(), "C");
    EXPECT_EQ(reply["assist_info"][2]["col_index"].asUInt(), 3u);
    EXPECT_EQ(reply["assist_info"][2]["master_index"].asUInt(), 3u);
    EXPECT_TRUE(reply["assist_info"][2]["is_added"].asBool());
    EXPECT_TRUE(reply["assist_info"][3]["is_master"].asBool());
    EXPECT_EQ(reply["assist_info"][3]["device_id"].asString(), "M7");

    EXPECT_EQ(SettingsAssists(), (std::vector<std::string>{"A on 0/1/1", "B on 0/2/2", "C on 0/3/3"}));
    EXPECT_EQ(SettingsMaster(), "M7");
    // The memory check above does not prove a save, and the sensor restarts from the file, so the
    // layout is read from disk as well.
    const Json::Value saved = SettingsFileLayout();
    ASSERT_TRUE(saved.isObject()) << "the settings file holds no layout";
    EXPECT_EQ(saved["master_info"]["device_id"].asString(), "M7") << saved;
    EXPECT_EQ(saved["assist_sensor"].size(), 3u) << saved;
    EXPECT_FALSE(std::filesystem::exists(ProjectPath()));
    // The project must be gone under both names, since a leftover ".aside" copy would still hold
    // the old layout's project.
    EXPECT_FALSE(std::filesystem::exists(ProjectPath() + ".aside"));
    EXPECT_FALSE(project::StoreFiles::Write(ProjectPath(), "{}"))
        << "a job switch's save after the change would bring the old layout's project back";
    EXPECT_FALSE(std::filesystem::exists(ProjectPath()));
    EXPECT_FALSE(Announcing());
    EXPECT_TRUE(peers_.Published().empty()) << "a sensor without assist sensors forwards nothing";
    // The order matters as much as the steps: the reply has to go out before the wait and the
    // reboot, or the desktop program would lose its answer to the restart.
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "reply", "wait 4000", "reboot"}));
}

// A refused request or a project file that cannot go changes nothing and
// restarts nothing.
TEST_F(SystemLayoutControlTest, ARefusedLayoutChangesNothing) {
    int request = 0;
    for (const testing::RefusedLayout& c : testing::RefusedLayouts()) {
        // All cases run in one fixture and replies pile up, so each case counts from where the
        // last one ended. This works because a refused request leaves the state as it was for the
        // next case.
        const std::size_t repliesBefore = driver_.Replies().size();
        Request("REQ-R" + std::to_string(++request), c.ids, false, "");
        ASSERT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() > repliesBefore; })) << c.name;
        // Lets the remaining work finish first, so that a second reply or a late side effect shows
        // up in the checks below.
        driver_.Settle();
        ASSERT_EQ(driver_.Replies().size(), repliesBefore + 1) << c.name;
        EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()))
            << c.name << ": " << driver_.Replies().back();
        EXPECT_TRUE(SettingsAssists().empty()) << c.name;
        EXPECT_TRUE(std::filesystem::exists(ProjectPath())) << c.name;
        EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/Data/Vek/Settings.json")) << c.name;
        EXPECT_TRUE(Announcing()) << c.name;
        EXPECT_TRUE(device_.Steps().empty()) << c.name;
    }
}

// The settings file cannot be written: the reply says the layout is
// unchanged, and so is the project on disk, open to saves again.
TEST_F(SystemLayoutControlTest, ASettingsWriteFailureKeepsTheProject) {
    const std::string settingsPath = folder_.Path() + "/Data/Vek/Settings.json";
    // A directory stands where the settings file belongs, so opening that path for writing fails.
    // The entry inside keeps it from being empty, so a plain remove of the path fails too.
    std::filesystem::create_directories(settingsPath + "/held");
    Request("REQ-S", {"A"}, false, "");
    ASSERT_TRUE(driver_.RunUntil([&] { return !driver_.Replies().empty(); }));
    driver_.Settle();
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back())) << driver_.Replies().back();
    EXPECT_TRUE(SettingsAssists().empty());
    std::ifstream project(ProjectPath());
    // The project still has its first content, so it was not only put back under its name but is
    // unchanged.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(project), {}), "{}");
    EXPECT_FALSE(std::filesystem::exists(ProjectPath() + ".aside"));
    // Saves are blocked while a layout change is under way and stay blocked after a successful
    // one. After a failure the block must be lifted, so here Write returns true where the test of
    // three saved ids expects false.
    EXPECT_TRUE(project::StoreFiles::Write(ProjectPath(), "{\"saved\":1}"));
    EXPECT_TRUE(Announcing());
    EXPECT_TRUE(device_.Steps().empty());
}

// The same fixture with a present system of ASSIST-1, ASSIST-2 and master M1, so a new layout has
// sensors to be forwarded to.
class SystemLayoutWithAssistsTest : public SystemLayoutControlTest {
protected:
    SystemLayoutWithAssistsTest() : SystemLayoutControlTest({"ASSIST-1", "ASSIST-2"}) {}

    // Runs a layout request until the present system was told the new layout.
    void RequestUntilForwarded(const std::string& runTimeGuid) {
        // The new layout drops ASSIST-2 and replaces M1 by M2. ASSIST-2 is still told and still
        // waited for because it belongs to the present layout, which is why the callers can stall
        // the exchange by scripting it.
        Request(runTimeGuid, {"ASSIST-1"}, true, "M2");
        ASSERT_TRUE(driver_.RunUntil([&] {
            for (const Json::Value& text : peers_.Published()) {
                if (text["guid"].asString() == kLayoutForAssistGuid) {
                    return true;
                }
            }
            return false;
        }));
        // Settling before the check makes an early reply visible. At this point the new layout is
        // already in the settings but the request is unanswered, the state in which the callers
        // then let it fail.
        driver_.Settle();
        EXPECT_TRUE(driver_.Replies().empty());
        EXPECT_EQ(SettingsMaster(), "M2");
    }
};

// A project file that cannot be deleted: the layout is saved all the same,
// nothing is handed on, the reply says false and the sensor restarts.
TEST_F(SystemLayoutWithAssistsTest, AProjectFileThatCannotGoIsReportedAndNothingIsForwarded) {
    folder_.HoldProjectFile();
    Request("REQ-P", {"ASSIST-2", "NEW-1"}, false, "");
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    driver_.Settle();
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    // An error reply and a false vek_result are different things: this reply carries no error, it
    // lists the entries as usual and reports the failed step through the flag alone.
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-P");
    EXPECT_FALSE(reply["vek_result"].asBool());
    EXPECT_EQ(reply["assist_info"].size(), 2u) << reply;
    // The layout replaces the old one as a whole: ASSIST-1 is gone, and ASSIST-2 moves up from the
    // second place to the first, hence 0/1/1.
    EXPECT_EQ(SettingsAssists(), (std::vector<std::string>{"ASSIST-2 on 0/1/1", "NEW-1 on 0/2/2"}));
    EXPECT_TRUE(SettingsFileLayout().isObject());
    // Only a text with the layout's GUID fails the test, as other texts may be published on the
    // way.
    for (const Json::Value& text : peers_.Published()) {
        EXPECT_NE(text["guid"].asString(), kLayoutForAssistGuid) << "the layout was handed on";
    }
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "reply", "wait 4000", "reboot"}));
}

// The assist sensors of the present layout and its master are told the new
// layout under the control's own GUID; the reply follows the last answer.
TEST_F(SystemLayoutWithAssistsTest, ThePresentSystemIsToldAndAnswersBeforeTheReply) {
    // ASSIST-2's answer is held back until ReleaseLate, which gives the test a fixed point between
    // forwarding and reply to look at.
    peers_.Script("ASSIST-2", PeerBehaviour::Late);
    Request("REQ-2", {"ASSIST-2", "NEW-1"}, false, "");
    ASSERT_TRUE(driver_.RunUntil([&] { return peers_.HasLate(); }));
    driver_.Settle();
    Json::Value forwarded;
    for (const Json::Value& text : peers_.Published()) {
        if (text["guid"].asString() == kLayoutForAssistGuid) {
            forwarded = text;
        }
    }
    ASSERT_TRUE(forwarded.isObject()) << "the layout was not forwarded";
    // The forwarded command has a run time GUID of its own, so answers from the assist sensors are
    // matched to it and not to the desktop's request.
    EXPECT_NE(forwarded["run_time_guid"].asString(), "REQ-2");
    ASSERT_EQ(forwarded["assist_info"].size(), 2u) << forwarded;
    EXPECT_EQ(forwarded["assist_info"][0]["device_id"].asString(), "ASSIST-2");
    EXPECT_FALSE(forwarded["assist_info"][0]["is_added"].asBool());
    // The forwarded entries carry no is_master member, unlike those in the reply to the desktop;
    // the master is described in master_info instead.
    EXPECT_FALSE(forwarded["assist_info"][0].isMember("is_master"));
    EXPECT_EQ(forwarded["assist_info"][1]["col_index"].asUInt(), 2u);
    EXPECT_FALSE(forwarded["master_info"]["existed"].asBool());
    EXPECT_TRUE(driver_.Replies().empty()) << "ASSIST-2 has not answered";
    // Neither reply nor reboot may come before the last answer, since a restart now would cut off
    // the exchange with the present system.
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync"}));

    driver_.Deliver(peers_.ReleaseLate());
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_TRUE(driver_.Replies()[0]["vek_result"].asBool());
    EXPECT_EQ(SettingsAssists(), (std::vector<std::string>{"ASSIST-2 on 0/1/1", "NEW-1 on 0/2/2"}));
    EXPECT_EQ(SettingsMaster(), "none");
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "reply", "wait 4000", "reboot"}));
}

// Once the settings changed, neither a silent assist sensor nor a newer
// request leaves the sensor running half changed: the request is answered
// with an error and the sensor restarts into the saved layout.
TEST_F(SystemLayoutWithAssistsTest, ASilentAssistEndsInAnErrorAndTheReboot) {
    peers_.Script("ASSIST-2", PeerBehaviour::Silent);
    RequestUntilForwarded("REQ-3");
    // Delivers the expired timer by hand, so the test does not wait for the real time limit.
    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-3");
    // The error names the sensor that did not answer, so the user can tell which one to look at.
    EXPECT_NE(reply["error"]["error_msg"].asString().find("ASSIST-2"), std::string::npos) << reply;
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "wait 4000", "reboot"}));
}

TEST_F(SystemLayoutWithAssistsTest, AReplacingRequestEndsInAnErrorAndTheReboot) {
    peers_.Script("ASSIST-2", PeerBehaviour::Silent);
    RequestUntilForwarded("REQ-4");
    // Refused at once: only the replaced request changed the sensor.
    Request("REQ-5", {"X", ""}, false, "");
    // Waits for both conditions because the reboot and the second reply may come in either order.
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted() && driver_.Replies().size() >= 2; }));
    driver_.Settle();
    ASSERT_EQ(driver_.Replies().size(), 2u);
    // The replaced request is answered first, then the one that replaced it, each under its own
    // run time GUID.
    EXPECT_EQ(driver_.Replies()[0]["run_time_guid"].asString(), "REQ-4");
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_EQ(driver_.Replies()[1]["run_time_guid"].asString(), "REQ-5");
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies()[1])) << driver_.Replies()[1];
    // The refused request must not undo the saved change: M2 stays, and the single reboot belongs
    // to REQ-4.
    EXPECT_EQ(SettingsMaster(), "M2");
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"sync", "wait 4000", "reboot"}));
}

// A main sensor and its two assist sensors in one process, through one
// router: the main sensor forwards the layout, each assist sensor takes it,
// acknowledges under its own id and restarts, and the main sensor answers and
// restarts. The sensors share one settings store here, so only the exchange
// is looked at.
TEST_F(SystemLayoutWithAssistsTest, AMainAndTwoAssistsForwardAcknowledgeAnswerAndReboot) {
    RunTimeState main(layout_);
    std::vector<std::unique_ptr<RunTimeState>> assists;
    for (const char* id : {"ASSIST-1", "ASSIST-2"}) {
        SensorLayoutInfoType assistLayout = testing::SensorLayout(false, id, {});
        // Each assist sensor has its own id but names MAIN as the sensor it belongs to, the id
        // under which the main sensor answers in the other tests.
        std::get<0>(std::get<2>(assistLayout)) = "MAIN";
        assists.push_back(std::make_unique<RunTimeState>(assistLayout));
    }
    main.InitState();
    for (auto& assist : assists) {
        assist->InitState();
    }
    FakePeers master;  // answers as the master only
    std::vector<Json::Value> replies;
    std::vector<Json::Value> acknowledgements;
    std::vector<Json::Value> forwarded;
    // Takes the place of the fixture's handlers, as this test reads the hub directly and does not
    // go through the driver. A visitor type that is not listed is dropped, so a new step that must
    // really run has to be added here.
    const auto walk = [](IModuleVisitor& visitor) {
        if (dynamic_cast<SystemLayoutVekVisitor*>(&visitor) != nullptr ||
            dynamic_cast<SystemLayoutAssistVekVisitor*>(&visitor) != nullptr ||
            dynamic_cast<SendSystemLayoutResultToFrontend*>(&visitor) != nullptr) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic);
        } else if (dynamic_cast<SystemLayoutRebootVekVisitor*>(&visitor) != nullptr) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_ReConstruction);
        } else {
            visitor.OnDropped();  // the preparing and restoring steps report at once
        }
    };
    // Plays the network between the sensors. A notify reaches all three states, a text to the
    // other backends goes to the assist sensors and the fake master but not back to the main
    // sensor, and an acknowledgement reaches the main sensor alone.
    const auto routeOne = [&](testing::HubMessage& message) {
        switch (message.kind) {
            case testing::HubMessage::Notify:
                main.ProcessStateNotify(message.notify);
                for (auto& assist : assists) {
                    assist->ProcessStateNotify(message.notify);
                }
                break;
            case testing::HubMessage::ToOtherBackends: {
                Json::Value text;
                utility::ParseJsonText(message.text, text);
                if (text["guid"].asString() == kLayoutForAssistGuid) {
                    forwarded.push_back(text);
                }
                for (const auto& answer : master.Answer(message.text)) {
                    main.ProcessStateNotify(answer);
                }
                for (auto& assist : assists) {
                    assist->ProcessStateNotify(testing::PublishedOf(message.text));
                }
                break;
            }
            case testing::HubMessage::ToMainBackend: {
                Json::Value answer;
                utility::ParseJsonText(message.text, answer);
                acknowledgements.push_back(answer);
                main.ProcessStateNotify(FakePeers::Text(message.text));
                break;
            }
            case testing::HubMessage::ToFrontend: {
                Json::Value reply;
                utility::ParseJsonText(message.text, reply);
                replies.push_back(reply);
                break;
            }
            case testing::HubMessage::Visitor:
                if (message.visitor) {
                    walk(*message.visitor);
                }
                break;
            default:
                break;
        }
    };
    // All three states restart through the same device, so its step list holds the reboots of the
    // whole system and 3 is the full count.
    const auto reboots = [&] {
        const auto steps = device_.Steps();
        return std::count(steps.begin(), steps.end(), std::string("reboot"));
    };
    Json::Value request = testing::DesktopRequest(kLayoutGuid, 1, "SystemLayoutCmd", "REQ-6");
    // Appending a null value makes room for an element, which turns into an object when its id is
    // set. The ids stand in the reverse of the present order, so the check on the first forwarded
    // entry shows that the request's order is kept.
    request["group_device_ids"].append(Json::Value());
    request["group_device_ids"][0]["id"] = "ASSIST-2";
    request["group_device_ids"].append(Json::Value());
    request["group_device_ids"][1]["id"] = "ASSIST-1";
    request["master_info"]["existed"] = true;
    request["master_info"]["device_id"] = "M1";
    main.ProcessStateNotify(std::make_shared<FrontendRequstNotify>(
        std::make_shared<std::string>(utility::JsonToStdString(request))));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Runs until there is a reply and all three sensors have restarted. The deadline keeps a lost
    // message from hanging the test; the checks below then report what is absent.
    while ((replies.empty() || reboots() < 3) && std::chrono::steady_clock::now() < end) {
        bool handled = false;
        // The kinds are tried in this order without waiting, and after each handled message the
        // search starts again at Notify. Pending notifies are thus handled before a text, and
        // visitors come last.
        for (auto kind : {testing::HubMessage::Notify, testing::HubMessage::ToOtherBackends,
                          testing::HubMessage::ToMainBackend, testing::HubMessage::ToFrontend,
                          testing::HubMessage::Visitor}) {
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
    ASSERT_EQ(forwarded.size(), 1u);
    const std::string forwardedGuid = forwarded[0]["run_time_guid"].asString();
    EXPECT_EQ(forwarded[0]["assist_info"][0]["device_id"].asString(), "ASSIST-2");
    ASSERT_EQ(acknowledgements.size(), 2u);
    std::vector<std::string> acknowledged;
    for (const Json::Value& answer : acknowledgements) {
        EXPECT_FALSE(testing::ReplyFailed(answer)) << answer;
        // Each acknowledgement must point back to the forwarded command by its run time GUID and
        // its GUID, which ties the answer to this one exchange.
        EXPECT_EQ(answer["feed_back_cmd_run_time_guid"].asString(), forwardedGuid);
        EXPECT_EQ(answer["feed_back_cmd_guid"].asString(), kLayoutForAssistGuid);
        acknowledged.push_back(answer["device_id"].asString());
    }
    // The acknowledgements may arrive in either order, so the ids are sorted before they are
    // compared.
    std::sort(acknowledged.begin(), acknowledged.end());
    EXPECT_EQ(acknowledged, (std::vector<std::string>{"ASSIST-1", "ASSIST-2"}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(replies[0])) << replies[0];
    EXPECT_EQ(replies[0]["run_time_guid"].asString(), "REQ-6");
    EXPECT_TRUE(replies[0]["vek_result"].asBool());
    EXPECT_EQ(replies[0]["assist_info"].size(), 3u);
    EXPECT_EQ(reboots(), 3) << "the main sensor and both assist sensors restart";
    // With the exchange finished the main sensor holds no control any more, so nothing of this
    // request is left to take in later messages.
    EXPECT_EQ(main.CurrentControl(), nullptr);
}

}  // namespace
}  // namespace Quorvane::route
