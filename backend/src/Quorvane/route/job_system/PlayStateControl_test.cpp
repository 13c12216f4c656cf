/*
 * Drives play-state requests through the whole control and through its first visitor alone, with
 * scripted peers and a hand-driven clock for the master and the time-out. A request travels as
 * JSON text to the driver, whose handlers walk the visitors over the core-side modules. The
 * outcome is read from the replies, the published master commands, the notifies and the play-back
 * machine. The managers are reached through Instance(), so within one test every case starts from
 * the state the previous case left, and several loops rely on that or reset it by hand.
 */
#include "Quorvane/route/job_system/PlayStateControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlRequestTestSupport.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::PeerBehaviour;

// The module types are combined as bits into one mask, which tells WalkVisitor the modules a
// visitor can stop at.
constexpr std::uint32_t kCoreSideModules =
    EModuleTyp_Core | EModuleTyp_ReConstruction | EModuleTyp_PointCloudGen;

// The play-back modules of the core side (no camera: the reconstruction
// steps find no module and skip), the command factory and the controls.
class PlayStateControlTest : public ::testing::Test {
protected:
    // Both assist peers are added below in either case; withAssists only decides whether the
    // layout names them. The list type is spelled out on both branches because a bare braced list
    // cannot be an operand of the conditional operator.
    explicit PlayStateControlTest(bool withAssists = false)
        : layout_(testing::SensorLayout(true, "MAIN",
                                        withAssists ? std::initializer_list<const char*>{"A", "B"}
                                                    : std::initializer_list<const char*>{})),
          modules_(layout_, true) {
        // The managers start before the controls are registered, and the destructor undoes these
        // steps in reverse order.
        project::GlobalParameterManager::StartUp();
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        RegisterRunTimeControls();
        peers_.AddAssist("A");
        peers_.AddAssist("B");
    }
    // The members are destroyed after this body, so the modules and the hub still exist while the
    // controls and managers go down.
    ~PlayStateControlTest() override {
        UnregisterRunTimeControls();
        RecordPlayBackStateManager::ShutDown();
        project::GlobalParameterManager::ShutDown();
    }

    // The desktop program's request: the play-state model holding the state.
    static std::string Request(const setting::PlayStateSetting& play,
                               const std::string& runTimeGuid = "REQ-1",
                               const std::string& commandGuid = "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7") {
        return testing::PlayStateRequestText(play, runTimeGuid, commandGuid);
    }
    // Builds a request around one event code. The tests use 0 for a jump, 1 for the play-back
    // switch, 2 for the record switch, 3 for a single step and 4 for start or stop, where running
    // tells the two apart: Event(4, true) gives play_command 4 and play_state 1. The other fields
    // keep their defaults.
    static setting::PlayStateSetting Event(std::uint8_t code, bool running = false) {
        setting::PlayStateSetting play;
        play.play_command = code;
        play.play_state = running ? 1 : 0;
        return play;
    }
    // The play state in a reply.
    static Json::Value ReplyModel(const Json::Value& reply) {
        Json::Value model;
        utility::ParseJsonText(reply["play_state_str"].asString(), model);
        return model;
    }

