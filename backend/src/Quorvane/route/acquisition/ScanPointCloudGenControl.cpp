/*
 * Takes a point-cloud setting from a request, applies it to this sensor's modules and answers with
 * the models as they then stand. The control posts a visitor whose steps build on each other: the
 * core step reconciles the settings and fills the visitor's fields, the reconstruction step passes
 * them to the camera, and the generator step finishes the walk. The visitor's report brings the
 * derived trigger values back to the control, which can pack them into commands for the other
 * sensors and wait for their answers. A second visitor then composes the reply.
 */
#include "Quorvane/route/acquisition/ScanPointCloudGenControl.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/TriggerForwarding.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <cmath>
#include <exception>
#include <limits>

namespace Quorvane {
namespace {

const char* const kPointCloudGenReplyGuid = "BFE87D3A-88AA-4933-A520-724E62E09A0D";
// MakeCommandAs has to turn this GUID into the frame-rate command for assist sensors. If it yields
// nothing, ForwardCloudSetting fails before anything is sent.
const char* const kPointCloudGenForAssistGuid = "A9BA7D1F-0907-4FA8-A427-684EECCA5D0E";
constexpr double kResolutionEpsilon = 2.220446049250313e-16;

// Points at the gate inside the record itself, so a write through the pointer changes the setting.
// ApplyInCore holds the settings lock while it uses the pointer, and has to expect null: source 2
// has no gate here, and neither has an unlisted number.
bool* PointCloudDoorFlag(setting::TriggerSourceSetting& record) {
    switch (record.source.triggerSource) {
        case 0:
            return &record.time.gate;
        case 1:
            return &record.encoder.gate;
        case 3:
            return &record.software.gate;
        default:
            return nullptr;
    }
}

}  // namespace

ScanPointCloudGenVekNotify::ScanPointCloudGenVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

PointCloudGenVekVisitor::PointCloudGenVekVisitor(std::string serializedParameter, std::string controlId)
    : SettingWalkVisitor(std::move(controlId)), serialized_parameter_(std::move(serializedParameter)) {}

// Works on its arguments alone and touches no shared settings. For sources 0 and 1 the door opens
// by their own gate or by an external start; source 2 leaves it false even then. Reverse travel is
// worked out only for source 1 with trace mode 2 and stays 0 otherwise. A setting of 2.5 at a
// resolution of 0.01 gives 2.5 * 4 / 0.01 = 1000.
std::optional<PointCloudTriggerValues> PointCloudGenVekVisitor::Derive(
    const setting::TriggerSourceSetting& record, double motionResolution, bool externalTrigger,
    std::string& failure) {
    PointCloudTriggerValues values;
    switch (record.source.triggerSource) {
        case 0:
            values.door_control = record.time.gate || externalTrigger;
            break;
        case 1: {
            values.door_control = record.encoder.gate || externalTrigger;
            // Without trace mode 2 the resolution is not looked at, so an unusable one does not
            // make the derivation fail.
            if (record.encoder.traceMode != 2) {
                break;
            }
            const auto step = route::UsableMotionStep(motionResolution, failure);
            if (!step) {
                return std::nullopt;
            }
            const auto counts =
                route::ReverseTravelCounts(record.encoder.reverseDistance.value * 4.0f, *step, failure);
            if (!counts) {
                return std::nullopt;
            }
            values.reverse_distance = *counts;
            break;
        }
        default:
            break;
    }
    return values;
}

std::optional<double> PointCloudGenVekVisitor::RotaryResolution(double divisor) {
    // The negated comparison turns NaN away together with zero and negative divisors; a plain
    // "divisor <= 0.0" would let NaN through.
    if (!(divisor > 0.0)) {
        return std::nullopt;
    }
    const double resolution = 360.0 / divisor;
    // A positive divisor can still give a useless quotient: 1e-320 overflows to infinity, and an
    // infinite divisor gives 0.
    if (!std::isfinite(resolution) || resolution <= 0.0) {
        return std::nullopt;
    }
    return resolution;
}

// The order matters: remember the old setting, load the new one, refuse or reconcile it, let
// CameraUtility settle frame rate and distance, then copy the results into the visitor for the
// later steps. The lock is taken in short blocks and released before the calls into the route
// helpers, the models and CameraUtility.
void PointCloudGenVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr) {
        StopWith("no settings to take the point-cloud setting");
        return;
    }
    master_trigger_ = route::TriggersMasterGroups();
    setting::SurfaceGenSetting previous;
    {
        auto lock = settings->Lock();
        // Taken before the model text is loaded, because the load changes the shared setting. Both
        // the rollback and the fallback to the old mode need these values.
        previous = settings->SurfaceGen;
    }
    std::string failure;
    const auto model =
        route::ApplyModelText(scan::ScanCommonGuid::PointCloudGenGuid_, serialized_parameter_, failure);
    if (!model) {
        StopWith(failure);
        return;
    }
    // A rotary cloud needs a divisor to turn into a motion resolution.
    std::string refusal;
    {
        auto lock = settings->Lock();
        if (settings->SurfaceGen.mode == 3 && !RotaryResolution(settings->SurfaceGen.countsPerRevolution)) {
            refusal = "the rotation divisor must be a positive number; nothing changed";
            settings->SurfaceGen = previous;
        }
    }
    if (!refusal.empty()) {
        // The rollback restored only the settings, so the model that took the refused text is
        // filled again from them.
        model->UpdateSettingToParameter();
        StopWith(refusal);
        return;
    }
    settings->UpdateSettings(scan::ScanCommonGuid::PointCloudGenGuid_);
    {
        auto lock = settings->Lock();
        setting::SurfaceGenSetting& surface = settings->SurfaceGen;
        if (settings->TriggerSource.source.triggerSource == 2 && surface.mode == 2 &&
            surface.startStopControl == 1) {
            // External input cannot also start a variable length: its start
            // goes back to software control, and nothing further is applied.
            surface.startStopControl = 0;
            refused_ = true;
        } else {
            // Rotary clouds run on source 1. A divisor of 1000 stores 360 / 1000 = 0.36 as the
            // resolution of whichever calibration is in use, global or job. Dereferencing the
            // optional relies on the divisor check further up.
            if (surface.mode == 3) {
                settings->TriggerSource.source.triggerSource = 1;
                const double resolution = *RotaryResolution(surface.countsPerRevolution);
                auto& motion = settings->UseGlobalMotionCalibration ? settings->GlobalMotionCalibrationSetting
                                                                    : settings->JobMotionCalibrationSetting;
                motion.resolution.value = resolution;
            }
            // Parts are only cut from a uniformly spaced stream.
            if (settings->SampleMethod == 0 && surface.mode == 0) {
                // If the previous mode was 0 as well, this changes nothing, and the request still
                // ends up in mode 0.
                surface.mode = previous.mode;
            }
            // Comes after the fallback above, so detection is switched on only if mode 0 has
            // survived it.
            if (surface.mode == 0 && !std::get<0>(settings->PartDetection)) {
                std::get<0>(settings->PartDetection) = true;
            }
        }
    }
    // This ends with Finish and not StopWith, because the request is to be answered normally with
    // the corrected start control. The trigger values below are never filled, and the refused flag
    // in the report keeps the control from forwarding them.
    if (refused_) {
        Finish();
        return;
    }
    // Has to follow the reconciliation, which may just have changed source, mode and resolution.
    // The surface and part detection settings are copied only afterwards, so the visitor holds
    // them as they stand once this call is done.
    std::tie(module_fps_, trigger_distance_) = CameraUtility::FixTriggerSettingsByScanMode();
    {
        auto lock = settings->Lock();
        surface_ = settings->SurfaceGen;
        part_detection_ = settings->PartDetection;
    }
    // Copied before the door is opened in the shared settings. Derive makes up for the difference
    // by joining the copied gate with external_trigger_.
    trigger_ = CameraUtility::GetTriSourceSettingInfo();
    {
        auto lock = settings->Lock();
        external_trigger_ = settings->ScanModel == 2 && surface_.mode == 2 && surface_.startStopControl == 1;
        if (external_trigger_) {
            // The copy in the visitor keeps the door as it was.
            if (bool* door = PointCloudDoorFlag(settings->TriggerSource)) {
                *door = true;
            }
        }
    }
    motion_resolution_ = CameraUtility::GetCurUsedMotionCalibrationParam().resolution.value;
    // Marked ahead of the last two checks, because the settings have changed by now and a failure
    // below does not undo that.
    route::MarkProjectUnsaved();
    const auto derived = Derive(trigger_, motion_resolution_, external_trigger_, failure);
    if (!derived) {
        StopWith(failure);
        return;
    }
    derived_ = *derived;
    // ApplyInReconstruction dereferences the same WholeFrameRate result, so the walk must not get
    // there without one.
    if (!route::WholeFrameRate(module_fps_)) {
        StopWith("no frame rate follows from the point-cloud setting");
    }
}

