#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/command/MainSensorStamp.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ControlVisitors.h"
#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/IStateControlUsedInAssist.h"
#include "Quorvane/route/states/MixtureSupportState.h"
#include "Quorvane/route/states/RunTimeState.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <vector>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

// What every test control did, in order, over all controls.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

class ProbeControl : public RunTimeControlBase {
public:
    using RunTimeControlBase::RunTimeControlBase;
    void VekControlLogic() override { Journal().push_back("logic " + command->run_time_guid); }
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override {
        Journal().push_back("update " + notify->GetNotifyName());
    }
    void SendResultMsgToFrontend() override { Journal().push_back("result " + request_run_time_guid); }
    const std::string& RunTimeGuid() const { return control_run_time_guid; }
};

class ProbeAssistControl : public IStateControlUsedInAssist {
public:
    ProbeAssistControl(std::string name, std::string deviceId) : name_(std::move(name)), device_(std::move(deviceId)) {}
    void VekControl() override { Journal().push_back(name_ + " on " + device_); }
    void UpdateControl(std::shared_ptr<IStateNotify>) override {}

private:
    std::string name_;
    std::string device_;
};

// Commands of this test by GUID, each with its class's group.
const std::string kTestCmd = "7A1B2C3D-0000-4000-8000-000000000001";      // 20
const std::string kAlignCmd = "7A1B2C3D-0000-4000-8000-000000000026";     // 26
const std::string kFollowUpCmd = "7A1B2C3D-0000-4000-8000-000000000002";  // 26
const std::string kTransformCmd = "7A1B2C3D-0000-4000-8000-000000000027"; // 27
const std::string kResetCmd = "7A1B2C3D-0000-4000-8000-000000000042";     // 42
const std::string kSystemCmd = "7A1B2C3D-0000-4000-8000-0000000000A1";    // 1
const std::string kExposureForAssist = "A6C4661A-4F28-4A43-BC34-949833C5B9FD";
const std::string kTriggerForAssist = "068303BD-08DE-4F8E-AC7C-20637922A1C8";
// Routed to an assist control that no test registers.
const std::string kAllParamsForAssist = "7F86D48C-EA48-4CF7-8994-62E08AB0AB12";
const char* const kRegistered[] = {"ScanExposureControl", "ScanAlignmentControl", "InternalCmdControl"};

std::string Request(const std::string& guid, int group, const std::string& runTimeGuid) {
    Json::Value value;
    value["guid"] = guid;
    value["name"] = "TestCmd";
    value["description"] = "";
    value["group"] = group;
    value["run_time_guid"] = runTimeGuid;
    return utility::JsonToStdString(value);
}

StateNotifySharePtr FrontendRequest(const std::string& text) {
    return std::make_shared<FrontendRequstNotify>(std::make_shared<std::string>(text));
}

SensorLayoutInfoType MainLayout() {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    std::get<1>(layout) = "ASSIST-7";
    return layout;
}

// This sensor as an assist sensor of "MAIN".
SensorLayoutInfoType AssistLayout() {
    SensorLayoutInfoType layout = MainLayout();
    std::get<0>(layout) = false;
    std::get<0>(std::get<2>(layout)) = "MAIN";
    return layout;
}

Json::Value ForwardedCommand(const std::string& guid) {
    Json::Value command;
    command["guid"] = guid;
    command["name"] = "TestCmd";
    command["description"] = "";
    command["run_time_guid"] = "MAIN-RUN";
    return command;
}

// Commands as "MAIN" publishes them.
StateNotifySharePtr FromMain(const Json::Value& commands) {
    return std::make_shared<BackendPublicNotify>(std::make_shared<std::string>(
        command::StampMainSensorId(utility::JsonToStdString(commands), "MAIN")));
}

class RequestStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        CommonControlBase::SetWaitTimeout(std::chrono::milliseconds(20));
        command::CommandFactory::StartUp();
        auto& factory = command::CommandFactory::Instance();
        const std::pair<std::string, int> commands[] = {
            {kTestCmd, 20},          {kAlignCmd, 26},        {kFollowUpCmd, 26},
            {kTransformCmd, 27},     {kResetCmd, 42},        {kSystemCmd, 1},
            {kExposureForAssist, 0}, {kTriggerForAssist, 0}, {kAllParamsForAssist, 0},
        };
        for (const auto& [guid, group] : commands) {
            factory.RegisterCmd(guid, [guid = guid, group = group] {
                return std::make_shared<command::DataCommand>(guid, "TestCmd", "", group);
            });
        }
        for (const char* name : kRegistered) {
            ASSERT_TRUE(FrontendControlRegistry::Register(
                name, [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>&) {
                    return std::make_shared<ProbeControl>(layout);
                }));
        }
        for (const char* name : {"ScanExposureControlUsedInAssist", "ScanTriggerSourceControlUsedInAssist"}) {
            ASSERT_TRUE(AssistControlRegistry::Register(
                name, [name](const std::string& deviceId) { return std::make_shared<ProbeAssistControl>(name, deviceId); }));
        }
        state.InitState();
    }
    void TearDown() override {
        for (const char* name : kRegistered) FrontendControlRegistry::Unregister(name);
        AssistControlRegistry::Unregister("ScanExposureControlUsedInAssist");
        AssistControlRegistry::Unregister("ScanTriggerSourceControlUsedInAssist");
        command::CommandFactory::ShutDown();
        CommonControlBase::SetWaitTimeout(CommonControlBase::kDefaultWaitTimeout);
    }
    ProbeControl* Current() { return dynamic_cast<ProbeControl*>(state.CurrentControl().get()); }
    // The error the desktop program was sent next.
    Json::Value NextError() {
        auto reply = hub.Next(HubMessage::ToFrontend);
        Json::Value value;
        EXPECT_TRUE(reply && utility::ParseJsonText(reply->text, value));
        EXPECT_FALSE(value["error"]["error_msg"].asString().empty()) << value;
        return value;
    }

    testing::RouteTestHub hub;
    RunTimeState state{MainLayout()};
};

TEST(FrontendDispatchTable, GroupsAndGuidsSelectTheControl) {
    struct Case {
        int group;
        std::string guid;
        std::optional<std::string> control;
        ControlBuild build;
    };
    const Case cases[] = {
        {1, "178C68E0-00A2-4692-8EBA-C28870D821EC", "SystemLayoutControl", ControlBuild::Layout},
        {1, kTestCmd, std::nullopt, ControlBuild::Layout},
        {2, "08AC8F2C-C128-4DB7-B152-A86993B4CCC5", "ProjectControl", ControlBuild::Command},
        {2, "48BD4DD7-A7A2-4466-9F58-E8947E5DF96F", "SDKServerSettingControl", ControlBuild::Layout},
        {7, kTestCmd, "ToolModifyControl", ControlBuild::Command},
        {13, kTestCmd, "JobActiveToolNotifyControl", ControlBuild::CommandAndLayout},
        {19, kTestCmd, "ResetStatusStaticsStateControl", ControlBuild::CommandAndLayout},
        {20, kTestCmd, "ScanExposureControl", ControlBuild::Layout},
        {49, kTestCmd, std::nullopt, ControlBuild::Layout},
        {50, "0F639B05-9480-4904-BA7C-C151AE4C1430", "HDRControl", ControlBuild::Layout},
        {50, kTestCmd, std::nullopt, ControlBuild::Layout},
        {52, kTestCmd, "StatisticsParamsPinControl", ControlBuild::Layout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const auto choice = FrontendControlRegistry::Select(c.group, c.guid);
        ASSERT_EQ(choice.has_value(), c.control.has_value());
        if (choice) {
            EXPECT_EQ(choice->control_class, *c.control);
            EXPECT_EQ(choice->build, c.build);
        }
    }
    for (int group : {0, -1, 4, 5, 6, 8, 9, 28, 29, 42, 45, 53, 1000}) {
        EXPECT_FALSE(FrontendControlRegistry::Select(group, kTestCmd)) << group;
    }
    EXPECT_FALSE(FrontendControlRegistry::Register("NoSuchControl", [](auto&, auto&) { return nullptr; }));
    EXPECT_EQ(AssistControlRegistry::Select("A7519DBB-6EE0-4757-8975-C7B457CC39BC"), "ClearAssistCacheBufferControl");
    EXPECT_FALSE(AssistControlRegistry::Select(kTestCmd));
}

TEST_F(RequestStateTest, ARequestBecomesItsControlWithTheCommand) {
    state.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R1")));
    ProbeControl* control = Current();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetCommand()->run_time_guid, "R1");
    auto preparation = hub.Next(HubMessage::Visitor);
    ASSERT_TRUE(preparation && std::dynamic_pointer_cast<PreControlVisitor>(preparation->visitor));

    state.ProcessStateNotify(std::make_shared<PreVekFinishStateNotify>(control->RunTimeGuid(), false, false));
    EXPECT_EQ(Journal(), std::vector<std::string>{"logic R1"});
    // Any other notification reaches the control's logic.
    state.ProcessStateNotify(std::make_shared<IStateNotify>(CommonNotifyName::exposure_change_finish_notify_));
    EXPECT_EQ(Journal().back(), "update " + CommonNotifyName::exposure_change_finish_notify_);
}

