/*
 * Drives controls through their message protocol against a hub that records what they send. A test
 * starts a control, takes the visitors, commands and notifications it emits out of the hub, and
 * hands back the reports and answers that modules, master and assist sensors would give. What the
 * control may do next depends on its stage and on the GUID of its run, so the answers have to be
 * fed in protocol order and with that GUID. The last two tests use no control: they check which
 * modules the visitors visit and that a visitor nobody can take still leads to a report.
 */
#include "Quorvane/command/Command.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/ClearMultiSyncCacheBufferVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ControlVisitors.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <vector>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

// A control whose own work only records what happened.
class RecordingControl : public IStateControlForFrontend {
public:
    RecordingControl(SensorLayoutInfoType layoutRecord, bool direct)
        : IStateControlForFrontend(std::move(layoutRecord), direct) {}
    void VekControlLogic() override { calls.push_back("logic"); }
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override {
        calls.push_back("update " + notify->GetNotifyName());
    }
    void SendResultMsgToFrontend() override { calls.push_back("result"); }
    const std::string& RunTimeGuid() const { return control_run_time_guid; }
    std::uint64_t MasterTimeStamp() const { return master_time_stamp; }

    // Log of what the base called, in call order: "logic", "update <notification name>" and
    // "result". An empty list therefore shows both that the work never began and that no success
    // answer was given.
    std::vector<std::string> calls;
};

// Sets just the tuple slots these tests depend on. Slot 3 maps a device id to its entry, and the
// first element of an entry decides whether an answer from that sensor is awaited.
SensorLayoutInfoType Layout(std::map<std::string, AssistSensorEntry> assists) {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    std::get<1>(layout) = "MAIN";
    std::get<3>(layout) = std::move(assists);
    return layout;
}

// A parse failure is recorded with the offending text but does not stop the test, so the checks
// after it still run on whatever value came out.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text, value)) << text;
    return value;
}

// Builds the JSON answer of a master or assist sensor. It counts only if runTimeGuid is the GUID
// of the control's current run. deviceId tells assist sensors apart and stays empty for the
// master; extension is JSON carried as text inside the JSON; commandGuid names the command a
// master answer belongs to.
StateNotifySharePtr Acknowledgement(const std::string& guid, const std::string& runTimeGuid,
                                    const std::string& deviceId, const std::string& extension = "",
                                    const std::string& commandGuid = "") {
    Json::Value value;
    value["guid"] = guid;
    value["feed_back_cmd_guid"] = commandGuid;
    value["feed_back_cmd_run_time_guid"] = runTimeGuid;
    value["device_id"] = deviceId;
    value["ext_str"] = extension;
    return std::make_shared<BackendRequstNotify>(std::make_shared<std::string>(utility::JsonToStdString(value)));
}

// Together with kAssistAck this has to match the GUIDs in ControlAnswerCollector.cpp, where the
// guid member decides whether an answer is the master's or an assist sensor's.
const std::string kMasterAck = "400C46D4-3876-4A1F-B532-A485BD47C60C";
// The master names the command it acknowledges: here the run-state command.
const std::string kMasterStateCmd = "48E6B20F-6407-4E9F-B322-C8E74AD9E41F";
const std::string kAssistAck = "113E514A-2D14-4093-9941-A9DF9680CD4D";

class ControlProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Time-outs reach the recording hub, not the control, unless a test
        // hands one over; short ones let the actor system end at once.
        CommonControlBase::SetWaitTimeout(std::chrono::milliseconds(20));
        // The settings have to run before SetMasterExists locks them; without them the collector
        // takes the layout as having no master.
        APPSettingManager::StartUp();
        // Every fixture test begins with a master. One that needs none has to clear the flag
        // before the control reaches the pause, since it is read when the wait begins.
        SetMasterExists(true);
    }
    // The wait time-out is static and outlives the fixture, so the default is put back for tests
    // that run later in the same process.
    void TearDown() override {
        APPSettingManager::ShutDown();
        CommonControlBase::SetWaitTimeout(CommonControlBase::kDefaultWaitTimeout);
    }
    // Writes the flag under the settings lock, the same lock LayoutHasMaster holds while reading
    // it.
    static void SetMasterExists(bool exists) {
        auto& settings = APPSettingManager::Instance();
        auto lock = settings.Lock();
        settings.sensor_layout_.master_existed = exists;
    }
    // Returns a control that has already run VekControl. Unless direct is set it is then waiting
    // for its preparation, whose visitor is in the hub. GUID-1 and REQUEST-1 are what an answer to
    // the requester has to carry.
    std::shared_ptr<RecordingControl> Start(SensorLayoutInfoType layout, bool direct = false) {
        auto control = std::make_shared<RecordingControl>(std::move(layout), direct);
        auto request = std::make_shared<command::DataCommand>("GUID-1", "TestCmd", "TestCmd", 20);
        request->run_time_guid = "REQUEST-1";
        control->InitCmd(request);
        control->VekControl();
        return control;
    }
    // The next text for the other backends, parsed.
    Json::Value NextPublished() {
        // Next removes the message, so repeated calls go through the commands in the order they
        // were sent. When nothing was sent the failure is recorded and a null value returned; its
        // members read as 0 or empty text, so it is that recorded failure, not a later comparison
        // with 0, that shows the gap.
        auto message = hub.Next(HubMessage::ToOtherBackends);
        EXPECT_TRUE(message.has_value());
        return message ? Parse(message->text) : Json::Value();
    }
    template <class VisitorT>
    std::shared_ptr<VisitorT> NextVisitor() {
        // The message is taken whatever its type, and null comes back both for no visitor and for
        // one of another type. Tests that ignore the result use the call to clear the preparation
        // away, so that a later check for visitors sees just new ones.
        auto message = hub.Next(HubMessage::Visitor);
        EXPECT_TRUE(message.has_value());
        return message ? std::dynamic_pointer_cast<VisitorT>(message->visitor) : nullptr;
    }
    // The report that ends the preparation of the control's current run. With live set, playback
    // clear and an enabled assist sensor in the layout the control pauses the master next; in the
    // other combinations tried here it goes straight to its own work.
    StateNotifySharePtr Prepared(const RecordingControl& control, bool live, bool playback) {
        return std::make_shared<PreVekFinishStateNotify>(control.RunTimeGuid(), live, playback);
    }
    // The report of a finished module step. The id has to be the GUID of the run that waits for
    // it, otherwise the control ignores the report.
    static StateNotifySharePtr Step(const std::string& name, const std::string& id) {
        return std::make_shared<ControlStepNotify>(name, id);
    }

    // Messages stay here until a test takes them, so a Has check speaks about everything sent and
    // not yet taken, not just about the last call.
    testing::RouteTestHub hub;
};

TEST_F(ControlProtocolTest, ADirectControlRunsItsLogicAtOnceAndEndsWithoutSteps) {
    auto control = Start(Layout({}), true);
    EXPECT_EQ(control->calls, std::vector<std::string>{"logic"});
    EXPECT_TRUE(control->RunTimeGuid().empty());
    // The empty id equals this control's own empty run GUID, yet the base takes no step on the
    // report and hands it to the control's logic, because a direct control has no preparation to
    // end.
    control->UpdateControl(std::make_shared<PreVekFinishStateNotify>("", true, false));
    EXPECT_EQ(control->calls.back(), "update " + ControlNotifyName::pre_control_vek_finish_notify_);
    control->ToFinishControlLogic();
    auto reset = std::dynamic_pointer_cast<ControlStepNotify>(hub.NextNotify(CommonNotifyName::reset_state_control_ptr_));
    ASSERT_TRUE(reset);
    // Without a run GUID the request to drop the control is matched by its identity instead.
    EXPECT_EQ(reset->control_id, control->ControlIdentity());
    EXPECT_FALSE(hub.Has(HubMessage::Visitor));
}

TEST_F(ControlProtocolTest, WithoutAssistSensorsTheLogicRunsBetweenPreparationAndRestoring) {
    auto control = Start(Layout({}));
    auto preparation = NextVisitor<PreControlVisitor>();
    ASSERT_TRUE(preparation);
    EXPECT_EQ(preparation->GetInitVekModule(), EModuleTyp_ReConstruction);
    EXPECT_TRUE(control->calls.empty()) << "the logic waits for the preparation";

    // A live run without assist sensors pauses nothing.
    control->UpdateControl(Prepared(*control, true, false));
    EXPECT_EQ(control->calls, std::vector<std::string>{"logic"});
    EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));

    control->ToFinishControlLogic();
    auto restoring = NextVisitor<PostControlVisitor>();
    ASSERT_TRUE(restoring);
    EXPECT_EQ(restoring->GetInitVekModule(), EModuleTyp_PointCloudGen);
    // The report takes the control out of the restoring stage, and only then does it ask the hub
    // to drop it.
    control->UpdateControl(Step(ControlNotifyName::post_control_vek_finish_notify_, control->RunTimeGuid()));
    ASSERT_TRUE(hub.NextNotify(CommonNotifyName::reset_state_control_ptr_));
    // The hub here just records the reset request, so the test itself makes the call that sends
    // the answer, twice to show that the second one adds nothing.
    control->PreSelfDestory();
    control->PreSelfDestory();
    EXPECT_EQ(control->calls, (std::vector<std::string>{"logic", "result"})) << "answered once";
}

