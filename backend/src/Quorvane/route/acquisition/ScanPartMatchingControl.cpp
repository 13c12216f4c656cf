/*
 * Stores a part-matching setting in the core module and answers with the model as it then stands.
 * The control posts a visitor for the core step, ends its work on that visitor's report, and posts
 * a second visitor for the reply. Both use the request kept by VekControlLogic, which therefore
 * has to run first.
 */
#include "Quorvane/route/acquisition/ScanPartMatchingControl.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane {
namespace {

const char* const kPartMatchingReplyGuid = "2692005D-7A49-4054-BB9A-028B9AD7B9B3";

}  // namespace

// EModuleTyp_Core is handed to the base class along with the control id, as this walk has work in
// the core module only.
ScanPartMatchingGlobalVekVisitor::ScanPartMatchingGlobalVekVisitor(
    std::shared_ptr<command::ScanPartMatchingCmd> request, std::string controlId)
    : SettingWalkVisitor(std::move(controlId), EModuleTyp_Core), request_(std::move(request)) {}

void ScanPartMatchingGlobalVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    std::string failure;
    if (settings == nullptr) {
        StopWith("no settings to take the part-matching setting");
        return;
    }
    // A text the model does not read is expected to leave the setting alone and still get a normal
    // reply. The part-detection control differs here, as it fails such a request.
    if (!route::TakeModelText(scan::ScanCommonGuid::PartMatchingSettingGuid_,
                              request_->param_serialize_string, failure)) {
        StopWith(failure);
        return;
    }
    settings->UpdateSettings(scan::ScanCommonGuid::PartMatchingSettingGuid_);
    route::MarkProjectUnsaved();
    // Called right in the core step, since no later module has to take the setting.
    Finish();
}

// The plain base report is enough: no frame rate or distance follows from this setting, and
// nothing is forwarded.
std::shared_ptr<SettingStepNotify> ScanPartMatchingGlobalVekVisitor::MakeReport() const {
    return std::make_shared<SettingStepNotify>(
        route::ScanPartMatchingControl::scan_part_matching_vek_finished_notify_, ControlId());
}

SendScanPartMatchingResultToFrontend::SendScanPartMatchingResultToFrontend(
    std::shared_ptr<command::ScanPartMatchingCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// False keeps linked models out, so the reply holds exactly one model.
std::optional<std::string> SendScanPartMatchingResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::PartMatchingSettingGuid_, false, failure);
}

std::string SendScanPartMatchingResultToFrontend::ReplyText(const std::string& result) {
    command::ScanPartMatchingCmd reply(kPartMatchingReplyGuid);
    reply.ret_param_serialize_string = result;
    // The reply repeats the request's run-time guid, which lets the frontend match the two.
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string ScanPartMatchingControl::scan_part_matching_vek_finished_notify_ =
    "33793421-7A51-463A-B51D-BD28221D5DAD";

ScanPartMatchingControl::ScanPartMatchingControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void ScanPartMatchingControl::VekControlLogic() {
    // The cast gives null for any other command type. The null stays in request_, and
    // SendResultMsgToFrontend then sends an error instead of a reply.
    request_ = std::dynamic_pointer_cast<command::ScanPartMatchingCmd>(command);
    if (!request_) {
        FailControl("the request is not a part-matching command");
        return;
    }
    PostVisitor(std::make_shared<ScanPartMatchingGlobalVekVisitor>(request_, control_run_time_guid));
    AwaitOwnReport();
}

void ScanPartMatchingControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    // The local report ends the work whatever the layout, with no forwarding step in between as
    // there is for part detection.
    EndOnOwnWorkReport(*notify, scan_part_matching_vek_finished_notify_);
}

void ScanPartMatchingControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a part-matching command");
        return;
    }
    PostVisitor(std::make_shared<SendScanPartMatchingResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
