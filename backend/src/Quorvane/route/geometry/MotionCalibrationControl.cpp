/*
 * Takes a motion-calibration command through the modules and then, on layouts with assist sensors,
 * out to the other backends. The control posts a visitor that hops between modules and keeps what
 * it reads and computes in its own members, so each later step relies on the earlier ones having
 * run. The visitor ends with a single notify, which wakes the control again, matched by the
 * control's run-time guid. The control then either finishes at once or forwards the derived
 * trigger values and waits a second time, for answers. The reply to the frontend is composed by a
 * second visitor.
 */
#include "Quorvane/route/geometry/MotionCalibrationControl.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/parameter/GlobalParameterModel.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FPSUtlity.h"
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
#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>
#include <limits>

namespace Quorvane {
namespace {

const char* const kMotionCalibrationCmdGuid = "470D6737-2DD2-4064-B76D-D648BD766E58";
const char* const kMotionCalibrationForAssistGuid = "FBD4BB57-7CBD-4729-B09E-078E90E68C1A";
constexpr double kSmallestMotion = 2.220446049250313e-16;
constexpr double kMotionForZero = 0.0001;
constexpr std::uint32_t kBatchModuleMask = 32;

// Compared directly with the command's modify_type, so the numbers are part of the command's
// format and must not be reordered.
enum ModifyType : std::int32_t { kResolution = 0, kSpeed = 1, kEncoderFrequency = 2 };

double StoredMotion(double value) {
    return std::fabs(value) <= kSmallestMotion ? kMotionForZero : value;
}

}  // namespace

MotionCalibrationVekNotify::MotionCalibrationVekNotify(std::string controlId)
    : ControlStepNotify(route::MotionCalibrationControl::motion_calibration_notify_name_,
                        std::move(controlId)) {}

MotionCalibrationGlobalVekVisitor::MotionCalibrationGlobalVekVisitor(
    std::shared_ptr<command::MotionCalibrationCmd> request, std::string controlId)
    : IModuleVisitor(EModuleTyp_ReConstruction),
      request_(std::move(request)),
      control_id_(std::move(controlId)) {}

std::uint64_t MotionCalibrationGlobalVekVisitor::PulseCount(std::int64_t stamp, std::int64_t reference) {
    // The distance in unsigned arithmetic: never overflows.
    const auto a = static_cast<std::uint64_t>(stamp);
    const auto b = static_cast<std::uint64_t>(reference);
    // Subtracting the smaller stamp from the larger gives the true distance even when a stamp is
    // negative, because the wrap of the casts cancels out. Stamp 6 and reference -4 give 10, and
    // 10 / 4 is 2; swapping the two gives the same 2.
    return (stamp >= reference ? a - b : b - a) / 4;
}

std::optional<std::uint64_t> MotionCalibrationGlobalVekVisitor::TravelInCounts(float travel,
                                                                               double resolution) {
    // The factor 4 is applied in float before the value widens to double. Both the reconstruction
    // step and the forwarding to the master come through here, so they get the same count for the
    // same travel.
    return route::TravelCounts(travel * 4.0f, resolution);
}

// Reconstruction is visited twice, and pass_counter tells the visits apart: at 0 the encoder is
// read, later the derived values are applied. The core step demands a counter of exactly 1,
// meaning the encoder was read and nothing has been applied in reconstruction yet.
void MotionCalibrationGlobalVekVisitor::PreUpdate() {
    if (stop_) {
        return;
    }
    try {
        if (cur_module_ == EModuleTyp_ReConstruction) {
            if (pass_counter == 0) {
                ReadEncoder();
            } else {
                ApplyInReconstruction();
            }
            // Must come after the branch above, which tests the old value, and before
            // GetNexVekModule, which picks the next module from the new one.
            ++pass_counter;
        } else if (cur_module_ == EModuleTyp_Core && pass_counter == 1) {
            ApplyInCore();
        } else if (cur_module_ == EModuleTyp_PointCloudGen) {
            ApplyInPointCloud();
        }
    } catch (const std::exception& error) {
        // A reason that was already recorded is kept, as it is closer to the cause than a later
        // exception.
        if (failure_.empty()) {
            failure_ = error.what();
        }
        stop_ = true;
        Report();
    }
}

// With pass_counter in step, the route is reconstruction (1), core, reconstruction (2),
// point-cloud generation, end. A failure sets stop_, which cuts the route short at whichever
// module it happened in.
EModuleTyp MotionCalibrationGlobalVekVisitor::GetNexVekModule() {
    if (stop_) {
        return EModuleTyp_None;
    }
    switch (cur_module_) {
        case EModuleTyp_ReConstruction:
            return pass_counter == 1   ? EModuleTyp_Core
                   : pass_counter == 2 ? EModuleTyp_PointCloudGen
                                       : EModuleTyp_None;
        case EModuleTyp_Core:
            return EModuleTyp_ReConstruction;
        default:
            return EModuleTyp_None;
    }
}

// Ends the visit when the route cannot be completed. The report is still sent, because the control
// is waiting for it.
void MotionCalibrationGlobalVekVisitor::OnDropped() {
    // Once stored, a missing generator only misses the new geometry.
    if (!stored_ && failure_.empty()) {
        failure_ = "the motion calibration did not reach the modules";
    }
    stop_ = true;
    Report();
}

// A plain cast would turn large frequencies negative. 3000000000 is stored as 2147483647, while
// 50000 stays 50000.
std::int32_t MotionCalibrationGlobalVekVisitor::StoredFrequency(std::uint32_t frequency) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(
        frequency, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
}

void MotionCalibrationGlobalVekVisitor::ReadEncoder() {
    // Only these requests depend on a live camera. A change of resolution or speed goes on without
    // one, with encoder_stamp left at 0, which the core step then does not use.
    const bool needsEncoder = request_->modify_type == kEncoderFrequency || request_->reset_pulse_count ||
                              request_->cal_pulse_count;
    auto* camera = route::RunningModule<CamearManager>();
    if (camera == nullptr) {
        if (needsEncoder) {
            failure_ = "the encoder cannot be read: the camera does not run; nothing changed";
            stop_ = true;
            Report();
        }
        return;
    }
    if (request_->modify_type == kEncoderFrequency) {
        encoder_frequency = camera->GetEncoderHz();
    }
    // Kept in a member because the core step needs it later, both as the new pulse reference and
    // as the end point of the count.
    encoder_stamp = static_cast<std::int64_t>(camera->GetSensorEncoderStamp());
}

void MotionCalibrationGlobalVekVisitor::ApplyInCore() {
    const command::MotionCalibrationCmd& request = *request_;
    // Both checks stand before the first write to the settings, so a refused request leaves them
    // as they were. Zero is accepted here and replaced on storing; a negative resolution is
    // refused, but a negative speed is allowed.
    if (request.modify_type == kResolution &&
        !(std::isfinite(request.resolution) && request.resolution >= 0.0)) {
        failure_ = "a motion resolution must be a number of at least 0; nothing changed";
        stop_ = true;
        Report();
        return;
    }
    if (request.modify_type == kSpeed && !std::isfinite(request.speed)) {
        failure_ = "the motion speed is no number; nothing changed";
        stop_ = true;
        Report();
        return;
    }
    if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = coreSettings->Lock();
        master_trigger = coreSettings->MultiSensorMaster;
    }
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    {
        auto lock = settings.Lock();
        // The same flag selects which calibration is in use and which record is edited below, so
        // the edited record is the active one.
        settings.UseGlobalMotionCalibration = request.global_setting;
        setting::MotionCalibrationSetting& calibration = request.global_setting
                                                             ? settings.GlobalMotionCalibrationSetting
                                                             : settings.JobMotionCalibrationSetting;
        switch (request.modify_type) {
            case kResolution:
                calibration.resolution.value = StoredMotion(request.resolution);
                break;
            case kSpeed:
                calibration.speed.value = StoredMotion(request.speed);
                break;
            case kEncoderFrequency:
                calibration.frequency = StoredFrequency(encoder_frequency);
                break;
            // Any other modify_type changes no calibration value, yet the rest of the step still
            // runs, including the pulse reset and the count.
            default:
                break;
        }
        // Read back from the record rather than from the request: a speed change must still carry
        // the record's existing resolution to the later steps, and the reverse.
        motion_resolution = calibration.resolution.value;
        motion_speed = calibration.speed.value;
        // A rotary cloud counts its steps per turn.
        if (settings.SurfaceGen.mode == 3 && motion_resolution != 0.0) {
            settings.SurfaceGen.countsPerRevolution = 360.0 / motion_resolution;
        }
    }
    std::tie(module_fps, trigger_distance) = CameraUtility::FixTriggerSettingsByScanMode();
    trigger = CameraUtility::GetTriSourceSettingInfo();
    {
        auto lock = settings.Lock();
        // Copied under the lock after countsPerRevolution was updated, so the point-cloud step
        // works on the new value without touching the shared settings.
        surface = settings.SurfaceGen;
        part_detection = settings.PartDetection;
    }
    if (auto* events = route::RunningModule<event::EventManager>()) {
        events->resolution_callbacks(motion_resolution);
    }
    // The reset comes before the count. A request that asks for both therefore measures the stamp
    // against itself and answers 0.
    if (request.reset_pulse_count) {
        auto lock = settings.Lock();
        settings.PulseReferenceStamp = encoder_stamp;
    }
    if (request.cal_pulse_count) {
        std::int64_t reference = 0;
        {
            auto lock = settings.Lock();
            reference = settings.PulseReferenceStamp;
        }
        pulse_count = PulseCount(encoder_stamp, reference);
    }
    route::MarkProjectUnsaved();
    // Set last, so that OnDropped treats the calibration as stored only when this whole step went
    // through.
    stored_ = true;
}

