#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/ProtocolControlInfo.h"
#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/recon/InteractiveStateManager.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/JobIndexSwitchVisitor.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/sdk/ProtocolPlayStateControl.h"
#include "Quorvane/route/sdk/ProtocolPnetSetNameControl.h"
#include "Quorvane/route/sdk/ProtocolSwitchJobControl.h"
#include "Quorvane/route/states/MixtureSupportState.h"
#include "Quorvane/route/states/ProtocolSupportState.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/sdk_server/PlayTriggerVisitor.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Quorvane::route {
namespace {

using testing::HubMessage;

constexpr const char* kMasterAnswerGuid = "400C46D4-3876-4A1F-B532-A485BD47C60C";
constexpr const char* kAssistAnswerGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";
constexpr const char* kMasterStateGuid = "48E6B20F-6407-4E9F-B322-C8E74AD9E41F";

SensorLayoutInfoType MainWith(std::initializer_list<const char*> assists) {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    for (const char* id : assists) {
        std::get<0>(std::get<3>(layout)[id]) = true;
    }
    return layout;
}

std::shared_ptr<IStateNotify> PeerAnswer(const char* guid, const std::string& runTimeGuid,
                                         const std::string& device, const std::string& answered = "",
                                         const std::string& extension = "") {
    Json::Value value;
    value["guid"] = guid;
    value["feed_back_cmd_run_time_guid"] = runTimeGuid;
    value["feed_back_cmd_guid"] = answered;
    value["device_id"] = device;
    value["ext_str"] = extension;
    return std::make_shared<BackendRequstNotify>(
        std::make_shared<std::string>(utility::JsonToStdString(value)));
}

// The application project on the settings the fixture's modules hold.
class RunningProject {
public:
    RunningProject() {
        event::EventManager::StartUp();
        project::AppProject::StartUp();
    }
    ~RunningProject() {
        project::AppProject::ShutDown();
        event::EventManager::ShutDown();
    }
    RunningProject(const RunningProject&) = delete;
    RunningProject& operator=(const RunningProject&) = delete;

private:
    Quorvane::testing::LocalizationScope localization_;
    job::testing::DataFolderScope data_;
};

// The hub's run-time request state with the protocol controls registered,
// as a PLC's requests reach it.
class ProtocolClientControls : public ::testing::Test {
protected:
    void SetUp() override {
        CommonControlBase::SetWaitTimeout(std::chrono::milliseconds(50));
        command::CommandFactory::StartUp();  // the commands to the other sensors
        command::CmdUtility::RegisterAllCmd();
        InteractiveStateManager::StartUp();
        ProtocolControlRegistry::Register(IProtocolControlInfo::kPlayStateControlId,
                                          [](const SensorLayoutInfoType& layout) {
                                              return std::make_shared<ProtocolPlayStateControl>(layout);
                                          });
        ProtocolControlRegistry::Register(IProtocolControlInfo::kSwitchJobControlId,
                                          [](const SensorLayoutInfoType& layout) {
                                              return std::make_shared<ProtocolSwitchJobControl>(layout);
                                          });
        ProtocolControlRegistry::Register(IProtocolControlInfo::kPnetSetNameControlId,
                                          [](const SensorLayoutInfoType& layout) {
                                              return std::make_shared<ProtocolPnetSetNameControl>(layout);
                                          });
    }
    void TearDown() override {
        ProtocolControlRegistry::Unregister(IProtocolControlInfo::kPlayStateControlId);
        ProtocolControlRegistry::Unregister(IProtocolControlInfo::kSwitchJobControlId);
        ProtocolControlRegistry::Unregister(IProtocolControlInfo::kPnetSetNameControlId);
        InteractiveStateManager::ShutDown();
        command::CommandFactory::ShutDown();
        CommonControlBase::SetWaitTimeout(CommonControlBase::kDefaultWaitTimeout);
    }

