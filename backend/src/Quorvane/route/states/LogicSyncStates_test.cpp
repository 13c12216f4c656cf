/*
 * Tests the logic actor's handshake, job synchronisation and run time states by feeding them
 * notifications directly. Incoming commands are built as text and wrapped as replies or published
 * messages, the route test hub collects what the states send out, and the LogicModule fields show
 * what would be broadcast. Main sensor cases check who is waited for and what ends the wait;
 * assist cases check whose commands are followed and how they are acknowledged. Device types in
 * the calls are 0 for a main sensor, 1 for an assist sensor and 2 for the master.
 */
#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/route/states/LogicHandShakeState.h"
#include "Quorvane/route/states/LogicJobSyncState.h"
#include "Quorvane/route/states/WorkerStates.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

using testing::HubMessage;
using testing::Named;
using testing::PublishedOf;
using testing::ReplyOf;

const char* const kRecognitionGuid = "1DDB378D-0415-4F40-815F-37E19B86FAC1";
const char* const kSwitchToJobSyncGuid = "EF141BA0-602A-40E9-A962-7CBD1C21925E";
const char* const kSwitchToRunTimeGuid = "1566EA24-0B1F-459B-9C8D-D71E0B271C68";
const char* const kAssistFpsGuid = "3906FEF2-00E7-4E84-9719-2794652CACF8";

// Builds the text of a command with only the sender's type and id set, which is all the answer
// counting looks at besides the command type.
template <class Cmd>
std::string DeviceText(const char* guid, std::uint8_t type, const std::string& id) {
    return testing::CommandTextOf<Cmd>(guid, [&](auto& cmd) {
        cmd.device_type = type;
        cmd.device_id = id;
    });
}

// The module is a singleton that the states write to, so the tests read the result of a step here
// and not from the state object.
LogicModule& Logic() {
    return LogicModule::Instance();
}

// Returns as soon as the notification is there, so the long default costs time only on failure.
// Checks that expect no switch pass one second, because they wait out the whole limit.
bool SwitchRequested(testing::RouteTestHub& hub, const std::string& name,
                     std::chrono::seconds limit = std::chrono::seconds(20)) {
    return static_cast<bool>(hub.NextNotify(name, limit));
}

// A main sensor with assist sensors S1 (enabled) and S2 (disabled) and a master.
class MainHandShake : public ::testing::Test {
protected:
    MainHandShake() : modules(testing::SensorLayout(true, "M", {"S1"}, {"S2"}), true, true) {
        // InitState reads the layout that the modules member has put in place, and VekState needs
        // the step that InitState sets.
        state.InitState();
        state.VekState();
    }
    void Reply(const char* guid, std::uint8_t type, const std::string& id) {
        // The GUID selects the command class as well, because the state tells the two replies
        // apart by class.
        if (std::string(guid) == kRecognitionGuid) {
            state.ProcessStateNotify(
                ReplyOf(DeviceText<command::MutualRecognitionHandShakeCmd>(guid, type, id)));
        } else {
            state.ProcessStateNotify(
                ReplyOf(DeviceText<command::SwitchToJobSyncStateHandShakeCmd>(guid, type, id)));
        }
    }

    // Declaration order matters: the hub and the modules exist before the state and are destroyed
    // after it.
    testing::RouteTestHub hub;
    testing::SyncModules modules;
    logic::HandShakeState state;
};

