/*
 * Carries a new HDR setting from a desktop request through the sensor's modules and answers with
 * the resulting models. The control posts a visitor whose core step stores the setting and copies
 * what the later steps need into its own fields; the reconstruction step sets the camera from
 * those copies, and the point-cloud step finishes the walk. The visitor's report carries the
 * control's id and ends the wait, after which a second visitor composes the reply. The steps
 * depend on that order, because the fields are empty until the core step has run.
 */
#include "Quorvane/route/acquisition/HDRControl.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <algorithm>

namespace Quorvane {
namespace {

const char* const kScanHDRCmdGuid = "0F639B05-9480-4904-BA7C-C151AE4C1430";

}  // namespace

HDRVekVisitor::HDRVekVisitor(std::shared_ptr<command::ScanHDRCmd> request, bool hasOtherDevices,
                             std::string controlId)
    : SettingWalkVisitor(std::move(controlId)),
      request_(std::move(request)),
      has_other_devices_(hasOtherDevices) {}

// Masks instead of clamping: a position of 0x102 becomes 2 and a knee value of 65543 becomes 7.
// Ratios come in hundredths, so 25 becomes 0.25.
HDRVekVisitor::CameraHdr HDRVekVisitor::CameraValues(const setting::HdrSettingRecord& record) {
    CameraHdr values;
    values.enabled = record.enable;
    values.knee_position = static_cast<std::uint32_t>(record.kneePosition) & 0xFFu;
    values.knee_value = static_cast<std::uint16_t>(static_cast<std::uint32_t>(record.kneeValue) & 0xFFFFu);
    values.ratio1 = record.t1 * 0.01;
    values.ratio2 = record.t2 * 0.01;
    values.ratio3 = record.t3 * 0.01;
    return values;
}

std::string HDRVekVisitor::DroppedText() const {
    // Past the reconstruction the setting is applied; only the report is left.
    if (cur_module_ == EModuleTyp_ReConstruction) {
        return {};
    }
    return "the HDR setting did not reach the modules";
}

// The model takes the text first, UpdateSettings then carries it into the tables, and only then
// are the tables read; reading earlier would send the previous record to the camera.
void HDRVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr || !request_) {
        StopWith("no settings to take the HDR setting");
        return;
    }
    std::string failure;
    if (!route::TakeModelText(scan::ScanCommonGuid::HDRParameterGuid_, request_->param_serialize_string,
                              failure)) {
        StopWith(failure);
        return;
    }
    settings->UpdateSettings(scan::ScanCommonGuid::HDRParameterGuid_);
    const std::string device = settings->ActiveDevice();
    {
        // The record and the exposure time are copied under one lock, so they belong together and
        // the later steps need no access to the settings.
        auto lock = settings->Lock();
        hdr_ = settings->HdrSettingTable[device];
        const std::int32_t time = std::get<0>(settings->ExposureSettingTable[device].single);
        exposure_times_ = {static_cast<std::uint64_t>(time)};
    }
    std::tie(frame_rate_, trigger_spacing_) = CameraUtility::FixTriggerSettingsByScanMode();
    route::MarkProjectUnsaved();
}

void HDRVekVisitor::ApplyInReconstruction() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    auto* camera = route::RunningModule<CamearManager>();
    // Both modules are checked before the first call, so the camera is never set while the
    // reconstruction is left out.
    if (recon == nullptr || camera == nullptr) {
        StopWith("the camera does not run; the HDR setting was not applied to it");
        return;
    }
    const CameraHdr values = CameraValues(hdr_);
    if (values.enabled) {
        camera->SetSensingMode(CameraSDK::HDRSensing);
        camera->SetHDRParam(values.knee_position, values.knee_value);
        camera->SetHDRParam24(values.ratio1, values.ratio2, values.ratio3);
    } else {
        // With HDR off only the sensing mode changes; knee and ratios are not sent.
        camera->SetSensingMode(CameraSDK::LinearSensing);
    }
    recon->SetExposureTime(exposure_times_);
    recon->SetMultiExposureActiveIndex(false, 0);
    // A head without calibration has no reconstruction to select an intensity in, yet the camera
    // settings above still apply to it.
    if (recon->IsReconstructionReady()) {
        recon->SetMultiExposureIndensitySelIndex(0);
    }
    // With other devices the spacing of the layout stays, while the frame rate is notified in
    // either case.
    if (!has_other_devices_) {
        recon->SetTriggerSpace(trigger_spacing_);
    }
    route::NotifyWholeFrameRate(frame_rate_, "HDR");
}

void HDRVekVisitor::ApplyInPointCloudGen() {
    if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
        // The core step stored exactly one exposure time, so the count is 1. The update is
        // requested even when the count already matched.
        const auto count = static_cast<std::uint32_t>(exposure_times_.size());
        if (generator->exposure_count_ != count) {
            generator->exposure_count_ = count;
        }
        generator->DirtyUpdate();
    }
    // Stands outside the check for the generator, so the walk also finishes when none runs.
    Finish();
}

std::shared_ptr<SettingStepNotify> HDRVekVisitor::MakeReport() const {
    return std::make_shared<SettingStepNotify>(route::HDRControl::hdr_setting_notify_name_, ControlId());
}

ScanHDRCmdVekResultToFrontend::ScanHDRCmdVekResultToFrontend(std::shared_ptr<command::ScanHDRCmd> request,
                                                             std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

std::optional<std::string> ScanHDRCmdVekResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::HDRParameterGuid_, true, failure);
}

std::string ScanHDRCmdVekResultToFrontend::ReplyText(const std::string& result) {
    command::ScanHDRCmd reply(kScanHDRCmdGuid);
    reply.ret_param_serialize_string = result;
    // The reply repeats the run-time guid of the request, by which the sender can match the two.
    reply.run_time_guid = RequestRunTimeGuid();
    route::MarkProjectUnsaved();
    return route::CommandToText(reply);
}

namespace route {

const std::string HDRControl::hdr_setting_notify_name_ = "8BA04A5B-6403-4689-AE9A-EFA81DF740BF";

HDRControl::HDRControl(SensorLayoutInfoType layout) : RunTimeControlBase(std::move(layout)) {}

void HDRControl::VekControlLogic() {
    // The cast gives null for any other command; the control then fails before a visitor is posted
    // or a report awaited.
    request_ = std::dynamic_pointer_cast<command::ScanHDRCmd>(command);
    if (!request_) {
        FailControl("the request is not an HDR command");
        return;
    }
    PostVisitor(std::make_shared<HDRVekVisitor>(request_, has_assist_sensors, control_run_time_guid));
    AwaitOwnReport();
}

void HDRControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    EndOnOwnWorkReport(*notify, hdr_setting_notify_name_);
}

void HDRControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not an HDR command");
        return;
    }
    PostVisitor(std::make_shared<ScanHDRCmdVekResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
