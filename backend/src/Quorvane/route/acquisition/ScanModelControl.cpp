/*
 * Changes the scan mode of the current job and carries the change through the running modules. A
 * visitor does the work in steps: the core step applies the request's JSON to the settings and
 * derives the trigger values, which it leaves in members that the reconstruction, synchronisation,
 * point cloud and batch steps read. It therefore has to run before them, and the batch step closes
 * the walk. The report is filled from the same members, and Forward turns it into commands for the
 * assist heads and the master. The answer to the frontend is then composed from models read back,
 * not from the request.
 */
#include "Quorvane/route/acquisition/ScanModelControl.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/ProfileShowReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/TriggerForwarding.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <atomic>
#include <cmath>

namespace Quorvane {
namespace {

const char* const kScanModelReplyGuid = "3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7";
const char* const kScanModelForAssistGuid = "8E26FC98-56A5-4DF7-9544-55F5BF53D484";

// Unscoped, so the values compare directly with the integer mode kept in the core settings.
enum ScanModeValue : std::int32_t { kVideo = 0, kProfile = 1, kSurface = 2 };

// The string is copied into the return value before the lock is released, so the caller holds no
// reference to guarded data.
std::string OwnDeviceId() {
    auto* application = route::RunningModule<APPSettingManager>();
    if (application == nullptr) {
        return {};
    }
    auto lock = application->Lock();
    return application->device_id_;
}

}  // namespace

ScanModelVekNotify::ScanModelVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

// The core is listed first because its step fills the members used by the others, and the batch
// module last because its step calls Finish.
ScanModelGlobalVekVisitor::ScanModelGlobalVekVisitor(std::shared_ptr<std::string> parameter,
                                                     std::string controlId)
    : SettingWalkVisitor(std::move(controlId),
                         {EModuleTyp_Core, EModuleTyp_ReConstruction, EModuleTyp_MultiSensorSync,
                          EModuleTyp_PointCloudGen, EModuleTyp_BatchCmd}),
      parameter_(std::move(parameter)) {}

// Maps a requested trigger source to one the surface mode can use. Mode 2 with startStopControl 1
// turns source 2 into 0; mode 3 turns 0 or 2 into 1; mode 2 with startStopControl 0 keeps source
// 2.
std::int32_t ScanModelGlobalVekVisitor::SurfaceTriggerSource(const setting::SurfaceGenSetting& surface,
                                                             std::int32_t source) {
    // Variable length started by the external input cannot take that input
    // as trigger; rotational clouds follow the encoder.
    if (surface.mode == 2 && surface.startStopControl == 1 && source == 2) {
        return 0;
    }
    if (surface.mode == 3 && source != 1) {
        return 1;
    }
    return source;
}

// Turns the trigger record into the values to program, without touching a module or setting. An
// empty optional means failure holds the reason. Sources other than 0 and 1 leave early with the
// initial values, so programs_trigger is not set for them and surfaceExternalTrigger has no
// effect.
std::optional<ScanModeTriggerValues> ScanModelGlobalVekVisitor::Derive(
    const setting::TriggerSourceSetting& record, double calibrationStep, bool surfaceExternalTrigger,
    std::string& failure) {
    // Checked for each source, even though the step is used only for reverse travel with source 1.
    const auto step = route::UsableMotionStep(calibrationStep, failure);
    if (!step) {
        return std::nullopt;
    }
    ScanModeTriggerValues values;
    switch (record.source.triggerSource) {
        case 0:
            values.door_control = record.time.gate;
            values.programs_trigger = true;
            break;
        case 1:
            values.door_control = record.encoder.gate;
            values.programs_trigger = true;
            // Only trace mode 2 needs a reverse distance. The setting is multiplied by four before
            // the conversion: a distance of 0.5 is passed on as 2.0, together with the motion
            // step.
            if (record.encoder.traceMode == 2) {
                const auto counts =
                    route::ReverseTravelCounts(4.0f * record.encoder.reverseDistance.value, *step, failure);
                if (!counts) {
                    return std::nullopt;
                }
                values.reverse_distance = *counts;
            }
            break;
        default:
            return values;
    }
    // Either the gate of the chosen source or the external start of a surface is enough to switch
    // door control on.
    values.door_control = values.door_control || surfaceExternalTrigger;
    return values;
}

// Runs in three stages: check the preconditions, write the new mode to the settings, then read
// back what the later steps need. Messages ending in "nothing changed" belong to the first stage;
// a failing Derive comes after the settings were written, so its message makes no such promise.
void ScanModelGlobalVekVisitor::ApplyInCore() {
    // Whatever happens below, the desktop program sees the job as changed.
    struct UnsavedOnExit {
        // A destructor covers the four early returns as well as the normal end. The settings locks
        // live in inner blocks, so none of them is still held when it runs.
        ~UnsavedOnExit() { route::MarkProjectUnsaved(); }
    } unsaved;
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    if (settings == nullptr) {
        StopWith("no current job to take the scan mode");
        return;
    }
    master_trigger_ = route::TriggersMasterGroups();
    // The step is checked before anything changes: the reverse travel is divided by it.
    std::string failure;
    if (!route::UsableMotionStep(CameraUtility::GetCurUsedMotionCalibrationParam().resolution.value,
                                 failure)) {
        StopWith(failure + "; nothing changed");
        return;
    }
    {
        // The old mode has to be taken before the model overwrites it; the reconstruction step
        // compares both to recognise that video mode was left.
        auto lock = settings->Lock();
        previous_scan_model_ = settings->ScanModel;
    }
    // The text names the model it edits.
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    auto* jobs = route::RunningModule<job::JobManager>();
    const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    Json::Value json;
    // The pointer is tested before it is dereferenced, and text that is valid JSON but not an
    // object counts as not parsed.
    const bool parsed = parameter_ && utility::ParseJsonText(*parameter_, json) && json.isObject();
    const auto [found, modelGuid] =
        parsed ? scan::ScanParameterManager::GetGuidByJson(json) : std::pair<bool, std::string>{false, {}};
    // A missing GUID, parameter manager or default job all end in a null model, so one check below
    // handles them together with a model that rejects the JSON.
    const auto model = found && scanParameters != nullptr && job
                           ? scanParameters->GetParameterModelByGuid(job->GetGuid(), modelGuid, "")
                           : nullptr;
    if (!model || !model->ConvertJsonToParameter(json)) {
        StopWith("the scan mode cannot be applied; nothing changed");
        return;
    }
    // The model must write its values before UpdateSettings is called for the same GUID.
    model->UpdateParameterToSetting();
    settings->UpdateSettings(modelGuid);
    // Fetched before the settings lock is taken, because OwnDeviceId takes the application lock
    // and the two are thus not nested here.
    const std::string ownId = OwnDeviceId();
    {
        auto lock = settings->Lock();
        // operator[] creates a default entry for a device that has none, so there is always a
        // material to apply. The full-image table below is searched with find and stays as it is.
        advance_material_ = settings->AdvanceMaterialSettingTable[ownId];
        new_scan_model_ = settings->ScanModel;
        if (!master_trigger_) {
            const auto full = settings->FullImageTable.find(ownId);
            full_image_ = full != settings->FullImageTable.end() && full->second;
        }
        if (new_scan_model_ == kSurface) {
            // A reference into the settings, so the corrected source is stored there and not just
            // used locally. This has to precede the fetch of the trigger record: an external
            // source 2 with an externally started variable length is stored as 0.
            auto& source = settings->TriggerSource.source.triggerSource;
            source = SurfaceTriggerSource(settings->SurfaceGen, source);
        }
    }
    // The pair is unpacked by position: frame rate first, trigger spacing second. The settings
    // lock has been released before this call.
    std::tie(module_fps_, trigger_space_) = CameraUtility::FixTriggerSettingsByScanMode();
    trigger_record_ = CameraUtility::GetTriSourceSettingInfo();
    {
        auto lock = settings->Lock();
        // The same mode 2 and startStopControl 1 pair that SurfaceTriggerSource tests; there it
        // rules out source 2, here it marks the external input as the start signal.
        surface_external_trigger_ = settings->ScanModel == kSurface && settings->SurfaceGen.mode == 2 &&
                                    settings->SurfaceGen.startStopControl == 1;
    }
    // Read again now that the settings have changed; the earlier reading served only as a check.
    // Derive tests this value too before using it.
    motion_calibration_step_ = CameraUtility::GetCurUsedMotionCalibrationParam().resolution.value;
    const auto derived =
        Derive(trigger_record_, motion_calibration_step_, surface_external_trigger_, failure);
    if (!derived) {
        StopWith(failure);
        return;
    }
    applied_ = *derived;
    route::NotifyWorkers(EModuleTyp_Core,
                         std::make_shared<IStateNotify>(CommonNotifyName::clear_record_data_notify_));
}

// Each module may be absent and is then passed over. The mode is set first, the trigger next, and
// the spot settings last.
void ScanModelGlobalVekVisitor::ApplyInReconstruction() {
    const bool video = new_scan_model_ == kVideo;
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon != nullptr) {
        recon->SetScanMode(new_scan_model_);
        recon->SetImageMode(video);
    }
    // The sequentially consistent store publishes the flag: a thread that reads it with acquire or
    // stronger ordering and sees the new value also sees the mode changes made above. It comes
    // before the parse-thread logic is run.
    if (auto* camera = route::RunningModule<CamearManager>()) {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        camera->image_collect_.store(video, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    if (recon != nullptr) {
        recon->ImgLightLineParseThreadControlLogic();
        recon->SetEncoderResolution(motion_calibration_step_);
        recon->SetTriggerSource(trigger_record_.source.triggerSource);
        recon->SetTriggerDistance(trigger_record_.encoder.spacing.value);
        recon->ChangeCameraCaptureModel();
        // With master trigger groups the trigger is not programmed on this head; the master gets
        // its values through Forward instead. Sources for which Derive left programs_trigger unset
        // skip this block too.
        if (applied_.programs_trigger && !master_trigger_) {
            recon->SetTriSource(trigger_record_.source.triggerSource);
            recon->SetTraceModel(trigger_record_.encoder.traceMode);
            if (trigger_record_.encoder.traceMode == 2) {
                recon->SetTraceReverseDistance(applied_.reverse_distance);
            }
            recon->SetTriDoorControlEn(applied_.door_control);
        }
        recon->SetPointCloudExternalTrigger(surface_external_trigger_ ? 1u : 0u);
        // Going from video (0) to profile (1) can reset the image window, while going from profile
        // to surface (2) does not.
        if (!master_trigger_) {
            // Leaving video mode gives the camera back its measuring window;
            // without a reconstruction there is none, and the camera keeps its own.
            if (previous_scan_model_ == kVideo && !video && (full_image_ || recon->IsReconstructionReady())) {
                recon->ResetCameraFullImageMode(full_image_);
            }
            recon->SetTriggerSpace(trigger_space_);
        }
    }
    // Stands outside the reconstruction check, so the frame rate is announced even when that
    // module is not running.
    route::NotifyWholeFrameRate(module_fps_, "scan mode");
    // The spot settings go through the reconstruction, which a head
    // without its parameter file does not have.
    if (recon != nullptr && recon->IsReconstructionReady()) {
        // The values are matched by position: spotWidthMin comes last, apart from the other spot
        // values, so a new field must not shift the order.
        recon->SetScanAdvanceMaterial({advance_material_.material, advance_material_.spotThreshold,
                                       advance_material_.spotWidthMax, advance_material_.spotSelection, 0,
                                       0.0, 0, 0, advance_material_.spotWidthMin});
    }
}

void ScanModelGlobalVekVisitor::ApplyInSynchronisation() {
    if (auto* sync = route::RunningModule<MultiSensorSyncModule>()) {
        sync->SetScanMode(new_scan_model_);
    }
}

void ScanModelGlobalVekVisitor::ApplyInPointCloudGen() {
    auto* generation = route::RunningModule<PointCloudGenModule>();
    if (generation == nullptr) {
        return;
    }
    // Only surface mode turns generation on. The module's present frame rate is passed back in, so
    // this step does not alter it; DirtyUpdate follows once mode and trigger are both set.
    generation->SwitchGeneration(new_scan_model_ == kSurface, generation->point_cloud_frame_rate_);
    generation->SetTriggerSrc(trigger_record_);
    generation->DirtyUpdate();
}

// Finish must stay the last call, as it ends the walk. It is reached without a batch module too,
// since SetBatchScanMode then does nothing.
void ScanModelGlobalVekVisitor::ApplyInBatch() {
    route::SetBatchScanMode(new_scan_model_);
    Finish();
}

// Copies everything Forward needs, so forwarding does not have to read settings that may have
// changed since. trigger_source and applied_trigger_source hold the same value here; the first
// goes to the assists, the second to the master.
std::shared_ptr<SettingStepNotify> ScanModelGlobalVekVisitor::MakeReport() const {
    auto notify =
        std::make_shared<ScanModelVekNotify>(route::ScanModelControl::scan_model_notify_name_, ControlId());
    notify->trigger_space = trigger_space_;
    notify->scan_model = new_scan_model_;
    notify->trigger_source = trigger_record_.source.triggerSource;
    notify->point_space = trigger_record_.encoder.spacing.value;
    notify->module_fps = module_fps_;
    notify->reverse_distance = applied_.reverse_distance;
    notify->reverse_mode = trigger_record_.encoder.traceMode;
    notify->door_control = applied_.door_control;
    notify->applied_trigger_source = trigger_record_.source.triggerSource;
    notify->spot_width_min = advance_material_.spotWidthMin;
    notify->spot_selection = advance_material_.spotSelection;
    notify->spot_width_max = advance_material_.spotWidthMax;
    notify->spot_threshold = advance_material_.spotThreshold;
    notify->material_type = advance_material_.material;
    return notify;
}

SendScanModelResultToFrontend::SendScanModelResultToFrontend(std::shared_ptr<command::ScanModelCmd> request,
                                                             std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// Besides returning the full result, this fills the two texts that ReplyText inserts, so it has to
// run before ReplyText.
std::optional<std::string> SendScanModelResultToFrontend::ComposeResult(std::string& failure) {
    auto result = route::ModelsReplyText(scan::ScanCommonGuid::ScanModeGuid_, true, failure);
    if (!result) {
        return std::nullopt;
    }
    // The scan-mode model leads its related models.
    Json::Value models;
    // Element 0 is read only once the text has parsed and "models" is known to be an array with
    // content; otherwise the reply fails with a reason.
    if (!utility::ParseJsonText(*result, models) || !models["models"].isArray() || models["models"].empty()) {
        failure = "the scan mode could not be read back";
        return std::nullopt;
    }
    scan_mode_text_ = utility::JsonToStdString(models["models"][0]);
    show_setting_text_ = route::ProfileShowSettingText();
    return result;
}

// The mode text is written through the scan_model_str pointer, so this relies on the ScanModelCmd
// constructor having allocated the string.
std::string SendScanModelResultToFrontend::ReplyText(const std::string& result) {
    command::ScanModelCmd reply(kScanModelReplyGuid);
    *reply.scan_model_str = scan_mode_text_;
    reply.parameter_serialize_string = result;
    reply.show_setting_serialize_string = show_setting_text_;
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

void SetBatchScanMode(std::int32_t scanMode) {
    if (auto* batch = RunningModule<BatchCmdModule>()) {
        batch->SetScanModel(static_cast<std::uint32_t>(scanMode));
        batch->DirtyUpdate();
    }
}

// Without a frontend project the text is empty, and the scan-mode reply is still sent with it.
std::string ProfileShowSettingText() {
    if (RunningModule<FrontendProject>() == nullptr) {
        return {};
    }
    Json::Value displayJson;
    WriteProfileShowControl(displayJson);
    return utility::JsonToStdString(displayJson);
}

const std::string ScanModelControl::scan_model_notify_name_ = "FE68FC4A-33DF-40CF-AD0D-58F903F9AFE8";

ScanModelControl::ScanModelControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

// The visitor shares the text pointer of the request, so the JSON stays alive however long the
// walk takes. A command of another type fails the control at once, before a visitor is posted.
void ScanModelControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::ScanModelCmd>(command);
    if (!request_) {
        FailControl("the request is not a scan-mode command");
        return;
    }
    PostVisitor(std::make_shared<ScanModelGlobalVekVisitor>(request_->scan_model_str, control_run_time_guid));
    AwaitOwnReport();
}

void ScanModelControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, scan_model_notify_name_);
}

// Builds the master and assist commands completely before sending either, so a failure on the
// assist side also keeps the master's commands from going out.
void ScanModelControl::Forward(const SettingStepNotify& step) {
    const auto* reported = dynamic_cast<const ScanModelVekNotify*>(&step);
    if (reported == nullptr) {
        FailControl("the scan mode report carries no scan mode");
        return;
    }
    const ScanModelVekNotify& applied = *reported;
    MasterTriggerValues values;
    // The master gets the trigger values derived in the core step, including reverse distance in
    // counts; the assist command below carries mode, point spacing, frame rate and spot settings
    // instead.
    values.mode = applied.applied_trigger_source;
    values.door_control = applied.door_control;
    values.trigger_spacing = applied.trigger_space;
    values.reverse_mode = applied.reverse_mode;
    values.reverse_distance = applied.reverse_distance;
    const std::string masterCommands = MasterTriggerCommands(values, control_run_time_guid, false);
    auto assist = MakeCommandAs<command::ScanModelForAssistCmd>(kScanModelForAssistGuid);
    if (!assist) {
        FailControl("the scan mode cannot be forwarded");
        return;
    }
    assist->run_time_guid = control_run_time_guid;
    assist->scan_model = applied.scan_model;
    assist->trigger_mode = static_cast<std::uint32_t>(applied.trigger_source);
    assist->point_space = applied.point_space;
    assist->module_fps = applied.module_fps;
    assist->advance_material.material_type = applied.material_type;
    assist->advance_material.spot_threshold = applied.spot_threshold;
    assist->advance_material.spot_width_max = applied.spot_width_max;
    assist->advance_material.spot_width_min = applied.spot_width_min;
    assist->advance_material.spot_selection = applied.spot_selection;
    const std::string assistText = CommandToText(*assist);
    // An empty text means the command could not be written out, and it is treated like a command
    // that could not be created.
    if (assistText.empty()) {
        FailControl("the scan mode cannot be forwarded");
        return;
    }
    ForwardToAssistsAndMasterByCommand(assistText, masterCommands);
}

// The wait has two phases: while forward answers are being collected the silent ones are named,
// before that the local modules are.
std::string ScanModelControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent() : "the modules applying the scan mode";
}

void ScanModelControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a scan-mode command");
        return;
    }
    // The reply visitor is posted before the batch module is told to play once, and neither
    // happens for a request of the wrong type.
    PostVisitor(std::make_shared<SendScanModelResultToFrontend>(request_, request_run_time_guid));
    NotifyWorkers(EModuleTyp_BatchCmd,
                  std::make_shared<IStateNotify>(CommonNotifyName::play_run_once_notify_));
}

}  // namespace route
}  // namespace Quorvane