TEST_F(MainHandShake, RecognitionThenSwitchWaitForEveryAssistAndTheMaster) {
    EXPECT_EQ(state.Step(), 1);
    EXPECT_TRUE(Logic().hand_shake_sending_);
    EXPECT_EQ(Logic().hand_shake_step_, 1);
    EXPECT_FALSE(Logic().hand_shake_count_enabled_) << "recognition is repeated until all answered";

    // One assist sensor answers twice and the master once. The duplicate falls into the same set
    // entry, and the master is counted by its type 2, whatever its id, so "S2" is still missing.
    Reply(kRecognitionGuid, 1, "S1");
    Reply(kRecognitionGuid, 1, "S1");
    Reply(kRecognitionGuid, 2, "D");
    state.ProcessStateNotify(ReplyOf("not json"));
    EXPECT_EQ(state.Step(), 1) << "the disabled S2 is waited for as well";
    Reply(kRecognitionGuid, 1, "S2");
    EXPECT_EQ(state.Step(), 2);
    EXPECT_EQ(Logic().hand_shake_step_, 2);
    // Unlike the recognition, the switch command is limited to one sending.
    EXPECT_TRUE(Logic().hand_shake_count_enabled_);
    EXPECT_EQ(Logic().hand_shake_count_, 1);

    Reply(kSwitchToJobSyncGuid, 1, "S1");
    Reply(kRecognitionGuid, 1, "S2");  // a late recognition is no acknowledgement
    Reply(kSwitchToJobSyncGuid, 2, "D");
    EXPECT_FALSE(hub.Has(HubMessage::Notify, [](const HubMessage& m) {
        return m.notify->GetNotifyName() == CommonNotifyName::switch_to_job_sync_state_notify_;
    }));
    // The last missing acknowledgement completes step 2, which stops the broadcast and notifies
    // the hub.
    Reply(kSwitchToJobSyncGuid, 1, "S2");
    EXPECT_TRUE(SwitchRequested(hub, CommonNotifyName::switch_to_job_sync_state_notify_));
    EXPECT_FALSE(Logic().hand_shake_sending_);
}

// There is no time-out in the handshake: with every wait clock shortened to
// 50 ms (the fixture's), an assist that answers far later (here 2 s, forty
// such clocks; on a real layout ten minutes after its main sensor) still
// joins, and nothing ends the wait before.
TEST_F(MainHandShake, AnAssistAnsweringLongAfterTheMainStillJoins) {
    // Leaves only "S2" open, so the quiet period that follows is caused by that one sensor.
    Reply(kRecognitionGuid, 1, "S1");
    Reply(kRecognitionGuid, 2, "D");
    EXPECT_FALSE(hub.Next(HubMessage::WorkerNotify, {}, std::chrono::seconds(2))) << "no wait was armed";
    EXPECT_FALSE(hub.Has(HubMessage::Notify, [](const HubMessage& m) {
        return m.notify->GetNotifyName() == route::SyncWaitErrorNotify::sync_wait_error_notify_;
    }));
    EXPECT_EQ(state.Step(), 1);
    EXPECT_TRUE(Logic().hand_shake_sending_) << "the recognition is still broadcast";

    Reply(kRecognitionGuid, 1, "S2");
    EXPECT_EQ(state.Step(), 2);
    Reply(kSwitchToJobSyncGuid, 1, "S1");
    Reply(kSwitchToJobSyncGuid, 1, "S2");
    Reply(kSwitchToJobSyncGuid, 2, "D");
    EXPECT_TRUE(SwitchRequested(hub, CommonNotifyName::switch_to_job_sync_state_notify_));
    // The step stays 2: a later reply repeats the notification.
    EXPECT_EQ(state.Step(), 2);
    // The stored answers are not cleared after finishing, so the set is still complete and even a
    // repeated acknowledgement notifies the hub again.
    Reply(kSwitchToJobSyncGuid, 1, "S1");
    EXPECT_TRUE(SwitchRequested(hub, CommonNotifyName::switch_to_job_sync_state_notify_));
}

TEST(LogicHandShakeAlone, AnAssistListOfOnlyThisSensorSwitchesAtOnce) {
    testing::RouteTestHub hub;
    // The list holds only "M", which is this sensor itself, and there is no master. VekState
    // therefore runs through both steps in one call, without a single reply.
    testing::SyncModules modules(testing::SensorLayout(true, "M", {"M"}), false, true);
    logic::HandShakeState state;
    state.InitState();
    state.VekState();
    EXPECT_TRUE(SwitchRequested(hub, CommonNotifyName::switch_to_job_sync_state_notify_));
}

