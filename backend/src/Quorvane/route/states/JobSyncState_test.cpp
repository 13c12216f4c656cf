/*
 * Plays the hub around a JobSyncState: each test hands in the notifications that would arrive and
 * checks the visitors, commands and atoms the state puts out, in their order. The state does not
 * receive its own messages here, so a test takes a time-out or a repeated offer from the test hub
 * and passes it back, mostly with Return. The fixtures differ in the layout: a lone main sensor,
 * or one with the assists A and B and a master. Visitors are only inspected, not run, so the
 * reports of their completion are made up by the tests.
 */
#include "Quorvane/route/states/JobSyncState.h"

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/states/SyncInitInfoVisitors.h"
#include "Quorvane/route/testing/DesktopClientTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace Quorvane::route {
namespace {

using testing::HubMessage;
using testing::Named;
using testing::ReplyOf;

const char* const kAssistSettingGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";
const char* const kMasterSettingGuid = "400C46D4-3876-4A1F-B532-A485BD47C60C";
// Has to equal the guid the state compares with, as this answer is recognised by guid first; the
// other two are told apart by their command class.
const char* const kJobSyncHandShakeGuid = "63EC74E3-0206-4FE0-89C0-6C14007EEF54";

// The run-time guid ties the answer to an exchange. The extra text is JSON with the assist's
// current values; left empty, the answer is a bare acknowledgement.
std::string AssistAnswer(const std::string& deviceId, const std::string& runTimeGuid,
                         const std::string& ext = "") {
    return testing::CommandTextOf<command::AssistSettingNotifyCmd>(kAssistSettingGuid, [&](auto& cmd) {
        cmd.device_id = deviceId;
        cmd.feed_back_cmd_run_time_guid = runTimeGuid;
        cmd.ext_str = ext;
    });
}

std::string MasterAnswer(const std::string& runTimeGuid) {
    return testing::CommandTextOf<command::MasterSettingNotifyCmd>(
        kMasterSettingGuid, [&](auto& cmd) { cmd.feed_back_cmd_run_time_guid = runTimeGuid; });
}

// The layout is moved into its member first, and modules and state are built from that member,
// which depends on the order of declaration. The default is a main sensor with no assists and no
// master.
class HubJobSync : public ::testing::Test {
protected:
    explicit HubJobSync(SensorLayoutInfoType sensorLayout = testing::SensorLayout(true, "M", {}),
                        bool masterExists = false)
        : layout(std::move(sensorLayout)), modules(layout, masterExists), state(layout) {}

    // The next visitor posted, of the class.
    template <class V>
    std::shared_ptr<V> NextVisitor() {
        // Takes the next visitor whatever its class and returns null if it is not the expected
        // one, so a step out of order fails the test.
        auto message = hub.Next(HubMessage::Visitor);
        return message ? std::dynamic_pointer_cast<V>(message->visitor) : nullptr;
    }
    // Tests that expect no message pass a short limit, because such a check has to sit out its
    // whole time.
    bool NextAtom(const char* name, std::chrono::seconds limit = std::chrono::seconds(20)) {
        return hub
            .Next(
                HubMessage::Atom, [&](const HubMessage& m) { return m.text == name; }, limit)
            .has_value();
    }
    // Hands the next notification of that name back to the state.
    void Return(const std::string& name) {
        auto notify = hub.NextNotify(name);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(notify) << name;
        state.ProcessStateNotify(notify);
    }
    // Opens the settings exchange as the assist project's report does.
    void OpenSettingsExchange() {
        // The braces stand for settings that are not empty; an empty text would end the exchange
        // without sending anything.
        state.ProcessStateNotify(std::make_shared<GenAssistAndMasterInfoFinishedNotify>("{}"));
        // Also takes the settings command out of the hub, so later looks at commands to other
        // backends do not find it.
        ASSERT_TRUE(hub.Next(HubMessage::ToOtherBackends));
    }

