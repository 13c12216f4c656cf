#include "Quorvane/route/states/RunTimeState.h"

#include "Quorvane/accelerator/RpcHandleManager.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/DesktopClientGuard.h"
#include "Quorvane/route/control/FrontendControlRegistry.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/IStateControlUsedInAssist.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace Quorvane::route {
namespace {

constexpr std::int32_t kAlignmentGroup = 26;
const char* const kPlayStateCmdGuid = "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7";
const char* const kMasterSettingNotifyGuid = "400C46D4-3876-4A1F-B532-A485BD47C60C";
// Stamped on the master's start command when play starts at run-time entry.
const char* const kRunTimeEntryPlayGuid = "4EE18DCF-739D-4F8D-82BB-61E40173E242";

// The request's command, or why it is none.
command::CommandReading ReadRequest(const std::string& text) {
    command::CommandReading reading;
    Json::Value value;
    std::string error;
    auto* factory = RunningModule<command::CommandFactory>();
    if (!utility::ParseJsonText(text, value, &error)) {
        reading.refusal = command::ECommandRefusal::NotAnObject;
        reading.reason = "the request is not JSON: " + error;
    } else if (factory == nullptr) {
        reading.refusal = command::ECommandRefusal::UnknownGuid;
        reading.reason = "no command is known yet";
    } else {
        reading = factory->ReadCommandFromJson(value);
    }
    return reading;
}

void Refuse(const std::string& text, const command::CommandReading& reading) {
    spdlog::warn("desktop request not carried out: {}", reading.reason);
    SendFrontendError(text, reading.reason, static_cast<std::int32_t>(reading.refusal));
}

void Refuse(const command::Command& cmd, const std::string& reason) {
    spdlog::warn("desktop request {} (group {}) not carried out: {}", cmd.name, cmd.group, reason);
    SendFrontendError(cmd, cmd.run_time_guid, reason);
}

}  // namespace

RunTimeState::RunTimeState(SensorLayoutInfoType layoutRecord)
    : layout(std::move(layoutRecord)), forwarded_sender(layout) {}

// The control goes without any call: nothing it started can be answered now.
RunTimeState::~RunTimeState() = default;

void RunTimeState::InitState() {
    device_id = std::get<1>(layout);
    // A sensor head answers its accelerator only in run time, once every
    // procedure set is registered.
    if (RpcHandleManager::IsStartedUp() && !RpcHandleManager::IsDestroyed()) {
        RpcHandleManager::Instance().AsyncRunRpcServer();
    }
}

void RunTimeState::ProcessStateNotify(std::shared_ptr<IStateNotify> notify) {
    if (!notify) {
        return;
    }
    const std::string& name = notify->GetNotifyName();
    const std::string* text = NotifyText(*notify);
    if (name == CommonNotifyName::frontend_request_notify_) {
        if (text != nullptr && AdmitDesktopRequest(*notify, *text)) {
            DispatchFrontendRequest(*text);
        }
    } else if (name == CommonNotifyName::backend_public_notify_) {
        if (text != nullptr) {
            UnpackForwardedCommands(*text);
        }
    } else if (name == CommonNotifyName::reset_state_control_ptr_) {
        OnControlReset(*notify);
    } else if (current_control) {
        current_control->UpdateControl(std::move(notify));
    } else if (name == CommonNotifyName::backend_request_notify_ && text != nullptr) {
        CheckRunTimeSynchronisation(*text);
    }
}

void RunTimeState::DispatchFrontendRequest(const std::string& text) {
    const command::CommandReading reading = ReadRequest(text);
    const std::shared_ptr<command::Command> cmd = reading.command;
    if (!cmd) {
        Refuse(text, reading);
        return;
    }
    if (cmd->group == kAlignmentGroup && current_control) {
        if (!ContinueCurrentControl(cmd)) {
            Refuse(*cmd, "another request is being carried out");
        }
        return;
    }
    const std::optional<FrontendControlChoice> choice = FrontendControlRegistry::Select(cmd->group, cmd->guid);
    if (!choice) {
        Refuse(*cmd, "no control serves this request");
        return;
    }
    const FrontendControlMaker make = FrontendControlRegistry::Find(choice->control_class);
    std::shared_ptr<IStateControl> control = make ? make(layout, cmd) : nullptr;
    if (!control) {
        Refuse(*cmd, choice->control_class + " is not available on this sensor");
        return;
    }
    std::shared_ptr<IStateControlForFrontend> frontend;
    if (choice->build == ControlBuild::Layout) {
        frontend = std::dynamic_pointer_cast<IStateControlForFrontend>(control);
        if (!frontend) {
            spdlog::error("{} does not take its command as a desktop control", choice->control_class);
            Refuse(*cmd, choice->control_class + " cannot take the request");
            return;
        }
    }
    InstallControl(control);
    if (frontend) {
        frontend->InitCmd(cmd);
    }
    control->VekControl();
}