// Runs after the core step, whose resolution, trigger record and distance it hands to the module.
// When master_trigger is set, the spacing, reverse distance and delay are left alone here.
void MotionCalibrationGlobalVekVisitor::ApplyInReconstruction() {
    if (auto* recon = route::RunningModule<ReConstructionLightLineModule>()) {
        recon->SetEncoderResolution(motion_resolution);
        recon->SetTriggerSource(trigger.source.triggerSource);
        recon->SetTriggerDistance(trigger.encoder.spacing.value);
        if (!master_trigger) {
            if (trigger.source.triggerSource == 1) {
                recon->SetTriggerSpace(trigger_distance);
                if (trigger.encoder.traceMode == 2) {
                    // Without a usable count the module keeps its previous reverse distance and
                    // the visit goes on; the delay below is treated alike. Forward is stricter and
                    // fails the control in that case.
                    if (const auto counts =
                            TravelInCounts(trigger.encoder.reverseDistance.value, motion_resolution)) {
                        recon->SetTraceReverseDistance(*counts);
                    }
                }
            } else if (trigger.source.triggerSource == 2 && trigger.external.delayUnit == 1) {
                if (const auto counts = TravelInCounts(trigger.external.delay.value, motion_resolution)) {
                    recon->SetTriDelayValue(*counts);
                }
            }
        }
    }
    if (const auto rate = route::WholeFrameRate(module_fps)) {
        FPSUtlity::NotifyModuleFpsWithFps(true, *rate);
    } else {
        spdlog::error("motion calibration: no frame rate follows ({}); the modules keep theirs", module_fps);
    }
}

