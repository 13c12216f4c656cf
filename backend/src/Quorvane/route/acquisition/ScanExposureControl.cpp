/*
 * Takes a changed exposure from a request through the modules of this sensor and back to a reply.
 * The control posts one visitor that applies it in core, then in the reconstruction, then in the
 * point-cloud generation; the core step fills the visitor's fields, and the later steps and the
 * report read them, so that order has to stay. The name of the report decides what follows: under
 * the forwarding name the applied values go to the assist sensors and the master. A second visitor
 * composes the reply from the models of the job, not from the text of the request.
 */
#include "Quorvane/route/acquisition/ScanExposureControl.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/ProfileShowReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane {
namespace {

const char* const kScanExposureCmdGuid = "70189C4C-310C-4336-B97A-84F860D2CEA1";
const char* const kScanExposureForAssistGuid = "A6C4661A-4F28-4A43-BC34-949833C5B9FD";
constexpr std::size_t kExposureSlots = 5;

// Gives the five separately named members an index, 0 for exposure1 up to 4 for exposure5. The
// pointer leads into the record, so a write through it changes the record. There is no range check
// here: the caller keeps slot below kExposureSlots.
std::pair<bool, std::int32_t>* Slot(setting::ExposureSettingRecord& record, std::size_t slot) {
    std::pair<bool, std::int32_t>* slots[kExposureSlots] = {
        &record.exposure1, &record.exposure2, &record.exposure3, &record.exposure4, &record.exposure5};
    return slots[slot];
}

// The position in ascending time order of a slot, by the exposure order
// table; the value stays as it was when the table does not list the slot.
std::int32_t PositionOfSlot(const setting::ExposureSequence& order, std::int32_t slot,
                            std::int32_t otherwise) {
    // With the entries (3, 0, 200) and (1, 1, 800), slot 1 gives position 1 and slot 3 gives
    // position 0.
    for (const auto& [entrySlot, position, time] : order.second) {
        if (entrySlot == slot) {
            return position;
        }
    }
    return otherwise;
}

// Null stands both for a job manager that does not run and for a missing default job, so the
// caller has one thing to check.
std::shared_ptr<job::Job> DefaultJob() {
    auto* jobs = route::RunningModule<job::JobManager>();
    return jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
}

}  // namespace

ScanExposureVekNotify::ScanExposureVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

ScanExposureGlobalVekVisitor::ScanExposureGlobalVekVisitor(std::shared_ptr<command::ScanExposureCmd> request,
                                                           bool hasOtherDevices, std::string controlId)
    : SettingWalkVisitor(std::move(controlId)),
      has_other_devices(hasOtherDevices),
      request_(std::move(request)) {}

// Reads the record and repairs it in the same pass. Because it writes to the record, a caller that
// passes an entry of the shared settings table has to hold the settings lock, as ApplyInCore does.
ScanExposureGlobalVekVisitor::ExposureList ScanExposureGlobalVekVisitor::CollectExposures(
    setting::ExposureSettingRecord& record) {
    ExposureList list;
    // In single mode the slots and the stored selection are neither read nor corrected; the list
    // holds one time and its active_index stays 0.
    if (record.mode == 0) {
        list.times = {static_cast<std::uint64_t>(std::get<0>(record.single))};
        return list;
    }
    list.multi_exposure = true;
    std::int32_t highestEnabled = -1;
    for (std::size_t slot = 0; slot < kExposureSlots; ++slot) {
        const auto* entry = Slot(record, slot);
        if (entry->first) {
            list.times.push_back(static_cast<std::uint64_t>(entry->second));
            highestEnabled = static_cast<std::int32_t>(slot);
        }
    }
    std::int32_t& selected = std::get<2>(record.multi);
    // With no slot enabled, slot 0 is switched on with whatever time it holds, so the list is
    // never empty. A record with slot 0 at {false, 70} and selection 4 ends with the times {70}
    // and selection 0.
    if (highestEnabled < 0) {
        Slot(record, 0)->first = true;
        list.times = {static_cast<std::uint64_t>(record.exposure1.second)};
        selected = 0;
    } else if (selected < 0 || selected >= static_cast<std::int32_t>(kExposureSlots) ||
               !Slot(record, static_cast<std::size_t>(selected))->first) {
        // The range test has to stand before the Slot call in the condition, since Slot indexes
        // without a check. With slots 1 and 3 enabled and slot 2 selected, the selection moves to
        // 3, the highest enabled slot.
        selected = highestEnabled;
    }
    // Sorting loses the slot order: slot 1 at 800 and slot 3 at 200 give {200, 800}. active_index
    // is still a slot number at this point, not an index into times; ApplyInCore translates it
    // with the exposure order table.
    std::sort(list.times.begin(), list.times.end());
    list.active_index = selected;
    return list;
}

