/*
 * Checks the statistics reset through the same request and reply path the desktop program uses.
 * The fixture starts the counters, the command factory and the run-time controls, and its handlers
 * walk the two visitors through the core and reconstruction modules. One test fills counters and
 * expects zeros with an empty acknowledgement, one checks the play state copied to the settings,
 * and one withholds the module report to see which notifications can end the control.
 */
#include "Quorvane/route/job_system/ResetStatusStaticsStateControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kResetGuid = "801F3603-D655-4ED9-A141-3EFD71B75B0B";
constexpr std::uint32_t kResetModules = EModuleTyp_Core | EModuleTyp_ReConstruction;

// The pipeline counters and the command factory; the reset's visitors walk
// the core and reconstruction modules.
class ResetStatusStaticsStateControlTest : public ::testing::Test {
protected:
    ResetStatusStaticsStateControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        TrackStatisManager::StartUp();
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        job::RegisterProjectCmds(command::CommandFactory::Instance());
        RegisterRunTimeControls();
        // The visited modules are recorded here so that the test can check their order, core
        // before reconstruction.
        driver_.Handle<ResetStatusStaticsStateVekVisitor>([this](ResetStatusStaticsStateVekVisitor& visitor) {
            reset_route_ = testing::WalkVisitor(visitor, kResetModules);
        });
        driver_.Handle<SendResetStatusStaticsStateVekResultToFrontend>(
            [](SendResetStatusStaticsStateVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, kResetModules);
            });
    }
    ~ResetStatusStaticsStateControlTest() override {
        // Takes things down in the reverse order of the constructor.
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        TrackStatisManager::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    static std::string Request(const std::string& runTimeGuid, const std::string& parameter = "") {
        Json::Value request =
            testing::DesktopRequest(kResetGuid, 19, "ResetParameterStatusStaticsCmd", runTimeGuid);
        // Always present in the request, even when empty, so both forms of the request differ only
        // in this field.
        request["parameter_serialize_string"] = parameter;
        return utility::JsonToStdString(request);
    }
    static void FillCounters() {
        auto& track = TrackStatisManager::Instance();
        // Every value is non-zero and no two are equal, so a counter the reset misses is seen by
        // CountersZero.
        track.profile_call_back_trigger = 5;
        track.camera_strip_drop = 7;
        track.sdk_real_time_send_success_count = 11;
        track.sensor_frame_malformed_drop = 3;
    }
    static bool CountersZero() {
        auto& track = TrackStatisManager::Instance();
        return track.profile_call_back_trigger == 0 && track.camera_strip_drop == 0 &&
               track.sdk_real_time_send_success_count == 0 && track.sensor_frame_malformed_drop == 0;
    }

    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::RouteTestHub hub_;
    FakePeers peers_;
    // Refers to the hub, layout and peers declared above it, which must therefore be constructed
    // first and destroyed later.
    ControlDriver driver_{hub_, layout_, peers_};
    std::vector<EModuleTyp> reset_route_;
};

// Naming one parameter still resets everything; the answer is empty.
TEST_F(ResetStatusStaticsStateControlTest, EveryCounterIsZeroedAndTheAcknowledgementIsEmpty) {
    for (const char* parameter : {"", "{\"guid\":\"ONE-PARAMETER\"}"}) {
        SCOPED_TRACE(parameter);
        // Filled again on each pass; otherwise the zeros left by the first request would let the
        // second pass succeed without any reset.
        FillCounters();
        driver_.Request(Request("REQ-1", parameter));
        ASSERT_TRUE(driver_.RunUntilReplied());
        const Json::Value& reply = driver_.Replies().back();
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kResetGuid);
        EXPECT_EQ(reply["group"].asInt(), 19);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
        EXPECT_EQ(reply["parameter_serialize_string"].asString(), "");
        EXPECT_TRUE(CountersZero());
        EXPECT_EQ(reset_route_, (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_ReConstruction}));
    }
}

// After a reset the core settings show the play state the play-back machine
// is in, not an older one.
TEST_F(ResetStatusStaticsStateControlTest, TheReplyLeavesTheMachinesPlayStateInTheSettings) {
    // Only this test reads the core settings, so it starts and stops their manager itself instead
    // of leaving that to the fixture.
    setting::CoreSettingManager::StartUp();
    auto& machine = RecordPlayBackStateManager::Instance();
    machine.SetAndProcessEvent(RecordPlayBackStateManager::Event{6});
    const PlayData published = machine.GetPublished();
    auto& settings = setting::CoreSettingManager::Instance();
    {
        // The block ends the lock before the request is sent, because the reply visitor writes the
        // play state into these same settings.
        auto lock = settings.Lock();
        // Picks a value that surely differs from the published one: a published 1 gives 0, and a
        // published 0 or 3 gives 1. Equality after the request can then come only from the copy
        // made by the reply visitor.
        settings.PlayState.play_state = published.play_state == 1 ? 0 : 1;
        settings.PlayState.frame_index = 77;
    }
    driver_.Request(Request("REQ-P"));
    ASSERT_TRUE(driver_.RunUntilReplied());
    EXPECT_FALSE(testing::ReplyFailed(driver_.Replies().back())) << driver_.Replies().back();
    {
        auto lock = settings.Lock();
        EXPECT_EQ(settings.PlayState.play_state, published.play_state);
        EXPECT_EQ(settings.PlayState.frame_index, static_cast<std::int32_t>(published.frame_index));
    }
    setting::CoreSettingManager::ShutDown();
}

// The record removal's finish value, or this control's from another run, does
// not end it; a reset that never reports ends with an error.
TEST_F(ResetStatusStaticsStateControlTest, OnlyItsOwnFinishEndsTheReset) {
    bool held = false;
    // Takes the place of the fixture's handler and does not walk the visitor, so no report of the
    // reset is ever sent.
    driver_.Handle<ResetStatusStaticsStateVekVisitor>(
        [&](ResetStatusStaticsStateVekVisitor&) { held = true; });
    driver_.Request(Request("REQ-2"));
    ASSERT_TRUE(driver_.RunUntil([&] { return held; }));
    // Each of the three notifications misses in one way. The first has the right type but another
    // name, the second has the right name but the id of another run, and the third has the right
    // name but is a plain IStateNotify with no control id. UpdateControlLogic must ignore them
    // all.
    driver_.Deliver(std::make_shared<ControlStepNotify>("465B3733-EE4C-471D-BFA4-8414459E885C", "CONTROL-1"));
    driver_.Deliver(std::make_shared<ControlStepNotify>(
        ResetStatusStaticsStateControl::reset_status_statics_vek_notify_, "CONTROL-99"));
    driver_.Deliver(
        std::make_shared<IStateNotify>(ResetStatusStaticsStateControl::reset_status_statics_vek_notify_));
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());

    // With no report to come, the expired wait is what ends the control, and the error must still
    // carry the id of the request.
    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    EXPECT_EQ(driver_.Replies().back()["run_time_guid"].asString(), "REQ-2");
}

}  // namespace
}  // namespace Quorvane::route
