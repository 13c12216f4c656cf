#include "Quorvane/project/AssistantProject.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/scan/ScanParameterManager.h"

#include <cmath>
#include <limits>

namespace Quorvane {

namespace {

constexpr double kSmallestResolution = 2.220446049250313e-16;
constexpr double kResolutionInstead = 0.001;

// A distance in encoder quarter counts or a delay; a value that is not a
// finite count in range is 0.
std::uint64_t TruncatedCount(double value) {
    if (!std::isfinite(value) || value < 0.0 || value >= 18446744073709551616.0) {
        return 0;
    }
    return static_cast<std::uint64_t>(value);
}

// The value of the trigger source in use: frame rate, or the spacing of the
// source that triggers by distance.
double TriggerValue(const setting::TriggerSourceSetting& trigger) {
    switch (trigger.source.triggerSource) {
        case 0:
            return trigger.time.frameRate.value;
        case 1:
            return trigger.encoder.spacing.value;
        case 2:
            return trigger.external.ySpacing.value;
        default:
            return trigger.software.ySpacing.value;
    }
}

void WriteTriple(Json::Value& value, const char* name,
                 const std::array<setting::ActiveAreaSetting::Entry, 3>& triple) {
    const std::string key(name);
    value[key + "_value"] = static_cast<float>(triple[0].second);
    value[key + "_min_value"] = static_cast<float>(triple[1].second);
    value[key + "_max_value"] = static_cast<float>(triple[2].second);
}

// The per-device groups, in order; false at the first group without an entry.
bool WriteDeviceGroups(const setting::CoreSettingManager& core, const std::string& id, Json::Value& value) {
    const auto exposure = core.ExposureSettingTable.find(id);
    if (exposure == core.ExposureSettingTable.end()) {
        return false;
    }
    Json::Value& exposureJson = value["exposure_setting"];
    exposureJson["exposure_mode"] = exposure->second.mode;
    exposureJson["exposure_single_value"] = std::get<0>(exposure->second.single);
    const std::pair<bool, std::int32_t>* slots[] = {&exposure->second.exposure1, &exposure->second.exposure2,
                                                    &exposure->second.exposure3, &exposure->second.exposure4,
                                                    &exposure->second.exposure5};
    for (std::size_t slot = 0; slot < 5; ++slot) {
        Json::Value& entry = exposureJson["exposure_multi"]["exposure" + std::to_string(slot + 1)];
        entry["active"] = slots[slot]->first;
        entry["value"] = slots[slot]->second;
    }

    const auto area = core.ActiveAreaTable.find(id);
    if (area == core.ActiveAreaTable.end()) {
        return false;
    }
    Json::Value& areaJson = value["active_area"];
    areaJson["valid"] = area->second.flags.first;
    using Triple = setting::ActiveAreaSetting::Triple;
    WriteTriple(areaJson, "x", area->second.triples[Triple::XExtent]);
    WriteTriple(areaJson, "range", area->second.triples[Triple::ZRange]);
    WriteTriple(areaJson, "x_start", area->second.triples[Triple::XStart]);
    WriteTriple(areaJson, "z_start", area->second.triples[Triple::ZStart]);

    const auto advanced = core.AdvanceMaterialSettingTable.find(id);
    if (advanced == core.AdvanceMaterialSettingTable.end()) {
        return false;
    }
    Json::Value& advancedJson = value["advanced_setting"];
    advancedJson["material_type"] = advanced->second.material;
    advancedJson["spot_threshold"] = advanced->second.spotThreshold;
    advancedJson["spot_width_max"] = advanced->second.spotWidthMax;
    advancedJson["spot_selection"] = advanced->second.spotSelection;
    advancedJson["camera_gain_analog"] = advanced->second.analog;
    advancedJson["camera_gain_digital"] = advanced->second.digital;
    advancedJson["dynamic_exposure_sensitivity"] = advanced->second.sensitivity;
    advancedJson["dynamic_exposure_threshold"] = advanced->second.threshold;
    advancedJson["spot_width_min"] = advanced->second.spotWidthMin;

    const auto spacing = core.PointSpacingTable.find(id);
    if (spacing == core.PointSpacingTable.end()) {
        return false;
    }
    value["point_spacing"] = spacing->second.spacing;

    const auto subSampling = core.SubSamplingTable.find(id);
    if (subSampling == core.SubSamplingTable.end()) {
        return false;
    }
    value["sub_sampling"] = subSampling->second.enabled;

    const auto matrix = core.MatrixEditTable.find(id);
    if (matrix == core.MatrixEditTable.end()) {
        return false;
    }
    Json::Value& matrixJson = value["matrix_edit_setting"];
    matrixJson["is_enabled"] = matrix->second.enabled;
    matrixJson["row_index"] = matrix->second.row_index;
    matrixJson["column_index"] = matrix->second.column_index;
    matrixJson["is_reversed"] = matrix->second.reversed;
    matrixJson["bank"] = matrix->second.master_id;

    const auto alignment = core.SensorTransformationTable.find(id);
    if (alignment == core.SensorTransformationTable.end()) {
        return false;
    }
    const char* const axes[] = {"x_trans", "y_trans", "z_trans", "x_angle", "y_angle", "z_angle"};
    for (std::size_t axis = 0; axis < 6; ++axis) {
        value["alignment"][axes[axis]] = alignment->second[axis];
    }

    const auto gain = core.GainSettingTable.find(id);
    if (gain == core.GainSettingTable.end()) {
        return false;
    }
    value["gain_setting"]["current_gain"] = gain->second.value;
    value["gain_setting"]["gain_min"] = gain->second.min;
    value["gain_setting"]["gain_max"] = gain->second.max;
    value["is_brightness_collect"] = core.CollectIntensity;

    const auto laser = core.LaserSettingTable.find(id);
    if (laser == core.LaserSettingTable.end()) {
        return false;
    }
    value["laser_setting"]["laser_mode"] = laser->second.laserMode;
    value["laser_setting"]["laser_power"] = laser->second.laserPower;
    return true;
}

}  // namespace

bool MasterProject::ConvertToJsonValue(Json::Value& value) const {
    CameraUtility::CalMulSensorMasterTriggerInfo();
    {
        auto& coreSettings = setting::CoreSettingManager::Instance();
        const auto lock = coreSettings.Lock();
        Json::Value& group = value["group_info"];
        group["min_trigger_space"] = static_cast<Json::UInt64>(coreSettings.MinTriggerSpace);
        for (const auto& [number, delay] : coreSettings.MasterGroupList) {
            Json::Value entry(Json::objectValue);
            entry["num"] = number;
            entry["delay_time"] = static_cast<Json::UInt64>(delay);
            group["groups"].append(std::move(entry));
        }
    }
    double resolution = CameraUtility::GetCurUsedMotionCalibrationParam().resolution.value;
    if (std::fabs(resolution) <= kSmallestResolution) {
        resolution = kResolutionInstead;
    }
    const setting::TriggerSourceSetting trigger = CameraUtility::GetTriSourceSettingInfo();
    const std::uint64_t space = CameraUtility::CalcTriggerSpaceByTriggerMode();
    bool gate = trigger.time.gate;
    if (!gate) {
        auto& core = setting::CoreSettingManager::Instance();
        const auto lock = core.Lock();
        gate = trigger.encoder.gate ||
               (core.ScanModel == 2 && core.SurfaceGen.mode == 2 && core.SurfaceGen.startStopControl == 1);
    }
    const float reverseQuarters = trigger.encoder.reverseDistance.value * 4.0f;
    const std::uint64_t reverse = TruncatedCount(static_cast<double>(reverseQuarters) / resolution);
    const std::uint64_t delay =
        trigger.external.delayUnit != 0
            ? TruncatedCount(static_cast<double>(trigger.external.delay.value * 4.0f) / resolution)
            : TruncatedCount(trigger.external.delay.value);

    Json::Value& info = value["trigger_info"];
    info["trigger_src_mode"] = trigger.source.triggerSource;
    info["trigger_space"] = static_cast<Json::UInt64>(space);
    info["gate_enable"] = gate;
    info["encoder_trigger_trace_mode"] = trigger.encoder.traceMode;
    info["encoder_trigger_reverse_dist"] = static_cast<Json::UInt64>(reverse);
    info["external_trigger_unit_type"] = trigger.external.delayUnit;
    info["external_trigger_delay"] = static_cast<Json::UInt64>(delay);
    return true;
}

bool MasterProject::ConvertFromJsonValue(const Json::Value& value) {
    return value.isObject() && value.isMember("play_state");
}

bool AssistantInfo::ConvertToJsonValue(Json::Value& value) const {
    auto& core = setting::CoreSettingManager::Instance();
    const std::string active = core.ActiveDevice();
    const auto lock = core.Lock();
    value["device_id"] = device_id;
    value["is_main_sensor"] = is_main_sensor;
    value["scan_model"] = core.ScanModel;
    value["trigger_source"]["source"] = core.TriggerSource.source.triggerSource;
    value["trigger_source"]["value"] = TriggerValue(core.TriggerSource);
    value["sample_method"] = core.SampleMethod;
    value["active_device_id"] = active;
    WriteDeviceGroups(core, device_id, value);
    return true;
}

bool AssistantInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (value.isObject() && value["device_id"].isString()) {
        device_id = value["device_id"].asString();
    }
    return false;
}

