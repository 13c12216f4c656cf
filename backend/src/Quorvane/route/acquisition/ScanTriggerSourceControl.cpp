/*
 * Takes a new trigger-source setting from the frontend, applies it to this sensor and passes it on
 * to the master and the assist sensors. The control posts a visitor that visits the core,
 * reconstruction, point-cloud and batch modules. The core step stores and corrects the setting and
 * keeps a snapshot with derived counts in the visitor, and the later steps read only that
 * snapshot, so it has to run first. The finished visitor reports to the control, which forwards
 * the values under its own run-time GUID. A second visitor then answers the request with the
 * models as they stand. A refused mode skips the module changes and the forwarding but still gets
 * that answer.
 */
#include "Quorvane/route/acquisition/ScanTriggerSourceControl.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/TriggerForwarding.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <cmath>

namespace Quorvane {
namespace {

const char* const kTriggerReplyGuid = "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5";
const char* const kTriggerForAssistGuid = "068303BD-08DE-4F8E-AC7C-20637922A1C8";

// These numbers are stored in the settings, handed to the camera and sent to the assists, so they
// must not be renumbered.
enum TriggerMode : std::int32_t { kTime = 0, kEncoder = 1, kExternal = 2, kSoftware = 3 };

// Null both when the job manager does not run and when it has no default job; the caller treats
// the two alike.
std::shared_ptr<job::Job> TriggerDefaultJob() {
    auto* jobs = route::RunningModule<job::JobManager>();
    return jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
}

// Returns a pointer into the given record, so for the live settings it may be used only while
// their lock is held. The external mode and unknown modes have no gate and give null.
bool* DoorFlagOfMode(setting::TriggerSourceSetting& record, std::int32_t mode) {
    switch (mode) {
        case kTime:
            return &record.time.gate;
        case kEncoder:
            return &record.encoder.gate;
        case kSoftware:
            return &record.software.gate;
        default:
            return nullptr;
    }
}

}  // namespace

TriggerSourceVekNotify::TriggerSourceVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

// The batch module ends the list because its step calls Finish; a module placed after it would be
// reported as done before its turn.
ScanTriggerSourceStateToGlobalVekVisitor::ScanTriggerSourceStateToGlobalVekVisitor(
    std::string serializedParameter, bool hasAssistSensors, std::string controlId)
    : SettingWalkVisitor(std::move(controlId), {EModuleTyp_Core, EModuleTyp_ReConstruction,
                                                EModuleTyp_PointCloudGen, EModuleTyp_BatchCmd}),
      serialized_parameter_(std::move(serializedParameter)),
      has_assist_sensors_(hasAssistSensors) {}

// Only scan mode 2 restricts the trigger. Surface mode 2 with start/stop control 1 rules out the
// external trigger, and surface mode 3 accepts the encoder alone. So scan mode 2 with surface mode
// 3 refuses the time trigger (0), while surface mode 2 with start/stop control 0 accepts every
// mode.
bool ScanTriggerSourceStateToGlobalVekVisitor::ModeAllowed(std::int32_t scanMode,
                                                           const setting::SurfaceGenSetting& surface,
                                                           std::int32_t triggerMode) {
    if (scanMode != 2) {
        return true;
    }
    if (surface.mode == 2 && surface.startStopControl == 1) {
        return triggerMode != kExternal;
    }
    if (surface.mode == 3) {
        return triggerMode == kEncoder;
    }
    return true;
}

// Works on its arguments alone, without locks or modules. Values that the selected mode does not
// use keep their defaults; an empty result means that failure holds the reason.
std::optional<TriggerDerivedValues> ScanTriggerSourceStateToGlobalVekVisitor::Derive(
    const setting::TriggerSourceSetting& record, double calibrationStep, bool forcedDoor,
    std::string& failure) {
    // The step is checked before the mode is looked at, so an unusable calibration stops every
    // mode, including those that convert no distance.
    const auto usable = route::UsableMotionStep(calibrationStep, failure);
    if (!usable) {
        return std::nullopt;
    }
    const double step = *usable;
    TriggerDerivedValues values;
    switch (record.source.triggerSource) {
        case kTime:
            values.door_control = record.time.gate || forcedDoor;
            break;
        case kEncoder:
            values.door_control = record.encoder.gate || forcedDoor;
            // The reverse distance matters in trace mode 2 only. The automatic choice equals an
            // entered distance of three spacings: a spacing of 0.5 gives 12 * 0.5 = 6, the same as
            // 4 * 1.5 for an entered 1.5.
            if (record.encoder.traceMode == 2) {
                const float product = record.encoder.autoReverseDistance
                                          ? 12.0f * record.encoder.spacing.value
                                          : 4.0f * record.encoder.reverseDistance.value;
                const auto counts = route::ReverseTravelCounts(product, step, failure);
                if (!counts) {
                    return std::nullopt;
                }
                values.reverse_distance = *counts;
            }
            break;
        case kExternal:
            // Unit 0 passes the delay through with a step of 1.0; any other unit treats it as a
            // distance and uses the calibrated step. A delay of 2.5 goes in as 2.5 with step 1.0,
            // or as 10 with the motion step.
            if (record.external.delayUnit == 0) {
                const auto delay = route::TravelCounts(record.external.delay.value, 1.0);
                if (!delay) {
                    failure = "the trigger delay is no usable number";
                    return std::nullopt;
                }
                values.delay = *delay;
            } else {
                const auto delay = route::TravelCounts(4.0f * record.external.delay.value, step);
                if (!delay) {
                    failure = "the trigger delay is no usable number";
                    return std::nullopt;
                }
                values.delay = *delay;
            }
            break;
        case kSoftware:
            values.door_control = record.software.gate;
            // The forced door is not added here, because ApplyInCore writes it into the software
            // gate itself.
            break;
        default:
            break;
    }
    return values;
}

// Stores the requested setting, corrects it against the scan and surface modes, then fills the
// members the other steps read. The settings lock is taken in short blocks and is released around
// calls into the model, the settings callbacks and CameraUtility.
void ScanTriggerSourceStateToGlobalVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    const auto job = TriggerDefaultJob();
    if (settings == nullptr || scanParameters == nullptr || !job) {
        StopWith("no current job to take the trigger setting");
        return;
    }
    Json::Value json;
    // JSON that parses but is no object counts as unreadable, so the GUID lookup is only given an
    // object.
    const bool parsed = utility::ParseJsonText(serialized_parameter_, json) && json.isObject();
    const auto [found, modelGuid] =
        parsed ? scan::ScanParameterManager::GetGuidByJson(json) : std::pair<bool, std::string>{false, {}};
    const auto model =
        found ? scanParameters->GetParameterModelByGuid(job->GetGuid(), modelGuid, "") : nullptr;
    // The conversion fills the model only. Settings are written further down, so a text that fails
    // here leaves them alone.
    if (!model || !model->ConvertJsonToParameter(json)) {
        // The job counts as changed whether or not the text could be applied.
        route::MarkProjectUnsaved();
        StopWith("the trigger setting cannot be applied; nothing changed");
        return;
    }
    std::int32_t previousMode = 0;
    {
        auto lock = settings->Lock();
        // Has to be read before the model overwrites the settings, since a refusal restores this
        // mode.
        previousMode = settings->TriggerSource.source.triggerSource;
    }
    model->UpdateParameterToSetting();
    settings->UpdateSettings(modelGuid);
    std::int32_t scanMode = 0;
    setting::SurfaceGenSetting surface;
    bool refused = false;
    {
        auto lock = settings->Lock();
        scanMode = settings->ScanModel;
        surface = settings->SurfaceGen;
        auto& trigger = settings->TriggerSource;
        // Checked after the write, so that the new trigger mode is judged together with the scan
        // and surface modes under one lock.
        if (!ModeAllowed(scanMode, surface, trigger.source.triggerSource)) {
            trigger.source.triggerSource = previousMode;
            refused = true;
        }
        // Comes after a refused mode was put back, so the door is forced for the mode that will
        // stand. If that is the external mode there is no gate, and nothing is set.
        if (scanMode == 2 && surface.mode == 2 && surface.startStopControl == 1) {
            if (bool* door = DoorFlagOfMode(trigger, trigger.source.triggerSource)) {
                *door = true;
            }
        }
    }
    if (refused) {
        // The old mode stays; the request is answered with the models as they
        // now stand, nothing further applied or forwarded.
        refused_ = true;
        route::MarkProjectUnsaved();
        Finish();
        return;
    }
    // Runs once the mode and gates are settled and before the record is copied, so the snapshot
    // below includes whatever this call adjusts.
    std::tie(frame_rate_, scan_trigger_spacing_) = CameraUtility::FixTriggerSettingsByScanMode();
    {
        auto lock = settings->Lock();
        auto& trigger = settings->TriggerSource;
        // Signal debugging survives only with an open gate in the current mode. The encoder with
        // its gate set keeps it; the encoder without the gate, or the external mode, loses it.
        if (trigger.signal.debug) {
            bool* door = DoorFlagOfMode(trigger, trigger.source.triggerSource);
            trigger.signal.debug = door != nullptr && *door;
        }
    }
    // Copied after the last correction. Reconstruction, generation and the batch step use this
    // copy, so they agree even if the settings change during the walk.
    record_ = CameraUtility::GetTriSourceSettingInfo();
    {
        auto lock = settings->Lock();
        surface_ = settings->SurfaceGen;
        part_detection_ = settings->PartDetection;
    }
    calibration_step_ = CameraUtility::GetCurUsedMotionCalibrationParam().resolution.value;
    forced_door_ = scanMode == 2 && surface.mode == 2 && surface.startStopControl == 1;
    route::MarkProjectUnsaved();
    std::string failure;
    // Derived from the corrected record, not from the request, so the counts match the mode and
    // gates that were stored.
    const auto derived = Derive(record_, calibration_step_, forced_door_, failure);
    if (!derived) {
        StopWith(failure);
        return;
    }
    derived_ = *derived;
}