// The assist side: only its recognised main sensor's switch counts.
TEST(AssistHandShake, FollowsOnlyTheMainSensorThatRecognisedIt) {
    testing::RouteTestHub hub;
    testing::SyncModules modules(testing::SensorLayout(false, "A", {}), false, true);
    // Both recognition texts are built while the identity is that of main sensor "M", which lists
    // "A" as its assist sensor. The identity is changed to "A" before the state reads them, so
    // each text is judged from the assist side.
    command::HandShakeIdentity::Set({true, "M", "v1", "h1", {"A"}, 0});
    auto recognition = [](const std::string& version) {
        return testing::CommandTextOf<command::MutualRecognitionHandShakeCmd>(
            kRecognitionGuid, [&](auto& cmd) {
                cmd.device_type = 0;
                cmd.device_id = "M";
                cmd.ip_address = "10.0.0.1";
                cmd.version = version;
                cmd.hardware_sdk_version = "h1";
            });
    };
    const std::string compatible = recognition("v1");
    const std::string otherVersion = recognition("v0");
    command::HandShakeIdentity::Set({false, "A", "v1", "h1", {}, 0});
    logic::HandShakeState state;
    state.InitState();
    state.VekState();

    // Even the right main sensor's switch is ignored before a recognition was accepted. The
    // recognition with version "v0" then fails against this sensor's "v1".
    state.ProcessStateNotify(
        PublishedOf(DeviceText<command::SwitchToJobSyncStateHandShakeCmd>(kSwitchToJobSyncGuid, 0, "M")));
    state.ProcessStateNotify(PublishedOf(otherVersion));
    EXPECT_FALSE(state.Recognised());
    state.ProcessStateNotify(PublishedOf(compatible));
    EXPECT_TRUE(state.Recognised());
    EXPECT_EQ(Logic().main_sensor_address_, "10.0.0.1");
    EXPECT_FALSE(Logic().board_enabled_);

    // A switch from "X" does not match the stored id "M", so the hub must stay quiet although a
    // recognition was accepted.
    state.ProcessStateNotify(
        PublishedOf(DeviceText<command::SwitchToJobSyncStateHandShakeCmd>(kSwitchToJobSyncGuid, 0, "X")));
    EXPECT_FALSE(
        SwitchRequested(hub, CommonNotifyName::switch_to_job_sync_state_notify_, std::chrono::seconds(1)));
    state.ProcessStateNotify(
        PublishedOf(DeviceText<command::SwitchToJobSyncStateHandShakeCmd>(kSwitchToJobSyncGuid, 0, "M")));
    EXPECT_TRUE(SwitchRequested(hub, CommonNotifyName::switch_to_job_sync_state_notify_));
    // Step 2 is the assist sensor's own acknowledgement, broadcast after the hub was told to
    // switch.
    EXPECT_EQ(Logic().hand_shake_step_, 2);
}

class MainJobSync : public ::testing::Test {
protected:
    // Only InitState is called, as VekState is empty in this state.
    MainJobSync() : modules(testing::SensorLayout(true, "M", {"S1", "S2"}), true, true) { state.InitState(); }
    void RunTimeAnswer(std::uint8_t type, const std::string& id) {
        state.ProcessStateNotify(
            ReplyOf(DeviceText<command::SwitchToRunTimeStateHandShakeCmd>(kSwitchToRunTimeGuid, type, id)));
    }

    testing::RouteTestHub hub;
    testing::SyncModules modules;
    logic::JobSyncState state;
};

