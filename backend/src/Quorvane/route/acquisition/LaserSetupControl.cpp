#include "Quorvane/route/acquisition/LaserSetupControl.h"

#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

const char* const kLaserSetupCmdGuid = "415AE51A-96CA-4137-B71E-3F375525C869";
const char* const kLaserForAssistGuid = "0F4D2DBE-0552-48DD-AE07-0B9232B08E01";

}  // namespace

LaserSettingVekNotify::LaserSettingVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

LaserSetupToGlobalVekVisitor::LaserSetupToGlobalVekVisitor(std::shared_ptr<command::LaserSetupCmd> request,
                                                           std::string controlId)
    : SettingWalkVisitor(std::move(controlId), EModuleTyp_ReConstruction), request_(std::move(request)) {}

std::string LaserSetupToGlobalVekVisitor::DroppedText() const {
    return "the laser setting did not reach the modules";
}

void LaserSetupToGlobalVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr || !request_) {
        StopWith("no settings to take the laser setting");
        return;
    }
    // The laser model reads what it can of the text, and the settings follow it.
    std::string failure;
    if (!route::TakeModelText(scan::ScanCommonGuid::laserParamGuid_, request_->param_serialize_string,
                              failure)) {
        StopWith(failure);
        return;
    }
    settings->UpdateSettings(scan::ScanCommonGuid::laserParamGuid_);
    const std::string device = settings->ActiveDevice();
    device_id_ = device;
    std::int32_t mode = 0;
    float power = 0.0f;
    {
        auto lock = settings->Lock();
        const setting::LaserSettingRecord& record = settings->LaserSettingTable[device];
        mode = record.laserMode;
        power = record.laserPower;
    }
    laser_mode_ = static_cast<std::uint32_t>(mode);
    laser_power_ = power;
}

void LaserSetupToGlobalVekVisitor::ApplyInReconstruction() {
    // The edited device's values drive this sensor's laser, whichever device
    // is edited; the assists take the same values.
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        StopWith("the camera does not run; the laser setting was not applied to it");
        return;
    }
    recon->SetLaserMode(laser_mode_);
    recon->SetLaserPower(laser_power_);
    Finish();
}

std::shared_ptr<SettingStepNotify> LaserSetupToGlobalVekVisitor::MakeReport() const {
    auto notify = std::make_shared<LaserSettingVekNotify>(route::LaserSetupControl::laser_setup_notify_name_,
                                                          ControlId());
    notify->handled_locally = false;
    notify->laser_mode = laser_mode_;
    notify->laser_power = laser_power_;
    notify->device_id = device_id_;
    return notify;
}

SendLaserSetupVekResultToFrontend::SendLaserSetupVekResultToFrontend(
    std::shared_ptr<command::LaserSetupCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

std::optional<std::string> SendLaserSetupVekResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::laserParamGuid_, true, failure);
}

std::string SendLaserSetupVekResultToFrontend::ReplyText(const std::string& result) {
    command::LaserSetupCmd reply(kLaserSetupCmdGuid);
    reply.ret_param_serialize_string = result;
    reply.run_time_guid = RequestRunTimeGuid();
    route::MarkProjectUnsaved();
    return route::CommandToText(reply);
}

namespace route {

const std::string LaserSetupControl::laser_setup_notify_name_ = "87AEEE9A-D385-4E43-92F8-67340E130A3E";

LaserSetupControl::LaserSetupControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void LaserSetupControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::LaserSetupCmd>(command);
    if (!request_) {
        FailControl("the request is not a laser command");
        return;
    }
    PostVisitor(std::make_shared<LaserSetupToGlobalVekVisitor>(request_, control_run_time_guid));
    AwaitOwnReport();
}

void LaserSetupControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, laser_setup_notify_name_);
}

bool LaserSetupControl::ForwardsSetting(const SettingStepNotify& applied) const {
    const auto* laser = dynamic_cast<const LaserSettingVekNotify*>(&applied);
    return has_assist_sensors && laser != nullptr && !laser->handled_locally;
}

void LaserSetupControl::Forward(const SettingStepNotify& step) {
    const auto* applied = dynamic_cast<const LaserSettingVekNotify*>(&step);
    if (applied == nullptr) {
        FailControl("the laser report carries no laser setting");
        return;
    }
    auto assist = MakeCommandAs<command::LaserSettingCmdForAssist>(kLaserForAssistGuid);
    if (!assist) {
        FailControl("the laser setting cannot be forwarded");
        return;
    }
    // The assists' answers are told apart from any earlier exchange of this
    // control by a correlation GUID of their own.
    control_run_time_guid = NewCorrelationGuid();
    assist->run_time_guid = control_run_time_guid;
    assist->laser_mode = applied->laser_mode;
    assist->laser_power = applied->laser_power;
    const std::string text = CommandToText(*assist);
    if (text.empty()) {
        FailControl("the laser setting cannot be written for the assist sensors");
        return;
    }
    forward_answers_.Begin(control_run_time_guid, layout, true, false);
    SendToOtherBackends(text);
    AwaitForward();
}

std::string LaserSetupControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent() : "the modules applying the laser setting";
}

void LaserSetupControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a laser command");
        return;
    }
    PostVisitor(std::make_shared<SendLaserSetupVekResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