TEST_F(RequestStateTest, RequestsThatMakeNoControlAreAnsweredWithAnErrorAndLeaveTheCurrentOne) {
    state.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R1")));
    std::shared_ptr<IStateControl> running = state.CurrentControl();
    const std::pair<std::string, std::string> refused[] = {
        {"this is not json", ""},
        {Request("7A1B2C3D-0000-4000-8000-0000000000FF", 20, "R2"), "R2"},  // no such command
        {Request(kResetCmd, 42, "R3"), "R3"},                                 // no control for the group
        {Request(kTransformCmd, 27, "R4"), "R4"},                                 // control not in this build
        {Request(kSystemCmd, 1, "R5"), "R5"},                                  // group 1 with an unlisted GUID
    };
    for (const auto& [text, runTimeGuid] : refused) {
        SCOPED_TRACE(text);
        state.ProcessStateNotify(FrontendRequest(text));
        EXPECT_EQ(NextError()["run_time_guid"].asString(), runTimeGuid);
        EXPECT_EQ(state.CurrentControl(), running);
    }
}

TEST_F(RequestStateTest, TheGroupSentChoosesTheControlWhateverTheCommandsClass) {
    // A command of group 20 sent under 26 becomes group 26's control, holding
    // the command with the group it was sent under.
    state.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 26, "R6")));
    ProbeControl* control = Current();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetCommand()->guid, kTestCmd);
    EXPECT_EQ(control->GetCommand()->group, 26);
    EXPECT_EQ(control->GetCommand()->run_time_guid, "R6");
    auto preparation = hub.Next(HubMessage::Visitor);
    EXPECT_TRUE(preparation && std::dynamic_pointer_cast<PreControlVisitor>(preparation->visitor));
}

TEST_F(RequestStateTest, ANewerRequestReplacesTheControlAndItsStaleStepsAreIgnored) {
    state.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "OLD")));
    const std::string oldRun = Current()->RunTimeGuid();
    const std::string oldIdentity = Current()->ControlIdentity();
    hub.Next(HubMessage::Visitor);

    state.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "NEW")));
    ASSERT_EQ(Current()->GetCommand()->run_time_guid, "NEW");
    // The old control closed its camera batch and answered with an error.
    auto restoring = hub.Next(HubMessage::Visitor, [](const HubMessage& m) {
        return std::dynamic_pointer_cast<PostControlVisitor>(m.visitor) != nullptr;
    });
    ASSERT_TRUE(restoring);
    EXPECT_EQ(NextError()["run_time_guid"].asString(), "OLD");

    state.ProcessStateNotify(std::make_shared<PreVekFinishStateNotify>(oldRun, false, false));
    state.ProcessStateNotify(std::make_shared<ControlStepNotify>(CommonNotifyName::reset_state_control_ptr_, oldIdentity));
    EXPECT_TRUE(Journal().empty()) << "the old control's steps neither start nor end the new one";
    ASSERT_NE(Current(), nullptr);

    state.ProcessStateNotify(std::make_shared<PreVekFinishStateNotify>(Current()->RunTimeGuid(), false, false));
    EXPECT_EQ(Journal(), std::vector<std::string>{"logic NEW"});
    state.ProcessStateNotify(
        std::make_shared<ControlStepNotify>(CommonNotifyName::reset_state_control_ptr_, Current()->ControlIdentity()));
    EXPECT_EQ(state.CurrentControl(), nullptr);
    EXPECT_EQ(Journal().back(), "result NEW") << "a control that asks to go answers first";
}