TEST_F(ControlProtocolTest, APausedRunWaitsForTheMasterAndEveryEnabledAssistSensor) {
    // Two answers are awaited, from A and B. OFF has its first element false and is left out of
    // the round.
    auto control = Start(Layout({{"A", AssistSensorEntry{true, 0, 1, 0}},
                                 {"B", AssistSensorEntry{true, 0, 2, 0}},
                                 {"OFF", AssistSensorEntry{false, 0, 3, 0}}}));
    NextVisitor<PreControlVisitor>();
    const std::string guid = control->RunTimeGuid();
    control->UpdateControl(Prepared(*control, true, false));
    Json::Value pause = NextPublished();
    EXPECT_EQ(pause["guid"].asString(), "48E6B20F-6407-4E9F-B322-C8E74AD9E41F");
    // State 0 tells the master to pause and state 1, checked further down, to resume.
    EXPECT_EQ(pause["master_state"].asUInt(), 0u);
    EXPECT_EQ(pause["run_time_guid"].asString(), guid);

    // Answers for an older control and other commands change nothing.
    control->UpdateControl(
        Acknowledgement(kMasterAck, "OLDER-CONTROL", "", R"({"master_time_stamp":99})", kMasterStateCmd));
    // Text that does not parse has to be dropped without an exception and without ending the wait
    // for the master.
    control->UpdateControl(std::make_shared<BackendRequstNotify>(std::make_shared<std::string>("not json")));
    EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
    control->UpdateControl(
        Acknowledgement(kMasterAck, guid, "", R"({"master_time_stamp":1234})", kMasterStateCmd));
    Json::Value clear = NextPublished();
    EXPECT_EQ(clear["guid"].asString(), "A7519DBB-6EE0-4757-8975-C7B457CC39BC");
    // The 1234 from the master's ext_str is passed on twice: here to the assist sensors and later,
    // in the clearing visitor, to this sensor's own modules.
    EXPECT_EQ(clear["master_time_stamp"].asUInt64(), 1234u);
    EXPECT_EQ(clear["run_time_guid"].asString(), guid);

    control->UpdateControl(Acknowledgement(kAssistAck, guid, "A"));
    // The repeat matters: if answers were merely counted, two from A would pass for the two
    // awaited and the clearing would start without B.
    control->UpdateControl(Acknowledgement(kAssistAck, guid, "A"));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "B has not answered yet";
    control->UpdateControl(Acknowledgement(kAssistAck, guid, "B"));
    auto clearing = NextVisitor<ClearMultiSyncCacheBufferVisitor>();
    ASSERT_TRUE(clearing) << "the disabled sensor is not waited for";
    EXPECT_EQ(clearing->master_time_stamp, 1234u);
    EXPECT_TRUE(control->calls.empty()) << "acknowledgements never reach the control's own logic";

    // The name is right but the id belongs to another run, so the work must not start yet.
    control->UpdateControl(Step(CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_, "OLDER"));
    EXPECT_TRUE(control->calls.empty());
    control->UpdateControl(Step(CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_, guid));
    EXPECT_EQ(control->calls, std::vector<std::string>{"logic"});

    control->ToFinishControlLogic();
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 1u);
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "restoring waits for the master";
    // An answer to the resume needs no extension; the missing time stamp does not keep it from
    // completing the wait.
    control->UpdateControl(Acknowledgement(kMasterAck, guid, "", "", kMasterStateCmd));
    ASSERT_TRUE(NextVisitor<PostControlVisitor>());
}