    void Request(MixtureSupportState& mixture, std::shared_ptr<IProtocolControlInfo> info) {
        mixture.InitState();
        mixture.ProcessStateNotify(std::make_shared<ProtocolClientRequstNotify>(std::move(info)));
        Hand(mixture, InteractionStateToModulesNotify::begin_notify_interaction_state_to_modules_);
    }
    void Hand(MixtureSupportState& mixture, const std::string& name) {
        auto notify = hub.NextNotify(name);
        ASSERT_TRUE(notify) << name;
        mixture.ProcessStateNotify(notify);
    }
    template <class Visitor>
    std::shared_ptr<Visitor> Next() {
        auto message = hub.Next(HubMessage::Visitor);
        return message ? std::dynamic_pointer_cast<Visitor>(message->visitor) : nullptr;
    }
    Json::Value NextCommand() {
        auto sent = hub.Next(HubMessage::ToOtherBackends);
        Json::Value value;
        EXPECT_TRUE(sent && utility::ParseJsonText(sent->text, value));
        return value.isArray() && value.size() == 1 ? value[0] : value;
    }
    // The release and the interaction's end; true when the sensor is free again.
    bool Released(MixtureSupportState& mixture) {
        Hand(mixture, CommonNotifyName::reset_state_control_ptr_);
        Hand(mixture, InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
        return mixture.Owner() == 0 && !InteractiveStateManager::Instance().request_in_progress.load();
    }
    // The switch control's preparing step, reported as on a device without modules.
    void Prepared(MixtureSupportState& mixture) {
        auto prepare = hub.Next(HubMessage::Visitor);
        ASSERT_TRUE(prepare);
        prepare->visitor->OnDropped();
        Hand(mixture, ControlNotifyName::pre_control_vek_finish_notify_);
    }
    void Restored(MixtureSupportState& mixture) {
        for (int step = 0; step < 2; ++step) {
            auto restore = hub.Next(HubMessage::Visitor);
            ASSERT_TRUE(restore);
            restore->visitor->OnDropped();
        }
        Hand(mixture, ControlNotifyName::post_control_vek_finish_notify_);
    }
    bool HasNotify(const std::string& name) {
        return hub.Has(HubMessage::Notify,
                       [&](const HubMessage& m) { return m.notify && m.notify->GetNotifyName() == name; });
    }
    // Hands over the control's wait time-outs as they come (stale ones are
    // passed over) until the control gives up: true when it then frees the
    // sensor. A direct control ends at once; the switch restores first.
    bool EndsInATimeOut(MixtureSupportState& mixture, bool restores) {
        for (int i = 0; i < 8; ++i) {
            if (restores) {
                if (auto restore = hub.Next(HubMessage::Visitor, {}, std::chrono::seconds(1))) {
                    restore->visitor->OnDropped();
                    auto second = hub.Next(HubMessage::Visitor);
                    if (!second)
                        return false;
                    second->visitor->OnDropped();
                    Hand(mixture, ControlNotifyName::post_control_vek_finish_notify_);
                    return Released(mixture);
                }
            }
            auto next = hub.Next(HubMessage::Notify, [](const HubMessage& m) {
                return m.notify &&
                       (m.notify->GetNotifyName() == ControlNotifyName::control_wait_timeout_notify_ ||
                        m.notify->GetNotifyName() == CommonNotifyName::reset_state_control_ptr_);
            });
            if (!next)
                return false;
            mixture.ProcessStateNotify(next->notify);
            if (next->notify->GetNotifyName() == CommonNotifyName::reset_state_control_ptr_) {
                Hand(mixture, InteractionStateToModulesNotify::end_notify_interaction_state_to_modules_);
                return mixture.Owner() == 0 &&
                       !InteractiveStateManager::Instance().request_in_progress.load();
            }
        }
        return false;
    }
    // A switch of job `index` on a main sensor up to the job sent to the
    // assists; the control's run-time GUID the answers must carry.
    std::string SwitchUpToTheExchange(MixtureSupportState& mixture, std::uint32_t index,
                                      std::uint16_t switched) {
        auto info = std::make_shared<ProtocolSwitchJobControlInfo>();
        info->job_index = index;
        Request(mixture, info);
        Prepared(mixture);
        auto switching = Next<JobIndexSwitchVisitor>();
        EXPECT_TRUE(switching && switching->job_index_ == index && switching->from_protocol_client_);
        mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
            CommonNotifyName::switch_job_vek_finish_notify_, switched));
        EXPECT_TRUE(Next<GenAssistAndMasterInfoVisitor>());
        mixture.ProcessStateNotify(std::make_shared<GenAssistAndMasterInfoFinishedNotify>("{\"p\":1}"));
        return NextCommand()["run_time_guid"].asString();
    }
    void SetMaster(bool exists) {
        auto& settings = APPSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.sensor_layout_.master_existed = exists;
    }

