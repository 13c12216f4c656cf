/*
 * Runs the hand-shake phase of a sensor: it records the peers that announce themselves, runs the
 * controls for layout and recovery commands, and asks for the switch to job synchronisation.
 * ProcessStateNotify sorts the notifies by name, and what it does not handle itself goes to the
 * current control. There is one current control at a time; a new one replaces and abandons the
 * old, and a switch request waits until none is left. Peer details reach the settings through
 * NetInfoCollectVekVisitor, which does its work in the logic module.
 */
#include "Quorvane/route/states/HandShakeState.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/assist/HandShakeAssistSystemLayoutControl.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/DesktopClientGuard.h"
#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/control/IStateControl.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/job_system/HandShakeSystemLayoutControl.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace {

const char* const kMutualRecognitionGuid = "1DDB378D-0415-4F40-815F-37E19B86FAC1";
const char* const kSystemLayoutGuid = "178C68E0-00A2-4692-8EBA-C28870D821EC";
const char* const kSystemLayoutForAssistGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";
const char* const kExceptAcceleratedSensorRecoverGuid = "858024C2-7D6D-4588-86BB-AB8EDE23D6D5";
constexpr std::int32_t kLayoutGroup = 1;
constexpr std::int32_t kRecoverGroup = 49;
// These are the device_type values of a recognition command; OnReply passes them on unchanged as
// the visitor's role.
constexpr std::uint8_t kMainSensor = 0;
constexpr std::uint8_t kAssistSensor = 1;
constexpr std::uint8_t kMaster = 2;

}  // namespace

// The visitor has an effect only while the logic module is the current one; at any other module it
// returns at once.
void NetInfoCollectVekVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Logic) {
        return;
    }
    auto& logic = utility::Module<LogicModule>::Instance();
    if (role == kAssistSensor) {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        {
            // Entries are keyed by device id, so a repeated recognition overwrites the same
            // assist's data. The block ends the lock before the logic module is called.
            const auto lock = settings.Lock();
            settings.peer_addresses_[device_id] = {address, serial_number};
            settings.peer_channel_types_[device_id] = channel_info;
        }
        logic.UpdateAssistConnectState(device_id, true);
    } else if (role == kMaster) {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        {
            // There is one place for a master, so a later one replaces the earlier. The record and
            // the separate id are written under one lock and stay in step.
            const auto lock = settings.Lock();
            settings.master_sensor_ = {device_id, address, hardware_sdk_version, version, serial_number};
            settings.master_sensor_id_ = device_id;
        }
        logic.master_connected_ = true;
    }
    // Reached for other roles as well: a main sensor's recognition records nothing above but still
    // refreshes the board message.
    logic.UpdateBoardMessage();
}

namespace route {

// Members are initialised in the order the class declares them, not in the order of this list.
// device_id_ reads the parameter and has to come before layout_, which moves from it; the members
// that read layout_ have to come after it.
HandShakeState::HandShakeState(SensorLayoutInfoType layout)
    : device_id_(std::get<1>(layout)),
      layout_(std::move(layout)),
      main_sensor_(std::get<0>(layout_)),
      has_assist_sensors_(!std::get<3>(layout_).empty()),
      forwarded_sender_(layout_) {}

HandShakeState::~HandShakeState() = default;

// The text is null for a notify that carries none, and the three request kinds are then dropped.
// The named kinds are tested first, so the current control gets only the remaining notifies here,
// and replies through OnReply. A desktop request must also pass AdmitDesktopRequest.
void HandShakeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    const std::string* text = NotifyText(*notify);
    if (name == CommonNotifyName::switch_to_job_sync_state_notify_) {
        OnSwitch(std::move(notify));
    } else if (name == CommonNotifyName::backend_request_notify_) {
        if (text != nullptr) {
            OnReply(*text, std::move(notify));
        }
    } else if (name == CommonNotifyName::frontend_request_notify_) {
        if (text != nullptr && AdmitDesktopRequest(*notify, *text)) {
            OnFrontendRequest(*text);
        }
    } else if (name == CommonNotifyName::backend_public_notify_) {
        if (text != nullptr) {
            OnPublished(*text);
        }
    } else if (name == CommonNotifyName::reset_state_control_ptr_) {
        OnControlReset(*notify);
    } else if (control_wait_.IsOwnTimeout(*notify)) {
        // The switch notify is still being offered again at this point. With the control gone, its
        // next turn finds the way free and sends the switch.
        ReportSyncWaitError("handshake: switch to job synchronisation", {"the installed control"});
        current_control_.reset();
    } else if (current_control_) {
        current_control_->UpdateControl(std::move(notify));
    }
}