    // Installs the handlers for both visitors of a request, so it has to run before
    // driver.Request(). The first visitor gets all core-side modules, while the answering one
    // needs the core module only.
    void WalkPlayState(ControlDriver& driver) {
        driver.Handle<PlayStateToGlobalVekVisitor>(
            [](PlayStateToGlobalVekVisitor& visitor) { testing::WalkVisitor(visitor, kCoreSideModules); });
        driver.Handle<SendPlayStateVekResultToFrontend>([](SendPlayStateVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    // Declared before modules_, which is constructed from it; members are initialised in the order
    // of declaration.
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
    FakePeers peers_;
};

TEST_F(PlayStateControlTest, StartOnAStandaloneSensorRunsAndAnswersOnceWithoutTheMaster) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkPlayState(driver);
    driver.Request(Request(Event(4, true)));
    ASSERT_TRUE(driver.RunUntilReplied());
    // Settling after the first reply gives a surplus second one the chance to show up, so the
    // count below really means "once".
    driver.Settle();

    ASSERT_EQ(driver.Replies().size(), 1u);
    const Json::Value& reply = driver.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    // Without assist sensors no master command goes out at all, unlike the layouts tested further
    // down.
    EXPECT_TRUE(peers_.Published().empty());
    EXPECT_EQ(RecordPlayBackStateManager::Instance().GetState(), PlayBackState::LiveRunning);
    auto& settings = setting::CoreSettingManager::Instance();
    // The machine's answer must also have been stored in the settings, which are read under their
    // lock.
    auto lock = settings.Lock();
    EXPECT_EQ(settings.PlayState.play_state, 1);
    EXPECT_NE(
        reply["play_state_str"].asString().find(project::GlobalParameterModelCommonGuid::PlayStateModelGuid_),
        std::string::npos);
}

TEST_F(PlayStateControlTest, ARequestOfAnotherCommandClassIsAnsweredWithAnError) {
    ControlDriver driver(hub_, layout_, peers_);
    WalkPlayState(driver);
    // A group-3 request whose command is the exposure command.
    driver.Request(Request(Event(4, true), "REQ-9", "70189C4C-310C-4336-B97A-84F860D2CEA1"));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-9");
    // The first visitor's handler is installed, yet the machine stays idle: the request is refused
    // before its start takes effect.
    EXPECT_EQ(RecordPlayBackStateManager::Instance().GetState(), PlayBackState::LiveIdle);
}

// The visitor alone, on the core side's modules.
class PlayStateVisitorTest : public PlayStateControlTest {
protected:
    // Sends one request through a visitor without a control and returns its report. The result is
    // null when no notify of the expected type is waiting, so callers assert on it first.
    std::shared_ptr<PlayStateVekNotify> Walk(const std::string& requestText) {
        Json::Value request;
        utility::ParseJsonText(requestText, request);
        PlayStateToGlobalVekVisitor visitor(
            std::make_shared<std::string>(request["play_state_str"].asString()), false, "CONTROL-X");
        // The core module comes twice: first to hand the request to the machine, and last to store
        // the machine's answer and report it once the other two modules have followed.
        EXPECT_EQ(testing::WalkVisitor(visitor, kCoreSideModules),
                  (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_ReConstruction,
                                           EModuleTyp_PointCloudGen, EModuleTyp_Core}));
        return std::dynamic_pointer_cast<PlayStateVekNotify>(
            hub_.NextNotify(PlayStateControl::play_state_notify_name_));
    }
    // Wraps any text as the play-state model, so that Walk can also be fed text that is no valid
    // model.
    static std::string WithText(const std::string& playStateText) {
        Json::Value request;
        request["play_state_str"] = playStateText;
        return utility::JsonToStdString(request);
    }
};

TEST_F(PlayStateVisitorTest, OnlyAJumpCarriesItsFrameIndexAndOnlyWithinTheRecording) {
    auto& machine = RecordPlayBackStateManager::Instance();
    machine.GetPlayData().record_count = 10;
    machine.GetPlayData().frame_index = 4;
    machine.ProcessEvent();  // publishes the recording's size
    struct Case {
        const char* what;
        std::uint8_t event;
        std::int32_t requestedIndex;
        std::uint32_t expectedIndex;
    };
    // The order matters. The second case expects 7 because the first one jumped there, and its own
    // index 9 is ignored since event 3 is no jump. The recording holds frames 1 to 10, so index 50
    // ends at 10 and index -3 at 1.
    const Case cases[] = {
        {"a jump inside the recording", 0, 7, 7},
        {"another event keeps the current frame", 3, 9, 7},
        {"a jump past the recording's end", 0, 50, 10},
        {"a jump to a negative frame", 0, -3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::PlayStateSetting play = Event(c.event);
        play.frame_index = c.requestedIndex;
        play.record_count = 99999;  // the recording's size is never the request's
        auto notify = Walk(Request(play));
        ASSERT_TRUE(notify);
        EXPECT_EQ(notify->failure, "");
        EXPECT_EQ(notify->control_id, "CONTROL-X");
        EXPECT_EQ(machine.GetPlayData().frame_index, c.expectedIndex);
        // The 99999 of the request must not have replaced the machine's own count.
        EXPECT_EQ(machine.GetPlayData().record_count, 10u);
        // A single step leaves its request pending; clear it for the next case.
        machine.GetPlayData().next_state = 0;
    }
}

// Recording counts frames between two requests, without an event of the
// machine: the request that stops recording, and the play-back switch after
// it, keep the count, so the record can be played.
TEST_F(PlayStateVisitorTest, TheFramesRecordedSinceTheLastRequestStayInTheRecordThroughTheNextOnes) {
    auto& machine = RecordPlayBackStateManager::Instance();
    ASSERT_TRUE(Walk(Request(Event(2))));  // record on: an empty recording published
    ASSERT_EQ(machine.GetState(), PlayBackState::RecordingIdle);
    // Stands for 25 frames recorded since the last event. Only the live data is changed, so the
    // published record still shows an empty recording; a request that started from the published
    // record would lose the 25 frames.
    machine.GetPlayData().record_count = 25;
    machine.GetPlayData().frame_index = 25;
    // Code 2 is a toggle: sent before the loop it switched recording on, sent again it switches it
    // off.
    for (const std::uint8_t event : {std::uint8_t{2}, std::uint8_t{1}}) {  // record off, play-back on
        SCOPED_TRACE(static_cast<int>(event));
        auto notify = Walk(Request(Event(event)));
        ASSERT_TRUE(notify);
        EXPECT_EQ(notify->failure, "");
        EXPECT_EQ(machine.GetPlayData().record_count, 25u);
        // Both copies are checked, because the published one is what the settings and the answer
        // are filled from.
        EXPECT_EQ(machine.GetPublished().record_count, 25u);
    }
    EXPECT_EQ(machine.GetState(), PlayBackState::Playback);
    EXPECT_TRUE(machine.GetPlayData().play_enable);
}

TEST_F(PlayStateVisitorTest, ARequestWithoutThePlayStateModelChangesNothingButStillReports) {
    // In turn: no JSON, a model without a GUID, a GUID that is a number, and the valid GUID of a
    // different model.
    const std::string texts[] = {"not json", R"({"value":{}})", R"({"guid":7})",
                                 R"({"guid":")" +
                                     project::GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_ +
                                     R"(","value":{}})"};
    // A start whose model text holds no parameter tree: the reader cannot take it.
    Json::Value start;
    utility::ParseJsonText(Request(Event(4, true)), start);
    Json::Value startModel;
    utility::ParseJsonText(start["play_state_str"].asString(), startModel);
    // The GUID stays right here, so this text gets past a check of the GUID and only its value is
    // unusable.
    startModel["value"] = "start";
    const std::string withoutTree = utility::JsonToStdString(startModel);
    for (const std::string& text : {texts[0], texts[1], texts[2], texts[3], withoutTree}) {
        SCOPED_TRACE(text);
        auto notify = Walk(WithText(text));
        ASSERT_TRUE(notify);
        // An unreadable model counts as a request that changes nothing, not as a failure, so the
        // control still gets its report and can go on.
        EXPECT_EQ(notify->failure, "");
        EXPECT_FALSE(notify->running);
        EXPECT_EQ(RecordPlayBackStateManager::Instance().GetState(), PlayBackState::LiveIdle);
    }
}