    testing::SdkModules modules;
    testing::RouteTestHub hub;
};

// In the core module a new station name becomes the PROFINET protocol's
// name; the visitor's report ends the request, and the project shows as
// changed until it is saved.
TEST_F(ProtocolClientControls, AStationNameEndsWhenTheCoreModuleTookIt) {
    RunningProject project;
    outpro::testing::ProtocolSetScope protocols("PNET-NAME-JOB");
    project::AppProject::Instance().is_save_job = true;
    MixtureSupportState mixture{MainWith({})};
    auto info = std::make_shared<ProtocolPnetSetNameControlInfo>();
    info->station_name = "press-7";
    Request(mixture, info);
    auto visitor = Next<PnetSetNameVisitor>();
    ASSERT_TRUE(visitor);
    EXPECT_EQ(visitor->station_name, "press-7");
    EXPECT_EQ(visitor->GetInitVekModule(), EModuleTyp_Core);
    visitor->EntranceModule(EModuleTyp_Core);
    visitor->PreUpdate();
    EXPECT_EQ(
        protocols
            .Get<outpro::ProfinetProtocol>(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet)
            ->protocol_name,
        "press-7");
    // Another notification changes nothing; the visitor's report ends it.
    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::play_trigger_vistor_vek_finish_notify_));
    EXPECT_FALSE(HasNotify(CommonNotifyName::reset_state_control_ptr_));
    EXPECT_TRUE(project::AppProject::Instance().is_save_job);
    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::pnet_set_name_vistor_vek_finish_notify_));
    EXPECT_FALSE(project::AppProject::Instance().is_save_job);
    EXPECT_TRUE(Released(mixture));
}

TEST_F(ProtocolClientControls, APlayRequestOnOneSensorEndsWithThePlayVisitor) {
    for (const bool play : {true, false}) {
        MixtureSupportState mixture{MainWith({})};
        auto info = std::make_shared<ProtocolPlayStateControlInfo>();
        info->play = play;
        Request(mixture, info);
        EXPECT_TRUE(InteractiveStateManager::Instance().request_in_progress.load());
        auto visitor = Next<PlayTriggerVisitor>();
        ASSERT_TRUE(visitor);
        EXPECT_EQ(visitor->requested_state_, play ? 1u : 0u);
        EXPECT_TRUE(visitor->from_protocol_client_);
        mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
            CommonNotifyName::play_trigger_vistor_vek_finish_notify_, SdkVisitor::kDone));
        EXPECT_TRUE(Released(mixture));
        EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
        hub.Clear();
    }
}

// The play visitor reports on every way it ends, so the request waits for it
// with no time-out, however long the modules take.
TEST_F(ProtocolClientControls, APlayRequestWaitsForItsVisitorWithoutATimeOut) {
    testing::ManualControlClock clock;
    MixtureSupportState mixture{MainWith({})};
    auto info = std::make_shared<ProtocolPlayStateControlInfo>();
    info->play = true;
    Request(mixture, info);
    ASSERT_TRUE(Next<PlayTriggerVisitor>());
    for (const auto& expired : clock.Expire()) {
        mixture.ProcessStateNotify(expired);
    }
    EXPECT_FALSE(HasNotify(CommonNotifyName::reset_state_control_ptr_));
    EXPECT_TRUE(InteractiveStateManager::Instance().request_in_progress.load());
    mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
        CommonNotifyName::play_trigger_vistor_vek_finish_notify_, SdkVisitor::kRefused));
    EXPECT_TRUE(Released(mixture));
}