// A multi-step alignment goes on in the control that runs it.
bool RunTimeState::ContinueCurrentControl(const std::shared_ptr<command::Command>& cmd) {
    auto frontend = std::dynamic_pointer_cast<IStateControlForFrontend>(current_control);
    if (!frontend || !frontend->GetCommand()) {
        return false;
    }
    const auto& accepted = frontend->GetCommand()->continuation_guids;
    if (std::find(accepted.begin(), accepted.end(), cmd->guid) == accepted.end()) {
        return false;
    }
    frontend->InitCmd(cmd);
    frontend->VekControl();
    return true;
}

void RunTimeState::UnpackForwardedCommands(const std::string& text) {
    Json::Value value;
    if (!utility::ParseJsonText(text, value)) {
        return;
    }
    if (value.isArray()) {
        for (const Json::Value& element : value) {
            UnpackForwardedCommand(element);
        }
    } else if (value.isObject()) {
        UnpackForwardedCommand(value);
    }
}

// A forwarded command that cannot be read whole applies nothing and is not
// answered: the main sensor's wait ends it. Only this sensor's main sensor is
// listened to.
void RunTimeState::UnpackForwardedCommand(const Json::Value& value) {
    auto* factory = RunningModule<command::CommandFactory>();
    if (factory == nullptr) {
        return;
    }
    const auto text = [&value](const char* key) {
        return value.isObject() && value[key].isString() ? value[key].asString() : std::string();
    };
    const std::string guid = text("guid");
    // Before anything is read: from another backend nothing is carried out
    // or answered.
    if (AssistControlRegistry::Select(guid) && !forwarded_sender.Accept(value)) {
        return;
    }
    command::CommandReading reading = factory->ReadCommandFromJson(value);
    if (reading.command) {
        AssistSensorParseCommand(std::move(reading.command));
    }
}

void RunTimeState::AssistSensorParseCommand(std::shared_ptr<command::Command> cmd) {
    if (!cmd) {
        return;
    }
    const std::optional<std::string> controlClass = AssistControlRegistry::Select(cmd->guid);
    if (!controlClass) {
        return;
    }
    auto data = std::dynamic_pointer_cast<command::DataCommand>(cmd);
    const AssistControlMaker make = AssistControlRegistry::Find(*controlClass);
    auto control = std::dynamic_pointer_cast<IStateControlUsedInAssist>(make ? make(device_id) : nullptr);
    if (!data || !control) {
        return;
    }
    InstallControl(control);
    control->InitCmd(std::move(data));
    control->VekControl();
}

void RunTimeState::CheckRunTimeSynchronisation(const std::string& text) {
    Json::Value value;
    if (!utility::ParseJsonText(text, value) || !value.isObject()) {
        return;
    }
    const Json::Value& guid = value["guid"];
    const Json::Value& acknowledged = value["feed_back_cmd_run_time_guid"];
    if (guid.isString() && guid.asString() == kMasterSettingNotifyGuid && acknowledged.isString() &&
        acknowledged.asString() == kRunTimeEntryPlayGuid) {
        NotifyWorkers(EModuleTyp_Logic,
                      std::make_shared<IStateNotify>(CommonNotifyName::run_time_state_sync_finished_));
    }
}

void RunTimeState::OnControlReset(const IStateNotify& notify) {
    if (!current_control) {
        return;
    }
    // A control asking to go names itself; one that was replaced already
    // answered and must not take its successor along.
    if (const auto* step = dynamic_cast<const ControlStepNotify*>(&notify)) {
        if (step->control_id != current_control->ControlIdentity()) {
            return;
        }
        current_control->PreSelfDestory();
    }
    current_control.reset();
}

void RunTimeState::InstallControl(std::shared_ptr<IStateControl> control) {
    std::shared_ptr<IStateControl> previous = std::move(current_control);
    current_control = std::move(control);
    if (previous) {
        previous->AbandonControl();
    }
}

bool RunTimeState::IsNotifyNeedDisableLogic(std::shared_ptr<IStateNotify> notify) {
    std::string guid;
    const std::string* text = notify ? NotifyText(*notify) : nullptr;
    Json::Value value;
    if (text != nullptr && utility::ParseJsonText(*text, value) && value.isObject() && value["guid"].isString()) {
        guid = value["guid"].asString();
    }
    return guid != kPlayStateCmdGuid;
}

}  // namespace Quorvane::route