void MotionCalibrationGlobalVekVisitor::ApplyInPointCloud() {
    if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
        // Writes only a real difference, but the settings below are passed on and DirtyUpdate is
        // called whether or not the speed or resolution changed.
        if (std::fabs(generator->motion_speed_ - motion_speed) > kSmallestMotion) {
            generator->motion_speed_ = motion_speed;
        }
        if (std::fabs(generator->motion_resolution_ - motion_resolution) > kSmallestMotion) {
            generator->motion_resolution_ = motion_resolution;
        }
        generator->SetTriggerSrc(trigger);
        generator->SetSurfaceGenType(surface);
        generator->SetPartDetectionInfo(part_detection);
        generator->DirtyUpdate();
    }
    // Reached even when no generator runs: the calibration is already stored, so that still counts
    // as success.
    stop_ = true;
    Report();
}

void MotionCalibrationGlobalVekVisitor::Report() {
    // Several paths end in this method, and the control must get one result only, so the first
    // report wins.
    if (reported_) {
        return;
    }
    reported_ = true;
    auto notify = std::make_shared<MotionCalibrationVekNotify>(control_id_);
    notify->motion_resolution = motion_resolution;
    notify->trigger_distance = trigger_distance;
    notify->module_fps = module_fps;
    notify->pulse_count = pulse_count;
    notify->trigger = trigger;
    notify->failure = failure_;
    route::NotifyHub(std::move(notify));
}

