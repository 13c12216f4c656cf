/*
 * Moves the application-wide settings kept by APPSettingManager to and from JSON, one model per
 * group. On saving, the manager has its models fill an element and appends it to "list"; on
 * loading, it reads an element's GUID, looks up the model and hands the element over. A model
 * holds only its GUID: the values live in APPSettingManager and are read and written under its
 * lock. OnStartUp has to come before a load or save, since an empty table saves nothing and
 * recognises no GUID.
 */
#include "Quorvane/parameter/GlobalAppParameterManager.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/JsonMember.h"

#include <json/value.h>

namespace Quorvane {

const std::string GlobalAppParameterModelCommonGuid::layout_parameter_guid_ =
    "0B523227-910C-4B98-A736-BBC1E5E12EA4";

// Pure virtual in the class yet defined here, so derived writers can call it by its qualified name
// to store the GUID that a later load needs to find the model.
bool GlobalAppParameterModel::ConvertSettingToJson(Json::Value& group) const {
    group["guid"] = guid_;
    return true;
}

bool GlobalAppParameterModel::ConvertJsonToSetting(const Json::Value&) {
    return true;
}

std::pair<bool, std::string> GlobalAppParameterModel::GetGuidByJson(const Json::Value& group) {
    return parameter::TextMember(group, "guid");
}

// Without assist sensors or data ports, the keys "assist_sensor" and "accelerator_data_port" are
// not created, because only the loop bodies touch them; the reader accepts both absences.
bool LayoutParameterModel::ConvertSettingToJson(Json::Value& group) const {
    GlobalAppParameterModel::ConvertSettingToJson(group);
    auto& settings = APPSettingManager::Instance();
    auto lock = settings.Lock();
    const auto& record = settings.sensor_layout_;
    Json::Value& layout = group["sensor_layout"];
    layout["main_sensor"] = record.main_sensor;
    layout["main_sensor_id"] = record.main_sensor_id;
    layout["row_index"] = record.main_sensor_row_index;
    layout["column_index"] = record.main_sensor_column_index;
    layout["master_id"] = record.main_sensor_master_id;
    for (const auto& [id, assist] : record.assist_sensors) {
        Json::Value entry;
        entry["sensor_id"] = id;
        entry["enable"] = assist.enable;
        entry["row_index"] = assist.row_index;
        entry["column_index"] = assist.column_index;
        entry["master_id"] = assist.master_id;
        layout["assist_sensor"].append(entry);
    }
    layout["master_info"]["existed"] = record.master_existed;
    layout["master_info"]["device_id"] = record.master_device_id;
    Json::Value& accelerator = layout["accelerator"];
    accelerator["is_accelerator_joined"] = record.accelerator_joined;
    accelerator["accelerator_ip"] = record.accelerator_ip;
    accelerator["sensor_ip"] = record.sensor_ip;
    for (const auto& port : record.accelerator_data_ports) {
        accelerator["accelerator_data_port"].append(port);
    }
    return true;
}

// Assigns field by field, so whatever was stored before a false return or a JSON error stays
// stored. The const operator[] gives a null value for a missing member: without "sensor_layout"
// the main sensor becomes false with an empty id and zero indexes, and the accelerator counts as
// not joined.
bool LayoutParameterModel::ConvertJsonToSetting(const Json::Value& group) {
    GlobalAppParameterModel::ConvertJsonToSetting(group);
    auto& settings = APPSettingManager::Instance();
    auto lock = settings.Lock();
    auto& record = settings.sensor_layout_;
    const Json::Value& layout = group["sensor_layout"];
    record.main_sensor = layout["main_sensor"].asBool();
    record.main_sensor_id = layout["main_sensor_id"].asString();
    record.main_sensor_row_index = layout["row_index"].asUInt();
    record.main_sensor_column_index = layout["column_index"].asUInt();
    record.main_sensor_master_id = layout["master_id"].asUInt();
    // Absence leaves the assist sensors as they are; a member that is not an array refuses the
    // group, and the manager then stops its list.
    if (layout.isMember("assist_sensor")) {
        if (!layout["assist_sensor"].isArray()) {
            return false;
        }
        for (const Json::Value& entry : layout["assist_sensor"]) {
            const std::string id = entry["sensor_id"].asString();
            // Finds or creates the record of this id, so a known id is updated in place.
            auto& assist = record.assist_sensors[id];
            assist.enable = entry["enable"].asBool();
            assist.row_index = entry["row_index"].asUInt();
            assist.column_index = entry["column_index"].asUInt();
            assist.master_id = entry["master_id"].asUInt();
            settings.assist_sensor_order_.push_back(id);
        }
    }
    if (layout.isMember("master_info")) {
        record.master_existed = layout["master_info"]["existed"].asBool();
        record.master_device_id = layout["master_info"]["device_id"].asString();
        // A second copy outside the layout record, which has to change together with
        // master_device_id.
        settings.master_sensor_id_ = record.master_device_id;
    }
    if (!layout.isMember("accelerator")) {
        // Only the flag is cleared; the addresses and ports keep their earlier values.
        record.accelerator_joined = false;
        return true;
    }
    const Json::Value& accelerator = layout["accelerator"];
    record.accelerator_joined = accelerator["is_accelerator_joined"].asBool();
    record.accelerator_ip = accelerator["accelerator_ip"].asString();
    record.sensor_ip = accelerator["sensor_ip"].asString();
    // A missing port list is a null value, which iterates zero times.
    for (const Json::Value& port : accelerator["accelerator_data_port"]) {
        record.accelerator_data_ports.push_back(port.asString());
    }
    return true;
}

bool GlobalMotionCalibrationModel::ConvertSettingToJson(Json::Value& group) const {
    const bool result = GlobalAppParameterModel::ConvertSettingToJson(group);
    auto& settings = APPSettingManager::Instance();
    auto lock = settings.Lock();
    const auto& motion = settings.motion_calibration_;
    Json::Value& resolution = group["encoder_info"]["resolution"];
    resolution["cur_value"] = motion.encoder_resolution;
    resolution["min_value"] = motion.encoder_resolution_min;
    resolution["max_value"] = motion.encoder_resolution_max;
    group["encoder_info"]["hz"]["value"] = motion.encoder_frequency;
    Json::Value& speed = group["motion_speed"];
    speed["cur_value"] = motion.motion_speed;
    speed["min_value"] = motion.motion_speed_min;
    speed["max_value"] = motion.motion_speed_max;
    return result;
}

bool GlobalMotionCalibrationModel::ConvertJsonToSetting(const Json::Value& group) {
    GlobalAppParameterModel::ConvertJsonToSetting(group);
    // Checked before the settings are touched, so a group lacking either section changes nothing.
    // Members missing inside a section are not refused: they read as null and become 0.
    if (!group.isMember("encoder_info") || !group.isMember("motion_speed")) {
        return false;
    }
    auto& settings = APPSettingManager::Instance();
    auto lock = settings.Lock();
    auto& motion = settings.motion_calibration_;
    const Json::Value& resolution = group["encoder_info"]["resolution"];
    motion.encoder_resolution = resolution["cur_value"].asDouble();
    motion.encoder_resolution_min = resolution["min_value"].asDouble();
    motion.encoder_resolution_max = resolution["max_value"].asDouble();
    motion.encoder_frequency = group["encoder_info"]["hz"]["value"].asUInt();
    const Json::Value& speed = group["motion_speed"];
    motion.motion_speed = speed["cur_value"].asDouble();
    motion.motion_speed_min = speed["min_value"].asDouble();
    motion.motion_speed_max = speed["max_value"].asDouble();
    return true;
}

void GlobalAppParameterManager::OnStartUp() {
    const std::string& guid = GlobalAppParameterModelCommonGuid::layout_parameter_guid_;
    models_[guid] = std::make_shared<LayoutParameterModel>(guid);
}

void GlobalAppParameterManager::OnShutDown() {
    models_.clear();
}

// Matches the GUID text exactly, letter case included; null means that no model has it.
std::shared_ptr<GlobalAppParameterModel> GlobalAppParameterManager::GetParameterModelByGuid(
    const std::string& guid) const {
    const auto found = models_.find(guid);
    return found == models_.end() ? nullptr : found->second;
}

// A missing "list" means no iterations and still true, while an element without "guid" raises a
// JSON error.
bool GlobalAppParameterManager::ConvertJsonToSetting(const Json::Value& group) {
    for (const Json::Value& element : group["list"]) {
        const std::string guid = parameter::RequireTextMember(element, "guid");
        auto model = GetParameterModelByGuid(guid);
        // An unknown group or one its model refuses ends the list; the load
        // goes on all the same.
        if (!model || !model->ConvertJsonToSetting(element)) {
            break;
        }
    }
    return true;
}

// Elements come out in the hash table's unspecified order. One is appended only after its model
// has reported success; a failing model ends the list without changing the result.
bool GlobalAppParameterManager::ConvertSettingToJson(Json::Value& group) const {
    for (const auto& [guid, model] : models_) {
        Json::Value element;
        if (!model->ConvertSettingToJson(element)) {
            break;
        }
        group["list"].append(element);
    }
    return true;
}

}  // namespace Quorvane