// Without a current control the switch is sent once; switch_sent_ makes later requests do nothing.
// Cancelling the wait keeps an old time-out from acting afterwards.
void HandShakeState::OnSwitch(std::shared_ptr<IStateNotify> notify) {
    if (!current_control_) {
        if (!switch_sent_) {
            switch_sent_ = true;
            control_wait_.Cancel();
            utility::Module<ActorManagerModule>::Instance().RouteMsg(switch_to_job_sync_state_v);
        }
        return;
    }
    // Offered again a little later, so the wait does not spin through the
    // hub; a control that never restarts the device is given up after a wait.
    if (!control_wait_.IsOpen()) {
        // Armed on the first offer only. Arming it at each retry would start the time over again,
        // and a control that hangs would hold up the switch for good.
        control_wait_.Arm(SyncWaitTimeout::HandShake());
    }
    NotifyHubAfter(SyncWaitTimeout::RetryDelay(), std::move(notify));
}

// The text may belong to the notify, so it is parsed before the notify is moved on to the control.
void HandShakeState::OnReply(const std::string& text, std::shared_ptr<IStateNotify> notify) {
    const std::shared_ptr<command::Command> cmd = ReadCommandText(text);
    if (!cmd) {
        return;
    }
    // Any other reply belongs to the running control and is dropped when there is none.
    if (cmd->guid != kMutualRecognitionGuid) {
        if (current_control_) {
            current_control_->UpdateControl(std::move(notify));
        }
        return;
    }
    const auto* recognition = dynamic_cast<const command::MutualRecognitionHandShakeCmd*>(cmd.get());
    if (recognition == nullptr) {
        return;
    }
    // The hand-shake mark is set here at once, while address, versions and channel follow with the
    // visitor below. The visitor is posted for every role: device_type 0 sets no mark, but its
    // visitor still goes out.
    if (recognition->device_type == kMaster || recognition->device_type == kAssistSensor) {
        auto& logic = utility::Module<LogicModule>::Instance();
        if (recognition->device_type == kMaster) {
            logic.UpdateMasterHandShakeState(recognition->device_id, true);
        } else {
            logic.UpdateAssistHandShakeState(recognition->device_id, true);
        }
    }
    auto visitor = std::make_shared<NetInfoCollectVekVisitor>();
    visitor->role = recognition->device_type;
    visitor->device_id = recognition->device_id;
    visitor->serial_number = recognition->device_ser_num;
    visitor->address = recognition->ip_address;
    visitor->version = recognition->version;
    visitor->hardware_sdk_version = recognition->hardware_sdk_version;
    visitor->channel_info = recognition->sensor_channel_info;
    PostVisitor(std::move(visitor));
}

// An unknown class name, a maker that returns null and a control of another type all end in the
// same error, before Install, so a running control is kept. fromFrontend only changes the log
// text.
void HandShakeState::RunControl(const char* controlClass, const std::shared_ptr<command::Command>& cmd,
                                bool fromFrontend) {
    const FrontendControlMaker make = FrontendControlRegistry::Find(controlClass);
    auto control = make ? std::dynamic_pointer_cast<IStateControlForFrontend>(make(layout_, cmd)) : nullptr;
    if (!control) {
        spdlog::error("handshake: {} is not available on this sensor ({})", controlClass,
                      fromFrontend ? "desktop request" : "main sensor's command");
        return;
    }
    // Installed before it starts, because a reset request is accepted only from the control that
    // is current.
    Install(control);
    control->InitCmd(cmd);
    control->VekControl();
}