TEST_F(ControlProtocolTest, WithoutAMasterThePauseIsSentButNotAwaited) {
    // Has to come before Start: the preparation report further down leads straight to the pause,
    // where the flag decides whether an answer is awaited.
    SetMasterExists(false);
    auto control = Start(Layout({{"A", AssistSensorEntry{true, 0, 1, 0}}}));
    NextVisitor<PreControlVisitor>();
    control->UpdateControl(Prepared(*control, true, false));
    Json::Value pause = NextPublished();
    EXPECT_EQ(pause["guid"].asString(), kMasterStateCmd);
    EXPECT_EQ(pause["master_state"].asUInt(), 0u);
    // Nobody answers the pause: the assists are asked at once.
    Json::Value clear = NextPublished();
    EXPECT_EQ(clear["guid"].asString(), "A7519DBB-6EE0-4757-8975-C7B457CC39BC");
    // The time stamp comes from the master's answer, so without one it keeps its initial 0.
    EXPECT_EQ(clear["master_time_stamp"].asUInt64(), 0u);
    control->UpdateControl(Acknowledgement(kAssistAck, control->RunTimeGuid(), "A"));
    ASSERT_TRUE(NextVisitor<ClearMultiSyncCacheBufferVisitor>());
    control->UpdateControl(Step(CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_,
                                control->RunTimeGuid()));
    EXPECT_EQ(control->calls, std::vector<std::string>{"logic"});

    control->ToFinishControlLogic();
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 1u) << "the resume is sent too";
    ASSERT_TRUE(NextVisitor<PostControlVisitor>()) << "and not awaited";
}

TEST_F(ControlProtocolTest, PlaybackOrAStoppedRunNeedsNoPause) {
    // Each pair gets a control of its own, but both rounds share the hub. Every message of the
    // first round has to be taken, or the second would read it as its own.
    for (auto [live, playback] : {std::pair{true, true}, std::pair{false, false}}) {
        auto control = Start(Layout({{"A", AssistSensorEntry{true, 0, 1, 0}}}));
        NextVisitor<PreControlVisitor>();
        control->UpdateControl(Prepared(*control, live, playback));
        EXPECT_EQ(control->calls, std::vector<std::string>{"logic"});
        EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
        // The end of a cache clearing nobody asked for is ignored.
        control->UpdateControl(Step(CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_,
                                    control->RunTimeGuid()));
        // The id is that of the current run, so it is the stage that rules the report out. The
        // count of 1 shows that it neither starts the work again nor reaches UpdateControlLogic.
        EXPECT_EQ(control->calls.size(), 1u);
    }
}

TEST_F(ControlProtocolTest, AMasterThatNeverAnswersEndsTheRequestWithAnErrorAndRestores) {
    auto control = Start(Layout({{"A", AssistSensorEntry{true, 0, 1, 0}}}));
    NextVisitor<PreControlVisitor>();
    // Six wait time-outs later still nothing: the preparation waits for its report.
    EXPECT_FALSE(hub.NextNotify(ControlNotifyName::control_wait_timeout_notify_, std::chrono::seconds(1)));
    control->UpdateControl(Prepared(*control, true, false));
    EXPECT_EQ(control->GetStage(), CommonControlBase::Stage::PausingMaster);
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 0u);

    auto timeout = hub.NextNotify(ControlNotifyName::control_wait_timeout_notify_);
    ASSERT_TRUE(timeout);
    // The hub recorded the time-out instead of delivering it, so handing it over here is what
    // makes the wait expire.
    control->UpdateControl(timeout);
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 1u) << "the paused master is resumed";
    ASSERT_TRUE(NextVisitor<PostControlVisitor>()) << "the camera batch is closed";
    EXPECT_TRUE(control->calls.empty()) << "the work never started";
    // A failed run restores like a successful one and also waits for this report before it asks to
    // be dropped.
    control->UpdateControl(Step(ControlNotifyName::post_control_vek_finish_notify_, control->RunTimeGuid()));
    ASSERT_TRUE(hub.NextNotify(CommonNotifyName::reset_state_control_ptr_));

    control->PreSelfDestory();
    auto reply = hub.Next(HubMessage::ToFrontend);
    ASSERT_TRUE(reply);
    Json::Value answer = Parse(reply->text);
    // The error answer carries the requester's own GUIDs from Start, not the run GUID the control
    // uses towards the master and the modules.
    EXPECT_EQ(answer["guid"].asString(), "GUID-1");
    EXPECT_EQ(answer["run_time_guid"].asString(), "REQUEST-1");
    EXPECT_NE(answer["error"]["error_code"].asInt(), 0);
    // The text has to name the step that stayed silent.
    EXPECT_NE(answer["error"]["error_msg"].asString().find("master pause"), std::string::npos);
    EXPECT_TRUE(control->calls.empty()) << "no success answer after a failure";
}