TEST_F(MainJobSync, RunTimeWaitsForBothAssistsAndTheMasterInAnyOrder) {
    // Were this early answer kept, the sequence below would be complete before the second "S1"
    // answer and the check for no switch would fail.
    RunTimeAnswer(1, "S1");  // phase 0: not counted
    state.ProcessStateNotify(Named(CommonNotifyName::project_new_or_open_finished_notify_));
    EXPECT_EQ(state.Phase(), 1);
    EXPECT_EQ(Logic().hand_shake_step_, 3);
    state.ProcessStateNotify(Named(CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
    EXPECT_EQ(state.Phase(), 2);
    EXPECT_EQ(Logic().hand_shake_step_, 4);

    // The master, a repeated "S2" and the unlisted "X" make four answers, yet "S1" is still due:
    // answers are matched by id, not counted.
    RunTimeAnswer(2, "D");
    RunTimeAnswer(1, "S2");
    RunTimeAnswer(1, "S2");
    RunTimeAnswer(1, "X");
    EXPECT_FALSE(
        SwitchRequested(hub, CommonNotifyName::switch_to_run_time_state_notify_, std::chrono::seconds(1)));
    RunTimeAnswer(1, "S1");
    EXPECT_TRUE(SwitchRequested(hub, CommonNotifyName::switch_to_run_time_state_notify_));
    EXPECT_FALSE(Logic().hand_shake_sending_);
}

TEST_F(MainJobSync, AMasterThatNeverAnswersEndsTheWaitWithAnError) {
    // Goes from phase 0 straight to 2, since the synchronisation does not depend on the project
    // notification having come first.
    state.ProcessStateNotify(Named(CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
    RunTimeAnswer(1, "S1");
    RunTimeAnswer(1, "S2");
    // The time-out reaches the hub as a worker notification. The test takes it from there and
    // hands it to the state itself, in the role of the logic worker.
    auto timeout = hub.Next(HubMessage::WorkerNotify, [](const HubMessage& m) {
        return m.notify->GetNotifyName() == route::SyncWaitTimeoutNotify::sync_wait_timeout_notify_;
    });
    ASSERT_TRUE(timeout);
    state.ProcessStateNotify(timeout->notify);
    auto error = std::dynamic_pointer_cast<route::SyncWaitErrorNotify>(
        hub.NextNotify(route::SyncWaitErrorNotify::sync_wait_error_notify_));
    ASSERT_TRUE(error);
    // Both assist sensors answered, so the master is the only entry in the report, and the switch
    // to run time still follows.
    EXPECT_EQ(error->missing, std::vector<std::string>{"master"});
    EXPECT_TRUE(SwitchRequested(hub, CommonNotifyName::switch_to_run_time_state_notify_));
}

// The assist side of job synchronisation: the frame rate of the main sensor
// paces logic and reconstruction and is acknowledged with its GUIDs.
TEST(AssistLogicJobSync, TheMainSensorsFrameRateIsTakenAndAcknowledged) {
    testing::RouteTestHub hub;
    testing::SyncModules modules(testing::SensorLayout(false, "A", {}), false, true);
    logic::JobSyncState state;
    state.InitState();
    const std::string rate =
        testing::CommandTextOf<command::AssistSensorFpsCmd>(kAssistFpsGuid, [](auto& cmd) {
            cmd.fps = 50;
            cmd.run_time_guid = "rt-7";
        });
    state.ProcessStateNotify(PublishedOf(rate));
    auto notified = hub.Next(HubMessage::WorkerNotify);
    ASSERT_TRUE(notified);
    EXPECT_EQ(notified->mask, 6u);
    auto frameRate = std::dynamic_pointer_cast<FrameRateNotify>(notified->notify);
    ASSERT_TRUE(frameRate);
    // The rate passed on is not the requested one: 50 in the command arrives as 52 in the
    // notification.
    EXPECT_EQ(frameRate->frame_rate, 52u);
    auto answer = hub.Next(HubMessage::ToMainBackend);
    ASSERT_TRUE(answer);
    auto ack = route::ReadCommandTextAs<command::AssistSettingNotifyCmd>(answer->text);
    ASSERT_TRUE(ack) << answer->text;
    EXPECT_EQ(ack->device_id, "A");
    // The acknowledgement names the frame rate command by its GUID and this particular request by
    // "rt-7".
    EXPECT_EQ(ack->feed_back_cmd_guid, kAssistFpsGuid);
    EXPECT_EQ(ack->feed_back_cmd_run_time_guid, "rt-7");

    // The layout has no assist sensors, so the notified 52 is replaced by 15 and the period is 1e6
    // / 15, about 66667.
    state.ProcessStateNotify(std::make_shared<FrameRateNotify>(52));
    EXPECT_DOUBLE_EQ(Logic().GetFramePeriod(), 1e6 / 15) << "a sensor without assists paces logic at 15";
}

// At run time an assist sensor announces itself synchronised at once, a main
// sensor only once its core actor reported.
TEST(LogicRunTime, JobSyncFinishIsAnnouncedWhenTheRunTimeIsSynchronised) {
    // Hub, modules and state are rebuilt in each pass, so the second role does not start with what
    // the first one left in them.
    for (const bool mainSensor : {true, false}) {
        testing::RouteTestHub hub;
        testing::SyncModules modules(testing::SensorLayout(mainSensor, "M", {}), false, true);
        logic::RunTimeState state;
        state.InitState();
        state.VekState();
        // False for the main sensor and true for the assist sensor at this point; after the core's
        // notification below it must be true for both.
        EXPECT_EQ(Logic().job_sync_finished_, !mainSensor);
        state.ProcessStateNotify(Named(CommonNotifyName::run_time_state_sync_finished_));
        EXPECT_TRUE(Logic().job_sync_finished_);
        // The flag must also show up in the board message text, not just in the module's field.
        EXPECT_NE(Logic().GetBoardMessage().find("\"job_sync_finish\":true"), std::string::npos)
            << Logic().GetBoardMessage();
    }
}

}  // namespace
}  // namespace Quorvane
