/*
 * Applies a part-detection request to this sensor's modules and then answers it.
 * ScanPartDetectionControl posts one visitor that goes through core, reconstruction and
 * point-cloud generation in that order. The core step fills the visitor's fields, and the two
 * later steps only read them, so it has to run first. The visitor's report brings the frame rate
 * and trigger distance back to the control, whose Forward sends them on to the other sensors. A
 * second visitor then builds the reply from the stored model.
 */
#include "Quorvane/route/acquisition/ScanPartDetectionControl.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/acquisition/ScanPointCloudGenControl.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/TriggerForwarding.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <exception>
#include <limits>

namespace Quorvane {
namespace {

const char* const kPartDetectionReplyGuid = "FAC872FA-D6CC-4402-8DCA-AB7B1066F08F";
const char* const kPartDetectionForAssistGuid = "7821BE58-A0FB-44AC-911C-55D3EC53F895";

}  // namespace

ScanPartDetectionVekNotify::ScanPartDetectionVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

PartDetectionVekVisitor::PartDetectionVekVisitor(std::string serializedParameter, std::string controlId)
    : SettingWalkVisitor(std::move(controlId)), serialized_parameter_(std::move(serializedParameter)) {}

// From core the walk goes on only when the entry count is exactly 1, so a count of 0 ends it as
// well as a count of 2 or more.
EModuleTyp PartDetectionVekVisitor::GetNexVekModule() {
    // A second pass through the core module goes no further.
    if (cur_module_ == EModuleTyp_Core && core_entries_ != 1) {
        return EModuleTyp_None;
    }
    return SettingWalkVisitor::GetNexVekModule();
}

// Mode 0 is tested first and overrides both other inputs. For example (true, false, 1) gives
// false, since uniform spacing is missing, while (false, false, 0) gives true although nobody
// asked.
bool PartDetectionVekVisitor::ReconciledEnable(bool requested, bool uniformSpacing,
                                               std::int32_t generationMode) {
    if (generationMode == 0) {
        return true;
    }
    return uniformSpacing && requested;
}

void PartDetectionVekVisitor::ApplyInCore() {
    // The count stops at 255. If it wrapped to 0, a later entry would bring it to 1 again and the
    // setting would be applied a second time.
    if (core_entries_ < std::numeric_limits<std::uint8_t>::max()) {
        ++core_entries_;
    }
    if (core_entries_ != 1) {
        return;
    }
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr) {
        StopWith("no settings to take the part-detection setting");
        return;
    }
    // Kept for the reconstruction step, which sets no trigger spacing while the master drives the
    // triggers.
    master_trigger_ = route::TriggersMasterGroups();
    std::string failure;
    if (!route::ApplyModelText(scan::ScanCommonGuid::PartDetectionGuid_, serialized_parameter_, failure)) {
        StopWith(failure);
        return;
    }
    {
        // The flag, the sample method and the mode are read under one lock, so the decision rests
        // on a single state of the settings. The reference makes the assignment below write
        // straight into the stored setting.
        auto lock = settings->Lock();
        bool& enable = std::get<0>(settings->PartDetection);
        // This runs after the request text is applied, because the text brings its own flag. A
        // request for on with SampleMethod 0 and mode 1 is stored as off.
        enable = ReconciledEnable(enable, settings->SampleMethod != 0, settings->SurfaceGen.mode);
    }
    settings->UpdateSettings(scan::ScanCommonGuid::PartDetectionGuid_);
    std::tie(module_fps_, trigger_distance_) = CameraUtility::FixTriggerSettingsByScanMode();
    {
        // The copy is taken after the flag was reconciled, so the generator later gets the
        // corrected value and needs no settings lock.
        auto lock = settings->Lock();
        part_detection_ = settings->PartDetection;
    }
    trigger_ = CameraUtility::GetTriSourceSettingInfo();
    route::MarkProjectUnsaved();
    // The reconstruction step dereferences the result of this same call without a test, so a rate
    // that yields none has to stop the walk here.
    if (!route::WholeFrameRate(module_fps_)) {
        StopWith("no frame rate follows from the part-detection setting");
    }
}