void PointCloudGenVekVisitor::ApplyInReconstruction() {
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        StopWith("the camera does not run; the point-cloud setting was not applied to it");
        return;
    }
    const std::int32_t source = trigger_.source.triggerSource;
    recon->SetTriggerSource(source);
    // Spacing and tracing are programmed only for sources 0 and 1, and only when no master drives
    // the trigger. Source, door, external start and frame rate are passed on in either case.
    if ((source == 0 || source == 1) && !master_trigger_) {
        recon->SetTriSource(source);
        recon->SetTriggerSpace(trigger_distance_);
        recon->SetTraceModel(trigger_.encoder.traceMode);
        // Outside trace mode 2 the derived distance is merely the default 0, so the camera's own
        // value is left alone.
        if (trigger_.encoder.traceMode == 2) {
            recon->SetTraceReverseDistance(derived_.reverse_distance);
        }
    }
    recon->SetTriDoorControlEn(derived_.door_control);
    recon->SetPointCloudExternalTrigger(external_trigger_ ? 1u : 0u);
    FPSUtlity::NotifyModuleFpsWithFps(true, *route::WholeFrameRate(module_fps_));
}

void PointCloudGenVekVisitor::ApplyInPointCloudGen() {
    auto* generator = route::RunningModule<PointCloudGenModule>();
    if (generator == nullptr) {
        StopWith("the point-cloud generator does not run");
        return;
    }
    generator->SetSurfaceGenType(surface_);
    generator->SetPartDetectionInfo(part_detection_);
    generator->SetTriggerSrc(trigger_);
    if (std::fabs(generator->motion_resolution_ - motion_resolution_) > kResolutionEpsilon) {
        generator->motion_resolution_ = motion_resolution_;
    }
    // Called after all the setters, so that one update covers type, part detection, trigger and
    // resolution together.
    generator->DirtyUpdate();
    Finish();
}

