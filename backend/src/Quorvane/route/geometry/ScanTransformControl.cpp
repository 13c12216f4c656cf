/*
 * Carries out a sensor's transform as a visitor's walk through the core, reconstruction and
 * point-cloud modules, run by a control that reacts to the visitor's notifications. Without assist
 * sensors one walk does it all. With them the control posts three visitors: the first stores the
 * transform, the second takes in the assists' measures and combines the main area, and the third
 * takes the closing frame; exchanges with the assists and the master lie between them. The
 * visitors share no fields, so a later one reads what an earlier one left in the core settings. A
 * separate visitor sends the reply to the frontend.
 */
#include "Quorvane/route/geometry/ScanTransformControl.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/GeometryVisitorSteps.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>

namespace Quorvane {
namespace {

// Names the reply to the frontend; the next one names the command forwarded to the assist sensors,
// and the third selects the models that the reply carries.
const char* const kTransformGuid = "D2125F5A-4A3C-4542-88AD-B08F1EDE985B";
const char* const kTransformForAssistGuid = "EF5A26D9-A666-4A84-BE1C-AA6996C64AFE";
const char* const kSensorTransformationGuid = "9F4D2E22-E39A-48C3-8DE6-94A507AC3AA3";
constexpr int kSingleFrameTries = 20;
// These two numbers travel in the command to the assist sensors and are expected back in their
// answers. A visitor's action_ starts at 0, which is neither of them.
constexpr std::uint8_t kApply = 1;
constexpr std::uint8_t kSingleFrame = 2;

}  // namespace

ScanTransformNeedAssistVekNotify::ScanTransformNeedAssistVekNotify(std::string controlId)
    : ControlStepNotify(route::ScanTransformControl::scan_transform_need_assist_vek_notify_,
                        std::move(controlId)) {}

ScanTransformVekNotify::ScanTransformVekNotify(std::string controlId)
    : ControlStepNotify(route::ScanTransformControl::scan_transform_vek_notify_, std::move(controlId)) {}

// --- The transform visitor ---

ScanTransformVekVisitor::ScanTransformVekVisitor() : IModuleVisitor(EModuleTyp_Core) {}

// A full walk is core (pass 0), reconstruction, core again (pass 1), point-cloud generator. Only
// Reconstruction() advances pass_, so the same core module leads to a different successor on its
// second visit. Once stop_ is set the walk ends wherever it is.
EModuleTyp ScanTransformVekVisitor::GetNexVekModule() {
    EModuleTyp next = EModuleTyp_None;
    if (!stop_) {
        if (cur_module_ == EModuleTyp_Core) {
            next = pass_ == 0   ? EModuleTyp_ReConstruction
                   : pass_ == 1 ? EModuleTyp_PointCloudGen
                                : EModuleTyp_None;
        } else if (cur_module_ == EModuleTyp_ReConstruction) {
            next = EModuleTyp_Core;
        }
    }
    // Kept for OnDropped(), which judges by the module that was to come next whether the walk had
    // done enough.
    next_module_ = next;
    return next;
}

void ScanTransformVekVisitor::OnDropped() {
    // A sensor without point clouds has nothing more to refresh; any other
    // missing module leaves the transform half applied.
    if (!stop_) {
        // An empty text counts as success, so a walk that only lacked the point-cloud generator
        // still finishes the control normally.
        Finish(next_module_ == EModuleTyp_PointCloudGen ? std::string()
                                                        : "the transform did not reach every module");
    }
}

// Ends this visitor's walk, not necessarily the control's run: the requests for the assists and
// for the master go out through here too. Setting reported_ as well keeps a later Finish() or
// OnDropped() from sending a second notification for the same walk.
void ScanTransformVekVisitor::Stop(std::shared_ptr<IStateNotify> notify) {
    stop_ = true;
    reported_ = true;
    route::NotifyHub(std::move(notify));
}

// Sends the final report that UpdateControlLogic() turns into success (empty text) or failure.
// Does nothing when this visitor has already sent a notification, so the first one stands.
void ScanTransformVekVisitor::Finish(const std::string& failure) {
    if (reported_) {
        return;
    }
    auto notify = std::make_shared<ScanTransformVekNotify>(control_id);
    notify->failure = failure;
    Stop(std::move(notify));
}

void ScanTransformVekVisitor::PreUpdate() {
    if (stop_) {
        return;
    }
    try {
        switch (cur_module_) {
            case EModuleTyp_Core:
                CoreFirstStep();
                break;
            case EModuleTyp_ReConstruction:
                Reconstruction();
                break;
            case EModuleTyp_PointCloudGen:
                route::HandTablesToPointCloudGenerator(alignment_table_, measurement_areas_, y_offsets_);
                Finish("");
                break;
            default:
                break;
        }
    } catch (const std::exception& error) {
        // An exception must still lead to a report, since the control is waiting for one after
        // posting the visitor.
        spdlog::error("transform step failed: {}", error.what());
        Finish(std::string("the transform failed: ") + error.what());
    }
}

// Runs on both core visits and passes the second one on to CoreSecondStep(). On the first visit it
// either stores a new transform (apply) or evaluates the assists' answers (assist_results); the
// control sets one of the two on each visitor it posts.
void ScanTransformVekVisitor::CoreFirstStep() {
    auto& settings = setting::CoreSettingManager::Instance();
    // Both ids are read again on each core visit. Reconstruction() in between works with the ones
    // from the first visit, and files its measures under that active id.
    active_device_id_ = settings.ActiveDevice();
    {
        auto& application = utility::Module<APPSettingManager>::Instance();
        auto lock = application.Lock();
        own_device_id_ = application.device_id_;
    }
    if (pass_ != 0) {
        CoreSecondStep();
        return;
    }
    if (apply) {
        apply = false;
        // A sensor without assists applies what it stores to itself only.
        if (!has_assist_sensors && active_device_id_ != own_device_id_) {
            Finish("the transform is for device " + active_device_id_ +
                   ", which is not this sensor and no assist sensor of it; nothing changed");
            return;
        }
        {
            auto lock = settings.Lock();
            settings.SensorTransformationTable[active_device_id_] = alignment;
        }
        if (auto* project = route::RunningModule<project::AppProject>()) {
            project->is_save_job = false;
        }
        if (has_assist_sensors) {
            // With assist sensors the first visitor ends here, before the reconstruction. The
            // transform is already in the settings, where the next visitor finds it.
            auto need = std::make_shared<ScanTransformNeedAssistVekNotify>(control_id);
            need->alignment = alignment;
            need->device_id = active_device_id_;
            need->action = kApply;
            Stop(std::move(need));
        }
        // Without assist sensors nothing was stopped, so the same walk goes on to the
        // reconstruction with this alignment.
        return;
    }
    if (!assist_results) {
        return;
    }
    assist_results = false;
    const AssistResults results = ReadAssistAnswers(assist_answers, std::get<3>(layout), active_device_id_);
    // Checked before any table is touched, so a failed answer leaves the stored measures as they
    // were. The transform stored by the first visitor stays in the table.
    if (!results.failure.empty()) {
        Finish(results.failure);
        return;
    }
    action_ = results.action;
    // Answers that name neither step would leave the run without its
    // master frame or single frame and still end it as done.
    if (action_ != kApply && action_ != kSingleFrame) {
        Finish("the assist sensors' answers name no step of the transform; the transform was not completed");
        return;
    }
    // The single-frame run needs nothing but the action from the answers; its tables come from the
    // settings in CoreSecondStep().
    if (action_ != kApply) {
        return;
    }
    auto lock = settings.Lock();
    // The control gives this visitor no alignment, so it is taken from the table. If this sensor
    // is the active one, that is the transform the first visitor just stored, and Reconstruction()
    // applies it.
    if (const auto own = settings.SensorTransformationTable.find(own_device_id_);
        own != settings.SensorTransformationTable.end()) {
        alignment = own->second;
    }
    if (results.measurement_area) {
        measurement_areas_[active_device_id_] = *results.measurement_area;
        // Only an existing entry is replaced; a device without one is not added. The settings have
        // to carry the value on, because this visitor stops before the point-cloud generator and
        // the third one copies its tables from the settings.
        if (const auto entry = settings.MeasurementAreaTable.find(active_device_id_);
            entry != settings.MeasurementAreaTable.end()) {
            entry->second = *results.measurement_area;
        }
    }
    if (results.y_offset) {
        y_offsets_[active_device_id_] = *results.y_offset;
        if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
            auto coreLock = coreSettings->Lock();
            if (const auto entry = coreSettings->YOffsetTable.find(active_device_id_);
                entry != coreSettings->YOffsetTable.end()) {
                entry->second = *results.y_offset;
            }
        }
    }
}