TEST_F(ControlProtocolTest, TheRestoringStepWaitsForItsReportWithoutATimeOut) {
    auto control = Start(Layout({}));
    // A run that is not live needs no pause, so this one call takes the control through its
    // preparation and its logic.
    control->UpdateControl(Prepared(*control, false, false));
    control->ToFinishControlLogic();
    ASSERT_EQ(control->GetStage(), CommonControlBase::Stage::Restoring);
    // Time-outs left from earlier waits do not end it.
    while (auto timeout =
               hub.NextNotify(ControlNotifyName::control_wait_timeout_notify_, std::chrono::seconds(1))) {
        control->UpdateControl(timeout);
    }
    EXPECT_EQ(control->GetStage(), CommonControlBase::Stage::Restoring);
    // Looks for the reset request by name, since other notifications in the hub would say nothing
    // about whether the control ended.
    EXPECT_FALSE(hub.Has(HubMessage::Notify, [](const HubMessage& m) {
        return m.notify->GetNotifyName() == CommonNotifyName::reset_state_control_ptr_;
    }));
    control->UpdateControl(Step(ControlNotifyName::post_control_vek_finish_notify_, control->RunTimeGuid()));
    EXPECT_EQ(control->GetStage(), CommonControlBase::Stage::Ending);
    EXPECT_TRUE(hub.NextNotify(CommonNotifyName::reset_state_control_ptr_));
}

TEST_F(ControlProtocolTest, TheSyncCacheClearingWaitsForItsReportWithoutATimeOut) {
    auto control = Start(Layout({{"A", AssistSensorEntry{true, 0, 1, 0}}}));
    NextVisitor<PreControlVisitor>();
    const std::string guid = control->RunTimeGuid();
    control->UpdateControl(Prepared(*control, true, false));
    // Takes the pause command, and the same call further down takes the cache-clear command, so
    // that each answer is given after its command was sent.
    NextPublished();
    control->UpdateControl(Acknowledgement(kMasterAck, guid, "", R"({"master_time_stamp":5})", kMasterStateCmd));
    NextPublished();
    control->UpdateControl(Acknowledgement(kAssistAck, guid, "A"));
    ASSERT_TRUE(NextVisitor<ClearMultiSyncCacheBufferVisitor>());
    ASSERT_EQ(control->GetStage(), CommonControlBase::Stage::ClearingSyncCache);
    // Time-outs left from earlier waits do not end it.
    while (auto timeout =
               hub.NextNotify(ControlNotifyName::control_wait_timeout_notify_, std::chrono::seconds(1))) {
        control->UpdateControl(timeout);
    }
    EXPECT_EQ(control->GetStage(), CommonControlBase::Stage::ClearingSyncCache);
    EXPECT_TRUE(control->calls.empty());
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "nothing is put back";
    control->UpdateControl(Step(CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_, guid));
    EXPECT_EQ(control->calls, std::vector<std::string>{"logic"});
}

TEST_F(ControlProtocolTest, AReplacedControlResumesTheMasterClosesTheBatchAndAnswers) {
    auto control = Start(Layout({{"A", AssistSensorEntry{true, 0, 1, 0}}}));
    NextVisitor<PreControlVisitor>();
    control->UpdateControl(Prepared(*control, true, false));
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 0u);

    control->AbandonControl();
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 1u);
    auto restoring = NextVisitor<PostControlVisitor>();
    ASSERT_TRUE(restoring);
    EXPECT_EQ(restoring->GetInitVekModule(), EModuleTyp_ReConstruction)
        << "the batch closes before a successor's preparation opens one";
    // No PreSelfDestory is called here: abandoning the control sends the answer itself. It is an
    // error because the work had not been done.
    auto reply = hub.Next(HubMessage::ToFrontend);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(Parse(reply->text)["error"]["error_msg"].asString().empty());

    // Its late notifications do nothing any more.
    control->UpdateControl(Acknowledgement(kMasterAck, control->RunTimeGuid(), ""));
    EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor));
}