bool AssistantList::FlushDeviceList() {
    assistants_.clear();
    auto& core = setting::CoreSettingManager::Instance();
    const auto lock = core.Lock();
    for (const auto& [id, entry] : core.DataSourceLayout) {
        if (entry.enabled) {
            auto info = std::make_shared<AssistantInfo>();
            info->device_id = id;
            assistants_.emplace(id, std::move(info));
        }
    }
    return true;
}

bool AssistantList::ConvertToJsonValue(Json::Value& value) const {
    for (const auto& entry : assistants_) {
        if (entry.second->is_main_sensor) {
            continue;
        }
        Json::Value info(Json::objectValue);
        if (!entry.second->ConvertToJsonValue(info)) {
            return false;
        }
        value["assist_sensor"].append(std::move(info));
    }
    return true;
}

void AssistantProject::OnStartUp() {
    assistant_list_ = std::make_shared<AssistantList>();
    master_ = std::make_shared<MasterProject>();
}

void AssistantProject::OnShutDown() {
    assistant_list_.reset();
}

bool AssistantProject::FlushProject() {
    current_job_ = job::JobManager::Instance().GetDefaultJob();
    if (!assistant_list_->FlushDeviceList()) {
        return false;
    }
    project::GlobalParameterManager::Instance().UpdateSettingToParameter();
    return true;
}

bool AssistantProject::ConvertToJsonValue(Json::Value& value) const {
    const auto job = current_job_.lock();
    if (!job) {
        return false;
    }
    scan::ScanParameterManager::Instance().UpdateSettingToParameter(job->GetGuid());
    Json::Value& devices = value["devices"];
    // An empty list, never null: assists read a missing list as a broken command.
    devices["assist_sensor"] = Json::Value(Json::arrayValue);
    if (!master_->ConvertToJsonValue(devices["master"])) {
        return false;
    }
    return assistant_list_->ConvertToJsonValue(devices);
}

}  // namespace Quorvane