TEST_F(RequestStateTest, AlignmentFollowUpsContinueTheControlThatAcceptsThem) {
    state.ProcessStateNotify(FrontendRequest(Request(kAlignCmd, 26, "A1")));
    ProbeControl* alignment = Current();
    ASSERT_NE(alignment, nullptr);
    const std::string firstRun = alignment->RunTimeGuid();
    alignment->GetCommand()->continuation_guids.push_back(kFollowUpCmd);

    state.ProcessStateNotify(FrontendRequest(Request(kFollowUpCmd, 26, "A2")));
    EXPECT_EQ(Current(), alignment);
    EXPECT_EQ(alignment->GetCommand()->run_time_guid, "A2");
    EXPECT_NE(alignment->RunTimeGuid(), firstRun) << "a new run of the same control";

    // The first step's GUID is not among the follow-up command's: refused,
    // the control is kept.
    state.ProcessStateNotify(FrontendRequest(Request(kAlignCmd, 26, "A3")));
    EXPECT_EQ(Current(), alignment);
    EXPECT_EQ(NextError()["run_time_guid"].asString(), "A3");
}

TEST_F(RequestStateTest, TheMastersAnswerToThePlayStartMarksSynchronisationOnlyWithoutAControl) {
    Json::Value ack;
    ack["guid"] = "400C46D4-3876-4A1F-B532-A485BD47C60C";
    ack["feed_back_cmd_run_time_guid"] = "4EE18DCF-739D-4F8D-82BB-61E40173E242";
    auto notify = std::make_shared<BackendRequstNotify>(std::make_shared<std::string>(utility::JsonToStdString(ack)));
    state.ProcessStateNotify(notify);
    auto told = hub.Next(HubMessage::WorkerNotify);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->mask, EModuleTyp_Logic);
    EXPECT_EQ(told->notify->GetNotifyName(), CommonNotifyName::run_time_state_sync_finished_);

    state.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R1")));
    state.ProcessStateNotify(notify);
    EXPECT_EQ(Journal(), std::vector<std::string>{"update " + CommonNotifyName::backend_request_notify_});
}

TEST_F(RequestStateTest, ForwardedCommandsBecomeAssistControlsInOrder) {
    Json::Value commands(Json::arrayValue);
    for (const std::string& guid : {kExposureForAssist, std::string("UNKNOWN"), kTriggerForAssist}) {
        commands.append(ForwardedCommand(guid));
    }
    RunTimeState assist(AssistLayout());
    assist.InitState();
    assist.ProcessStateNotify(FromMain(commands));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"ScanExposureControlUsedInAssist on ASSIST-7",
                                                   "ScanTriggerSourceControlUsedInAssist on ASSIST-7"}));
    ASSERT_TRUE(std::dynamic_pointer_cast<ProbeAssistControl>(assist.CurrentControl()));
    // Text that is no command changes nothing.
    assist.ProcessStateNotify(std::make_shared<BackendPublicNotify>(std::make_shared<std::string>("[1, 2")));
    EXPECT_EQ(Journal().size(), 2u);
}

// A forwarded command whose control this sensor does not have creates none
// and is not answered: the main sensor's wait ends it.
TEST_F(RequestStateTest, AForwardedCommandWithoutItsControlIsNotAnswered) {
    RunTimeState assist(AssistLayout());
    assist.InitState();
    assist.ProcessStateNotify(FromMain(ForwardedCommand(kAllParamsForAssist)));

    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(assist.CurrentControl());
    EXPECT_FALSE(hub.Next(HubMessage::ToMainBackend, {}, std::chrono::seconds(1)));
}