TEST_F(PlayStateVisitorTest, OnlyALiveStartBeginsAFreshPointCloud) {
    // Keeps a point-cloud module running for this test, so that the visitor's stop there has a
    // generator to act on.
    testing::PointCloudGenScope scope(layout_, true);
    auto& generator = PointCloudGenModule::Instance();
    struct Case {
        const char* what;
        std::string request;
        bool restarts;
    };
    // In order: each case starts from the state the one before left.
    const Case cases[] = {
        {"a start", Request(Event(4, true)), true},
        // The machine's record still says a live start (event 4, running, no play-back).
        {"a request without the play-state model while running", WithText("not json"), true},
        {"a stop", Request(Event(4, false)), false},
        {"a single step", Request(Event(3)), false},
        {"a jump", Request(Event(0)), false},
        {"a start again", Request(Event(4, true)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter keeps growing over the cases, so only the difference across one walk tells
        // whether this request restarted the cloud.
        const std::uint64_t before = generator.RestartCount();
        auto notify = Walk(c.request);
        ASSERT_TRUE(notify);
        EXPECT_EQ(notify->failure, "");
        EXPECT_EQ(generator.RestartCount() - before, c.restarts ? 1u : 0u);
        // After the walk no restart may be left pending, or a later case would begin a fresh cloud
        // without having asked for it.
        EXPECT_FALSE(generator.restart_requested_);
        RecordPlayBackStateManager::Instance().GetPlayData().next_state = 0;
    }
}

TEST_F(PlayStateVisitorTest, AVisitorDroppedOnItsWayStillReportsAFailure) {
    PlayStateToGlobalVekVisitor visitor(std::make_shared<std::string>("{}"), false, "CONTROL-Y");
    // With an empty mask the visitor finds no module to stop at and is dropped before its first
    // core pass; the report then comes from OnDropped().
    testing::WalkVisitor(visitor, EModuleTyp_None);
    auto notify = std::dynamic_pointer_cast<PlayStateVekNotify>(
        hub_.NextNotify(PlayStateControl::play_state_notify_name_));
    ASSERT_TRUE(notify);
    EXPECT_EQ(notify->control_id, "CONTROL-Y");
    EXPECT_NE(notify->failure, "");
}

// On a layout with assist sensors and a master.
class PlayStateLayoutTest : public PlayStateControlTest {
protected:
    PlayStateLayoutTest() : PlayStateControlTest(true) {}
};

// Every case must end with exactly one reply, whether the master answers once, twice, too late,
// for another control or not at all.
TEST_F(PlayStateLayoutTest, TheMasterFollowsAndEveryWayOfAnsweringEndsWithOneReply) {
    struct Case {
        const char* what;
        PeerBehaviour master;
        bool succeeds;
    };
    const Case cases[] = {
        {"the master answers", PeerBehaviour::Answer, true},
        {"the master answers twice", PeerBehaviour::Twice, true},
        {"the master stays silent", PeerBehaviour::Silent, false},
        {"the master answers another control", PeerBehaviour::ForeignGuid, false},
        {"the master answers after the time-out", PeerBehaviour::Late, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh peers for each case, so Published()[0] is this case's command and not one left
        // from an earlier case.
        FakePeers peers;
        peers.Script(FakePeers::kMaster, c.master);
        ControlDriver driver(hub_, layout_, peers);
        WalkPlayState(driver);
        driver.Request(Request(Event(4, true)));
        ASSERT_TRUE(driver.RunUntil([&] { return !peers.Published().empty(); }));
        const Json::Value& master = peers.Published()[0];
        EXPECT_EQ(master["guid"].asString(), "48E6B20F-6407-4E9F-B322-C8E74AD9E41F");
        EXPECT_EQ(master["master_state"].asUInt(), 1u);
        EXPECT_EQ(master["run_time_guid"].asString(), "") << "this control's correlation GUID is empty";
        // A silent, late or foreign answer must not end the wait, so no reply may exist before the
        // clock expires. The expiry is then delivered by hand and produces the error.
        if (!c.succeeds) {
            driver.Settle();
            EXPECT_TRUE(driver.Replies().empty()) << "waits for the master";
            driver.Deliver(clock_.Expire());
        }
        ASSERT_TRUE(driver.RunUntilReplied());
        // The late master answers only now, after the time-out was replied to; this must not add a
        // second reply.
        driver.Deliver(peers.ReleaseLate());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.succeeds) << driver.Replies()[0];
        if (!c.succeeds) {
            EXPECT_NE(driver.Replies()[0]["error"]["error_msg"].asString().find("the master"),
                      std::string::npos);
        }
        // Back to a stopped sensor for the next case.
        RecordPlayBackStateManager::Instance().ResetToInitState();
        // Runs out the timers still pending from this case, so that they cannot fire in the next
        // one. The result is not delivered to a driver.
        clock_.Expire();
    }
}

// Assist sensors but no master: the master's command still goes out, and
// the request is answered without waiting for it.
TEST_F(PlayStateLayoutTest, WithoutAMasterTheMasterStateStillGoesOutAndIsNotAwaited) {
    {
        // The inner block releases the settings lock before the driver runs the control, which
        // works on the same layout settings.
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.sensor_layout_.master_existed = false;
    }
    peers_.SetMaster(false);
    ControlDriver driver(hub_, layout_, peers_);
    WalkPlayState(driver);
    driver.Request(Request(Event(4, true)));
    // The clock is never expired here, so the reply cannot come from a time-out.
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(peers_.Published().size(), 1u);
    EXPECT_EQ(peers_.Published()[0]["guid"].asString(), "48E6B20F-6407-4E9F-B322-C8E74AD9E41F");
    EXPECT_EQ(peers_.Published()[0]["master_state"].asUInt(), 1u);
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
}

TEST_F(PlayStateLayoutTest, AReplacedControlAnswersWithAnErrorAndItsLateReportEndsNoNewerOne) {
    ControlDriver driver(hub_, layout_, peers_);
    // A silent master keeps the second request waiting, so the single reply at the end can only
    // belong to the first.
    peers_.Script(FakePeers::kMaster, PeerBehaviour::Silent);
    // The first request's visitor is held back.
    std::shared_ptr<IModuleVisitor> held;
    // The first visitor is kept and not walked, which leaves REQ-1 unfinished; later visitors run
    // at once.
    driver.Handle<PlayStateToGlobalVekVisitor>([&](PlayStateToGlobalVekVisitor& visitor) {
        if (!held) {
            // The handler only gets a reference, so a copy is kept to outlive the call. It carries
            // the first control's correlation GUID.
            held = std::make_shared<PlayStateToGlobalVekVisitor>(visitor);
            return;
        }
        testing::WalkVisitor(visitor, kCoreSideModules);
    });
    driver.Handle<SendPlayStateVekResultToFrontend>(
        [](SendPlayStateVekResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    driver.Request(Request(Event(4, true), "REQ-1"));
    ASSERT_TRUE(driver.RunUntil([&] { return held != nullptr; }));
    driver.Request(Request(Event(4, true), "REQ-2"));
    // A published command shows that the second control has applied its play state and now waits
    // for the master.
    ASSERT_TRUE(driver.RunUntil([&] { return !peers_.Published().empty(); }));
    // The replaced control's report arrives now: the newer control keeps
    // waiting for its master.
    testing::WalkVisitor(*held, kCoreSideModules);
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_EQ(driver.Replies()[0]["run_time_guid"].asString(), "REQ-1");
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    // Had the late report been taken for the newer control's own, a second master command could
    // have gone out.
    EXPECT_EQ(peers_.Published().size(), 1u);
}

}  // namespace
}  // namespace Quorvane::route