    SensorLayoutInfoType layout;
    testing::RouteTestHub hub;
    testing::SyncModules modules;
    JobSyncState state;
};

// One main sensor: project, its own data, the job into every module, then
// run time once the logic actor asks for it.
TEST_F(HubJobSync, AMainSensorWithoutAssistsWalksToRunTime) {
    state.VekState();
    ASSERT_TRUE(NextAtom("switch_to_job_sync_state"));

    state.ProcessStateNotify(Named(CommonNotifyName::project_open_finished_notify_));
    auto initInfo = NextVisitor<SyncInitInfoVekVisitor>();
    ASSERT_TRUE(initInfo);
    // The project was opened, not created, and the visitor carries that on.
    EXPECT_FALSE(initInfo->new_project);
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "exactly one visitor";

    // Stands in for the end of the visitor, which is not run here. Without assists the job goes to
    // the modules directly, with no exchange in between.
    state.ProcessStateNotify(Named(SyncInitInfoNotifyName::sync_init_info_vek_finished_notify_));
    auto jobInfo = NextVisitor<SyncJobInfoToAllModulesVekVisitor>();
    ASSERT_TRUE(jobInfo);
    EXPECT_FALSE(jobInfo->has_assist_sensors);
    EXPECT_EQ(jobInfo->GetInitVekModule(), EModuleTyp_Logic);

    state.ProcessStateNotify(Named(CommonNotifyName::switch_to_run_time_state_notify_));
    EXPECT_TRUE(NextAtom("switch_run_time_state"));
    // The state stays in place in this test, so only its own memory of the first request keeps a
    // second switch from going out.
    state.ProcessStateNotify(Named(CommonNotifyName::switch_to_run_time_state_notify_));
    EXPECT_FALSE(NextAtom("switch_run_time_state", std::chrono::seconds(1))) << "asked for once";
}

// A core module that never reports the project does not stop the
// synchronisation: the wait ends with an error and goes on as if opened.
TEST_F(HubJobSync, AProjectThatNeverComesEndsTheWaitWithAnError) {
    state.VekState();
    // VekState armed the wait for the project; the test lets it run out and then plays the hub
    // that delivers the time-out.
    auto timeout = hub.NextNotify(SyncWaitTimeoutNotify::sync_wait_timeout_notify_);
    ASSERT_TRUE(timeout);
    state.ProcessStateNotify(timeout);
    auto error = std::dynamic_pointer_cast<SyncWaitErrorNotify>(
        hub.NextNotify(SyncWaitErrorNotify::sync_wait_error_notify_));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->missing, std::vector<std::string>{"core module"});
    // The time-out is handled like an opened project, so the same visitor follows as after a real
    // report.
    EXPECT_TRUE(NextVisitor<SyncInitInfoVekVisitor>());

    // The project's late report after the time-out is served as well.
    state.ProcessStateNotify(Named(CommonNotifyName::project_new_finished_notify_));
    auto late = NextVisitor<SyncInitInfoVekVisitor>();
    ASSERT_TRUE(late);
    // The late report says new, which replaces the value assumed at the time-out.
    EXPECT_TRUE(late->new_project);
}

class AssistJobSync : public HubJobSync {
protected:
    // M has to hear from A, B and the master before an exchange is complete.
    AssistJobSync() : HubJobSync(testing::SensorLayout(true, "M", {"A", "B"}), true) {}
};

TEST_F(AssistJobSync, ASettingsExchangeEndsWhenEveryAssistAndTheMasterAnswered) {
    OpenSettingsExchange();
    // Copied, because the getter returns a reference to a member that the next exchange
    // overwrites.
    const std::string guid = state.PendingRunTimeGuid();
    ASSERT_FALSE(guid.empty());

    // Carries a guid from no open exchange, so it does not count as an answer from A.
    state.ProcessStateNotify(ReplyOf(AssistAnswer("A", "old-guid")));
    state.ProcessStateNotify(ReplyOf(MasterAnswer(guid)));
    state.ProcessStateNotify(ReplyOf(AssistAnswer("A", guid, R"({"y_offset":2.5})")));
    // A second answer from A neither stands in for B nor removes the y offset of 2.5 sent just
    // before.
    state.ProcessStateNotify(ReplyOf(AssistAnswer("A", guid)));
    EXPECT_TRUE(state.SettingsExchangeOpen()) << "B has not answered";
    EXPECT_FALSE(hub.Has(HubMessage::Visitor));

    // The last missing answer completes the exchange within this call. The text gives nine numbers
    // for the area, of which eight are kept, so index 7 holds 8.
    state.ProcessStateNotify(ReplyOf(AssistAnswer(
        "B", guid,
        R"({"current_measure":[1,2,3,4,5,6,7,8,9],"cur_img_size":{"cur_img_width":640,"cur_img_height":480}})")));
    EXPECT_FALSE(state.SettingsExchangeOpen());
    auto current = NextVisitor<SyncAllAssistCurInfoVekVisitor>();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->y_offsets.at("A"), 2.5);
    // A value an assist did not send has no entry at all, rather than a zero.
    EXPECT_EQ(current->measure_ranges.count("A"), 0u) << "only the y offset came from A";
    EXPECT_EQ(current->measure_ranges.at("B")[7], 8.0);
    EXPECT_EQ(current->image_sizes.at("B"), std::make_pair(640u, 480u));

    // A late answer to the finished exchange starts nothing.
    state.ProcessStateNotify(ReplyOf(AssistAnswer("B", guid)));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor));
}