SendMotionCalibrationResultToFrontend::SendMotionCalibrationResultToFrontend(
    std::shared_ptr<command::MotionCalibrationCmd> request, std::string requestRunTimeGuid,
    std::uint64_t pulseCount)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)),
      pulse_count_(pulseCount) {}

std::optional<std::string> SendMotionCalibrationResultToFrontend::ComposeResult(std::string& failure) {
    const auto models = route::ModelsReplyText(scan::ScanCommonGuid::MotionCalibration_, true, failure);
    auto* globals = route::RunningModule<project::GlobalParameterManager>();
    const auto global = globals != nullptr
                            ? globals->GetParameterModelByGuid(
                                  project::GlobalParameterModelCommonGuid::GlobalMotionCalibrationGuid_)
                            : nullptr;
    // Two cases share this exit. Without the models the result is empty, which marks the failure;
    // without just the global model, the models' text is returned as it is, with no global_model
    // entry.
    if (!models || !global) {
        return models;
    }
    Json::Value result;
    if (!utility::ParseJsonText(*models, result)) {
        failure = "the motion-calibration models could not be written";
        return std::nullopt;
    }
    // Must precede the conversion, so that the JSON is written from the refreshed model.
    global->UpdateSettingToParameter();
    Json::Value globalJson;
    global->ConvertParameterToJson(globalJson);
    result["global_model"] = globalJson;
    return utility::JsonToStdString(result);
}

std::string SendMotionCalibrationResultToFrontend::ReplyText(const std::string& result) {
    command::MotionCalibrationCmd reply(kMotionCalibrationCmdGuid);
    reply.param_ser_str = result;
    reply.pulse_count = pulse_count_;
    // The reply is a fresh command, so the guid of the request has to be copied in for the two to
    // be matched.
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string MotionCalibrationControl::motion_calibration_notify_name_ =
    "593983F4-A1F0-4FC0-81E7-0DDA4EFB3872";

MotionCalibrationControl::MotionCalibrationControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void MotionCalibrationControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::MotionCalibrationCmd>(command);
    // On this path request_ stays null, which SendResultMsgToFrontend has to cope with.
    if (!request_) {
        FailControl("the request is not a motion-calibration command");
        return;
    }
    PostVisitor(std::make_shared<MotionCalibrationGlobalVekVisitor>(request_, control_run_time_guid));
    AwaitOwnReport();
}

void MotionCalibrationControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    if (name == motion_calibration_notify_name_) {
        const auto* applied = dynamic_cast<const MotionCalibrationVekNotify*>(notify.get());
        // Skips a report of another type or another control, a repeated one, and one that comes
        // after the control has left the working stage.
        if (applied == nullptr || applied->control_id != control_run_time_guid || applied_ ||
            GetStage() != Stage::Working) {
            return;
        }
        applied_ = true;
        // Ends the wait for the visitor before Forward may start the next one, for the answers.
        StopOwnWait();
        if (!applied->failure.empty()) {
            FailControl(applied->failure);
            return;
        }
        // The count is answered on every layout.
        pulse_count_ = applied->pulse_count;
        if (has_assist_sensors) {
            Forward(*applied);
        } else {
            ToFinishControlLogic();
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        // Answers that come before Forward has begun collecting are ignored. An accepted answer
        // finishes the control only if it was the last one outstanding.
        if (answers_.Running() && answers_.Take(*notify) && answers_.Complete()) {
            answers_.Stop();
            StopOwnWait();
            ToFinishControlLogic();
        }
    }
}

