/*
 * Switches sub-sampling on or off across a sensor layout and answers the desktop program with the
 * resulting models. The control posts a visitor that walks the logic, core, reconstruction and
 * point-cloud modules, carrying values between them in its own fields. It ends in a step notify
 * whose name tells the control what comes next. Without assist sensors one walk does the job. With
 * them the first walk halts after the camera step, the control forwards the state, and a second
 * walk combines the assists' answers before the scan speed is forwarded.
 */
#include "Quorvane/route/acquisition/SubSamplingControl.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/CameraWindow.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/GeometryVisitorSteps.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Quorvane {
namespace {

namespace Keys = route::AssistAnswerKeys;

// The first id goes into the reply to the desktop program, the second selects the command that
// forwards the state, and the third builds the one that forwards the frame rate.
const char* const kSubSamplingCmdGuid = "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D";
const char* const kSubSamplingForAssistGuid = "EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC";
const char* const kAssistSensorFpsGuid = "3906FEF2-00E7-4E84-9719-2794652CACF8";
// The series entry that marks sub-sampling as unavailable.
constexpr SeriesStrategy::FuncScreenIndex kSubSamplingScreen = 0;

// Reports whether the active series strategy screens the feature. A missing manager or strategy
// counts as not screened, so the walk goes on without one.
bool SubSamplingScreenedOut() {
    auto* series = route::RunningModule<SeriesStrategyManager>();
    const auto strategy = series != nullptr ? series->GetSeriesStrategy() : nullptr;
    if (!strategy) {
        return false;
    }
    try {
        return strategy->IsFuncScreened(kSubSamplingScreen);
    } catch (const std::out_of_range&) {
        return false;  // a series without the entry offers it
    }
}

// Copies the numbers of a region, leaving its in-use flags as they are.
void WriteRegionValues(setting::ActiveAreaSetting& record, const setting::ActiveAreaSetting& region) {
    for (std::size_t triple = 0; triple < record.triples.size(); ++triple) {
        for (std::size_t value = 0; value < record.triples[triple].size(); ++value) {
            record.triples[triple][value].second = region.triples[triple][value].second;
        }
    }
}

// Overwrites the values of devices the target already holds and skips the rest, so a device
// unknown to the target gains no entry. With A and B in the target and B and C in the source, B
// changes, A stays and C is ignored.
template <class Map>
void MergeExisting(const Map& from, Map& into) {
    for (const auto& [device, value] : from) {
        if (auto existing = into.find(device); existing != into.end()) {
            existing->second = value;
        }
    }
}

// Accepts a JSON number that is whole, not negative and at most 2147483647, so 2147483648, -1 and
// 0.5 are refused. On refusal the output keeps its value.
bool ReadWhole(const Json::Value& value, std::int32_t& out) {
    if (!value.isUInt64() ||
        value.asUInt64() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    out = static_cast<std::int32_t>(value.asUInt64());
    return true;
}

}  // namespace

// Checks one assist answer completely before writing to the tables, so a false return leaves them
// as they were and puts the reason into failure.
bool ReadSubSamplingAssistResult(const std::string& deviceId, const Json::Value& result,
                                 SubSamplingDeviceTables& tables, std::string& failure) {
    // The object test has to come first, because isMember must not be asked of a JSON value such
    // as an array or a string.
    if (!result.isObject() || !result.isMember(Keys::kSensorCurMeasure) ||
        !result.isMember(Keys::kSensorCurImgSize) || !result.isMember(Keys::kSensorsYOffset)) {
        failure = "assist sensor " + deviceId + " answered without its area, image size and y offset";
        return false;
    }
    if (!route::AnswerMarkedMeasured(result)) {
        failure = "assist sensor " + deviceId + " did not measure its area for the sub-sampling state";
        return false;
    }
    const Json::Value& measure = result[Keys::kSensorCurMeasure];
    const Json::Value& size = result[Keys::kSensorCurImgSize];
    const Json::Value& offset = result[Keys::kSensorsYOffset];
    // Set in advance so that the bare false returns below carry this text. It is cleared once the
    // last check has passed.
    failure = "assist sensor " + deviceId + " answered values that are no usable numbers";
    // The object tests guard the lookups by key next to them, and the array test guards the loop
    // over the values.
    if (!measure.isObject() || !measure[Keys::kSensorId].isString() ||
        !measure[Keys::kCurMeasureValue].isArray() || !size.isObject() || !size[Keys::kSensorId].isString() ||
        !offset.isNumeric() || !std::isfinite(offset.asDouble())) {
        return false;
    }
    setting::MeasurementAreaSetting area{};
    const Json::Value& values = measure[Keys::kCurMeasureValue];
    // The area starts out as zeros. An answer with fewer values leaves the remaining entries at
    // zero, and surplus values are ignored without being checked.
    for (Json::ArrayIndex i = 0; i < values.size() && i < area.size(); ++i) {
        if (!values[i].isNumeric() || !std::isfinite(values[i].asDouble())) {
            return false;
        }
        area[i] = values[i].asDouble();
    }
    std::pair<std::int32_t, std::int32_t> image{};
    if (!ReadWhole(size[Keys::kCurImgWidth], image.first) ||
        !ReadWhole(size[Keys::kCurImgHeight], image.second)) {
        return false;
    }
    failure.clear();
    // The area and the image size are filed under the sensor ids named inside the answer, the
    // offset under the id of the device that answered.
    tables.measurement_areas[measure[Keys::kSensorId].asString()] = area;
    tables.image_sizes[size[Keys::kSensorId].asString()] = image;
    tables.y_offsets[deviceId] = offset.asDouble();
    return true;
}

SubSamplingStepNotify::SubSamplingStepNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

// The module list names the steps of the walk, and GetNexVekModule adds the loop back to the core.
// hasOtherDevices decides whether the walk halts for the assists and which report it ends in.
SubSamplingGlobalVekVisitor::SubSamplingGlobalVekVisitor(bool hasOtherDevices, bool subSampling,
                                                         std::string controlId)
    : SettingWalkVisitor(std::move(controlId), {EModuleTyp_Logic, EModuleTyp_Core, EModuleTyp_ReConstruction,
                                                EModuleTyp_PointCloudGen}),
      has_other_devices_(hasOtherDevices),
      sub_sampling_(subSampling) {}

// Builds the walk that follows the assists' answers. With the counter at 1 the core goes straight
// to combining, and the reconstruction step raises it to 2, so neither the state nor the camera
// mode is applied again.
SubSamplingGlobalVekVisitor::SubSamplingGlobalVekVisitor(bool hasOtherDevices, bool subSampling,
                                                         std::string controlId,
                                                         SubSamplingDeviceTables tables)
    : SubSamplingGlobalVekVisitor(hasOtherDevices, subSampling, std::move(controlId)) {
    second_pass_ = true;
    pass_counter_ = 1;
    tables_ = std::move(tables);
}

// Sets a device's spacing limits, doubled while it is sub-sampled, and pulls its spacing inside
// them. With 0.05 and 0.17 the sub-sampled limits are 0.10 and 0.34, so a spacing of 0.07 becomes
// 0.10; switching off later turns 0.34 into 0.17.
void SubSamplingGlobalVekVisitor::BoundSpacing(setting::PointSpacingSetting& entry, bool subSampled,
                                               double minimum, double maximum) {
    const double factor = subSampled ? 2.0 : 1.0;
    const double lower = minimum * factor;
    const double upper = maximum * factor;
    entry.limits = {lower, upper};
    // NaN needs its own test, because comparisons with it are false and it would pass through min
    // and max unchanged. It becomes the lower limit.
    entry.spacing = std::isnan(entry.spacing) ? lower : std::max(std::min(entry.spacing, upper), lower);
}

// Chooses the next module from the counter that the reconstruction step raises. A first walk
// visits core, reconstruction, core and reconstruction again before the generation; a second-pass
// walk, which starts at 1, needs one visit to each.
EModuleTyp SubSamplingGlobalVekVisitor::GetNexVekModule() {
    // The first reconstruction step hands back to the core, which combines
    // what the sensors measured; the second goes on to the generation.
    if (!Stopped() && cur_module_ == EModuleTyp_ReConstruction && pass_counter_ != 2) {
        return pass_counter_ == 1 ? EModuleTyp_Core : EModuleTyp_None;
    }
    return SettingWalkVisitor::GetNexVekModule();
}

void SubSamplingGlobalVekVisitor::OnDropped() {
    // Only the point-cloud step may be missing: the generator takes the
    // settings when it is rebuilt.
    if (cur_module_ == EModuleTyp_ReConstruction && pass_counter_ == 2) {
        // Set before the base class handles the drop, since DroppedText and MakeReport both read
        // it to tell a completed walk from a broken one.
        walk_done_ = true;
    }
    SettingWalkVisitor::OnDropped();
}

// An empty text means that the drop is no failure, which holds once walk_done_ is set.
std::string SubSamplingGlobalVekVisitor::DroppedText() const {
    return walk_done_ ? std::string() : "the sub-sampling setting did not reach the modules";
}

void SubSamplingGlobalVekVisitor::ApplyInLogic() {
    // Switching off is always allowed.
    if (sub_sampling_ && SubSamplingScreenedOut()) {
        // A refusal, not a failure: the answer carries the unchanged models,
        // so the desktop program shows the sensor's state again.
        refused_ = true;
        // Ends the walk before the core step. With walk_done_ and awaits_assists_ both false,
        // MakeReport picks the plain name, so the control moves on to its reply even in a layout
        // with assists.
        Finish();
    }
}

// The counter selects the work: 0 stores the new state, 1 combines what was measured. The
// reconstruction step in between raises it.
void SubSamplingGlobalVekVisitor::ApplyInCore() {
    if (pass_counter_ == 0) {
        ApplyStateInCore();
    } else if (pass_counter_ == 1) {
        CombineInCore();
    }
    route::MarkProjectUnsaved();
}

// Stores the flag for each device in the table, refits the spacings to it and picks the spacing
// that the reconstruction and the forwarded command will use.
void SubSamplingGlobalVekVisitor::ApplyStateInCore() {
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    auto& application = utility::Module<APPSettingManager>::Instance();
    double minimum = 0.05;
    double maximum = 0.17;
    {
        // The values are copied out and this lock is released before the settings lock is taken,
        // so the two are not held together here.
        auto lock = application.Lock();
        own_device_id_ = application.device_id_;
        minimum = application.point_space_min_;
        maximum = application.point_space_max_;
    }
    auto lock = settings.Lock();
    for (auto& [device, flag] : settings.SubSamplingTable) {
        flag.enabled = sub_sampling_;
    }
    // Runs after the flags are written, because each device's limits depend on its flag. A device
    // with a spacing but no flag is treated as not sub-sampled.
    for (auto& [device, entry] : settings.PointSpacingTable) {
        const auto flag = settings.SubSamplingTable.find(device);
        BoundSpacing(entry, flag != settings.SubSamplingTable.end() && flag->second.enabled, minimum,
                     maximum);
    }
    // The own device's spacing is preferred, then the first entry of the table. With an empty
    // table the field keeps its earlier value.
    const auto own = settings.PointSpacingTable.find(own_device_id_);
    if (own != settings.PointSpacingTable.end()) {
        point_spacing_ = own->second.spacing;
    } else if (!settings.PointSpacingTable.empty()) {
        point_spacing_ = settings.PointSpacingTable.begin()->second.spacing;
    }
}

void SubSamplingGlobalVekVisitor::ApplyInReconstruction() {
    // Raised before the readiness test, so that GetNexVekModule still finds the right next step
    // when no reconstruction is running.
    ++pass_counter_;
    auto* recon = route::RunningModule<ReConstructionLightLineModule>();
    // Without a running reconstruction the camera is left alone.
    if (recon == nullptr || !recon->IsReconstructionReady()) {
        return;
    }
    if (pass_counter_ == 1) {
        auto& manager = scan::ReConstructionLightLineManager::Instance();
        recon->SetScanSolution(point_spacing_);
        const auto mode = sub_sampling_ ? ReConstructionLightLineModule::SubSampledImage
                                        : ReConstructionLightLineModule::RoiImage;
        if (!recon->SetCameraImageMode(mode, route::CameraWindowOf(manager.GetFactoryMeasuringArea()))) {
            StopWith("the camera did not take the image mode");
            return;
        }
        recon->SetFpgaParam();
        // Read after the camera has taken the new mode and filed under the device id that
        // ApplyStateInCore fetched. CombineInCore merges these values into the settings.
        tables_.measurement_areas[own_device_id_] = manager.current_measuring_area_;
        tables_.y_offsets[own_device_id_] = manager.alignment_y_extent_;
        tables_.image_sizes[own_device_id_] = recon->GetCameraImageSize();
    } else if (pass_counter_ == 2) {
        // In a layout with assists the trigger spacing is not set here; it travels in the report,
        // and ForwardScanSpeed sends it.
        if (!has_other_devices_) {
            recon->SetTriggerSpace(trigger_spacing_);
        }
        route::NotifyWholeFrameRate(frame_rate_, "sub-sampling");
    }
}

// Merges the measured values into the settings, then derives the active areas, the main area, the
// frame rate and the trigger spacing from them. The last two are used by the next reconstruction
// step and by the report.
void SubSamplingGlobalVekVisitor::CombineInCore() {
    auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
    {
        auto& application = utility::Module<APPSettingManager>::Instance();
        auto lock = application.Lock();
        // Fetched again because a second-pass visitor has not been through ApplyStateInCore.
        own_device_id_ = application.device_id_;
    }
    {
        auto lock = settings.Lock();
        MergeExisting(tables_.measurement_areas, settings.MeasurementAreaTable);
        MergeExisting(tables_.image_sizes, settings.CurrentImageSizeTable);
        // The generator takes the whole layout, not only what this pass carried.
        tables_.measurement_areas = settings.MeasurementAreaTable;
        tables_.image_sizes = settings.CurrentImageSizeTable;
    }
    {
        auto lock = settings.Lock();
        for (const auto& [device, offset] : tables_.y_offsets) {
            if (auto existing = settings.YOffsetTable.find(device); existing != settings.YOffsetTable.end()) {
                existing->second = offset;
            }
        }
    }
    // The first walk of a layout with assists halts here, with the own device's values already
    // merged. The areas and the trigger settings below wait for the second walk, when the assists'
    // values are in the tables as well.
    if (has_other_devices_ && !second_pass_) {
        awaits_assists_ = true;
        Finish();
        return;
    }
    bool inMatrix = false;
    {
        auto lock = settings.Lock();
        for (const auto& [device, full] : settings.FullAreaTable) {
            // Unlike the merges above, the subscript creates an active-area entry for a device
            // that has none.
            setting::ActiveAreaSetting& record = settings.ActiveAreaTable[device];
            WriteRegionValues(record, CameraUtility::GetROIValuesByMesausr(full));
            record.mode = 0;
            record.flags.first = false;
        }
        inMatrix = settings.MainEntry.enabled;
    }
    // The combined area is computed after the merge and before the settings lock is taken again.
    // Without other devices the own measured area becomes the main area, and if there is none the
    // earlier main area stays.
    if (has_other_devices_) {
        const auto combined = CameraUtility::CalMultiSensorMainCombinedMeasure();
        auto lock = settings.Lock();
        settings.MainMeasurementArea.second = combined;
    } else {
        auto lock = settings.Lock();
        if (const auto own = settings.MeasurementAreaTable.find(own_device_id_);
            own != settings.MeasurementAreaTable.end()) {
            settings.MainMeasurementArea.second = own->second;
        }
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    std::tie(frame_rate_, trigger_spacing_) = CameraUtility::FixTriggerSettingsByScanMode();
    {
        auto lock = settings.Lock();
        const auto& spacing = settings.PointSpacingTable;
        // With the main entry enabled the own device's spacing counts, otherwise the first one in
        // the table. If nothing is found, point_spacing_ keeps its value. The y offset below is
        // chosen in the same way.
        const auto chosen = inMatrix ? spacing.find(own_device_id_) : spacing.begin();
        if (chosen != spacing.end()) {
            point_spacing_ = chosen->second.spacing;
        }
    }
    {
        auto lock = settings.Lock();
        const auto& offsets = settings.YOffsetTable;
        const auto chosen = inMatrix ? offsets.find(own_device_id_) : offsets.begin();
        if (chosen != offsets.end()) {
            own_y_offset_ = chosen->second;
        }
    }
}

// Hands the results to the generator if one is running. Without one the walk still counts as done,
// as it does in OnDropped.
void SubSamplingGlobalVekVisitor::ApplyInPointCloudGen() {
    if (auto* generator = route::RunningModule<PointCloudGenModule>()) {
        if (generator->x_spacing_ != point_spacing_) {
            generator->x_spacing_ = point_spacing_;
            generator->dirty_ = true;
        }
        if (generator->measurement_area_table_ != tables_.measurement_areas) {
            generator->measurement_area_table_ = tables_.measurement_areas;
        }
        // The area table is replaced as a whole, while the offset is written for the own device
        // alone and the image sizes are merged device by device.
        generator->y_offset_table_[own_device_id_] = own_y_offset_;
        generator->dirty_ = true;
        for (const auto& [device, size] : tables_.image_sizes) {
            generator->image_size_table_[device] = size;
        }
        generator->DirtyUpdate();
    }
    walk_done_ = true;
    Finish();
}

// The notify's name carries the outcome. A halt for the assists is tested first, then a completed
// walk with other devices; a refusal, a failure or a completed walk without other devices gets the
// plain name.
std::shared_ptr<SettingStepNotify> SubSamplingGlobalVekVisitor::MakeReport() const {
    const std::string* name = &route::SubSamplingControl::sub_sampling_vek_notify_name_;
    if (awaits_assists_) {
        name = &route::SubSamplingControl::sub_sampling_need_assist_vek_notify_;
    } else if (walk_done_ && has_other_devices_) {
        // The master and the assists take the new scan speed next.
        name = &CommonNotifyName::need_master_and_assist_adjust_fps_notify_;
    }
    auto notify = std::make_shared<SubSamplingStepNotify>(*name, ControlId());
    notify->sub_sampling = sub_sampling_;
    notify->refused = refused_;
    notify->point_spacing = point_spacing_;
    notify->trigger_spacing = trigger_spacing_;
    notify->frame_rate = frame_rate_;
    return notify;
}

SendSubSamplingResultToFrontend::SendSubSamplingResultToFrontend(
    std::shared_ptr<command::SubSamplingCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// The device models are refreshed before the reply text is built. An empty optional or a filled
// failure text comes from ModelsReplyText and is passed on as it is.
std::optional<std::string> SendSubSamplingResultToFrontend::ComposeResult(std::string& failure) {
    route::RefreshLayoutDeviceModels(scan::ScanCommonGuid::SubSamplingGuid_);
    return route::ModelsReplyText(scan::ScanCommonGuid::SubSamplingGuid_, true, failure);
}

// Puts the run-time id of the request into the reply, so that the receiver can match the two.
std::string SendSubSamplingResultToFrontend::ReplyText(const std::string& result) {
    command::SubSamplingCmd reply(kSubSamplingCmdGuid);
    reply.ret_param_serialize_string = result;
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

// MakeReport writes these names and UpdateControlLogic branches on them, so they have to differ
// from each other and from the shared frame-rate name.
const std::string SubSamplingControl::sub_sampling_vek_notify_name_ = "7F55BD36-F504-4E29-B67D-8F45230F506F";
const std::string SubSamplingControl::sub_sampling_need_assist_vek_notify_ =
    "8205F4AF-C2C4-4309-AF81-DDD663ABEC73";

SubSamplingControl::SubSamplingControl(SensorLayoutInfoType layout) : RunTimeControlBase(std::move(layout)) {}

// The state is copied from the request because the second walk needs it again. The control id
// given to the visitor comes back in its report and is what IsOwnReport compares.
void SubSamplingControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::SubSamplingCmd>(command);
    if (!request_) {
        FailControl("the request is not a sub-sampling command");
        return;
    }
    sub_sampling_ = request_->sub_sampling_state;
    PostVisitor(std::make_shared<SubSamplingGlobalVekVisitor>(has_assist_sensors, sub_sampling_,
                                                              control_run_time_guid));
    AwaitOwnReport();
}

// Accepts a report of the right type and control id while the control is working and no answers
// are being collected, so a late or foreign report cannot start a step twice. The step pointer may
// be null when the result is false.
bool SubSamplingControl::IsOwnReport(const IStateNotify& notify, const SubSamplingStepNotify*& step) const {
    step = dynamic_cast<const SubSamplingStepNotify*>(&notify);
    return step != nullptr && step->control_id == control_run_time_guid && !forward_answers_.Running() &&
           GetStage() == Stage::Working;
}

void SubSamplingControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const std::string& name = notify->GetNotifyName();
    const SubSamplingStepNotify* step = nullptr;
    if (name == sub_sampling_vek_notify_name_ || name == sub_sampling_need_assist_vek_notify_ ||
        name == CommonNotifyName::need_master_and_assist_adjust_fps_notify_) {
        if (!IsOwnReport(*notify, step)) {
            return;
        }
        // The wait ends before the branch is chosen, because the forwarding steps start a new one.
        // The failure text is tested ahead of the name, since a failed walk also carries one of
        // these names.
        StopOwnWait();
        if (!step->failure.empty()) {
            FailControl(step->failure);
        } else if (name == sub_sampling_vek_notify_name_) {
            ToFinishControlLogic();
        } else if (!has_assist_sensors) {
            FailControl("the sub-sampling walk asked for assist sensors this layout does not have");
        } else if (name == sub_sampling_need_assist_vek_notify_) {
            ForwardState(*step);
        } else {
            ForwardScanSpeed(*step);
        }
    } else if (name == CommonNotifyName::backend_request_notify_ && forward_answers_.Running()) {
        // An empty result means the notify is not an answer that counts here, and the wait simply
        // goes on.
        const std::optional<ControlAnswer> answer = forward_answers_.Take(*notify);
        if (!answer) {
            return;
        }
        // Assist answers are kept by device for RunSecondPass. Answers from elsewhere count
        // towards completion but their content is not stored.
        if (answer->from == ControlAnswer::From::Assist) {
            assist_results_[answer->device_id] = answer->extension;
        }
        if (forward_answers_.Complete()) {
            forward_answers_.Stop();
            StopOwnWait();
            OnAnswersComplete();
        }
    }
}

// Sends the assists the new state and the spacing chosen in the core. Their answers are what the
// second walk is built from, so results left from before are cleared first.
void SubSamplingControl::ForwardState(const SubSamplingStepNotify& step) {
    auto assist = MakeCommandAs<command::SubSamplingForAssistCmd>(kSubSamplingForAssistGuid);
    if (!assist) {
        FailControl("the sub-sampling state cannot be forwarded");
        return;
    }
    assist->run_time_guid = control_run_time_guid;
    assist->sub_sampling_state = step.sub_sampling;
    assist->cur_spacing = step.point_spacing;
    assist_results_.clear();
    // Exactly one of the two pending flags is set, and before sending, because OnAnswersComplete
    // may run within this same call and uses them to choose the next step.
    assist_pass_pending_ = true;
    frame_rate_adjust_pending_ = false;
    const std::string text = CommandToText(*assist);
    if (text.empty()) {
        FailControl("the sub-sampling state cannot be written for the assist sensors");
        return;
    }
    forward_answers_.Begin(control_run_time_guid, layout, true, false);
    forward_answers_.Send(text);
    // If nothing is outstanding after sending, no further answer would move the control on, so
    // completion is handled at once instead of waiting.
    if (forward_answers_.Complete()) {
        forward_answers_.Stop();
        OnAnswersComplete();
        return;
    }
    StartOwnWait();
}

// Sends the trigger distance and the frame rate that the completed walk worked out. Both texts are
// built and checked before the first is sent, so a text that cannot be written leaves nothing half
// sent.
void SubSamplingControl::ForwardScanSpeed(const SubSamplingStepNotify& step) {
    // The frame rate command carries a whole number. When none can be had from the report, the
    // control fails before anything is sent.
    const std::optional<std::uint32_t> rate = WholeFrameRate(step.frame_rate);
    if (!rate) {
        FailControl("no frame rate follows for the assist sensors");
        return;
    }
    command::MasterSetTriggerDistanceCmd distance;
    distance.run_time_guid = control_run_time_guid;
    distance.trigger_distance = static_cast<std::uint32_t>(step.trigger_spacing);
    command::AssistSensorFpsCmd fps(kAssistSensorFpsGuid);
    fps.run_time_guid = control_run_time_guid;
    fps.fps = *rate;
    const std::string distanceText = CommandToText(distance);
    const std::string fpsText = CommandToText(fps);
    if (distanceText.empty() || fpsText.empty()) {
        FailControl("the scan speed cannot be written for the master and the assist sensors");
        return;
    }
    frame_rate_adjust_pending_ = true;
    assist_pass_pending_ = false;
    // Both commands are sent under one collection, so the control completes when the answers to
    // the pair are in.
    forward_answers_.Begin(control_run_time_guid, layout, true, true);
    forward_answers_.Send(distanceText);
    forward_answers_.Send(fpsText);
    if (forward_answers_.Complete()) {
        forward_answers_.Stop();
        OnAnswersComplete();
        return;
    }
    StartOwnWait();
}

// After the state was forwarded the answers lead to the second walk; after the scan speed they
// finish the control. The flag is cleared before the step runs, so a repeated call does nothing.
void SubSamplingControl::OnAnswersComplete() {
    if (assist_pass_pending_) {
        assist_pass_pending_ = false;
        RunSecondPass();
        return;
    }
    if (frame_rate_adjust_pending_) {
        frame_rate_adjust_pending_ = false;
        ToFinishControlLogic();
    }
}

// Turns the stored answers into tables and posts the second walk with them. One unusable answer
// fails the whole control, and no walk is posted with the partly filled tables.
void SubSamplingControl::RunSecondPass() {
    SubSamplingDeviceTables tables;
    for (const auto& [device, result] : assist_results_) {
        std::string failure;
        if (!ReadSubSamplingAssistResult(device, result, tables, failure)) {
            FailControl(failure);
            return;
        }
    }
    PostVisitor(std::make_shared<SubSamplingGlobalVekVisitor>(has_assist_sensors, sub_sampling_,
                                                              control_run_time_guid, std::move(tables)));
    AwaitOwnReport();
}

// Names whoever is still awaited: the devices that have not answered while answers are being
// collected, otherwise the modules of the walk.
std::string SubSamplingControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent()
                                      : "the modules applying the sub-sampling setting";
}

// Without a valid request there is no command to reply to, so an error is sent instead. Otherwise
// a visitor composes the reply, for a refused switch too, whose models are unchanged.
void SubSamplingControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a sub-sampling command");
        return;
    }
    PostVisitor(std::make_shared<SendSubSamplingResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