// Goes through the answers in no particular order. An unreadable answer ends the loop, while a
// missing or unreadable measure records a failure and lets the loop go on; either way
// CoreFirstStep() ends the run on the recorded failure.
ScanTransformVekVisitor::AssistResults ScanTransformVekVisitor::ReadAssistAnswers(
    const TransformAssistAnswers& answers, const std::map<std::string, AssistSensorEntry>& assists,
    const std::string& activeDeviceId) {
    AssistResults results;
    for (const auto& [device, answer] : answers) {
        Json::Value value;
        if (answer.second.empty() || assists.count(device) == 0 ||
            !utility::ParseJsonText(answer.second, value) || !value.isObject()) {
            // The answers after it go unread: without them the master's frame
            // or this sensor's single frame would be skipped, so the run must
            // not end as done.
            results.failure = "the answer of sensor " + device +
                              " to the transform cannot be read; the transform was not completed";
            break;
        }
        const Json::Value& action = value[route::AssistAnswerKeys::kActionType];
        // isInt64: an integral number past the 64-bit range would make the read throw.
        if (action.isInt64()) {
            // Only the low byte counts: 2 gives 2, and 257 gives 1.
            results.action = static_cast<std::uint8_t>(action.asInt64() & 0xFF);
        }
        if (results.action != kApply) {
            continue;
        }
        const Json::Value& id = value[route::AssistAnswerKeys::kCurDeviceId];
        // Every assist answers the apply step, but only the one whose transform changed has new
        // measures to give. When the main sensor itself is active, Reconstruction() measures
        // instead.
        if (!id.isString() || id.asString() != activeDeviceId) {
            continue;
        }
        if (!route::AnswerMarkedMeasured(value)) {
            results.failure =
                "assist sensor " + activeDeviceId +
                " did not measure its range under the new transform; its previous range is kept";
            continue;
        }
        const auto area = route::ReadMeasure(value[route::AssistAnswerKeys::kCurrentMeasure]);
        if (!area) {
            results.failure =
                "assist sensor " + activeDeviceId +
                " answered with a measuring range that cannot be read; its previous range is kept";
            continue;
        }
        results.measurement_area = *area;
        const Json::Value& offset = value[route::AssistAnswerKeys::kYOffset];
        // An unusable offset is no failure: the area is still taken and the stored offset stays as
        // it was.
        if (offset.isNumeric() && std::isfinite(offset.asDouble())) {
            results.y_offset = offset.asDouble();
        }
    }
    return results;
}

