/*
 * Runs the exposure control against fake peers, a hand-driven clock and a driver that hands posted
 * visitors to handlers the test registers. The usual course is to register the handlers, send a
 * request, run until the reply, settle, and then look at the replies, the commands published to
 * the peers and the stored settings. The first test needs none of this and checks the exposure
 * list on a bare record. The fixtures share one base and differ in the layout: a main sensor
 * alone, a sensor that is not the main one, and a main sensor with two assist sensors. The last
 * test brings its own scope with a simulated camera head.
 */
#include "Quorvane/route/acquisition/ScanExposureControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/testing/ControlRequestTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::PeerBehaviour;

// Checks both results of CollectExposures: the list it returns and the corrections it leaves in
// the record.
TEST(ExposureList, SlotsAndSelectionFollowTheRecord) {
    struct Case {
        const char* what;
        std::int32_t mode;
        // Lists the leading slots only; those not named keep the defaults of the record, and the
        // expected times count on them being disabled.
        std::vector<std::pair<bool, std::int32_t>> slots;
        std::int32_t selected;
        std::vector<std::uint64_t> times;
        std::int32_t selectedAfter;
        bool slotZeroEnabledAfter;
    };
    // In the second case slots 1 (800) and 3 (200) are enabled while slot 2 is selected, so the
    // selection moves to 3, the highest enabled slot, although its time comes first in the sorted
    // list. In the fourth, selection 9 is out of range and slot 2 takes over. In the last, slot 0
    // is switched on with its stored 70.
    const Case cases[] = {
        {"single exposure", 0, {{true, 50}, {true, 60}}, 1, {400}, 1, true},
        {"two slots, the selected one disabled",
         1,
         {{false, 10}, {true, 800}, {false, 0}, {true, 200}},
         2,
         {200, 800},
         3,
         false},
        {"two slots, the selected one enabled",
         1,
         {{false, 10}, {true, 800}, {false, 0}, {true, 200}},
         1,
         {200, 800},
         1,
         false},
        {"a selected slot outside the five", 1, {{true, 30}, {false, 0}, {true, 20}}, 9, {20, 30}, 2, true},
        {"no slot enabled", 1, {{false, 70}}, 4, {70}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::ExposureSettingRecord record;
        record.mode = c.mode;
        // Set in the multi-exposure cases too, where 400 must not show up among the times.
        std::get<0>(record.single) = 400;
        std::get<2>(record.multi) = c.selected;
        std::pair<bool, std::int32_t>* slots[] = {&record.exposure1, &record.exposure2, &record.exposure3,
                                                  &record.exposure4, &record.exposure5};
        for (std::size_t i = 0; i < c.slots.size(); ++i) {
            *slots[i] = c.slots[i];
        }
        const auto list = ScanExposureGlobalVekVisitor::CollectExposures(record);
        EXPECT_EQ(list.times, c.times);
        EXPECT_EQ(list.multi_exposure, c.mode != 0);
        // Left out in single mode, where the two values differ: the record keeps its selection of
        // 1 while the list's index stays 0.
        if (c.mode != 0) {
            EXPECT_EQ(std::get<2>(record.multi), c.selectedAfter);
            EXPECT_EQ(list.active_index, c.selectedAfter);
        }
        // True either because the case enabled slot 0 itself or because the correction did; the
        // two cases with slot 0 off and another slot on show that it is not switched on
        // needlessly.
        EXPECT_EQ(record.exposure1.first, c.slotZeroEnabledAfter);
    }
}

// A current job on the scan settings, the command factory, the application
// settings of a main sensor; the edited device is another one than this
// sensor, so the visitor needs no camera.
class ScanExposureControlTest : public ::testing::Test {
protected:
    // The assist ids go both into the layout and into peers_. A test that builds its own FakePeers
    // for the same layout has to add the ids again.
    explicit ScanExposureControlTest(std::initializer_list<const char*> assists = {},
                                     const char* ownId = "MAIN", bool mainSensor = true)
        : modules_(ownId, true), layout_(testing::SensorLayout(mainSensor, ownId, assists)) {
        for (const char* id : assists) {
            peers_.AddAssist(id);
        }
    }

    // The request: the job's exposure model with a new single exposure time.
    std::string Request(std::int32_t exposureTime, const std::string& runTimeGuid = "REQ-1",
                        const std::string& commandGuid = "70189C4C-310C-4336-B97A-84F860D2CEA1") {
        // The command GUID can be replaced to send the same content as another command class.
        return testing::ExposureRequestText(modules_.JobGuid(), exposureTime, runTimeGuid, commandGuid);
    }
    // Reads the place where the core step stores the requested time, so comparing it with that
    // time tells whether a request got as far as the settings.
    std::int32_t StoredExposure() {
        auto& settings = setting::CoreSettingManager::Instance();
        const std::string device = settings.ActiveDevice();
        auto lock = settings.Lock();
        return std::get<0>(settings.ExposureSettingTable[device].single);
    }
    // Without these handlers the posted visitors would not be carried through any module. The
    // exposure visitor walks the whole setting route, the reply visitor the core module alone.
    void WalkExposure(ControlDriver& driver) {
        driver.Handle<ScanExposureGlobalVekVisitor>([](ScanExposureGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kSettingWalkModules);
        });
        driver.Handle<SendScanExposureResultToFrontend>([](SendScanExposureResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
    }
    static Json::Value ReplyModels(const Json::Value& reply) {
        Json::Value result;
        // The reply holds its result as JSON text inside a string field, so it takes a second
        // parse to reach the models.
        utility::ParseJsonText(reply["ret_param_serialize_string"].asString(), result);
        return result["models"];
    }

    // Members are built in this order and destroyed in reverse, so the hub and the clock outlive
    // the modules, and the layout and the peers exist before the constructor's body adds the
    // assist sensors.
    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    testing::SettingControlModules modules_;
    SensorLayoutInfoType layout_;
    FakePeers peers_;
};

TEST_F(ScanExposureControlTest, AStandaloneSensorTakesTheExposureAndAnswersWithItsModels) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkExposure(driver);
    driver.Request(Request(1234));
    ASSERT_TRUE(driver.RunUntilReplied());
    // Runs on after the first reply, so that a surplus one would be seen by the count below.
    driver.Settle();

    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_EQ(StoredExposure(), 1234);
    const Json::Value models = ReplyModels(reply);
    std::vector<std::string> guids;
    for (const Json::Value& model : models) {
        guids.push_back(model["guid"].asString());
    }
    // Compares the whole list, so a missing, additional or reordered model fails the test.
    EXPECT_EQ(guids, (std::vector<std::string>{scan::ScanCommonGuid::ScanExposeSettingGuid_,
                                               scan::ScanCommonGuid::TriggleSourceGuid_,
                                               scan::ScanCommonGuid::HDRParameterGuid_}));
    // With no assist sensors in the layout there is nobody to forward to, and the request must
    // finish without a published command.
    EXPECT_TRUE(peers_.Published().empty());
    EXPECT_EQ(driver.OpenBatches(), 0) << "capture runs again";
}

TEST_F(ScanExposureControlTest, RequestsItCannotCarryOutAreAnsweredWithAnError) {
    struct Case {
        const char* what;
        std::string text;
    };
    Json::Value notJson;
    utility::ParseJsonText(Request(900, "REQ-2"), notJson);
    // Only the inner setting text is broken. The request around it stays valid JSON, so it is
    // still accepted as an exposure command and gets as far as the core step.
    notJson["exposure_param_serialize_string"] = "{not json";
    const Case cases[] = {
        {"another command class under the exposure group",
         Request(900, "REQ-2", "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlDriver driver(hub_, layout_, peers_);
        WalkExposure(driver);
        driver.Request(c.text);
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        // The error has to carry the GUID of the request even though the cast to the exposure
        // command failed.
        EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-2");
        EXPECT_NE(StoredExposure(), 900);
        EXPECT_EQ(driver.OpenBatches(), 0);
    }
    // A setting text the model does not read changes nothing and the request
    // goes on to its reply with the models as they stand.
    ControlDriver driver(hub_, layout_, peers_);
    WalkExposure(driver);
    driver.Request(utility::JsonToStdString(notJson));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    // Success and an unchanged exposure together: the core step skips the conversion and goes on
    // with the values the model already had.
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_NE(StoredExposure(), 900);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

TEST_F(ScanExposureControlTest, ThePointCloudGeneratorTakesTheTriggerSourceAndTheExposureCount) {
    testing::PointCloudGenScope scope(layout_);
    auto& generator = PointCloudGenModule::Instance();
    auto& settings = setting::CoreSettingManager::Instance();
    struct Case {
        const char* what;
        bool multi;       // two slots enabled
        bool unreadable;  // the setting is no JSON: the stored record is used
        std::uint32_t count;
    };
    const Case cases[] = {
        {"a single exposure", false, false, 1},
        {"two exposures", true, false, 2},
        {"a setting that cannot be read: the stored single exposure", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A count that no case expects and a default trigger source, so that a walk which skips
        // the generator cannot pass on values left by the case before.
        generator.exposure_count_ = 3;
        generator.SetTriggerSrc(setting::TriggerSourceSetting{});
        {
            // The lock ends with this block, before the request runs, because ApplyInCore takes
            // the same lock.
            auto lock = settings.Lock();
            settings.TriggerSource.signal.filter = 4242;
            settings.TriggerSource.encoder.traceMode = 1;
            setting::ExposureSettingRecord& record = settings.ExposureSettingTable[settings.ActiveDevice()];
            record.mode = c.multi ? 1 : 0;
            record.exposure1 = {true, 300};
            // Slot 0 is enabled in every case, slot 1 only in the multi-exposure one. The times
            // are then {300, 700} and the count is 2; in single mode the slots are not looked at
            // and the count is 1.
            record.exposure2 = {c.multi, 700};
        }
        Json::Value request;
        utility::ParseJsonText(Request(1600, "REQ-5"), request);
        if (c.unreadable) {
            request["exposure_param_serialize_string"] = "{not json";
        }
        ControlDriver driver(hub_, layout_, peers_);
        WalkExposure(driver);
        driver.Request(utility::JsonToStdString(request));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(generator.exposure_count_, c.count);
        EXPECT_EQ(generator.GetTriggerSrc().signal.filter, 4242u);
        EXPECT_EQ(generator.GetTriggerSrc().encoder.traceMode, 1);
    }
}

// The control waits for its visitor's report however long the modules hold
// it: no time-out answers for it.
TEST_F(ScanExposureControlTest, WorkDroppedOnItsWayEndsWithAnErrorReplyHoweverLongTheModulesHoldIt) {
    struct Case {
        const char* what;
        bool held;  // else dropped at once
    };
    const Case cases[] = {
        {"dropped at a full queue", false},
        {"held in a module, then dropped", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlDriver driver(hub_, layout_, peers_);
        WalkExposure(driver);
        std::shared_ptr<ScanExposureGlobalVekVisitor> held;
        // Registered after WalkExposure for the same visitor type, so that the visitor is held or
        // dropped here instead of walking the modules.
        driver.Handle<ScanExposureGlobalVekVisitor>([&](ScanExposureGlobalVekVisitor& visitor) {
            if (c.held) {
                // The handler has the visitor by reference only, so a copy is kept for the time
                // after the call. It carries the same control id, which lets its later report find
                // the control.
                held = std::make_shared<ScanExposureGlobalVekVisitor>(visitor);
            } else {
                visitor.OnDropped();
            }
        });
        driver.Request(Request(2100));
        if (c.held) {
            ASSERT_TRUE(driver.RunUntil([&] { return held != nullptr; }));
            driver.Settle();
            // Whatever time-outs are pending fire now. There must still be no reply, since the
            // wait for the visitor's own report is not bound to the clock.
            driver.Deliver(clock_.Expire());
            driver.Settle();
            EXPECT_TRUE(driver.Replies().empty());
            held->OnDropped();
        }
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        // The text comes from DroppedText, which gives it for a visitor that has not reached the
        // reconstruction.
        EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find("did not reach the modules"),
                  std::string::npos)
            << driver.Replies()[0];
        EXPECT_EQ(driver.OpenBatches(), 0);
        // Expires what the case has left on the clock and throws it away, so that it does not run
        // into the next case.
        clock_.Expire();
    }
}

class ScanExposureOnAssistTest : public ScanExposureControlTest {
protected:
    // No assist sensors, and the flag that makes the layout a main sensor is off.
    ScanExposureOnAssistTest() : ScanExposureControlTest({}, "ASSIST", false) {}
};

TEST_F(ScanExposureOnAssistTest, ASensorThatIsNotTheMainSensorAnswersWithAnError) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkExposure(driver);
    driver.Request(Request(777));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    // The control refuses before it posts the visitor, which is why the exposure below is also
    // unchanged.
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_NE(StoredExposure(), 777);
}

class ScanExposureLayoutTest : public ScanExposureControlTest {
protected:
    ScanExposureLayoutTest() : ScanExposureControlTest({"A", "B"}) {}
};

TEST_F(ScanExposureLayoutTest, TheSettingIsForwardedAndTheAnswersDecideTheReply) {
    struct Case {
        const char* what;
        // Only the master and assist sensor B are scripted; A keeps the default behaviour, so a
        // failure can be traced to one peer.
        PeerBehaviour master;
        PeerBehaviour assistB;
        const char* silent;  // named in the error; null when the request succeeds
    };
    // An answer with another control's GUID counts as no answer, so B is named as silent there. A
    // second answer from B must neither fail the request nor bring a second reply.
    const Case cases[] = {
        {"everybody answers", PeerBehaviour::Answer, PeerBehaviour::Answer, nullptr},
        {"an assist sensor answers twice", PeerBehaviour::Answer, PeerBehaviour::Twice, nullptr},
        {"an assist sensor stays silent", PeerBehaviour::Answer, PeerBehaviour::Silent, "assist sensor B"},
        {"an assist sensor answers another control", PeerBehaviour::Answer, PeerBehaviour::ForeignGuid,
         "assist sensor B"},
        {"the master answers too late", PeerBehaviour::Late, PeerBehaviour::Answer, "the master"},
        // What an answer says beyond its identity is not looked at.
        {"an assist sensor answers with an error record", PeerBehaviour::Answer, PeerBehaviour::Refuse,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh set for each case, since the published commands are read by position from the
        // start of the list.
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.Script(FakePeers::kMaster, c.master);
        peers.Script("B", c.assistB);
        ControlDriver driver(hub_, layout_, peers);
        WalkExposure(driver);
        driver.Request(Request(1500));
        // Waits until the assist command and the master's array are both out, so that the time-out
        // below hits the wait for the answers and not an earlier stage.
        ASSERT_TRUE(driver.RunUntil([&] { return peers.Published().size() >= 2; }));
        // Silence ends the request only with the time-out.
        if (c.silent != nullptr) {
            driver.Settle();
            EXPECT_TRUE(driver.Replies().empty());
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntilReplied());
        // The late answer arrives when the request is already answered; the count of one reply
        // below shows that it changes nothing.
        driver.Deliver(peers.ReleaseLate());
        driver.Settle();

        // One message serves both assist sensors, so the master's array is the second entry.
        const Json::Value& assist = peers.Published()[0];
        EXPECT_EQ(assist["guid"].asString(), "A6C4661A-4F28-4A43-BC34-949833C5B9FD");
        // A single exposure is forwarded as a list with one element.
        EXPECT_EQ(assist["exposure_time"][0].asUInt64(), 1500u);
        const Json::Value& master = peers.Published()[1];
        ASSERT_TRUE(master.isArray());
        // The order inside the array is the one in which Forward appends: the groups, then the
        // trigger distance.
        EXPECT_EQ(master[0]["guid"].asString(), "70730E2F-52DD-4FBA-88A5-3A139C0DA13A");
        EXPECT_EQ(master[1]["guid"].asString(), "FDB811C1-9C1A-493B-869E-703DEC61BE53");
        // Both sides carry the run-time GUID of the control and not that of the request; the
        // answers are matched by it.
        EXPECT_EQ(master[1]["run_time_guid"], assist["run_time_guid"]);

        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_EQ(testing::ReplyFailed(reply), c.silent != nullptr) << reply;
        if (c.silent != nullptr) {
            EXPECT_NE(reply["error"]["error_msg"].asString().find(c.silent), std::string::npos) << reply;
        }
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

TEST_F(ScanExposureLayoutTest, TheForwardCarriesTheAppliedValuesAsTheyStand) {
    // The master takes the low 32 bits of the spacing and always a frame
    // distance; the assist sensors take the rate and the gain as they are.
    struct Case {
        const char* what;
        std::uint64_t spacing;
        std::uint64_t frameDistance;
        std::uint32_t gain;
        double rate;
        std::uint32_t masterDistance;
        std::int32_t assistGain;
    };
    // The spacing 2^32 + 5 is 4294967301 and leaves 5 in its low 32 bits. A gain of -3 is
    // 4294967293 while unsigned and comes back as -3 in the assist command. A frame distance of 0
    // is sent like any other value.
    const Case cases[] = {
        {"plain values", 300, 12, 4, 100.0, 300, 4},
        {"a trigger spacing beyond 32 bits", (std::uint64_t{1} << 32) + 5, 12, 4, 100.0, 5, 4},
        {"no frame distance known", 300, 0, 4, 100.0, 300, 4},
        {"a negative gain", 300, 12, static_cast<std::uint32_t>(-3), 100.0, 300, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        ControlDriver driver(hub_, layout_, peers);
        driver.Handle<ScanExposureGlobalVekVisitor>([&](ScanExposureGlobalVekVisitor&) {
            // Stands in for the walk, so the values can be chosen freely. The report needs the
            // name that asks for the forward and the control's own correlation GUID, or the
            // control would not take it as the end of its wait.
            auto applied = std::make_shared<ScanExposureVekNotify>(
                ScanExposureControl::scan_exposure_need_master_and_assist_vek_notify_,
                std::dynamic_pointer_cast<ScanExposureControl>(driver.State().CurrentControl())
                    ->GetCorrelationGuid());
            applied->trigger_spacing = c.spacing;
            applied->frame_distance = c.frameDistance;
            applied->gain = c.gain;
            applied->frame_rate = c.rate;
            driver.Deliver(applied);
        });
        driver.Handle<SendScanExposureResultToFrontend>([](SendScanExposureResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        driver.Request(Request(1500));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(peers.Published().size(), 2u);
        const Json::Value& assist = peers.Published()[0];
        EXPECT_EQ(assist["gain_setting"].asInt(), c.assistGain);
        EXPECT_DOUBLE_EQ(assist["module_fps"].asDouble(), c.rate);
        const Json::Value& master = peers.Published()[1];
        // Holds in the case with frame distance 0 as well: the value is sent as 0 and not left
        // out.
        EXPECT_TRUE(master[0]["modify_cur_frame_distance"]["need"].asBool());
        EXPECT_EQ(master[0]["modify_cur_frame_distance"]["value"].asUInt64(), c.frameDistance);
        EXPECT_EQ(master[1]["trigger_distance"].asUInt(), c.masterDistance);
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(driver.OpenBatches(), 0);
    }
}

}  // namespace
}  // namespace Quorvane::route

namespace Quorvane::route {
namespace {

// The preparation and restoring steps around a control's work, seen from the
// desktop program and the other sensors: which commands go out in which
// order, how many replies come and whether the camera batch is closed again
// so that capture runs.
class ControlBracketTest : public ScanExposureControlTest {
protected:
    ControlBracketTest() : ScanExposureControlTest({"A", "B"}) {}

    static void SetPlayState(bool running, bool playback) {
        // The play state belongs to the shared settings instance and outlasts a case, so both
        // flags are written each time.
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.PlayState.play_state = running ? 1 : 0;
        settings.PlayState.playback_state = playback ? 1 : 0;
    }
    // The published commands by name, a master state with its value.
    static std::vector<std::string> Sent(const FakePeers& peers) {
        std::vector<std::string> names;
        for (const Json::Value& value : peers.Published()) {
            // A message to the master may be an array of commands and is named after its first
            // element. The groups and the trigger distance therefore show up as a single
            // "MasterGroupConfigCmd".
            const Json::Value& first = value.isArray() ? value[0] : value;
            std::string name = first["name"].asString();
            if (first.isMember("master_state")) {
                name += " " + std::to_string(first["master_state"].asUInt());
            }
            names.push_back(name);
        }
        return names;
    }
};

TEST_F(ControlBracketTest, EveryWayThroughTheBracketEndsWithOneReplyAndCaptureRunning) {
    // The number after the name is the master_state that Sent appends: 0 pauses, 1 resumes.
    const std::string pause = "MasterSetMasterStateCmd 0";
    const std::string resume = "MasterSetMasterStateCmd 1";
    const std::string clear = "ClearAssistCacheBufferCmd";
    const std::string forward = "ScanExposureForAssistCmd";
    const std::string master = "MasterGroupConfigCmd";
    struct Case {
        const char* what;
        bool running;
        bool playback;
        PeerBehaviour masterBehaviour;
        std::vector<std::string> sent;
        const char* error;  // in the reply; null on success
    };
    // Only a sensor that runs and is not in play-back is bracketed by pause and resume. When the
    // pause gets no answer, neither the cache clearing nor the forward goes out, but the resume
    // does, so the master is not left paused.
    const Case cases[] = {
        {"a stopped sensor pauses nothing", false, false, PeerBehaviour::Answer, {forward, master}, nullptr},
        {"a running layout pauses the master and clears every cache first",
         true,
         false,
         PeerBehaviour::Answer,
         {pause, clear, forward, master, resume},
         nullptr},
        {"play-back needs no pause", true, true, PeerBehaviour::Answer, {forward, master}, nullptr},
        {"a master that never answers the pause",
         true,
         false,
         PeerBehaviour::Silent,
         {pause, resume},
         "master pause (the master)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPlayState(c.running, c.playback);
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.Script(FakePeers::kMaster, c.masterBehaviour);
        ControlDriver driver(hub_, layout_, peers);
        WalkExposure(driver);
        driver.Request(Request(1800));
        if (c.error != nullptr) {
            // The pause has to be out before the clock is expired, otherwise there would be no
            // wait yet for the time-out to end.
            ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
            driver.Settle();
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        // Compares the full sequence, so an additional command or a changed order fails as well as
        // a missing one.
        EXPECT_EQ(Sent(peers), c.sent);
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_EQ(testing::ReplyFailed(reply), c.error != nullptr) << reply;
        if (c.error != nullptr) {
            EXPECT_NE(reply["error"]["error_msg"].asString().find(c.error), std::string::npos) << reply;
        }
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

TEST_F(ControlBracketTest, ARequestReplacedWhileTheMasterPausesIsAnsweredAndPutsTheMasterBack) {
    SetPlayState(true, false);
    // Keeps the first request waiting in the pause, so that the second one meets it there.
    peers_.Script(FakePeers::kMaster, PeerBehaviour::Silent);
    ControlDriver driver(hub_, layout_, peers_);
    WalkExposure(driver);
    driver.Request(Request(1100, "REQ-1"));
    ASSERT_TRUE(driver.RunUntil([&] { return !peers_.Published().empty(); }));
    // Switched before the second request is sent, so that its own pause is answered and it can run
    // to the end.
    peers_.Script(FakePeers::kMaster, PeerBehaviour::Answer);
    driver.Request(Request(1200, "REQ-2"));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.Replies().size() == 2; }));
    driver.Settle();

    ASSERT_EQ(driver.Replies().size(), 2u);
    // The replaced request is answered first, with an error, and the new one after it.
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-1");
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_EQ(driver.Replies()[1]["run_time_guid"].asString(), "REQ-2");
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[1])) << driver.Replies()[1];
    // The first 0 and 1 belong to the replaced request, which puts the master back without having
    // forwarded anything. The second request then starts over with its own pause and goes through
    // clearing, forward and resume.
    EXPECT_EQ(Sent(peers_),
              (std::vector<std::string>{"MasterSetMasterStateCmd 0", "MasterSetMasterStateCmd 1",
                                        "MasterSetMasterStateCmd 0", "ClearAssistCacheBufferCmd",
                                        "ScanExposureForAssistCmd", "MasterGroupConfigCmd",
                                        "MasterSetMasterStateCmd 1"}));
    EXPECT_EQ(StoredExposure(), 1200);
    EXPECT_EQ(driver.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route

namespace Quorvane::route {
namespace {

// A stand-alone sensor editing its own exposure, on a head with and without
// its calibration file: without it the reconstruction is not built, and the
// camera must still take the exposure and the desktop program its models.
TEST(ScanExposureOnOwnHead, TheCameraTakesTheExposureWhetherOrNotTheReconstructionRuns) {
    // The same expectations hold for both heads; only the readiness of the reconstruction differs.
    for (const bool calibrated : {true, false}) {
        SCOPED_TRACE(calibrated ? "calibrated head" : "head without calibration");
        testing::RouteTestHub hub;
        testing::ManualControlClock clock;
        // The edited device and the sensor share the id "MAIN", which makes ApplyInReconstruction
        // enter the branch that sets the camera.
        testing::SettingControlScope scope("MAIN", {});
        testing::SimulatedHead head(scope.Layout(), "Q2205-tx48-arm_rebuild", calibrated);
        // Makes sure the two rounds really differ in the condition the test is about, before
        // anything is sent.
        ASSERT_EQ(head.Reconstruction().IsReconstructionReady(), calibrated);
        const std::string text =
            scope.ModelText(scan::ScanCommonGuid::ScanExposeSettingGuid_, [](setting::CoreSettingManager& s) {
                auto lock = s.Lock();
                s.ExposureSettingTable["MAIN"].mode = 0;
                std::get<0>(s.ExposureSettingTable["MAIN"].single) = 1234;
            });
        FakePeers peers = scope.FreshPeers();
        ControlDriver driver(hub, scope.Layout(), peers);
        driver.Handle<ScanExposureGlobalVekVisitor>([](ScanExposureGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kSettingWalkModules);
        });
        driver.Handle<SendScanExposureResultToFrontend>([](SendScanExposureResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        driver.Request(testing::SettingControlScope::Request("70189C4C-310C-4336-B97A-84F860D2CEA1", 20,
                                                             "ScanExposureCmd",
                                                             "exposure_param_serialize_string", text));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();

        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(testing::SettingControlScope::ReplyModels(reply).front(),
                  scan::ScanCommonGuid::ScanExposeSettingGuid_);
        // One entry, because single mode leaves one time. It must arrive without calibration too:
        // the exposure time is set before the readiness check, which guards the intensity pick
        // alone.
        EXPECT_EQ(head.Camera().exposure, (std::map<std::uint32_t, std::uint32_t>{{1, 1234}}));
        EXPECT_EQ(driver.OpenBatches(), 0) << "capture runs again";
    }
}

}  // namespace
}  // namespace Quorvane::route