// Without an assistant project no empty settings go out (they would take the
// assists out of the matrix); the synchronisation goes on.
TEST_F(AssistJobSync, NoSettingsAreSentWhenTheAssistantProjectCannotBeMade) {
    state.ProcessStateNotify(std::make_shared<GenAssistAndMasterInfoFinishedNotify>(""));
    EXPECT_FALSE(state.SettingsExchangeOpen());
    EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
    // The visitor for the current data comes even without an exchange, since the next step hangs
    // on its report.
    EXPECT_TRUE(NextVisitor<SyncAllAssistCurInfoVekVisitor>());
}

// The assist that never answers: the exchange ends after the time-out with
// an error naming it, and the synchronisation goes on.
TEST_F(AssistJobSync, AnAssistThatNeverAnswersEndsTheExchangeWithAnError) {
    OpenSettingsExchange();
    const std::string guid = state.PendingRunTimeGuid();
    state.ProcessStateNotify(ReplyOf(AssistAnswer("A", guid)));
    state.ProcessStateNotify(ReplyOf(MasterAnswer(guid)));
    // A and the master have answered, so the exchange stays open for B alone until the time-out is
    // passed back.
    Return(SyncWaitTimeoutNotify::sync_wait_timeout_notify_);
    auto error = std::dynamic_pointer_cast<SyncWaitErrorNotify>(
        hub.NextNotify(SyncWaitErrorNotify::sync_wait_error_notify_));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->missing, std::vector<std::string>{"B"});
    EXPECT_TRUE(NextVisitor<SyncAllAssistCurInfoVekVisitor>());

    // The frame-rate exchange, once the job reached the modules: its end
    // tells the logic actor.
    state.ProcessStateNotify(Named(CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
    auto jobInfo = NextVisitor<SyncJobInfoToAllModulesVekVisitor>();
    ASSERT_TRUE(jobInfo);
    EXPECT_TRUE(jobInfo->has_assist_sensors);
    // The rate of 49.2 is rounded up to the next whole number, so the command below carries 50;
    // the trigger distance of 1234 goes out unchanged.
    state.ProcessStateNotify(std::make_shared<MultiSensorNeedAdjustFpsNotify>(1234u, 49.2));
    // The state sends the distance first and the rate second, and the two are read in that order.
    auto distance = hub.Next(HubMessage::ToOtherBackends);
    auto rate = hub.Next(HubMessage::ToOtherBackends);
    ASSERT_TRUE(distance && rate);
    EXPECT_NE(distance->text.find("\"trigger_distance\":1234"), std::string::npos) << distance->text;
    EXPECT_NE(rate->text.find("\"fps\":50"), std::string::npos) << rate->text;
    // Nobody answers this exchange, so its end comes from the time-out. The logic actor is told
    // all the same, as it waits for this to go on.
    Return(SyncWaitTimeoutNotify::sync_wait_timeout_notify_);
    auto finished = hub.Next(HubMessage::WorkerNotify, [](const HubMessage& m) {
        return m.notify->GetNotifyName() == CommonNotifyName::sync_job_info_to_all_modules_finished_notify_;
    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->mask, EModuleTyp_Logic);
}

// The assists' initial data: one visitor per answer; the main sensor's own
// data follow once all are in, or once the wait for them ended.
TEST_F(AssistJobSync, InitialDataOfTheAssistsAreTakenOnePerAnswer) {
    // With assists no visitor is posted yet; first the logic actor is told to ask them for their
    // data.
    state.ProcessStateNotify(Named(CommonNotifyName::project_open_finished_notify_));
    auto started = hub.Next(HubMessage::WorkerNotify);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->notify->GetNotifyName(), CommonNotifyName::project_new_or_open_finished_notify_);

    auto answer = [](const char* id, std::uint8_t type, const std::string& ext) {
        return testing::CommandTextOf<command::JobSyncStateHandShakeCmd>(kJobSyncHandShakeGuid,
                                                                         [&](auto& cmd) {
                                                                             cmd.device_type = type;
                                                                             cmd.device_id = id;
                                                                             cmd.ext_str = ext;
                                                                         });
    };
    // Neither this answer nor the next one marks A as reported: the first has no text, the second
    // comes from device type 2.
    state.ProcessStateNotify(ReplyOf(answer("A", 1, "")));
    state.ProcessStateNotify(ReplyOf(answer("A", 2, "{}")));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "an empty text or another device type is no answer";
    state.ProcessStateNotify(ReplyOf(answer("A", 1, "{}")));
    auto assistInfo = NextVisitor<SyncAllAssistInitInfoVekVisitor>();
    ASSERT_TRUE(assistInfo);
    EXPECT_EQ(assistInfo->sender_id, "A");
    // The visitor names the one sender but carries the full list of assists.
    EXPECT_EQ(assistInfo->assist_ids, (std::vector<std::string>{"A", "B"}));

    // No report that all data are in is passed to the state, so the wait runs out. A has answered,
    // which leaves B as the only one missing.
    Return(SyncWaitTimeoutNotify::sync_wait_timeout_notify_);
    auto error = std::dynamic_pointer_cast<SyncWaitErrorNotify>(
        hub.NextNotify(SyncWaitErrorNotify::sync_wait_error_notify_));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->missing, std::vector<std::string>{"B"});
    EXPECT_TRUE(NextVisitor<SyncInitInfoVekVisitor>());
}