// Everything that can fail is worked out before the first Send, so a failure here leaves the other
// backends without a partial update. The calibration of this sensor is already stored by then.
void MotionCalibrationControl::Forward(const MotionCalibrationVekNotify& applied) {
    const setting::TriggerSourceSetting& trigger = applied.trigger;
    // Null until a command is appended: the other backends then get a null.
    Json::Value masterCommands;
    auto append = [&](command::Command& master) {
        master.run_time_guid = control_run_time_guid;
        Json::Value value;
        master.ConvertToJsonValue(value);
        masterCommands.append(value);
    };
    auto counts = [&](float travel) -> std::optional<std::uint32_t> {
        const auto value =
            MotionCalibrationGlobalVekVisitor::TravelInCounts(travel, applied.motion_resolution);
        if (!value) {
            return std::nullopt;
        }
        // The master takes the low 32 bits.
        return static_cast<std::uint32_t>(*value);
    };
    const char* const beyond = "a trigger travel of the new calibration is no usable number";
    if (trigger.source.triggerSource == 1) {
        command::MasterSetTriggerDistanceCmd distance;
        distance.trigger_distance = static_cast<std::uint32_t>(applied.trigger_distance);
        append(distance);
        if (trigger.encoder.traceMode == 2) {
            const auto reverse = counts(trigger.encoder.reverseDistance.value);
            if (!reverse) {
                FailControl(beyond);
                return;
            }
            command::MasterSetReverseDistanceCmd reverseDistance;
            reverseDistance.reverse_distance = *reverse;
            append(reverseDistance);
        }
    } else if (trigger.source.triggerSource == 2 && trigger.external.delayUnit == 1) {
        const auto delay = counts(trigger.external.delay.value);
        if (!delay) {
            FailControl(beyond);
            return;
        }
        command::MasterSetExtTrigDelayCmd delayCmd;
        delayCmd.ext_trig_delay = *delay;
        append(delayCmd);
    }
    auto assist = MakeCommandAs<command::MotionCalibrationForAssistCmd>(kMotionCalibrationForAssistGuid);
    if (!assist) {
        FailControl("the motion calibration cannot be handed to the assist sensors");
        return;
    }
    assist->run_time_guid = control_run_time_guid;
    assist->module_fps = applied.module_fps;
    assist->trigger_type = trigger.source.triggerSource;
    assist->encoder_point_space = trigger.encoder.spacing.value;
    assist->encoder_resolution = applied.motion_resolution;
    const std::string assistText = CommandToText(*assist);
    if (assistText.empty()) {
        FailControl("the motion calibration cannot be handed to the assist sensors");
        return;
    }
    // The master answers only when it has trigger values to change; a
    // layout without a master has nobody to answer.
    const bool masterNeeded = !masterCommands.isNull() && ControlAnswerCollector::LayoutHasMaster();
    // Collecting starts before anything is sent, because UpdateControlLogic discards answers while
    // the collector is not running.
    answers_.Begin(control_run_time_guid, layout, true, masterNeeded);
    answers_.Send(utility::JsonToStdString(masterCommands));
    answers_.Send(assistText);
    // Nothing may be outstanding right after sending; waiting then would be for an answer that has
    // no sender.
    if (answers_.Complete()) {
        answers_.Stop();
        ToFinishControlLogic();
        return;
    }
    StartOwnWait();
}

std::string MotionCalibrationControl::DescribeOwnWait() const {
    // The control waits twice, and a running collector means that the second wait, for the other
    // backends, is the current one.
    return answers_.Running() ? answers_.Silent() : "the modules applying the motion calibration";
}

void MotionCalibrationControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a motion-calibration command");
        return;
    }
    // pulse_count_ is still 0 when the request did not ask for a count.
    PostVisitor(std::make_shared<SendMotionCalibrationResultToFrontend>(request_, request_run_time_guid,
                                                                        pulse_count_));
    NotifyWorkers(kBatchModuleMask, std::make_shared<IStateNotify>(CommonNotifyName::play_run_once_notify_));
}

}  // namespace route
}  // namespace Quorvane