void ScanTriggerSourceStateToGlobalVekVisitor::ApplyInReconstruction() {
    // Sent before the branch below, so the frame rate is announced with or without assist sensors.
    route::NotifyWholeFrameRate(frame_rate_, "trigger source");
    if (has_assist_sensors_) {
        // The master takes the trigger values of a layout.
        return;
    }
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        StopWith("the camera does not run; the trigger setting was not applied to it");
        return;
    }
    const std::int32_t mode = record_.source.triggerSource;
    recon->SetTriSource(mode);
    // The camera takes 32 bits, so only the low half of a wider filter value is kept: 0x100000005
    // becomes 5.
    recon->SetExternSignalFilter(static_cast<std::uint32_t>(record_.signal.filter & 0xFFFFFFFFu));
    recon->SetExternalSignalDebug(record_.signal.debug ? 1u : 0u);
    // Spacing and door belong to the time and encoder modes, the delay to the external mode. The
    // software mode takes neither branch.
    if (mode == kTime || mode == kEncoder) {
        recon->SetTriggerSpace(scan_trigger_spacing_);
        recon->SetTriDoorControlEn(derived_.door_control);
        if (mode == kEncoder) {
            recon->SetTraceModel(record_.encoder.traceMode);
            // Derive fills the reverse distance in trace mode 2 only; in other trace modes the
            // member holds its default.
            if (record_.encoder.traceMode == 2) {
                recon->SetTraceReverseDistance(derived_.reverse_distance);
            }
        }
    } else if (mode == kExternal) {
        recon->SetTriDelayStandard(record_.external.delayUnit);
        recon->SetTriDelayValue(derived_.delay);
    }
    // Must stay last, as it overrides the door set above. Debugging is kept only with an open
    // gate, so time and encoder already have the door on; this call is what opens it for the
    // software mode.
    if (record_.signal.debug) {
        recon->SetTriDoorControlEn(true);
    }
}

