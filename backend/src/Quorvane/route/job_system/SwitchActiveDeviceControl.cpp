/*
 * Switches the active device in two stages: first in this sensor's core and batch modules, then on
 * the assist sensors. The control checks the request and posts a visitor, which changes the core
 * settings, moves on to the batch module and sends back one report under the control's id. On
 * success the control forwards the switch to the assist sensors, if there are any, and collects
 * their answers before it finishes. A second visitor then composes the reply from the settings as
 * they stand, so it must run after the switch. A failure at any stage ends the control with an
 * error text.
 */
#include "Quorvane/route/job_system/SwitchActiveDeviceControl.h"

#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ProfileShowReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <exception>

namespace Quorvane {
namespace {

constexpr const char* kSwitchActiveDeviceCmdGuid = "8D4CE154-E047-4535-975B-75C737A003E7";
constexpr const char* kSwitchActiveDeviceForAssistCmdGuid = "276E8D6B-E1B3-46A6-BA7D-0E47F0C5F4B3";

}  // namespace

SwitchActiveDeviceVekVisitor::SwitchActiveDeviceVekVisitor(std::string targetDeviceId, std::string controlId)
    : IModuleVisitor(EModuleTyp_Core),
      target_device_id(std::move(targetDeviceId)),
      control_id_(std::move(controlId)) {}

// Called once in each module the visitor enters, with cur_module_ telling which. A throw is turned
// into a report, because the control waits for one and would otherwise not learn that the switch
// had ended.
void SwitchActiveDeviceVekVisitor::PreUpdate() {
    if (reported_) {
        return;
    }
    try {
        if (cur_module_ == EModuleTyp_Core) {
            SwitchInCore();
        } else if (cur_module_ == EModuleTyp_BatchCmd) {
            auto* batch = route::RunningModule<BatchCmdModule>();
            if (batch == nullptr) {
                Report("no batch module to take the device");
                return;
            }
            // Success is reported here and not in core, since the switch counts as done only when
            // the batch module has the new image source too.
            batch->SetImageSource(target_device_id);
            batch->DirtyUpdate();
            Report({});
        }
    } catch (const std::exception& error) {
        Report(std::string("the device could not be switched: ") + error.what());
    }
}

// Sends a report only on failure. After success reported_ stays false, and that is what lets
// GetNexVekModule send the visitor on to the batch module.
void SwitchActiveDeviceVekVisitor::SwitchInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    if (settings == nullptr || scanParameters == nullptr) {
        Report("the core settings do not run");
        return;
    }
    {
        // The active device and the display change under one lock, so another holder of it cannot
        // see the new device with the old view. The block ends the lock before the frontend is
        // flushed and the project marked.
        auto lock = settings->Lock();
        scanParameters->ActiveDevice_ = target_device_id;
        setting::ProfileDisplaySetting& display = settings->ProfileDisplay;
        // The combined views are turned off and exactly the target's entry is shown. With MAIN, A
        // and B listed and A as the target, the flags become false, true, false.
        display.top_show = display.bottom_show = display.top_and_bottom_show = false;
        for (auto& sensor : display.sensors) {
            std::get<3>(sensor) = std::get<0>(sensor) == target_device_id;
        }
    }
    if (auto* frontend = route::RunningModule<FrontendProject>()) {
        frontend->FlushProfileShowControlInfo();
    }
    route::MarkProjectUnsaved();
}

// After a failure in core the visitor stops, so the batch module keeps its image source. From the
// batch module there is no further step.
EModuleTyp SwitchActiveDeviceVekVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Core && !reported_ ? EModuleTyp_BatchCmd : EModuleTyp_None;
}

// The first report wins. A drop or a throw after it sends nothing, so the control gets one outcome
// for each visitor.
void SwitchActiveDeviceVekVisitor::Report(const std::string& failure) {
    if (reported_) {
        return;
    }
    reported_ = true;
    auto notify = std::make_shared<SettingStepNotify>(
        route::SwitchActiveDeviceControl::switch_active_device_vek_notify_, control_id_);
    notify->failure = failure;
    route::NotifyHub(std::move(notify));
}