std::string PointCloudGenVekVisitor::DroppedText() const {
    return "the point-cloud setting did not reach the modules";
}

// After a refusal the distance, frame rate and reverse travel are still the zeros the visitor
// started with, so refused has to be read before them.
std::shared_ptr<SettingStepNotify> PointCloudGenVekVisitor::MakeReport() const {
    auto notify = std::make_shared<ScanPointCloudGenVekNotify>(
        route::ScanPointCloudGenControl::point_cloud_gen_vek_notify_, ControlId());
    notify->trigger_distance = trigger_distance_;
    notify->module_fps = module_fps_;
    notify->reverse_distance = derived_.reverse_distance;
    notify->trace_mode = trigger_.encoder.traceMode;
    notify->door_control = derived_.door_control;
    notify->refused = refused_;
    return notify;
}

SendScanPointCloudGenResultToFrontend::SendScanPointCloudGenResultToFrontend(
    std::shared_ptr<command::ScanPointCloudGenCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

std::optional<std::string> SendScanPointCloudGenResultToFrontend::ComposeResult(std::string& failure) {
    const auto models = route::ModelsReplyText(scan::ScanCommonGuid::PointCloudGenGuid_, true, failure);
    if (!models) {
        return std::nullopt;
    }
    Json::Value result;
    utility::ParseJsonText(*models, result);
    // The calibration is an addition to the reply: without a running manager or without that
    // model, the result goes out with no global_model entry.
    if (auto* globals = route::RunningModule<project::GlobalParameterManager>()) {
        if (const auto motion = globals->GetParameterModelByGuid(
                project::GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_)) {
            // Refreshed first, since the core step may have written a new resolution straight into
            // the settings, past this model.
            motion->UpdateSettingToParameter();
            motion->ConvertParameterToJson(result["global_model"]);
        }
    }
    return utility::JsonToStdString(result);
}

std::string SendScanPointCloudGenResultToFrontend::ReplyText(const std::string& result) {
    command::ScanPointCloudGenCmd reply(kPointCloudGenReplyGuid);
    reply.ret_param_serialize_string = result;
    // Carries the request's own GUID back, so that the answer can be matched to it.
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

bool ForwardCloudSetting(ControlAnswerCollector& answers, const SensorLayoutInfoType& layout,
                         const std::string& assistCommandGuid, double moduleFps,
                         const std::function<std::string(const std::string& guid)>& masterText,
                         std::string& failure, bool assistFirst) {
    auto assist = MakeCommandAs<command::ModuleFpsForAssistCmd>(assistCommandGuid);
    if (!assist) {
        failure = "the setting cannot be forwarded; the other sensors were not changed";
        return false;
    }
    // Answers of this round carry a GUID of their own.
    const std::string guid = CommonControlBase::NewCorrelationGuid();
    assist->run_time_guid = guid;
    assist->module_fps = moduleFps;
    // Both texts are composed before the wait is opened, so a failure up to this point has sent
    // nothing and leaves no open batch behind.
    const std::string assistText = CommandToText(*assist);
    const std::string master = masterText(guid);
    if (assistText.empty() || master.empty()) {
        failure = "the setting cannot be forwarded; the other sensors were not changed";
        return false;
    }
    // Only the wait skips a master the layout does not have.
    answers.Begin(guid, layout, true, true);
    // The wait was opened before either send, so even a quick answer finds its GUID already being
    // counted.
    if (assistFirst) {
        answers.Send(assistText);
    }
    answers.Send(master);
    if (!assistFirst) {
        answers.Send(assistText);
    }
    return true;
}

// Connects visitor and control: MakeReport names its report with this string, and
// UpdateControlLogic passes the same string along with each incoming notify.
const std::string ScanPointCloudGenControl::point_cloud_gen_vek_notify_ =
    "57EBF5B8-5AAA-4A0B-9BF9-EE7698E561E8";

ScanPointCloudGenControl::ScanPointCloudGenControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void ScanPointCloudGenControl::VekControlLogic() {
    // Kept as a member because the request is needed again for the reply, after the setting has
    // been applied.
    request_ = std::dynamic_pointer_cast<command::ScanPointCloudGenCmd>(command);
    if (!request_) {
        FailControl("the request is not a point-cloud generation command");
        return;
    }
    PostVisitor(
        std::make_shared<PointCloudGenVekVisitor>(request_->param_serialize_string, control_run_time_guid));
    AwaitOwnReport();
}

void ScanPointCloudGenControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, point_cloud_gen_vek_notify_);
}

