/*
 * Drives the handshake that comes before job synchronisation. InitState reads the layout into the
 * wait conditions, VekState starts the recognition broadcast, and replies passed in through
 * ProcessStateNotify fill the answered set until Complete lets the next step begin. Published
 * commands take the other path: a recognition stores the main sensor's id and is answered, and
 * that id then decides which switch command is followed. Both paths send by writing the broadcast
 * fields of the shared LogicModule. InitState has to run first, because VekState returns at once
 * while step_ is 0.
 */
#include "Quorvane/route/states/LogicHandShakeState.h"

#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/CommonControlBase.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane::logic {
namespace {

constexpr std::uint8_t kMainSensor = 0;
constexpr std::uint8_t kAssistSensor = 1;
constexpr std::uint8_t kMaster = 2;
constexpr std::uint8_t kRecognitionStep = 1;
constexpr std::uint8_t kSwitchStep = 2;

// The logic module's handshake broadcast: the command of the kind, sent every
// period, or only `count` times.
void Broadcast(std::uint8_t kind, bool limited, std::int32_t count) {
    auto& logic = utility::Module<LogicModule>::Instance();
    // Kind 0 is the stop value: Broadcast(0, false, 0) switches sending off and resets the step,
    // the limit flag and the count together.
    logic.hand_shake_sending_ = kind != 0;
    logic.hand_shake_step_ = kind;
    logic.hand_shake_count_enabled_ = limited;
    logic.hand_shake_count_ = count;
}

void SwitchHubToJobSync() {
    route::NotifyHub(std::make_shared<IStateNotify>(CommonNotifyName::switch_to_job_sync_state_notify_));
}

}  // namespace

void HandShakeState::InitState() {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    const auto lock = settings.Lock();
    main_sensor_ = settings.sensor_layout_.main_sensor;
    for (const auto& [assistId, assist] : settings.sensor_layout_.assist_sensors) {
        // This sensor never answers itself.
        if (assistId != settings.device_id_) {
            expected_assists_.insert(assistId);
        }
    }
    // Tests the full list, not expected_assists_. With main sensor "M" and the list {"M"}, nobody
    // is expected, yet step 1 is still entered and VekState can pass straight through to the
    // switch.
    has_assist_sensors_ = !settings.sensor_layout_.assist_sensors.empty();
    if (main_sensor_ && has_assist_sensors_) {
        step_ = kRecognitionStep;
    }
}

void HandShakeState::VekState() {
    if (step_ != kRecognitionStep) {
        return;
    }
    // Must be set before Complete runs below; otherwise a layout with a master but no other assist
    // sensor would count as complete at once.
    master_awaited_ = route::CommonControlBase::MasterExists();
    Broadcast(kRecognitionStep, false, 0);
    if (Complete()) {
        // Only this sensor in the list: nobody to wait for.
        EnterSwitchStep();
    }
}

void HandShakeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    const std::string* text = route::NotifyText(*notify);
    if (name == CommonNotifyName::backend_request_notify_) {
        if (step_ == kRecognitionStep || step_ == kSwitchStep) {
            OnReply(text != nullptr ? *text : std::string());
        }
    } else if (name == CommonNotifyName::backend_public_notify_) {
        if (text != nullptr) {
            OnPublished(*text);
        }
    }
}

bool HandShakeState::Complete() const {
    if (master_awaited_ && !master_answered_) {
        return false;
    }
    // Looks up each expected id instead of comparing set sizes, so an answer from an id outside
    // the layout can't stand in for one that is still due. With nobody expected and no master
    // awaited, the result is true.
    for (const auto& assistId : expected_assists_) {
        if (answered_assists_.count(assistId) == 0) {
            return false;
        }
    }
    return true;
}

void HandShakeState::OnReply(const std::string& text) {
    const std::shared_ptr<command::Command> cmd = route::ReadCommandText(text);
    const auto* device = dynamic_cast<const command::DeviceCommand*>(cmd.get());
    // The command type has to fit the current step, so a recognition reply that arrives late in
    // step 2 is not taken as an acknowledgement of the switch.
    const bool expected =
        device != nullptr &&
        ((step_ == kRecognitionStep &&
          dynamic_cast<const command::MutualRecognitionHandShakeCmd*>(device) != nullptr) ||
         (step_ == kSwitchStep &&
          dynamic_cast<const command::SwitchToJobSyncStateHandShakeCmd*>(device) != nullptr));
    if (expected && device->device_type == kMaster) {
        master_answered_ = true;
    } else if (expected && device->device_type == kAssistSensor) {
        answered_assists_.insert(device->device_id);
    }
    // Reached by unexpected replies too, since completeness depends on the stored answers and not
    // on this reply.
    if (!Complete()) {
        return;
    }
    if (step_ == kRecognitionStep) {
        EnterSwitchStep();
    } else {
        Finish();
    }
}

void HandShakeState::EnterSwitchStep() {
    step_ = kSwitchStep;
    // Both steps share these answer records. Without the reset, the recognition answers would
    // already satisfy the switch step.
    answered_assists_.clear();
    master_answered_ = false;
    Broadcast(kSwitchStep, true, 1);
    if (Complete()) {
        Finish();
    }
}

// The step stays 2: a later reply repeats the check and, while it holds,
// the switch notification.
void HandShakeState::Finish() {
    Broadcast(0, false, 0);
    SwitchHubToJobSync();
}

void HandShakeState::OnPublished(const std::string& text) {
    const std::shared_ptr<command::Command> cmd = route::ReadCommandText(text);
    if (const auto* recognition = dynamic_cast<const command::MutualRecognitionHandShakeCmd*>(cmd.get())) {
        if (!recognition->recognised || recognition->device_type != kMainSensor) {
            return;  // not this sensor's main sensor: no answer
        }
        auto& logic = utility::Module<LogicModule>::Instance();
        logic.main_sensor_address_ = recognition->ip_address;
        main_sensor_id_ = recognition->device_id;
        Broadcast(kRecognitionStep, false, 0);
        recognised_ = true;
        logic.board_enabled_ = false;
    } else if (const auto* go = dynamic_cast<const command::SwitchToJobSyncStateHandShakeCmd*>(cmd.get())) {
        // Needs an earlier accepted recognition, and the id must equal the one stored then.
        if (!recognised_ || go->device_id != main_sensor_id_) {
            return;
        }
        SwitchHubToJobSync();
        Broadcast(kSwitchStep, true, 1);
    }
}

}  // namespace Quorvane::logic