SwitchActiveDeviceResultToFrontend::SwitchActiveDeviceResultToFrontend(
    std::shared_ptr<command::Command> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// The order is part of the reply: models are appended in this order, and a reader may pick one by
// its index, such as 3 for the exposure settings.
const std::vector<std::string>& SwitchActiveDeviceResultToFrontend::ReplyModelGuids() {
    using G = scan::ScanCommonGuid;
    static const std::vector<std::string> guids = {
        G::SensorPointSpacing_,    G::SensorTransformationGuid_, G::ActiveAreaGuid_,
        G::ScanExposeSettingGuid_, G::SubSamplingGuid_,          G::SensorAdvancedGuid_,
    };
    return guids;
}

// Gives either all the models or none: the first one that is missing sets the failure text and
// drops what was gathered so far.
std::optional<std::string> SwitchActiveDeviceResultToFrontend::ComposeResult(std::string& failure) {
    auto* jobs = route::RunningModule<job::JobManager>();
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    if (!job || scanParameters == nullptr) {
        failure = "no current job to report the device's settings of";
        return std::nullopt;
    }
    Json::Value result(Json::objectValue);
    result["models"] = Json::Value(Json::arrayValue);
    // No device named: the models of the device now active.
    for (const std::string& guid : ReplyModelGuids()) {
        const auto model = scanParameters->GetParameterModelByGuid(job->GetGuid(), guid, "");
        if (!model) {
            failure = "the current job has no settings of that kind for the active device";
            return std::nullopt;
        }
        // Brings the current settings into the model's parameters before they are written; without
        // this step the JSON could carry values from before the last change.
        model->UpdateSettingToParameter();
        Json::Value modelJson;
        model->ConvertParameterToJson(modelJson);
        result["models"].append(modelJson);
    }
    // The key is added only when the frontend project runs, because indexing a JSON object creates
    // the member.
    if (route::RunningModule<FrontendProject>() != nullptr) {
        route::WriteProfileShowControl(result["profile_show_control"]);
    }
    return utility::JsonToStdString(result);
}

std::string SwitchActiveDeviceResultToFrontend::ReplyText(const std::string& result) {
    command::SwitchActiveDeviceCmd reply(kSwitchActiveDeviceCmdGuid);
    reply.run_time_guid = RequestRunTimeGuid();
    reply.reply_text = result;
    // The device is read from the settings and not copied from the request, so the reply names the
    // device whose models it carries.
    if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
        reply.device_id = settings->ActiveDevice();
    }
    return route::CommandToText(reply);
}

namespace route {

const std::string SwitchActiveDeviceControl::switch_active_device_vek_notify_ =
    "DA50CE16-1B97-469D-9617-B088CEF4D11F";

// The layout holds this sensor's own id as its second element and the assist sensors, keyed by id,
// as its fourth.
bool SwitchActiveDeviceControl::IsLayoutDevice(const std::string& deviceId) const {
    return deviceId == std::get<1>(layout) || std::get<3>(layout).count(deviceId) != 0;
}

// All checks come before the visitor is posted, so a refused request leaves core and batch as they
// were.
void SwitchActiveDeviceControl::VekControlLogic() {
    const auto request = std::dynamic_pointer_cast<command::SwitchActiveDeviceCmd>(command);
    if (!request) {
        FailControl("not a device switch; the active device is unchanged");
        return;
    }
    target_device_id_ = request->device_id;
    if (!is_main_sensor) {
        FailControl("only a main sensor switches the active device");
        return;
    }
    // Every later per-device look-up needs a device of the layout.
    if (!IsLayoutDevice(target_device_id_)) {
        FailControl("device " + target_device_id_ +
                    " is not part of this layout; the active device is unchanged");
        return;
    }
    // The visitor reports on every branch, a caught throw and a drop.
    AwaitOwnReport();
    PostVisitor(std::make_shared<SwitchActiveDeviceVekVisitor>(target_device_id_, control_run_time_guid));
}

void SwitchActiveDeviceControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    if (name == switch_active_device_vek_notify_) {
        const auto* step = dynamic_cast<const SettingStepNotify*>(notify.get());
        // Reports with another control's id are not for this exchange. Once the forward is running
        // the modules' report has already been used, and a repeated one must not forward the
        // switch again.
        if (step == nullptr || step->control_id != control_run_time_guid || forward_acks_.Running()) {
            return;
        }
        StopOwnWait();
        if (!step->failure.empty()) {
            FailControl(step->failure);
            return;
        }
        OnSwitched();
    } else if (name == CommonNotifyName::backend_request_notify_) {
        // Take decides whether the answer belongs to this exchange; the control finishes only when
        // the collector is complete, so with two assist sensors the first answer keeps it waiting.
        if (forward_acks_.Take(*notify) && forward_acks_.Complete()) {
            forward_acks_.Stop();
            StopOwnWait();
            ToFinishControlLogic();
        }
    }
}

void SwitchActiveDeviceControl::OnSwitched() {
    if (!has_assist_sensors) {
        ToFinishControlLogic();
        return;
    }
    command::SwitchActiveDeviceForAssistCmd forward(kSwitchActiveDeviceForAssistCmdGuid);
    // The forward carries the control's own id, the same one handed to the collector below, so
    // that the answers can be matched to it.
    forward.run_time_guid = control_run_time_guid;
    forward.device_id = target_device_id_;
    const std::string text = CommandToText(forward);
    if (text.empty()) {
        FailControl("the switch cannot be written for the assist sensors");
        return;
    }
    // The collector starts before the command is sent, so that an early answer is already counted.
    forward_acks_.Begin(control_run_time_guid, layout, true, false);
    SendToOtherBackends(text);
    StartOwnWait();
}

// Names what is being waited for at the moment: the assist sensors that have not answered, or else
// this sensor's own modules.
std::string SwitchActiveDeviceControl::DescribeOwnWait() const {
    return forward_acks_.Running() ? forward_acks_.Silent()
                                   : "the device switch in the core and batch modules";
}

void SwitchActiveDeviceControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SwitchActiveDeviceResultToFrontend>(command, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