void ScanPointCloudGenControl::Forward(const SettingStepNotify& step) {
    const auto* cloud = dynamic_cast<const ScanPointCloudGenVekNotify*>(&step);
    if (cloud == nullptr) {
        FailControl("the point-cloud setting cannot be forwarded");
        return;
    }
    const ScanPointCloudGenVekNotify& applied = *cloud;
    // Capturing by reference is enough, as ForwardCloudSetting runs this callback before it
    // returns. The four commands share one GUID and travel as one JSON array, so the master gets a
    // single text. Their order is visible to a receiver: door, distance, reverse mode, reverse
    // distance.
    auto masterText = [&applied](const std::string& guid) {
        command::MasterSetDoorControlCmd door;
        door.door_control_state = applied.door_control ? 1 : 0;
        command::MasterSetTriggerDistanceCmd distance;
        distance.trigger_distance = static_cast<std::uint32_t>(applied.trigger_distance);
        command::MasterSetReverseModeCmd reverseMode;
        reverseMode.reverse_mode = static_cast<std::uint32_t>(applied.trace_mode);
        command::MasterSetReverseDistanceCmd reverseDistance;
        reverseDistance.reverse_distance = static_cast<std::uint32_t>(applied.reverse_distance);
        Json::Value commands(Json::arrayValue);
        for (command::Command* master :
             {static_cast<command::Command*>(&door), static_cast<command::Command*>(&distance),
              static_cast<command::Command*>(&reverseMode),
              static_cast<command::Command*>(&reverseDistance)}) {
            master->run_time_guid = guid;
            Json::Value value;
            master->ConvertToJsonValue(value);
            commands.append(value);
        }
        return utility::JsonToStdString(commands);
    };
    std::string failure;
    // assistFirst keeps its default, so the master's trigger values are sent before the frame rate
    // goes to the assist sensors.
    if (!ForwardCloudSetting(forward_answers_, layout, kPointCloudGenForAssistGuid, applied.module_fps,
                             masterText, failure)) {
        FailControl(failure);
        return;
    }
    AwaitForward();
}

void ScanPointCloudGenControl::SendResultMsgToFrontend() {
    // The pointer is null if the cast in VekControlLogic failed, and then there is no request a
    // reply could be built from.
    if (!request_) {
        SendErrorToTarget("the request is not a point-cloud generation command");
        return;
    }
    PostVisitor(std::make_shared<SendScanPointCloudGenResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