void PartDetectionVekVisitor::ApplyInReconstruction() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        StopWith("the camera does not run; the part-detection setting was not applied to it");
        return;
    }
    if (!master_trigger_) {
        recon->SetTriggerSpace(trigger_distance_);
    }
    FPSUtlity::NotifyModuleFpsWithFps(true, *route::WholeFrameRate(module_fps_));
}

void PartDetectionVekVisitor::ApplyInPointCloudGen() {
    auto* generator = route::RunningModule<PointCloudGenModule>();
    if (generator == nullptr) {
        StopWith("the point-cloud generator does not run");
        return;
    }
    // The detection values and the trigger source are handed over before DirtyUpdate. Finish is
    // called in this last step alone, so success is reported only once all three modules have the
    // setting.
    generator->SetPartDetectionInfo(part_detection_);
    generator->SetTriggerSrc(trigger_);
    generator->DirtyUpdate();
    Finish();
}

std::string PartDetectionVekVisitor::DroppedText() const {
    return "the part-detection setting did not reach the modules";
}

// The report must be of this derived type, since Forward casts to it to get at the two values.
std::shared_ptr<SettingStepNotify> PartDetectionVekVisitor::MakeReport() const {
    auto notify = std::make_shared<ScanPartDetectionVekNotify>(
        route::ScanPartDetectionControl::part_detection_notify_name_, ControlId());
    notify->module_fps = module_fps_;
    notify->trigger_distance = trigger_distance_;
    return notify;
}

SendScanPartDetectionResultToFrontend::SendScanPartDetectionResultToFrontend(
    std::shared_ptr<command::ScanPartDetectionCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// True asks for the linked models too, because a change here can go along with changes in them.
// The part-matching reply passes false and gets one model.
std::optional<std::string> SendScanPartDetectionResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::PartDetectionGuid_, true, failure);
}

std::string SendScanPartDetectionResultToFrontend::ReplyText(const std::string& result) {
    command::ScanPartDetectionCmd reply(kPartDetectionReplyGuid);
    reply.ret_param_serialize_string = result;
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string ScanPartDetectionControl::part_detection_notify_name_ =
    "AB4436D8-2CBC-40B7-B0CC-74F68F2D20D4";

ScanPartDetectionControl::ScanPartDetectionControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void ScanPartDetectionControl::VekControlLogic() {
    // A command of another type leaves request_ null, and SendResultMsgToFrontend tests for that
    // before it builds a reply.
    request_ = std::dynamic_pointer_cast<command::ScanPartDetectionCmd>(command);
    if (!request_) {
        FailControl("the request is not a part-detection command");
        return;
    }
    PostVisitor(
        std::make_shared<PartDetectionVekVisitor>(request_->param_serialize_string, control_run_time_guid));
    AwaitOwnReport();
}

void ScanPartDetectionControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, part_detection_notify_name_);
}

void ScanPartDetectionControl::Forward(const SettingStepNotify& step) {
    const auto* parts = dynamic_cast<const ScanPartDetectionVekNotify*>(&step);
    if (parts == nullptr) {
        FailControl("the part-detection setting cannot be forwarded");
        return;
    }
    const ScanPartDetectionVekNotify& applied = *parts;
    // Builds the master's command around a run-time guid chosen by ForwardCloudSetting, so that it
    // can match the one in the assist sensors' command. Only the distance is in it; the frame rate
    // is passed separately for the assists.
    auto masterText = [&applied](const std::string& guid) {
        command::MasterSetTriggerDistanceCmd distance;
        distance.run_time_guid = guid;
        distance.trigger_distance = static_cast<std::uint32_t>(applied.trigger_distance);
        return CommandToText(distance);
    };
    std::string failure;
    // The wait for answers starts only when forwarding succeeded; otherwise the control fails with
    // the text left in failure.
    if (!ForwardCloudSetting(forward_answers_, layout, kPartDetectionForAssistGuid, applied.module_fps,
                             masterText, failure, true)) {
        FailControl(failure);
        return;
    }
    AwaitForward();
}

void ScanPartDetectionControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a part-detection command");
        return;
    }
    PostVisitor(std::make_shared<SendScanPartDetectionResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
