/*
 * Stores the laser-line extraction setting the desktop sends for the edited device and brings it
 * to the sensor concerned. VekControlLogic posts a visitor that writes the record in core and, for
 * this sensor, hands it to the reconstruction; its report then leads either straight to the reply
 * or to Forward, which waits for one assist. The core step must run first, because it fills
 * record_, applied_here_ and active_device_id_ for the reconstruction step and the report.
 * request_ is kept through all steps, since forwarding and replying read it again.
 */
#include "Quorvane/route/acquisition/ScanAdvanceControl.h"

#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane {
namespace {

const char* const kAdvanceReplyGuid = "8ED26D98-EF45-4556-92BF-CFEC2AC311D9";
const char* const kAdvanceForAssistGuid = "92580108-1BA5-42D1-8E2A-96C51F2A862D";

}  // namespace

ScanAdvanceVekNotify::ScanAdvanceVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

ScanAdvanceGlobalVekVisitor::ScanAdvanceGlobalVekVisitor(std::shared_ptr<command::ScanAdvanceCmd> request,
                                                         std::string controlId)
    : SettingWalkVisitor(std::move(controlId), EModuleTyp_ReConstruction), request_(std::move(request)) {}

// The record comes in by value and goes out changed, so members the request does not cover
// (analog, digital, sensitivity, threshold) keep their stored values.
setting::AdvanceMaterialSettingRecord ScanAdvanceGlobalVekVisitor::Applied(
    setting::AdvanceMaterialSettingRecord record, const command::AdvanceMaterial& request) {
    record.material = request.material_type;
    record.spotThreshold = request.spot_threshold;
    record.spotWidthMax = request.spot_width_max;
    record.spotSelection = request.spot_selection;
    record.spotWidthMin = request.spot_width_min;
    // Runs after the copy so that it wins over the request: type 0 sent with threshold 42 is
    // stored as 10.
    if (record.material == 0) {
        record.spotThreshold = 10;
        record.spotWidthMax = 128;
        record.spotSelection = 0;
        record.spotWidthMin = 1;
    }
    return record;
}

std::string ScanAdvanceGlobalVekVisitor::DroppedText() const {
    return "the advance-material setting did not reach the modules";
}

void ScanAdvanceGlobalVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    auto* application = route::RunningModule<APPSettingManager>();
    // Checked before the first write, so a stop here leaves the record as it was.
    if (settings == nullptr || application == nullptr || !request_) {
        StopWith("no settings to take the advance-material setting");
        return;
    }
    active_device_id_ = settings->ActiveDevice();
    {
        // The reference points into the shared table and is used only under this lock. record_
        // takes a copy for the reconstruction step, which runs later without the lock.
        auto lock = settings->Lock();
        setting::AdvanceMaterialSettingRecord& record =
            settings->AdvanceMaterialSettingTable[active_device_id_];
        record = Applied(record, request_->advance);
        record_ = record;
    }
    // Frames measured with the old extraction are dropped.
    if (auto* core = route::RunningModule<CoreModule>()) {
        core->ResetRuntimeMat();
    }
    {
        // The application settings have their own lock; the settings lock was released above, so
        // the two are never held together here.
        auto lock = application->Lock();
        applied_here_ = active_device_id_ == application->device_id_;
    }
    if (applied_here_) {
        settings->UpdateSettings(scan::ScanCommonGuid::SensorAdvancedGuid_);
    }
    route::MarkProjectUnsaved();
    // Another device's setting ends here. ApplyInReconstruction does not look at applied_here_
    // itself, so going on would give this camera the other sensor's values.
    if (!applied_here_) {
        Finish();
    }
}

void ScanAdvanceGlobalVekVisitor::ApplyInReconstruction() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    // The core step has already stored the record by now; stopping reports the failure but does
    // not take the record back.
    if (recon == nullptr) {
        StopWith("the camera does not run; the advance-material setting was not applied to it");
        return;
    }
    // A head without its parameter file has no reconstruction to take the
    // spot settings; they stay in the settings for the job sync.
    if (recon->IsReconstructionReady()) {
        const setting::AdvanceMaterialSettingRecord& r = record_;
        // The order is that of the receiver: the minimum width comes last, after four values that
        // the request never changes.
        recon->SetScanAdvanceMaterial({r.material, r.spotThreshold, r.spotWidthMax, r.spotSelection, r.analog,
                                       r.digital, r.sensitivity, r.threshold, r.spotWidthMin});
    }
    Finish();
}