TEST_F(ProtocolClientControls, OnAMainSensorOnlyTheMastersAnswerToThisControlEndsThePlayRequest) {
    SetMaster(true);
    MixtureSupportState mixture{MainWith({"A1", "A2"})};
    auto info = std::make_shared<ProtocolPlayStateControlInfo>();
    info->play = true;
    Request(mixture, info);
    ASSERT_TRUE(Next<PlayTriggerVisitor>());
    mixture.ProcessStateNotify(std::make_shared<ProtocalPlayStateVekNotify>(true));
    const Json::Value command = NextCommand();
    EXPECT_EQ(command["guid"].asString(), kMasterStateGuid);
    EXPECT_EQ(command["master_state"].asUInt(), 1u);
    const std::string own = command["run_time_guid"].asString();
    EXPECT_FALSE(own.empty());
    EXPECT_NE(own, PlayTriggerVisitor::kAssistFollowGuid);
    // The answer to the visitor's own command (the run-time state's) does not end it.
    mixture.ProcessStateNotify(
        PeerAnswer(kMasterAnswerGuid, PlayTriggerVisitor::kAssistFollowGuid, "", kMasterStateGuid));
    EXPECT_FALSE(HasNotify(CommonNotifyName::reset_state_control_ptr_));
    mixture.ProcessStateNotify(PeerAnswer(kMasterAnswerGuid, own, "", kMasterStateGuid));
    EXPECT_TRUE(Released(mixture));
    SetMaster(false);
}

// Without a master in the layout the master's command still goes out, and
// the request ends without waiting for an answer.
TEST_F(ProtocolClientControls, WithoutAMasterThePlayRequestSendsTheMasterStateAndEnds) {
    MixtureSupportState mixture{MainWith({"A1"})};
    auto info = std::make_shared<ProtocolPlayStateControlInfo>();
    info->play = false;
    Request(mixture, info);
    ASSERT_TRUE(Next<PlayTriggerVisitor>());
    mixture.ProcessStateNotify(std::make_shared<ProtocalPlayStateVekNotify>(false));
    const Json::Value command = NextCommand();
    EXPECT_EQ(command["guid"].asString(), kMasterStateGuid);
    EXPECT_EQ(command["master_state"].asUInt(), 0u);
    EXPECT_TRUE(Released(mixture));
}

TEST_F(ProtocolClientControls, ASilentMasterEndsThePlayRequestInATimeOutAndFreesTheSensor) {
    SetMaster(true);
    MixtureSupportState mixture{MainWith({"A1"})};
    auto info = std::make_shared<ProtocolPlayStateControlInfo>();
    info->play = false;
    Request(mixture, info);
    ASSERT_TRUE(Next<PlayTriggerVisitor>());
    mixture.ProcessStateNotify(std::make_shared<ProtocalPlayStateVekNotify>(false));
    NextCommand();
    EXPECT_TRUE(EndsInATimeOut(mixture, false));
    SetMaster(false);
}

TEST_F(ProtocolClientControls, AJobSwitchOnAMainSensorWithTwoAssistsCompletes) {
    MixtureSupportState mixture{MainWith({"A1", "A2"})};
    // A switch to a job no index names is followed like any other.
    const std::string own = SwitchUpToTheExchange(mixture, 3, SdkVisitor::kRefused);
    ASSERT_FALSE(own.empty());
    mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, "A1"));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "A2 has not answered";
    mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, "A2"));
    ASSERT_TRUE(Next<SyncAllAssistCurInfoVekVisitor>());
    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
    ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>());
    mixture.ProcessStateNotify(std::make_shared<MultiSensorNeedAdjustFpsNotify>(120, 24.2));
    // The trigger distance goes out although no master is there to answer it.
    const Json::Value distance = NextCommand();
    EXPECT_EQ(distance["trigger_distance"].asUInt(), 120u);
    EXPECT_EQ(distance["run_time_guid"].asString(), own);
    EXPECT_EQ(NextCommand()["fps"].asUInt64(), 25u);
    for (const char* device : {"A2", "A1"}) {
        mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, device));
    }
    Restored(mixture);
    EXPECT_TRUE(Released(mixture));
}