// A recovery control that never restarts the device: the switch to run time
// waits for it, offered again after a pause, and gives it up after a wait.
class RecoveryThatStays : public IStateControlForFrontend {
public:
    explicit RecoveryThatStays(SensorLayoutInfoType layout)
        : IStateControlForFrontend(std::move(layout), true) {}
    void VekControlLogic() override {}
    void UpdateControlLogic(std::shared_ptr<IStateNotify>) override {}
    void SendResultMsgToFrontend() override {}
};

TEST_F(HubJobSync, TheSwitchToRunTimeWaitsForTheRecoveryControlButNotForEver) {
    // Has to be the name the state looks up, or the request would end with an error in the log and
    // no control.
    const char* const recoverClass = "ExceptAcceleratedSensorRecoverControl";
    ASSERT_TRUE(FrontendControlRegistry::Register(
        recoverClass,
        [](const SensorLayoutInfoType& l, const auto&) { return std::make_shared<RecoveryThatStays>(l); }));
    auto recover = MakeCommandByGuid("858024C2-7D6D-4588-86BB-AB8EDE23D6D5");
    ASSERT_TRUE(recover);
    testing::RecordedDesktopClient desktop;
    state.ProcessStateNotify(std::make_shared<FrontendRequstNotify>(
        std::make_shared<std::string>(CommandToText(*recover)), testing::kTestDesktopNode));
    ASSERT_TRUE(state.CurrentControl());

    // The control is installed, so this request is put off and starts the wait for the control to
    // end.
    state.ProcessStateNotify(Named(CommonNotifyName::switch_to_run_time_state_notify_));
    EXPECT_FALSE(NextAtom("switch_run_time_state", std::chrono::seconds(0)));
    // Held back until the control is gone; handed in earlier, it would only be put off once more.
    auto again = hub.NextNotify(CommonNotifyName::switch_to_run_time_state_notify_);
    ASSERT_TRUE(again) << "offered again after a pause";
    Return(SyncWaitTimeoutNotify::sync_wait_timeout_notify_);
    // The time-out drops the control but does not switch by itself; the switch follows with the
    // repeated offer below.
    EXPECT_FALSE(state.CurrentControl());
    state.ProcessStateNotify(again);
    EXPECT_TRUE(NextAtom("switch_run_time_state"));
    FrontendControlRegistry::Unregister(recoverClass);
}

// A layout whose only assist is this sensor itself waits for nobody.
TEST(HubJobSyncOwnId, AnExchangeWithOnlyThisSensorCompletesAtOnce) {
    // The layout does list an assist, so the path with an exchange is taken, but the state does
    // not expect an answer from its own id.
    const auto layout = testing::SensorLayout(true, "M", {"M"});
    testing::RouteTestHub hub;
    testing::SyncModules modules(layout);
    JobSyncState state(layout);
    // The command goes out, the table of expected answers is empty and no master is awaited, so
    // the exchange opens and closes within this one call.
    state.ProcessStateNotify(std::make_shared<GenAssistAndMasterInfoFinishedNotify>("{}"));
    EXPECT_FALSE(state.SettingsExchangeOpen());
    auto visitor = hub.Next(HubMessage::Visitor);
    ASSERT_TRUE(visitor);
    EXPECT_TRUE(std::dynamic_pointer_cast<SyncAllAssistCurInfoVekVisitor>(visitor->visitor));
}

TEST(HubJobSyncAssistSensor, ASensorThatIsNotTheMainSensorPostsNothing) {
    const auto layout = testing::SensorLayout(false, "A", {});
    testing::RouteTestHub hub;
    testing::SyncModules modules(layout);
    JobSyncState state(layout);
    // The project events only record whether the project is new, and the finished initial data
    // lead nowhere on a sensor that is not the main one.
    for (const std::string& name :
         {CommonNotifyName::project_open_finished_notify_, CommonNotifyName::project_new_finished_notify_,
          SyncInitInfoNotifyName::sync_init_info_vek_finished_notify_}) {
        state.ProcessStateNotify(Named(name));
    }
    // One look after all three notifications is enough, since a visitor from any of them would
    // still be in the hub.
    EXPECT_FALSE(hub.Next(HubMessage::Visitor, {}, std::chrono::seconds(1)));
}

}  // namespace
}  // namespace Quorvane::route