// Reads what the reconstruction manager holds at this moment, so it has to follow
// SetAlignmentParms(); called earlier it would file the measures of the old transform.
void ScanTransformVekVisitor::MeasureActive() {
    const auto& manager = scan::ReConstructionLightLineManager::Instance();
    measurement_areas_[active_device_id_] = manager.current_measuring_area_;
    y_offsets_[active_device_id_] = manager.alignment_y_extent_;
}

void ScanTransformVekVisitor::Reconstruction() {
    // Counted before the early returns below. If pass_ stayed 0 when the reconstruction is absent
    // or not ready, the walk would go back and forth between core and reconstruction without end.
    ++pass_;
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        return;
    }
    // Without calibration the reconstruction never starts: the stored
    // transform applies when it does.
    if (!recon->IsReconstructionReady()) {
        return;
    }
    auto& manager = scan::ReConstructionLightLineManager::Instance();
    // A single sensor does everything in one visit: apply the alignment, take the frames, then
    // measure. CoreFirstStep() has already refused a transform for another device, so the active
    // id is this sensor's own.
    if (!has_assist_sensors) {
        manager.SetAlignmentParms(alignment);
        recon->SetFpgaParam();
        recon->SingleFrameVek();
        route::RunReconstructionSingleFrames(kSingleFrameTries);
        MeasureActive();
        return;
    }
    // No frame is taken here, since the sensors take theirs together after the master's trigger,
    // in the third visitor. If an assist is the active device, this sensor's alignment is
    // unchanged and neither branch runs in the apply step.
    if (action_ == kApply && active_device_id_ == own_device_id_) {
        manager.SetAlignmentParms(alignment);
        recon->SetFpgaParam();
        MeasureActive();
    } else if (action_ == kSingleFrame) {
        route::RunReconstructionSingleFrames(kSingleFrameTries);
        recon->EnableDataCapture();
    }
}