// With a master, each exchange of the switch waits for every assist and the
// master. Answers under another run-time GUID or from a sensor the layout
// does not name are passed over, and a second answer from one sensor does
// not stand for another's. An answer holding only "y_offset" gives that
// sensor a y offset and nothing else; one whose "ext_str" is no JSON still
// counts and gives nothing.
TEST_F(ProtocolClientControls, WithAMasterTheJobSwitchWaitsForEveryAnswerAndTakesWhatTheAssistsReport) {
    SetMaster(true);
    MixtureSupportState mixture{MainWith({"A1", "A2"})};
    const std::string own = SwitchUpToTheExchange(mixture, 2, SdkVisitor::kDone);
    ASSERT_FALSE(own.empty());
    mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, "another-run", "A2"));
    mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, "A9"));
    for (int i = 0; i < 2; ++i) {
        mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, "A1", "", "{\"y_offset\":1.5}"));
    }
    mixture.ProcessStateNotify(PeerAnswer(kMasterAnswerGuid, own, ""));
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "A2 has not answered";
    mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, "A2", "", "not json"));
    const auto stored = Next<SyncAllAssistCurInfoVekVisitor>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->y_offsets, (SyncAllAssistCurInfoVekVisitor::YOffsets{{"A1", 1.5}}));
    EXPECT_TRUE(stored->measure_ranges.empty());
    EXPECT_TRUE(stored->image_sizes.empty());

    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_));
    ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>());
    mixture.ProcessStateNotify(std::make_shared<MultiSensorNeedAdjustFpsNotify>(120, 24.2));
    const Json::Value distance = NextCommand();
    EXPECT_EQ(distance["trigger_distance"].asUInt(), 120u);
    EXPECT_EQ(distance["run_time_guid"].asString(), own);
    const Json::Value fps = NextCommand();
    EXPECT_EQ(fps["fps"].asUInt64(), 25u);
    EXPECT_EQ(fps["run_time_guid"].asString(), own);
    for (const char* device : {"A1", "A2"}) {
        mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, device));
    }
    EXPECT_FALSE(HasNotify(CommonNotifyName::reset_state_control_ptr_)) << "the master has not answered";
    mixture.ProcessStateNotify(PeerAnswer(kMasterAnswerGuid, own, ""));
    Restored(mixture);
    EXPECT_TRUE(Released(mixture));
    SetMaster(false);
}

TEST_F(ProtocolClientControls, ASilentAssistEndsTheJobSwitchInATimeOutAndFreesTheSensor) {
    MixtureSupportState mixture{MainWith({"A1", "A2"})};
    const std::string own = SwitchUpToTheExchange(mixture, 1, SdkVisitor::kDone);
    mixture.ProcessStateNotify(PeerAnswer(kAssistAnswerGuid, own, "A1"));
    EXPECT_TRUE(EndsInATimeOut(mixture, true));
}

TEST_F(ProtocolClientControls, OnOneSensorTheJobSwitchEndsAfterTheModulesFollow) {
    MixtureSupportState mixture{MainWith({})};
    Request(mixture, std::make_shared<ProtocolSwitchJobControlInfo>());
    Prepared(mixture);
    ASSERT_TRUE(Next<JobIndexSwitchVisitor>());
    mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
        CommonNotifyName::switch_job_vek_finish_notify_, SdkVisitor::kDone));
    ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>());
    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
    Restored(mixture);
    EXPECT_TRUE(Released(mixture));
    EXPECT_FALSE(hub.Has(HubMessage::ToOtherBackends));
}