// The control reads applied_here to decide on forwarding and device_id to find the receiver.
std::shared_ptr<SettingStepNotify> ScanAdvanceGlobalVekVisitor::MakeReport() const {
    auto notify = std::make_shared<ScanAdvanceVekNotify>(route::ScanAdvanceControl::scan_advance_notify_name_,
                                                         ControlId());
    notify->applied_here = applied_here_;
    notify->device_id = active_device_id_;
    return notify;
}

SendScanAdvanceResultToFrontend::SendScanAdvanceResultToFrontend(
    std::shared_ptr<command::ScanAdvanceCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

std::optional<std::string> SendScanAdvanceResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::SensorAdvancedGuid_, true, failure);
}

std::string SendScanAdvanceResultToFrontend::ReplyText(const std::string& result) {
    command::ScanAdvanceCmd reply(kAdvanceReplyGuid);
    reply.ret_param_serialize_string = result;
    // Carries the guid of the desktop's own request, not the one made for forwarding to an assist.
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

// MakeReport puts this name on the report and UpdateControlLogic looks for it, so both must use
// this one constant.
const std::string ScanAdvanceControl::scan_advance_notify_name_ = "86B8CFD6-04B9-4130-8F0E-3D9F45B431DC";

ScanAdvanceControl::ScanAdvanceControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void ScanAdvanceControl::VekControlLogic() {
    // The cast gives null for any other command type, and the reply step checks request_ again for
    // that reason.
    request_ = std::dynamic_pointer_cast<command::ScanAdvanceCmd>(command);
    if (!request_) {
        FailControl("the request is not an advance-material command");
        return;
    }
    PostVisitor(std::make_shared<ScanAdvanceGlobalVekVisitor>(request_, control_run_time_guid));
    AwaitOwnReport();
}

void ScanAdvanceControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, scan_advance_notify_name_);
}

// With assists A and B, a main sensor forwards when A is edited but not when it is edited itself,
// as applied_here is then true. A backend that is not the main sensor does not forward.
bool ScanAdvanceControl::ForwardsSetting(const SettingStepNotify& applied) const {
    const auto* advance = dynamic_cast<const ScanAdvanceVekNotify*>(&applied);
    return is_main_sensor && has_assist_sensors && advance != nullptr && !advance->applied_here;
}

void ScanAdvanceControl::Forward(const SettingStepNotify& step) {
    const auto* applied = dynamic_cast<const ScanAdvanceVekNotify*>(&step);
    if (applied == nullptr) {
        FailControl("the advance-material report names no sensor");
        return;
    }
    const std::string& device = applied->device_id;
    const auto& assists = std::get<3>(layout);
    if (assists.find(device) == assists.end()) {
        // Nobody would answer for a device outside the layout.
        FailControl("the edited sensor " + device + " is not part of this layout; it was stored here only");
        return;
    }
    auto assist = MakeCommandAs<command::ScanAdvanceForAssistCmd>(kAdvanceForAssistGuid);
    if (!assist) {
        FailControl("the advance-material setting cannot be forwarded to " + device);
        return;
    }
    target_device_id_ = device;
    // A fresh guid for each forward lets an answer to an earlier one be told apart.
    const std::string guid = NewCorrelationGuid();
    assist->run_time_guid = guid;
    assist->device_id = device;
    // The assist gets the request's values as they came, not the record stored here with the type
    // 0 values filled in.
    assist->advance = request_->advance;
    const std::string text = CommandToText(*assist);
    if (text.empty()) {
        FailControl("the advance-material setting cannot be forwarded to " + device);
        return;
    }
    // The answers are awaited from a copy of the layout cut down to the one target, so with A and
    // B present and A edited, B's answer is not needed. The lookup cannot miss, as the device was
    // found above.
    SensorLayoutInfoType targetOnly = layout;
    std::get<3>(targetOnly) = {*assists.find(device)};
    // Begins before the message goes out, so that even a very quick answer finds the wait already
    // set up.
    forward_answers_.Begin(guid, targetOnly, true, false);
    SendToOtherBackends(text);
    StartOwnWait();
}

// Names whoever the control is waiting for: the silent assist once a forward runs, before that the
// local modules.
std::string ScanAdvanceControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent()
                                      : "the modules applying the advance-material setting";
}

void ScanAdvanceControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not an advance-material command");
        return;
    }
    // The reply is posted ahead of the tool run, so the desktop's answer is queued before the new
    // measurement.
    PostVisitor(std::make_shared<SendScanAdvanceResultToFrontend>(request_, request_run_time_guid));
    // The tools measure again with the new extraction.
    PostVisitor(std::make_shared<ToolReRunVisitor>());
}

}  // namespace route
}  // namespace Quorvane