TEST_F(RequestStateTest, OnlyThePlayStateRequestLeavesTheModulesTheirOwnWork) {
    EXPECT_FALSE(state.IsNotifyNeedDisableLogic(FrontendRequest(Request("33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7", 3, "P"))));
    EXPECT_TRUE(state.IsNotifyNeedDisableLogic(FrontendRequest(Request(kTestCmd, 20, "E"))));
    EXPECT_TRUE(state.IsNotifyNeedDisableLogic(FrontendRequest("not json")));
}

class MixtureTest : public RequestStateTest {
protected:
    void SetUp() override {
        RequestStateTest::SetUp();
        MultiSensorSyncModule::StartUp(MainLayout());
        PointCloudGenModule::StartUp(MainLayout());
        mixture.InitState();
        mixture.VekState();
    }
    void TearDown() override {
        PointCloudGenModule::ShutDown();
        MultiSensorSyncModule::ShutDown();
        RequestStateTest::TearDown();
    }
    // Hands the next interaction announcement back, as the hub would.
    void Return(const std::string& name) {
        auto notify = hub.NextNotify(name);
        ASSERT_TRUE(notify) << name;
        mixture.ProcessStateNotify(notify);
    }
    // The synchronisation and point-cloud modules are told alike.
    static bool Flagged() {
        const bool sync = MultiSensorSyncModule::Instance().interaction_flag;
        EXPECT_EQ(PointCloudGenModule::Instance().interaction_flag.load(), sync);
        return sync;
    }

    MixtureSupportState mixture{MainLayout()};
};

TEST_F(MixtureTest, ARequestWithoutAControlEndsItsInteractionAtOnce) {
    mixture.ProcessStateNotify(FrontendRequest(Request(kResetCmd, 42, "R1")));
    EXPECT_TRUE(Flagged());
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    NextError();
    EXPECT_FALSE(Flagged());
    Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
    EXPECT_EQ(mixture.Owner(), 0);
}

TEST_F(MixtureTest, AFinishedControlAnswersAndGivesTheSensorBack) {
    mixture.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R1")));
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    auto* control = dynamic_cast<ProbeControl*>(mixture.FrontendState()->CurrentControl().get());
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(Flagged());

    mixture.ProcessStateNotify(std::make_shared<PreVekFinishStateNotify>(control->RunTimeGuid(), false, false));
    control->ToFinishControlLogic();
    mixture.ProcessStateNotify(
        std::make_shared<ControlStepNotify>(ControlNotifyName::post_control_vek_finish_notify_, control->RunTimeGuid()));
    Return(CommonNotifyName::reset_state_control_ptr_);
    EXPECT_FALSE(Flagged());
    Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"logic R1", "result R1"}));
    EXPECT_EQ(mixture.FrontendState()->CurrentControl(), nullptr);
    EXPECT_EQ(mixture.Owner(), 0);
}


TEST_F(MixtureTest, ARequestDuringTheEndOfAnInteractionWaitsForTheNextOne) {
    mixture.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R1")));
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    auto first = mixture.FrontendState()->CurrentControl();
    first->RequestDestroySelf();
    Return(CommonNotifyName::reset_state_control_ptr_);
    EXPECT_FALSE(Flagged());

    // Arrives before the end comes back: it must not be ended by it.
    mixture.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R2")));
    EXPECT_EQ(mixture.FrontendState()->CurrentControl(), first);
    Return(InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
    EXPECT_TRUE(Flagged()) << "the waiting request opened the next interaction";
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    auto* second = dynamic_cast<ProbeControl*>(mixture.FrontendState()->CurrentControl().get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetCommand()->run_time_guid, "R2");
    EXPECT_EQ(mixture.Owner(), 1);
}


TEST_F(MixtureTest, ARequestBeforeTheInteractionBeganIsServedInPlaceOfTheFirst) {
    mixture.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R1")));
    mixture.ProcessStateNotify(FrontendRequest(Request(kTestCmd, 20, "R2")));
    EXPECT_EQ(NextError()["run_time_guid"].asString(), "R1");
    Return(InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    auto* control = dynamic_cast<ProbeControl*>(mixture.FrontendState()->CurrentControl().get());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetCommand()->run_time_guid, "R2");
    EXPECT_TRUE(Flagged());
}

}  // namespace
}  // namespace Quorvane::route
