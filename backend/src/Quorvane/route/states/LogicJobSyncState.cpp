/*
 * Carries a sensor from job synchronisation to run time and answers the main sensor's requests on
 * the way. On a main sensor with assist sensors, OnSynchronised opens a wait, and either the last
 * answer or the wait's time-out leads to SwitchToRunTime. On the assist path, a published request
 * for initial data takes a detour: OnPublished posts a visitor, the visitor reads the values in
 * the reconstruction module and notifies the logic worker, and OnAssistInfoCollected sends the
 * reply. InitState must come first, as it fills the ids and the sender check that the handlers
 * use.
 */
#include "Quorvane/route/states/LogicJobSyncState.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/assist/AssistScanParamsVisitor.h"
#include "Quorvane/route/control/AssistInfoText.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/CommonControlBase.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"

#include <algorithm>
#include <tuple>

namespace Quorvane {
namespace {

const char* const kJobSyncStateHandShakeGuid = "63EC74E3-0206-4FE0-89C0-6C14007EEF54";
const char* const kSwitchToRunTimeStateHandShakeGuid = "1566EA24-0B1F-459B-9C8D-D71E0B271C68";
const char* const kAssistSettingNotifyGuid = "113E514A-2D14-4093-9941-A9DF9680CD4D";
constexpr std::uint8_t kAssistSensor = 1;
constexpr std::uint8_t kMaster = 2;
constexpr std::uint8_t kJobSyncStep = 3;
constexpr std::uint8_t kRunTimeStep = 4;
// Applied when the layout lists no assist sensors; the notified camera rate is then not used.
constexpr std::uint32_t kSingleSensorLogicRate = 15;

// Sends the handshake command of the step once at the next handshake period.
void SendHandShakeStepOnce(LogicModule& logic, std::uint8_t step) {
    // The four fields form one request: a count of 1 takes effect only together with the enabled
    // flag.
    logic.hand_shake_sending_ = true;
    logic.hand_shake_step_ = step;
    logic.hand_shake_count_enabled_ = true;
    logic.hand_shake_count_ = 1;
}

void StopHandShake(LogicModule& logic) {
    logic.hand_shake_sending_ = false;
    logic.hand_shake_step_ = 0;
    logic.hand_shake_count_enabled_ = false;
    logic.hand_shake_count_ = 0;
}

}  // namespace

const std::string CollectAssistInfoVekNotify::collect_assist_vek_notify_name_ =
    "46D3AE3E-2507-4FD2-AFCD-D7B8D08D4326";

std::string AllAssistInfoCollectModuleVekVisitor::InitialInfoText(const std::string& ownId) {
    route::AssistInfoText::Area area{};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Without a running reconstruction manager the area keeps its initial value and the size stays
    // 0 by 0; the text is written all the same, so the request still gets a reply.
    if (auto* manager = route::RunningModule<scan::ReConstructionLightLineManager>()) {
        area = manager->GetFactoryMeasuringArea();
        std::tie(width, height) = manager->GetInitImageSize();
    }
    return route::AssistInfoText::WriteInitial(ownId, area, width, height);
}

void AllAssistInfoCollectModuleVekVisitor::PreUpdate() {
    // The values belong to the reconstruction module, so the visitor does nothing when it is
    // called for another one.
    if (cur_module_ != EModuleTyp_ReConstruction) {
        return;
    }
    // Hands the text to the logic actor, where ProcessStateNotify picks it out by its notify name
    // and casts it back to this type.
    route::NotifyWorkers(EModuleTyp_Logic, std::make_shared<CollectAssistInfoVekNotify>(
                                               std::make_shared<std::string>(InitialInfoText(own_id))));
}

namespace logic {

void JobSyncState::InitState() {
    {
        // The inner block limits the settings lock to the reads; it is released before the frame
        // network is initialised below.
        auto& settings = utility::Module<APPSettingManager>::Instance();
        const auto lock = settings.Lock();
        main_sensor_ = settings.sensor_layout_.main_sensor;
        for (const auto& [assistId, assist] : settings.sensor_layout_.assist_sensors) {
            // This sensor's own id is kept here if the list holds it, so Complete has to skip it.
            assist_ids_.insert(assistId);
        }
        has_assist_sensors_ = !assist_ids_.empty();
        own_id_ = settings.device_id_;
        forwarded_sender_ =
            route::ForwardedSenderCheck(main_sensor_, own_id_, settings.sensor_layout_.main_sensor_id);
    }
    if (!main_sensor_) {
        utility::Module<LogicModule>::Instance().InitAssistSensorFrameMsgNet();
    }
}

void JobSyncState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    auto& logic = utility::Module<LogicModule>::Instance();
    if (name == CommonNotifyName::sync_job_info_to_all_modules_finished_notify_) {
        OnSynchronised();
    } else if (name == CollectAssistInfoVekNotify::collect_assist_vek_notify_name_) {
        if (const auto* collected = dynamic_cast<const CollectAssistInfoVekNotify*>(notify.get())) {
            OnAssistInfoCollected(*collected);
        }
    } else if (name == CommonNotifyName::frame_rate_notify_) {
        if (const auto* rate = dynamic_cast<const FrameRateNotify*>(notify.get())) {
            // Example: a notified rate of 52 is passed on with assist sensors in the layout, while
            // without them the limit becomes 15.
            logic.SetFPSLimit(has_assist_sensors_ ? rate->frame_rate : kSingleSensorLogicRate);
        }
    } else if (name == CommonNotifyName::project_new_or_open_finished_notify_) {
        if (has_assist_sensors_) {
            phase_ = 1;
            SendHandShakeStepOnce(logic, kJobSyncStep);
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        const std::string* text = route::NotifyText(*notify);
        // Answers count only in phase 2, after OnSynchronised has cleared the old ones and sent
        // the request.
        if (phase_ == 2 && text != nullptr) {
            OnRunTimeAnswer(*text);
        }
    } else if (name == CommonNotifyName::backend_public_notify_) {
        if (const std::string* text = route::NotifyText(*notify)) {
            OnPublished(*text);
        }
    } else if (wait_.IsOwnTimeout(*notify)) {
        // The time-out does not stop the sequence: the ids without an answer are reported, the
        // handshake is stopped, and the switch to run time goes ahead without them.
        std::vector<std::string> silent;
        for (const auto& assistId : assist_ids_) {
            if (replied_assists_.count(assistId) == 0) {
                silent.push_back(assistId);
            }
        }
        if (master_awaited_ && !master_replied_) {
            silent.emplace_back("master");
        }
        route::ReportSyncWaitError("job synchronisation: switch to run time", std::move(silent));
        StopHandShake(logic);
        SwitchToRunTime();
    }
}

void JobSyncState::OnSynchronised() {
    if (!main_sensor_) {
        return;
    }
    if (!has_assist_sensors_) {
        SwitchToRunTime();
        return;
    }
    phase_ = 2;
    // A further synchronisation passes through here again, so answers from an earlier round must
    // not count for the new one.
    replied_assists_.clear();
    master_replied_ = false;
    master_awaited_ = route::CommonControlBase::MasterExists();
    SendHandShakeStepOnce(utility::Module<LogicModule>::Instance(), kRunTimeStep);
    // Arm before the check below, because CheckRunTimeAnswers returns without switching when no
    // wait is open.
    wait_.Arm(route::SyncWaitTimeout::JobSync(), EModuleTyp_Logic);
    CheckRunTimeAnswers();  // an assist list of only this sensor waits for nobody
}

void JobSyncState::SwitchToRunTime() {
    // Only a hardware result of 0 lets the hub switch. With another value the board message is
    // updated instead and this sensor stays in its state.
    if (CameraUtility::GetHardwareInitResult() == 0) {
        route::NotifyHub(std::make_shared<IStateNotify>(CommonNotifyName::switch_to_run_time_state_notify_));
        return;
    }
    utility::Module<LogicModule>::Instance().UpdateBoardMessage();
}

bool JobSyncState::Complete() const {
    if (master_awaited_ && !master_replied_) {
        return false;
    }
    // On sensor "M" with the list {"M", "S1"}, the answer of "S1" alone is enough. An id outside
    // the list can be stored but has no influence here.
    return std::all_of(assist_ids_.begin(), assist_ids_.end(), [this](const std::string& assistId) {
        return assistId == own_id_ || replied_assists_.count(assistId) != 0;
    });
}

void JobSyncState::OnRunTimeAnswer(const std::string& text) {
    if (auto answer = route::ReadCommandTextAs<command::SwitchToRunTimeStateHandShakeCmd>(text)) {
        if (answer->device_type == kMaster) {
            master_replied_ = true;
        } else if (answer->device_type == kAssistSensor) {
            replied_assists_.insert(answer->device_id);
        }
    }
    CheckRunTimeAnswers();
}

void JobSyncState::CheckRunTimeAnswers() {
    // Called after each answer and once right after arming. The wait is cancelled before the
    // switch, so that its time-out does not start a second one.
    if (!wait_.IsOpen() || !Complete()) {
        return;
    }
    wait_.Cancel();
    StopHandShake(utility::Module<LogicModule>::Instance());
    SwitchToRunTime();
}

void JobSyncState::OnAssistInfoCollected(const CollectAssistInfoVekNotify& notify) {
    auto answer = route::MakeCommandAs<command::JobSyncStateHandShakeCmd>(kJobSyncStateHandShakeGuid);
    // The text is dereferenced below, so a notify without one ends here and no reply is sent.
    if (!answer || !notify.info_text) {
        return;
    }
    answer->device_type = kAssistSensor;
    answer->device_id = own_id_;
    answer->ext_str = *notify.info_text;
    route::SendToMainBackend(route::CommandToText(*answer));
}

void JobSyncState::OnPublished(const std::string& text) {
    const std::shared_ptr<command::Command> cmd = route::ReadCommandText(text);
    if (!cmd) {
        return;
    }
    if (cmd->guid == kJobSyncStateHandShakeGuid) {
        // The reply can't be built here, since the data is read in the reconstruction module; it
        // is sent later from OnAssistInfoCollected.
        route::PostVisitor(std::make_shared<AllAssistInfoCollectModuleVekVisitor>(own_id_));
    } else if (cmd->guid == kSwitchToRunTimeStateHandShakeGuid) {
        // With a hardware result other than 0, neither the hub is switched nor an answer sent, so
        // the main sensor gets no acknowledgement from this branch.
        if (CameraUtility::GetHardwareInitResult() == 0) {
            route::NotifyHub(
                std::make_shared<IStateNotify>(CommonNotifyName::switch_to_run_time_state_notify_));
            SendHandShakeStepOnce(utility::Module<LogicModule>::Instance(), kRunTimeStep);
        }
    } else if (auto settings = std::dynamic_pointer_cast<command::ScanAllParamsSyncForAssistCmd>(cmd)) {
        // Settings are taken only from this sensor's own main sensor.
        if (forwarded_sender_.AcceptText(text)) {
            route::PostVisitor(std::make_shared<route::AssistAllScanParamsVistor>(settings));
        }
    } else if (const auto* rate = dynamic_cast<const command::AssistSensorFpsCmd*>(cmd.get())) {
        if (!forwarded_sender_.AcceptText(text)) {
            return;
        }
        FPSUtlity::NotifyModuleFpsWithFps(false, static_cast<std::uint32_t>(rate->fps));
        auto answer = route::MakeCommandAs<command::AssistSettingNotifyCmd>(kAssistSettingNotifyGuid);
        if (!answer) {
            return;
        }
        answer->device_id = own_id_;
        // Both GUIDs are copied from the request, which ties the acknowledgement to that one
        // command and not just to its kind.
        answer->feed_back_cmd_guid = rate->guid;
        answer->feed_back_cmd_run_time_guid = rate->run_time_guid;
        const std::string reply = route::CommandToText(*answer);
        if (!reply.empty()) {
            route::SendToMainBackend(reply);
        }
    }
}

}  // namespace logic
}  // namespace Quorvane