void HandShakeState::RunLayoutControl(const std::shared_ptr<command::Command>& cmd) {
    auto control = std::make_shared<HandShakeSystemLayoutControl>(layout_);
    Install(control);
    control->InitCmd(cmd);
    control->VekControl();
}

// A command that is no DataCommand is dropped before Install and leaves the running control alone.
// The role tells the control whether the desktop or the main sensor sent the layout.
void HandShakeState::RunAssistLayoutControl(const std::shared_ptr<command::Command>& cmd, std::uint8_t role) {
    auto forwarded = std::dynamic_pointer_cast<command::DataCommand>(cmd);
    if (!forwarded) {
        return;
    }
    auto control = std::make_shared<HandShakeAssistSystemLayoutControl>(device_id_, role);
    Install(control);
    control->InitCmd(std::move(forwarded));
    control->VekControl();
}

// The new control is in place before the old one is abandoned. Whatever the old one triggers while
// ending then meets the new control, and a late reset request from it fails the identity check in
// OnControlReset.
void HandShakeState::Install(std::shared_ptr<IStateControl> control) {
    std::shared_ptr<IStateControl> previous = std::move(current_control_);
    current_control_ = std::move(control);
    if (previous) {
        previous->AbandonControl();
    }
}

void HandShakeState::OnControlReset(const IStateNotify& notify) {
    // Only the current control's own request counts; a replaced one answered already.
    const auto* step = dynamic_cast<const ControlStepNotify*>(&notify);
    if (!current_control_ || step == nullptr || step->control_id != current_control_->ControlIdentity()) {
        return;
    }
    // Moved out first, so the state has no current control during the call, while the local
    // pointer keeps the object alive until the function returns.
    std::shared_ptr<IStateControl> finished = std::move(current_control_);
    finished->PreSelfDestory();
}

// Group and GUID must both match: the system layout GUID under group 49 starts nothing. Text that
// cannot be read as a command is ignored.
void HandShakeState::OnFrontendRequest(const std::string& text) {
    const std::shared_ptr<command::Command> cmd = ReadCommandText(text);
    if (!cmd) {
        return;
    }
    if (cmd->group == kLayoutGroup && cmd->guid == kSystemLayoutGuid) {
        RunLayoutControl(cmd);
    } else if (cmd->group == kLayoutGroup && cmd->guid == kSystemLayoutForAssistGuid) {
        RunAssistLayoutControl(cmd, HandShakeAssistSystemLayoutControl::kFromFrontend);
    } else if (cmd->group == kRecoverGroup && cmd->guid == kExceptAcceleratedSensorRecoverGuid) {
        RunControl("ExceptAcceleratedSensorRecoverControl", cmd, true);
    }
}

// Published commands are matched by GUID alone or, for a recognition, by type. Only a main
// sensor's recognition counts here; masters and assists are recorded when theirs arrives as a
// reply.
void HandShakeState::OnPublished(const std::string& text) {
    const std::shared_ptr<command::Command> cmd = ReadCommandText(text);
    if (!cmd) {
        return;
    }
    if (cmd->guid == kSystemLayoutForAssistGuid) {
        // A layout is taken only from this sensor's own main sensor.
        if (forwarded_sender_.AcceptText(text)) {
            RunAssistLayoutControl(cmd, HandShakeAssistSystemLayoutControl::kFromMainSensor);
        }
    } else if (const auto* recognition =
                   dynamic_cast<const command::MutualRecognitionHandShakeCmd*>(cmd.get())) {
        if (recognition->device_type == kMainSensor) {
            utility::Module<LogicModule>::Instance().UpdateMainHandShakeState(recognition->device_id, true);
        }
    }
}

}  // namespace route
}  // namespace Quorvane