// Second core visit. The apply step with assists ends the walk here; the single-frame step and a
// sensor without assists go on to the point-cloud generator with the tables gathered here.
void ScanTransformVekVisitor::CoreSecondStep() {
    if (pass_ != 1) {
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    auto* coreSettings = route::RunningModule<setting::CoreSettingManager>();
    // This sensor's measures go into the settings, which then feed the tables.
    const auto keepOwnMeasure = [&] {
        // Finds nothing when the reconstruction was not ready and so measured nothing; the stored
        // values then stay.
        const auto area = measurement_areas_.find(own_device_id_);
        if (area != measurement_areas_.end()) {
            auto lock = settings.Lock();
            settings.MeasurementAreaTable[own_device_id_] = area->second;
        }
        const auto offset = y_offsets_.find(own_device_id_);
        if (offset != y_offsets_.end() && coreSettings != nullptr) {
            auto lock = coreSettings->Lock();
            coreSettings->YOffsetTable[own_device_id_] = offset->second;
        }
    };
    // Replaces the visitor's own maps with the settings' tables, so measures not yet written to
    // the settings would be lost. That is why keepOwnMeasure() runs first where both are used.
    const auto takeTables = [&] {
        {
            auto lock = settings.Lock();
            alignment_table_ = settings.SensorTransformationTable;
            measurement_areas_ = settings.MeasurementAreaTable;
        }
        if (coreSettings != nullptr) {
            auto lock = coreSettings->Lock();
            y_offsets_ = {coreSettings->YOffsetTable.begin(), coreSettings->YOffsetTable.end()};
        }
        if (const auto own = alignment_table_.find(own_device_id_); own != alignment_table_.end()) {
            alignment = own->second;
        }
    };
    if (has_assist_sensors && action_ == kApply) {
        if (active_device_id_ == own_device_id_) {
            keepOwnMeasure();
        }
        // Computed after this sensor's and the assists' new areas are in the settings.
        const auto combined = CameraUtility::CalMultiSensorMainCombinedMeasure();
        {
            auto lock = settings.Lock();
            settings.MainMeasurementArea = {true, combined};
        }
        settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
        // Stops the second visitor. The control answers this notification by triggering the
        // master, and the third visitor is the one that reaches the point-cloud generator.
        Stop(std::make_shared<ControlStepNotify>(
            route::ScanTransformControl::scan_transform_need_master_vek_notify_, control_id));
        return;
    }
    if (has_assist_sensors && action_ == kSingleFrame) {
        takeTables();
        route::RunCoreSingleFrames(kSingleFrameTries);
        return;
    }
    // Keeps a main sensor with assists out of the part below, which would set the main area to
    // this sensor's area alone instead of the combined one.
    if (has_assist_sensors) {
        return;
    }
    keepOwnMeasure();
    {
        auto lock = settings.Lock();
        if (const auto own = settings.MeasurementAreaTable.find(own_device_id_);
            own != settings.MeasurementAreaTable.end()) {
            // With no other sensor to combine, the main area is this sensor's own. Without a
            // stored area the previous main area stays.
            settings.MainMeasurementArea = {true, own->second};
        }
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    takeTables();
    route::RunCoreSingleFrames(kSingleFrameTries);
}

// --- The reply ---

SendTransformResultToFrontend::SendTransformResultToFrontend(std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_Core), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void SendTransformResultToFrontend::PostUpdate() {
    if (cur_module_ == EModuleTyp_Core) {
        Answer(utility::JsonToStdString(route::RelatedModelsJson(kSensorTransformationGuid)));
    }
}

// The frontend still gets a reply, with an empty model list, when the core module cannot be
// visited.
void SendTransformResultToFrontend::OnDropped() {
    Answer(R"({"models":[]})");
}

// Sends at most one reply per visitor, whichever of PostUpdate() and OnDropped() comes first. It
// carries the id of the frontend's request, not the control's own.
void SendTransformResultToFrontend::Answer(const std::string& models) {
    if (answered_) {
        return;
    }
    answered_ = true;
    command::ScanTransformCmd reply(kTransformGuid);
    reply.ret_param_serialize_string = models;
    reply.run_time_guid = request_run_time_guid_;
    route::SendToFrontend(route::CommandToText(reply));
}

// --- The control ---

namespace route {

const std::string ScanTransformControl::scan_transform_vek_notify_ = "28DDDAB4-6E33-4935-8109-FC1A5EDE36D1";
const std::string ScanTransformControl::scan_transform_need_assist_vek_notify_ =
    "0D70DAB7-C222-48BA-B2CE-DC784AF31A3F";
const std::string ScanTransformControl::scan_transform_need_master_vek_notify_ =
    "10F46895-4751-436A-8042-875F8EFC404E";

ScanTransformControl::ScanTransformControl(SensorLayoutInfoType layout)
    : RunTimeControlBase(std::move(layout)) {}

void ScanTransformControl::VekControlLogic() {
    const auto request = std::dynamic_pointer_cast<command::ScanTransformCmd>(command);
    if (!request) {
        FailControl("the request is not a transform request");
        return;
    }
    auto visitor = std::make_shared<ScanTransformVekVisitor>();
    // The copy checks no bounds: alignment has to hold at least as many elements as the request's
    // transform.
    std::copy(request->transform.begin(), request->transform.end(), visitor->alignment.begin());
    visitor->has_assist_sensors = has_assist_sensors;
    visitor->apply = true;
    visitor->layout = layout;
    visitor->control_id = control_run_time_guid;
    PostVisitor(visitor);
    AwaitOwnReport();
}

std::string ScanTransformControl::DescribeOwnWait() const {
    return exchange_.Running() ? exchange_.Silent() : "the transform in the modules";
}

// Drives the run from one step to the next. Each step notification is compared with this control's
// run-time id, so another control's visitor cannot move it on; answers from other sensors count
// only while an exchange is running.
void ScanTransformControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    const auto* step = dynamic_cast<const ControlStepNotify*>(notify.get());
    if (name == scan_transform_vek_notify_) {
        const auto* finished = dynamic_cast<const ScanTransformVekNotify*>(notify.get());
        if (finished == nullptr || finished->control_id != control_run_time_guid) {
            return;
        }
        StopOwnWait();
        if (!finished->failure.empty()) {
            FailControl(finished->failure);
        } else {
            ToFinishControlLogic();
        }
    } else if (name == scan_transform_need_assist_vek_notify_) {
        const auto* need = dynamic_cast<const ScanTransformNeedAssistVekNotify*>(notify.get());
        if (need != nullptr && need->control_id == control_run_time_guid && has_assist_sensors) {
            OnNeedAssist(*need);
        }
    } else if (name == scan_transform_need_master_vek_notify_) {
        if (step != nullptr && step->control_id == control_run_time_guid && has_assist_sensors) {
            OnNeedMaster();
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        if (!exchange_.Running()) {
            return;
        }
        if (const auto answer = exchange_.Take(*notify);
            answer && answer->from == ControlAnswer::From::Assist) {
            // A missing extension is stored as an empty text, which ReadAssistAnswers() later
            // reports as unreadable. A second answer of the same device overwrites its first.
            pending_[answer->device_id] = {true, answer->extension.isNull()
                                                     ? std::string()
                                                     : utility::JsonToStdString(answer->extension)};
        }
        ProceedIfComplete();
    }
}

// Used twice in a run: for the apply step, with the device and alignment from the first visitor,
// and for the single-frame step, where ProceedIfComplete() sets only the action and the device id
// stays empty.
void ScanTransformControl::OnNeedAssist(const ScanTransformNeedAssistVekNotify& need) {
    pending_.clear();
    assist_pass_pending_ = true;
    single_frame_pass_pending_ = false;
    command::ScanTransformForAssistCmd forward(kTransformForAssistGuid);
    forward.run_time_guid = control_run_time_guid;
    forward.action = need.action;
    forward.active_device_id = need.device_id;
    forward.transform = need.alignment;
    const std::string text = CommandToText(forward);
    if (text.empty()) {
        FailControl("the transform cannot be sent to the assist sensors");
        return;
    }
    // The exchange begins before the command goes out, because UpdateControlLogic() discards
    // answers while none is running.
    exchange_.Begin(control_run_time_guid, layout, true, false);
    exchange_.Send(text);
    StartOwnWait(ModuleWaitTimeout());
    // Covers an exchange that is complete already. It has to follow StartOwnWait(), since it stops
    // that wait and may start the one for the next visitor.
    ProceedIfComplete();
}

// Comes between the apply and the single-frame step. Only the master is waited for, and its answer
// just completes the exchange; nothing of it goes into pending_.
void ScanTransformControl::OnNeedMaster() {
    pending_.clear();
    assist_pass_pending_ = false;
    single_frame_pass_pending_ = true;
    command::MasterSoftWareTriggerCmd trigger;
    trigger.run_time_guid = control_run_time_guid;
    trigger.software_trigger = true;
    const std::string text = CommandToText(trigger);
    if (text.empty()) {
        FailControl("the master trigger for the transform cannot be sent");
        return;
    }
    exchange_.Begin(control_run_time_guid, layout, false, true);
    exchange_.Send(text);
    StartOwnWait();
    ProceedIfComplete();
}

// Called after every answer and right after each send; does nothing until the exchange is
// complete. OnNeedAssist() and OnNeedMaster() each set one pending flag and clear the other, so a
// completed exchange leads to exactly one next step.
void ScanTransformControl::ProceedIfComplete() {
    if (!exchange_.Running() || !exchange_.Complete()) {
        return;
    }
    exchange_.Stop();
    StopOwnWait();
    if (assist_pass_pending_) {
        assist_pass_pending_ = false;
        auto visitor = std::make_shared<ScanTransformVekVisitor>();
        visitor->has_assist_sensors = has_assist_sensors;
        // The assists' answers to either step take this path. The visitor learns from the action
        // inside them whether it is the second or the third, for example 2 for the single frame.
        visitor->assist_answers = pending_;
        visitor->assist_results = true;
        visitor->layout = layout;
        visitor->control_id = control_run_time_guid;
        PostVisitor(visitor);
        AwaitOwnReport();
    }
    if (single_frame_pass_pending_) {
        single_frame_pass_pending_ = false;
        // Goes through the hub and comes back to UpdateControlLogic(), which starts the second
        // assist exchange in OnNeedAssist().
        auto need = std::make_shared<ScanTransformNeedAssistVekNotify>(control_run_time_guid);
        need->action = kSingleFrame;
        NotifyHub(std::move(need));
    }
}

void ScanTransformControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendTransformResultToFrontend>(request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