std::string ScanExposureGlobalVekVisitor::DroppedText() const {
    // Past the reconstruction the exposure is applied; only the report is left.
    if (cur_module_ == EModuleTyp_ReConstruction) {
        return {};
    }
    return "the exposure did not reach the modules";
}

// Stores the new setting and then copies out what the later steps and the report need, so that
// those do not go back to the settings tables. The settings lock is taken in short blocks and is
// released around the calls between them.
void ScanExposureGlobalVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    auto* application = route::RunningModule<APPSettingManager>();
    const auto job = DefaultJob();
    // Everything the step depends on is checked before the first change, so a stop here leaves the
    // model and the settings as they were.
    if (settings == nullptr || scanParameters == nullptr || application == nullptr || !job) {
        StopWith("no current job to take the exposure");
        return;
    }
    const auto model = scanParameters->GetParameterModelByGuid(
        job->GetGuid(), scan::ScanCommonGuid::ScanExposeSettingGuid_, "");
    if (!model) {
        StopWith("the current job has no exposure model");
        return;
    }
    // A text the model does not read leaves it as it was; the walk goes on
    // with the settings as they stand.
    Json::Value json;
    if (request_ && utility::ParseJsonText(request_->param_serialize_string, json)) {
        model->ConvertJsonToParameter(json);
    }
    // The values below are read from the core settings and not from the request, so the model has
    // to hand its parameters over first.
    model->UpdateParameterToSetting();
    active_device_id = settings->ActiveDevice();
    {
        auto lock = application->Lock();
        // Decides whether ApplyInReconstruction touches the camera. The exposure of another device
        // is still stored and reported from here.
        active_device_is_this_sensor = active_device_id == application->device_id_;
    }
    {
        auto lock = settings->Lock();
        // A reference into the table, not a copy: the corrections CollectExposures makes to the
        // selection are meant to stay in the stored settings.
        setting::ExposureSettingRecord& record = settings->ExposureSettingTable[active_device_id];
        exposures = CollectExposures(record);
        // The gain travels unsigned from here to the report: -3 becomes 4294967293, and Forward
        // casts it back to -3 for the assist sensors.
        gain = static_cast<std::uint32_t>(settings->GainSettingTable[active_device_id].value);
    }
    // Stands between the two locked blocks on purpose of order: the corrected selection is already
    // in the table when the update runs, and the HDR record and the exposure order are read after
    // it.
    settings->UpdateSettings(scan::ScanCommonGuid::ScanExposeSettingGuid_);
    {
        auto lock = settings->Lock();
        hdr = settings->HdrSettingTable[active_device_id];
        if (exposures.multi_exposure) {
            const setting::ExposureSequence& order = settings->ExposureSequenceTable[active_device_id];
            // Turns the active slot into a position in the ascending times. If the table names
            // slot 3 as active and lists it at position 0, the index becomes 0, which is 200 in
            // {200, 800}. A slot the table does not list leaves the index from CollectExposures.
            exposures.active_index = PositionOfSlot(order, order.first, exposures.active_index);
            const std::int32_t intensitySlot =
                settings->ExposureSettingTable[active_device_id].intensitySelection.second;
            intensity_index = PositionOfSlot(order, intensitySlot, intensity_index);
        }
    }
    std::tie(frame_rate, trigger_spacing) = CameraUtility::FixTriggerSettingsByScanMode();
    if (auto* coreSettings = route::RunningModule<setting::CoreSettingManager>()) {
        auto lock = coreSettings->Lock();
        // The groups and the frame distance are not used in this sensor's modules; they ride along
        // in the report for the commands Forward builds for the master.
        master_groups = coreSettings->MasterGroupList;
        frame_distance = coreSettings->MinTriggerSpace;
    }
    trigger_source = CameraUtility::GetTriSourceSettingInfo();
    // With several sensors the profile display follows the edited device: the sensor whose id
    // matches is switched on, the others off, and the three combined views are cleared.
    if (has_other_devices) {
        {
            auto lock = settings->Lock();
            for (auto& sensor : settings->ProfileDisplay.sensors) {
                std::get<3>(sensor) = std::get<0>(sensor) == active_device_id;
            }
            settings->ProfileDisplay.top_show = false;
            settings->ProfileDisplay.bottom_show = false;
            settings->ProfileDisplay.top_and_bottom_show = false;
        }
        if (auto* frontend = route::RunningModule<FrontendProject>()) {
            frontend->FlushProfileShowControlInfo();
        }
    }
    // Reached only when no check above stopped the step, so a refused request does not mark the
    // project.
    route::MarkProjectUnsaved();
}