TEST_F(ControlProtocolTest, AFurtherRunClosesTheBatchOfTheRunBefore) {
    auto control = Start(Layout({{"A", AssistSensorEntry{true, 0, 1, 0}}}));
    NextVisitor<PreControlVisitor>();
    control->UpdateControl(Prepared(*control, true, false));
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 0u);
    const std::string firstRun = control->RunTimeGuid();

    // The same control starts again while its first run is still waiting for the master. The hub
    // then has to hold, in this order, the resume, the visitor that closes the old batch and the
    // new preparation.
    control->VekControl();
    EXPECT_EQ(NextPublished()["master_state"].asUInt(), 1u) << "no pause nests in another";
    auto closing = hub.Next(HubMessage::Visitor);
    ASSERT_TRUE(closing);
    auto restoring = std::dynamic_pointer_cast<PostControlVisitor>(closing->visitor);
    ASSERT_TRUE(restoring) << "the earlier batch closes before the next preparation opens one";
    EXPECT_EQ(restoring->GetInitVekModule(), EModuleTyp_ReConstruction);
    ASSERT_TRUE(NextVisitor<PreControlVisitor>());
    // With a new GUID, reports still on their way for the first run no longer match and cannot
    // move the second one on.
    EXPECT_NE(control->RunTimeGuid(), firstRun);
}

TEST_F(ControlProtocolTest, AControlReplacedWhileRestoringAnswersItsResult) {
    auto control = Start(Layout({}));
    control->UpdateControl(Prepared(*control, false, false));
    control->ToFinishControlLogic();
    control->AbandonControl();
    // Once the control is restoring, its work is done, so giving it up at this point yields the
    // result and not an error. Compare the control replaced during the pause above, which answers
    // with an error.
    EXPECT_EQ(control->calls, (std::vector<std::string>{"logic", "result"}));
}

TEST(ControlVisitorRoutes, DroppedVisitorsStillReportSoNoControlWaitsForThem) {
    testing::RouteTestHub hub;
    PreControlVisitor preparation("RUN-1");
    // Dropping stands for a hub that finds no module to take the visitor. The report still has to
    // come, because the control waits for it without a time-out.
    preparation.OnDropped();
    auto prepared = std::dynamic_pointer_cast<PreVekFinishStateNotify>(
        hub.NextNotify(ControlNotifyName::pre_control_vek_finish_notify_));
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->control_id, "RUN-1");
    EXPECT_FALSE(prepared->play_state_flag_8);

    // No point-cloud worker: the restoring step goes on at the reconstruction.
    PostControlVisitor restoring("RUN-2");
    restoring.OnDropped();
    auto again = hub.Next(HubMessage::Visitor);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->visitor->GetInitVekModule(), EModuleTyp_ReConstruction);
    // The restoring step is dropped twice: the first drop only moves it on to the reconstruction,
    // and the second, with no module left, sends the report.
    again->visitor->OnDropped();
    auto restored = std::dynamic_pointer_cast<ControlStepNotify>(
        hub.NextNotify(ControlNotifyName::post_control_vek_finish_notify_));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->control_id, "RUN-2");

    ClearMultiSyncCacheBufferVisitor clearing("RUN-3", 0);
    clearing.OnDropped();
    clearing.OnDropped();
    ASSERT_TRUE(hub.NextNotify(CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_));
    EXPECT_FALSE(hub.Has(HubMessage::Notify)) << "reported once";
}

TEST(ControlVisitorRoutes, EachVisitorWalksItsModules) {
    PreControlVisitor preparation("RUN");
    // The next module follows from the one entered last, so each EntranceModule call has to
    // precede the question. EModuleTyp_None marks the end of the route.
    preparation.EntranceModule(EModuleTyp_ReConstruction);
    EXPECT_EQ(preparation.GetNexVekModule(), EModuleTyp_Core);
    PostControlVisitor restoring("RUN");
    restoring.EntranceModule(EModuleTyp_PointCloudGen);
    EXPECT_EQ(restoring.GetNexVekModule(), EModuleTyp_ReConstruction);
    restoring.EntranceModule(EModuleTyp_ReConstruction);
    EXPECT_EQ(restoring.GetNexVekModule(), EModuleTyp_None);
    // Without a synchronisation module the clearing ends at the reconstruction.
    ClearMultiSyncCacheBufferVisitor clearing("RUN", 7);
    clearing.EntranceModule(EModuleTyp_ReConstruction);
    EXPECT_EQ(clearing.GetNexVekModule(), EModuleTyp_None);
}

}  // namespace
}  // namespace Quorvane::route