void ScanTriggerSourceStateToGlobalVekVisitor::ApplyInPointCloudGen() {
    // The rows of a cloud follow the trigger mode and its spacing.
    if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
        generator->SetTriggerSrc(record_);
        generator->SetSurfaceGenType(surface_);
        generator->SetPartDetectionInfo(part_detection_);
        // Called once after the three setters, so generation updates from a complete set of values
        // and not after each one.
        generator->DirtyUpdate();
    }
}

void ScanTriggerSourceStateToGlobalVekVisitor::ApplyInBatch() {
    if (auto* batch = route::RunningModule<BatchCmdModule>()) {
        batch->ChangeDebugExternalSignalBatch(record_.signal.debug);
    }
    // Finishes even when no batch module runs; otherwise the control would wait for a report that
    // does not come.
    Finish();
}

// The name chosen here decides the control's path: the finished name leads straight to the reply,
// the state name to forwarding. After a refusal the copied values are still defaults, because
// ApplyInCore returned before filling them.
std::shared_ptr<SettingStepNotify> ScanTriggerSourceStateToGlobalVekVisitor::MakeReport() const {
    auto notify = std::make_shared<TriggerSourceVekNotify>(
        refused_ ? route::ScanTriggerSourceControl::scan_trigger_source_vek_finished_notify_
                 : route::ScanTriggerSourceControl::scan_trigger_source_state_notify_name_,
        ControlId());
    notify->derived = derived_;
    notify->delay_mode = record_.external.delayUnit;
    notify->reverse_mode = record_.encoder.traceMode;
    notify->trigger_spacing = scan_trigger_spacing_;
    notify->trigger_mode = record_.source.triggerSource;
    notify->frame_rate = frame_rate_;
    // The encoder spacing as stored, whatever the trigger mode; trigger_spacing is the value
    // returned by the scan-mode correction.
    notify->point_space = record_.encoder.spacing.value;
    return notify;
}