void ScanExposureGlobalVekVisitor::ApplyInReconstruction() {
    if (active_device_is_this_sensor) {
        auto* recon = route::RunningModule<ReConstructionLightLineModule>();
        auto* camera = route::RunningModule<CamearManager>();
        // Both modules are checked before the first setter, so the camera does not end up with
        // half of the setting.
        if (recon == nullptr || camera == nullptr) {
            StopWith("the camera does not run");
            return;
        }
        // With HDR on, the sensing mode is left alone here; the three HDR parameters below are
        // sent in both cases, scaled by 0.01, so a stored 50 goes out as 0.5.
        if (!hdr.enable) {
            camera->SetSensingMode(CameraSDK::LinearSensing);
        }
        recon->SetExposureTime(exposures.times);
        recon->SetMultiExposureActiveIndex(exposures.multi_exposure, exposures.active_index);
        // The intensity pick belongs to the reconstruction, which a head
        // without its calibration does not run; the camera still takes the rest.
        if (recon->IsReconstructionReady()) {
            recon->SetMultiExposureIndensitySelIndex(intensity_index);
        }
        camera->SetHDRParam24(hdr.t1 * 0.01, hdr.t2 * 0.01, hdr.t3 * 0.01);
        // With other devices the spacing is not set here; it reaches the master as the trigger
        // distance in Forward.
        if (!has_other_devices) {
            recon->SetTriggerSpace(trigger_spacing);
        }
        recon->SetGain(gain);
    }
    // An unknown device's all-zero exposure gives an infinite rate, which no module takes.
    route::NotifyWholeFrameRate(frame_rate, "exposure");
}

void ScanExposureGlobalVekVisitor::ApplyInPointCloudGen() {
    // A generator that does not run is no failure: the step is skipped and the walk still finishes
    // with its report.
    if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
        generator->SetTriggerSrc(trigger_source);
        generator->exposure_count_ = static_cast<std::uint32_t>(exposures.times.size());
        generator->DirtyUpdate();
    }
    Finish();
}

// Both names carry the same values. The choice has to match the one in UpdateControlLogic; it does
// because has_other_devices is handed over from the control's has_assist_sensors.
std::shared_ptr<SettingStepNotify> ScanExposureGlobalVekVisitor::MakeReport() const {
    const std::string& name =
        has_other_devices ? route::ScanExposureControl::scan_exposure_need_master_and_assist_vek_notify_
                          : route::ScanExposureControl::scan_exposure_vek_finished_notify_;
    auto notify = std::make_shared<ScanExposureVekNotify>(name, ControlId());
    notify->active_device_id = active_device_id;
    notify->exposure_times = exposures.times;
    notify->multi_exposure = exposures.multi_exposure;
    notify->active_exposure_index = exposures.active_index;
    notify->trigger_spacing = trigger_spacing;
    notify->frame_rate = frame_rate;
    notify->gain = gain;
    notify->master_groups = master_groups;
    notify->frame_distance = frame_distance;
    return notify;
}

SendScanExposureResultToFrontend::SendScanExposureResultToFrontend(
    std::shared_ptr<command::ScanExposureCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid), ReplyPhase::AfterUpdate) {}

std::optional<std::string> SendScanExposureResultToFrontend::ComposeResult(std::string& failure) {
    const auto models = route::ModelsReplyText(scan::ScanCommonGuid::ScanExposeSettingGuid_, true, failure);
    // Without models the empty result is passed on; without a frontend project the models text
    // goes out unchanged, with no profile display part.
    if (!models || route::RunningModule<FrontendProject>() == nullptr) {
        return models;
    }
    Json::Value result;
    utility::ParseJsonText(*models, result);
    // Indexing a JSON object with a missing key adds the member, so the display state is written
    // straight into the result.
    route::WriteProfileShowControl(result["profile_show_control"]);
    return utility::JsonToStdString(result);
}