TEST_F(ProtocolClientControls, TheJobSwitchWaitsForItsModuleStepsWithoutATimeOut) {
    testing::ManualControlClock clock;
    MixtureSupportState mixture{MainWith({})};
    Request(mixture, std::make_shared<ProtocolSwitchJobControlInfo>());
    Prepared(mixture);
    ASSERT_TRUE(Next<JobIndexSwitchVisitor>());
    for (const auto& expired : clock.Expire()) {
        mixture.ProcessStateNotify(expired);
    }
    EXPECT_FALSE(HasNotify(CommonNotifyName::reset_state_control_ptr_)) << "the switch is still awaited";
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "nothing is put back";
    mixture.ProcessStateNotify(std::make_shared<SdkVisitorFinishNotify>(
        CommonNotifyName::switch_job_vek_finish_notify_, SdkVisitor::kDone));
    ASSERT_TRUE(Next<SyncJobInfoToAllModulesVekVisitor>());
    for (const auto& expired : clock.Expire()) {
        mixture.ProcessStateNotify(expired);
    }
    EXPECT_FALSE(HasNotify(CommonNotifyName::reset_state_control_ptr_)) << "the modules are still awaited";
    EXPECT_FALSE(hub.Has(HubMessage::Visitor)) << "nothing is put back";
    EXPECT_TRUE(InteractiveStateManager::Instance().request_in_progress.load());
    mixture.ProcessStateNotify(
        std::make_shared<IStateNotify>(CommonNotifyName::sync_job_info_to_all_modules_finished_notify_));
    Restored(mixture);
    EXPECT_TRUE(Released(mixture));
}

// A protocol worker's request goes to the hub as a notification of its own,
// interactive, holding the very record the call returns, with the argument
// whole; calls from two threads make two notifications.
TEST(ProtocolClientRecords, EachRequestReachesTheHubAsItsOwnRecord) {
    testing::RouteTestHub hub;
    const auto next = [&hub]() -> std::shared_ptr<ProtocolClientRequstNotify> {
        return std::dynamic_pointer_cast<ProtocolClientRequstNotify>(
            hub.NextNotify("D857F796-4066-4AEA-8BB6-DF24323A20D7"));
    };
    const std::string longName(240, 'n');
    const struct {
        const char* what;
        std::function<std::shared_ptr<IProtocolControlInfo>()> make;
        const char* controlId;
        std::function<bool(const IProtocolControlInfo&)> holds;
    } cases[] = {
        {"stop", [] { return ProtocolUtility::MakeProtocolPlayStateControlInfo(false); },
         "8D28F952-B56D-41D1-8940-EAFB8973E2A4",
         [](const IProtocolControlInfo& r) {
             const auto* play = dynamic_cast<const ProtocolPlayStateControlInfo*>(&r);
             return play != nullptr && !play->play;
         }},
        {"job 4294967295", [] { return ProtocolUtility::MakeProtocolSwitchJobControlInfo(4294967295U); },
         "C3B80598-D401-43CD-8623-E94D8FD324DF",
         [](const IProtocolControlInfo& r) {
             const auto* job = dynamic_cast<const ProtocolSwitchJobControlInfo*>(&r);
             return job != nullptr && job->job_index == 4294967295U;
         }},
        {"a 240-character name",
         [&] { return ProtocolUtility::MakeProtocolPnetSetNameControlInfo(longName); },
         "5D37B788-2E48-4B82-906F-1CD34384F8DA",
         [&](const IProtocolControlInfo& r) {
             const auto* name = dynamic_cast<const ProtocolPnetSetNameControlInfo*>(&r);
             return name != nullptr && name->station_name == longName;
         }},
    };
    for (const auto& c : cases) {
        const auto record = c.make();
        const auto notify = next();
        ASSERT_TRUE(notify) << c.what;
        EXPECT_TRUE(notify->interactive) << c.what;
        EXPECT_EQ(notify->control_info, record) << c.what;
        ASSERT_TRUE(record) << c.what;
        EXPECT_EQ(record->control_id, c.controlId) << c.what;
        EXPECT_TRUE(c.holds(*record)) << c.what;
    }

    std::shared_ptr<IProtocolControlInfo> first;
    std::shared_ptr<IProtocolControlInfo> second;
    std::thread one([&] { first = ProtocolUtility::MakeProtocolPlayStateControlInfo(true); });
    std::thread two([&] { second = ProtocolUtility::MakeProtocolPlayStateControlInfo(true); });
    one.join();
    two.join();
    const auto a = next();
    const auto b = next();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->control_info, b->control_info);
    EXPECT_TRUE((a->control_info == first && b->control_info == second) ||
                (a->control_info == second && b->control_info == first));
}

}  // namespace
}  // namespace Quorvane::route