SendScanTriggerSourceStateVekResultToFrontend::SendScanTriggerSourceStateVekResultToFrontend(
    std::shared_ptr<command::ScanTriggerSourceCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// Builds the text from the models at reply time, so a refused request shows the mode that stayed
// in force and not the one asked for.
std::optional<std::string> SendScanTriggerSourceStateVekResultToFrontend::ComposeResult(
    std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::TriggleSourceGuid_, true, failure);
}

std::string SendScanTriggerSourceStateVekResultToFrontend::ReplyText(const std::string& result) {
    command::ScanTriggerSourceCmd reply(kTriggerReplyGuid);
    reply.parameter_serialize_string = result;
    // The request's GUID, not the control's, so the frontend can match the reply to what it sent.
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string ScanTriggerSourceControl::scan_trigger_source_vek_finished_notify_ =
    "6C5B3B12-BF9D-4ECC-A25D-DDF80512E018";
const std::string ScanTriggerSourceControl::scan_trigger_source_state_notify_name_ =
    "369C528E-86D5-4621-86AC-F13FB6FF41CC";

ScanTriggerSourceControl::ScanTriggerSourceControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

// Keeps the typed request for the reply, which is built only after the walk and the forwarding. A
// command of another type fails the control before any visitor is posted.
void ScanTriggerSourceControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::ScanTriggerSourceCmd>(command);
    if (!request_) {
        FailControl("the request is not a trigger-source command");
        return;
    }
    // The assist flag decides who drives the camera: with assists the visitor leaves it alone and
    // the master receives the values in Forward.
    PostVisitor(std::make_shared<ScanTriggerSourceStateToGlobalVekVisitor>(
        request_->parameter_serialize_string, has_assist_sensors, control_run_time_guid));
    AwaitOwnReport();
}

// Chooses which name the notify is checked against: anything but the refusal name is held to the
// state name, so a foreign notify does not pass as a refusal. The pointer is dereferenced at once
// and must not be null.
void ScanTriggerSourceControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    // A refused mode reports under its own name and only finishes.
    HandleSettingNotify(notify, notify->GetNotifyName() == scan_trigger_source_vek_finished_notify_
                                    ? scan_trigger_source_vek_finished_notify_
                                    : scan_trigger_source_state_notify_name_);
}

void ScanTriggerSourceControl::Forward(const SettingStepNotify& step) {
    // The base class hands over the general report type; the trigger values exist only in the
    // derived one, so any other report ends the control.
    const auto* reported = dynamic_cast<const TriggerSourceVekNotify*>(&step);
    if (reported == nullptr) {
        FailControl("the trigger report carries no trigger setting");
        return;
    }
    const TriggerSourceVekNotify& applied = *reported;
    MasterTriggerValues values;
    values.mode = applied.trigger_mode;
    values.door_control = applied.derived.door_control;
    values.trigger_spacing = applied.trigger_spacing;
    values.reverse_mode = applied.reverse_mode;
    values.reverse_distance = applied.derived.reverse_distance;
    values.delay_mode = applied.delay_mode;
    values.delay = applied.derived.delay;
    // Only composes the master's text. Nothing is sent until the assist command exists too, so a
    // failure below leaves neither side with half of the setting.
    const std::string masterCommands = MasterTriggerCommands(values, control_run_time_guid, true);
    auto assist = MakeCommandAs<command::ScanTriggerSourceCmdForAssistCmd>(kTriggerForAssistGuid);
    if (!assist) {
        FailControl("the trigger setting cannot be forwarded");
        return;
    }
    // The same GUID as in the master's commands, so the answers of both sides count towards one
    // wait.
    assist->run_time_guid = control_run_time_guid;
    assist->trigger_mode = static_cast<std::uint32_t>(applied.trigger_mode);
    assist->point_space = applied.point_space;
    assist->module_fps = applied.frame_rate;
    ForwardToAssistsAndMasterByCommand(CommandToText(*assist), masterCommands);
}

// The control waits twice, first for its own modules and then for the peers. Once the forwarding
// wait runs, the text names those that have not answered.
std::string ScanTriggerSourceControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent()
                                      : "the modules applying the trigger setting";
}

void ScanTriggerSourceControl::SendResultMsgToFrontend() {
    // Empty when VekControlLogic turned the command down; without a request there is no GUID to
    // answer under, so an error goes out instead.
    if (!request_) {
        SendErrorToTarget("the request is not a trigger-source command");
        return;
    }
    PostVisitor(
        std::make_shared<SendScanTriggerSourceStateVekResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