std::string SendScanExposureResultToFrontend::ReplyText(const std::string& result) {
    command::ScanExposureCmd reply(kScanExposureCmdGuid);
    reply.ret_param_serialize_string = result;
    // Carries the GUID of the request, by which the sender can match the answer to it.
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string ScanExposureControl::scan_exposure_vek_finished_notify_ =
    "5E6BD8BD-A554-46B4-B17D-AC21AAEB6D10";
const std::string ScanExposureControl::scan_exposure_need_master_and_assist_vek_notify_ =
    "DEC97524-62E3-4A03-91F9-037CD24B06C9";

ScanExposureControl::ScanExposureControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void ScanExposureControl::VekControlLogic() {
    if (!is_main_sensor) {
        FailControl("the exposure is set on the main sensor only");
        return;
    }
    // The cast gives null for another command class. The result is kept in the member because
    // SendResultMsgToFrontend needs it after the walk.
    request_ = std::dynamic_pointer_cast<command::ScanExposureCmd>(command);
    if (!request_) {
        FailControl("the request is not an exposure command");
        return;
    }
    PostVisitor(
        std::make_shared<ScanExposureGlobalVekVisitor>(request_, has_assist_sensors, control_run_time_guid));
    AwaitOwnReport();
}

void ScanExposureControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    // The visitor reports under the name that asks for the forward when this
    // sensor has assist sensors.
    HandleSettingNotify(notify, has_assist_sensors ? scan_exposure_need_master_and_assist_vek_notify_
                                                   : scan_exposure_vek_finished_notify_);
}

void ScanExposureControl::Forward(const SettingStepNotify& step) {
    const auto* reported = dynamic_cast<const ScanExposureVekNotify*>(&step);
    if (reported == nullptr) {
        FailControl("the exposure report carries no exposure");
        return;
    }
    const ScanExposureVekNotify& applied = *reported;
    auto assist = MakeCommandAs<command::ScanExposureForAssistCmd>(kScanExposureForAssistGuid);
    if (!assist) {
        FailControl("the exposure cannot be forwarded");
        return;
    }
    assist->run_time_guid = control_run_time_guid;
    assist->active_device_id = applied.active_device_id;
    assist->exposure_time = applied.exposure_times;
    assist->multi_exposure_active_index_enable = applied.multi_exposure;
    assist->multi_exposure_active_index = applied.active_exposure_index;
    assist->module_fps = applied.frame_rate;
    assist->gain_setting = static_cast<std::int32_t>(applied.gain);

    command::MasterGroupConfigCmd groups;
    groups.run_time_guid = control_run_time_guid;
    groups.SetGroupConfig(applied.master_groups);
    // Set even for a frame distance of 0, so the master is given a value in every forward.
    groups.need = true;
    groups.value = static_cast<std::uint32_t>(applied.frame_distance);
    command::MasterSetTriggerDistanceCmd distance;
    distance.run_time_guid = control_run_time_guid;
    // The cast keeps the low 32 bits: a spacing of 4294967301 goes out as 5.
    distance.trigger_distance = static_cast<std::uint32_t>(applied.trigger_spacing);
    Json::Value masterCommands(Json::arrayValue);
    // Both commands go to the master as one array, the groups first and the distance second.
    for (const command::Command* master :
         {static_cast<const command::Command*>(&groups), static_cast<const command::Command*>(&distance)}) {
        Json::Value value;
        master->ConvertToJsonValue(value);
        masterCommands.append(value);
    }
    ForwardToAssistsAndMaster(CommandToText(*assist), utility::JsonToStdString(masterCommands));
}

std::string ScanExposureControl::DescribeOwnWait() const {
    // There are two waits, one after the other: first for the visitor's report, then, once
    // forwarded, for the answers. In the second the text names the peers that have not answered.
    return forward_answers_.Running() ? forward_answers_.Silent() : "the modules applying the exposure";
}

void ScanExposureControl::SendResultMsgToFrontend() {
    // Null when VekControlLogic gave up before or at the cast; the error then goes out directly,
    // with no visitor.
    if (!request_) {
        SendErrorToTarget("the request is not an exposure command");
        return;
    }
    PostVisitor(std::make_shared<SendScanExposureResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
