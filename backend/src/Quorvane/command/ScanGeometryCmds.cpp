/*
 * Moves the scan geometry commands between JSON and their fields: region of interest, alignment,
 * transform, motion calibration, matrix edit and the parameter sync between sensors. Reading
 * starts with the base envelope and goes on to the command's own keys; a false result means that
 * the envelope or something required was not there. Several commands read one set of keys and
 * write another, because request and reply differ, while some of the ForAssist commands write the
 * same keys they read. The sync command also parses a project text and picks out the entry of its
 * own sensor.
 */
#include "Quorvane/command/ScanGeometryCmds.h"

#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/utility/JsonText.h"

#include <algorithm>

namespace Quorvane::command {

using reader::CarriesAll;
using reader::Read;
using reader::ReadIfCarried;
using reader::ReadOrZero;
using reader::ReadReal32OrZero;
using reader::ReadRequired;
using reader::ReadRequiredScalarText;
using reader::ReadScalarTextOrEmpty;
using reader::Write;

namespace {

// The position is the contract: values[i] travels under key i, in groups of current, minimum and
// maximum, so values[4] is measurement_range_min_value. Reading and writing share the table, so a
// reordering would still round-trip here while the other side receives the numbers under the wrong
// names.
constexpr const char* kRoiValueKeys[12] = {
    "x_field_view_cur_value",      "x_field_view_min_value",      "x_field_view_max_value",
    "measurement_range_cur_value", "measurement_range_min_value", "measurement_range_max_value",
    "x_start_cur_value",           "x_start_min_value",           "x_start_max_value",
    "z_start_cur_value",           "z_start_min_value",           "z_start_max_value"};

// Same grouping as the table above, but the first two groups have other names. Both sets travel in
// an object called "roi_values", so the tables must not be exchanged.
constexpr const char* kRoiForCancelKeys[12] = {"x_range_cur_value", "x_range_min_value", "x_range_max_value",
                                               "z_range_cur_value", "z_range_min_value", "z_range_max_value",
                                               "x_start_cur_value", "x_start_min_value", "x_start_max_value",
                                               "z_start_cur_value", "z_start_min_value", "z_start_max_value"};

// Used for reading only, by AssistSensorScanSettings::ReadFrom. Index 3, for example, fills
// active_area[3] from "range_value".
constexpr const char* kActiveAreaKeys[12] = {"x_value",       "x_min_value",       "x_max_value",
                                             "range_value",   "range_min_value",   "range_max_value",
                                             "x_start_value", "x_start_min_value", "x_start_max_value",
                                             "z_start_value", "z_start_min_value", "z_start_max_value"};

// Up to six reals of a "transform" array, the rest keeping their values.
template <class ReadOne>
void ReadTransform(const Json::Value& object, std::array<double, 6>& transform, ReadOne readOne) {
    const Json::Value& values = reader::Array(object, "transform");
    // The cap keeps a longer array from writing past the six slots: of eight elements the last two
    // are ignored, and with four elements slots 4 and 5 stay as they were. The template argument
    // is spelled out because size() is unsigned and 6 is an int.
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(values.size(), 6);
    for (Json::ArrayIndex index = 0; index < count; ++index) {
        transform[index] = readOne(values[index]);
    }
}

// Writes all six numbers in slot order, the order ReadTransform expects.
Json::Value TransformToJson(const std::array<double, 6>& transform) {
    Json::Value values(Json::arrayValue);
    for (const double number : transform) {
        values.append(number);
    }
    return values;
}

// Shared by the elements of the ROI command's sensor list and the "alignment" object of a project
// entry, so a key changed here changes both formats.
void ReadAlignment(const Json::Value& object, SensorAlignment& alignment) {
    ReadOrZero(object, "x_trans", alignment.x_trans);
    ReadOrZero(object, "y_trans", alignment.y_trans);
    ReadOrZero(object, "z_trans", alignment.z_trans);
    ReadOrZero(object, "x_angle", alignment.x_angle);
    ReadOrZero(object, "y_angle", alignment.y_angle);
    ReadOrZero(object, "z_angle", alignment.z_angle);
}

// An element of a per-sensor list names its sensor by a text "device_id".
std::string ElementDeviceId(const Json::Value& element) {
    if (!element.isObject()) {
        reader::Refuse("device_id", "belongs to an element that is not an object");
    }
    std::string id;
    ReadScalarTextOrEmpty(element, "device_id", id);
    return id;
}

}  // namespace

// Walks the key table, so a key that is absent does not stop the others from being read.
void RoiValues::ReadFrom(const Json::Value& object) {
    for (std::size_t index = 0; index < values.size(); ++index) {
        ReadOrZero(object, kRoiValueKeys[index], values[index]);
    }
}

Json::Value RoiValues::ToJson() const {
    Json::Value object(Json::objectValue);
    for (std::size_t index = 0; index < values.size(); ++index) {
        object[kRoiValueKeys[index]] = Write(values[index]);
    }
    return object;
}

// The validity flag sits beside the nested "roi_values" object, not in it, and ToJson writes the
// same two levels.
void RoiForCancel::ReadFrom(const Json::Value& object) {
    ReadOrZero(object, "roi_is_valid", roi_is_valid);
    const Json::Value& roi = reader::CarriedObject(object, "roi_values");
    for (std::size_t index = 0; index < values.size(); ++index) {
        ReadOrZero(roi, kRoiForCancelKeys[index], values[index]);
    }
}

Json::Value RoiForCancel::ToJson() const {
    Json::Value roi(Json::objectValue);
    for (std::size_t index = 0; index < values.size(); ++index) {
        roi[kRoiForCancelKeys[index]] = values[index];
    }
    Json::Value object(Json::objectValue);
    object["roi_is_valid"] = roi_is_valid;
    object["roi_values"] = roi;
    return object;
}

ScanROICmd::ScanROICmd(const std::string& guidText)
    : DataCommand(guidText, "ScanROICmd", "ScanROICmd!", 33) {}

// The reply carries only the result text; the operation type and ROI values of the request are not
// sent back.
bool ScanROICmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", ret_param_serialize_string);
}

bool ScanROICmd::ConvertFromJsonValue(const Json::Value& value) {
    // Both keys are checked before either is read, so a message lacking one leaves the operation
    // type and ROI values as they were.
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"roi_operation_type", "roi_values"})) {
        return false;
    }
    Read(value["roi_operation_type"], "roi_operation_type", roi_operation_type);
    roi_values.ReadFrom(reader::Object(value, "roi_values"));
    return true;
}

ScanROIForAssistCmd::ScanROIForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanROIForAssistCmd", "ScanROIForAssistCmd!", 33) {}

// Writes the full set of keys that ConvertFromJsonValue demands, so one added or dropped here has
// to change there too.
bool ScanROIForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["loop_count"] = Write(loop_count);
    value["active_device_id"] = active_device_id;
    value["roi_operation_type"] = Write(roi_operation_type);
    value["roi_values"] = roi_values.ToJson();
    value["is_sub_sampling"] = is_sub_sampling;
    value["init_point_space"] = init_point_space;
    value["cur_point_space"] = cur_point_space;
    // Appending to a null value turns it into an array, so the first sensor creates the list. The
    // reader accepts null as well as an array.
    Json::Value sensors;  // null when the map is empty
    for (const auto& [deviceId, offsets] : alignment) {
        Json::Value entry(Json::objectValue);
        entry["device_id"] = deviceId;
        entry["x_trans"] = offsets.x_trans;
        entry["y_trans"] = offsets.y_trans;
        entry["z_trans"] = offsets.z_trans;
        entry["x_angle"] = offsets.x_angle;
        entry["y_angle"] = offsets.y_angle;
        entry["z_angle"] = offsets.z_angle;
        sensors.append(entry);
    }
    value["alignment"] = sensors;
    value["roi_for_cancel"] = roi_for_cancel.ToJson();
    return true;
}

bool ScanROIForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    // The checks run left to right and store as they go. When a later key is missing the method
    // returns false, but the fields already read keep their new values, so the object should be
    // used only after a true result.
    if (!Command::ConvertFromJsonValue(value) || !ReadRequired(value, "loop_count", loop_count) ||
        !ReadRequiredScalarText(value, "active_device_id", active_device_id) ||
        !ReadRequired(value, "roi_operation_type", roi_operation_type) ||
        !reader::Carries(value, "roi_values")) {
        return false;
    }
    roi_values.ReadFrom(reader::Object(value, "roi_values"));
    // "alignment" is tested with isMember because the key has to exist but may be null; the other
    // keys go through the reader's own checks.
    if (!ReadRequired(value, "is_sub_sampling", is_sub_sampling) ||
        !ReadRequired(value, "init_point_space", init_point_space) ||
        !ReadRequired(value, "cur_point_space", cur_point_space) ||
        !value.isMember("alignment")) {  // an empty map travels as null
        return false;
    }
    // The list is collected in a local map and then replaces the held one. Sensors from an earlier
    // message therefore do not linger, and a null list empties the map.
    std::map<std::string, SensorAlignment> sensors;
    if (!value["alignment"].isNull()) {
        for (const auto& element : reader::Array(value, "alignment")) {
            SensorAlignment offsets;
            ReadAlignment(element, offsets);
            sensors[ElementDeviceId(element)] = offsets;  // a later entry of one sensor wins
        }
    }
    alignment = std::move(sensors);
    // Checked last, so by this point the alignment has already been replaced, even if the method
    // now returns false.
    if (!reader::Carries(value, "roi_for_cancel")) {
        return false;
    }
    roi_for_cancel.ReadFrom(reader::Object(value, "roi_for_cancel"));
    return true;
}

ScanAlignmentCmd::ScanAlignmentCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanAlignmentCmd", "ScanAlignmentCmd!", 26) {}

bool ScanAlignmentCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["is_end"] = is_end;
    // The notification goes into the reply in both cases, whether the alignment is still running
    // or has ended.
    Json::Value notify(Json::objectValue);
    align_notify_msg.ConvertToJsonValue(notify);
    value["align_notify_msg"] = notify;
    // A reply carries either the progress of a multi-row alignment or its
    // final parameters.
    if (is_end) {
        // The member that took the request's text also supplies the final parameters, but under
        // another key: it is read from "parameter_serialize_string" and written as
        // "ret_param_serialize_string".
        value["ret_param_serialize_string"] = parameter_serialize_string;
    } else {
        value["total_rows"] = Write(total_rows);
        value["cur_row"] = Write(cur_row);
    }
    return true;
}

bool ScanAlignmentCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    // A cancel arrives while an alignment runs and carries nothing else.
    if (reader::Carries(value, "cancel_moving_align_vek")) {
        Read(value["cancel_moving_align_vek"], "cancel_moving_align_vek", cancel_moving_align_vek);
        return true;
    }
    ReadScalarTextOrEmpty(value, "parameter_serialize_string", parameter_serialize_string);
    return true;
}

ScanAlignmentForAssistCmd::ScanAlignmentForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanAlignmentForAssistCmd", "ScanAlignmentForAssistCmd!", 26) {}

bool ScanAlignmentForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["action"] = Write(action);
    // With no calibration the key is left out altogether, unlike the ROI command's "alignment",
    // which is written as null. The reader treats "cal_params" as optional to match.
    if (!cal_params.empty()) {
        Json::Value sensors(Json::arrayValue);
        for (const auto& [deviceId, calibration] : cal_params) {
            Json::Value entry(Json::objectValue);
            entry["device_id"] = deviceId;
            entry["y_angle"] = calibration.y_angle;
            entry["x_trans"] = calibration.x_trans;
            entry["z_trans"] = calibration.z_trans;
            sensors.append(entry);
        }
        value["cal_params"] = sensors;
    }
    value["calc_result"] = calc_result;
    return true;
}

bool ScanAlignmentForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    // Sent as an integer, held in 8 bits.
    action = 0;
    // The zero assigned just before matters: this call touches the field only when the key is
    // there, so without it the action of an earlier message would remain.
    reader::ReadLowBitsIfCarried<std::uint8_t, std::int32_t>(value, "action", action);
    if (reader::Carries(value, "cal_params")) {
        for (const auto& element : reader::Array(value, "cal_params")) {
            AlignmentCalibration calibration;
            ReadReal32OrZero(element, "y_angle", calibration.y_angle);
            ReadReal32OrZero(element, "x_trans", calibration.x_trans);
            ReadReal32OrZero(element, "z_trans", calibration.z_trans);
            // Entries go straight into the held map. A sensor named again is overwritten, and one
            // that this message does not name keeps its calibration.
            cal_params[ElementDeviceId(element)] = calibration;
        }
    }
    ReadOrZero(value, "calc_result", calc_result);
    return true;
}

ScanTransformCmd::ScanTransformCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanTransformCmd", "ScanTransformCmd!", 27) {}

// Only the result text is returned; the transform itself is not echoed.
bool ScanTransformCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", ret_param_serialize_string);
}

bool ScanTransformCmd::ConvertFromJsonValue(const Json::Value& value) {
    // "transform" must be present, but its length is not checked here: ReadTransform copes with
    // fewer or more than six numbers.
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"transform"})) {
        return false;
    }
    // Elements pass through the 32-bit reader, while the ForAssist variant below reads them as
    // doubles.
    ReadTransform(value, transform,
                  [](const Json::Value& element) { return reader::ReadReal32(element, "transform"); });
    return true;
}

ScanTransformForAssistCmd::ScanTransformForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanTransformForAssistCmd", "ScanTransformForAssistCmd!", 27) {}

// Unlike ScanTransformCmd, this one writes its transform out, under the same keys that its reader
// takes.
bool ScanTransformForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["action"] = Write(action);
    value["active_device_id"] = active_device_id;
    value["transform"] = TransformToJson(transform);
    return true;
}

bool ScanTransformForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    // Both keys are verified up front, so a message that lacks one changes neither the action nor
    // the transform.
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"active_device_id", "transform"})) {
        return false;
    }
    // Sent as an integer, held in 8 bits.
    action = 0;
    reader::ReadLowBitsIfCarried<std::uint8_t, std::int32_t>(value, "action", action);
    reader::ReadScalarText(value["active_device_id"], "active_device_id", active_device_id);
    // ReadTransform wants the number as a return value while Read fills a reference, hence the
    // local variable. It starts at 0.0 so that it is never returned uninitialised.
    ReadTransform(value, transform, [](const Json::Value& element) {
        double number = 0.0;
        Read(element, "transform", number);
        return number;
    });
    return true;
}

MotionCalibrationCmd::MotionCalibrationCmd(const std::string& guidText)
    : DataCommand(guidText, "MotionCalibrationCmd", "MotionCalibrationCmd", 2) {}

// The reply is flat and holds only the result text and the pulse count; the request's values are
// nested in "cmd_info" and are not written back.
bool MotionCalibrationCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["param_ser_str"] = param_ser_str;
    value["pulse_count"] = Write(pulse_count);
    return true;
}

bool MotionCalibrationCmd::ConvertFromJsonValue(const Json::Value& value) {
    // Only the "cmd_info" object itself is required. The six values inside are optional, so a
    // request may name just those that its modify_type concerns.
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"cmd_info"})) {
        return false;
    }
    const Json::Value& info = reader::Object(value, "cmd_info");
    ReadOrZero(info, "modify_type", modify_type);
    ReadOrZero(info, "global_setting", global_setting);
    ReadOrZero(info, "resolution", resolution);
    ReadOrZero(info, "speed", speed);
    ReadOrZero(info, "reset_pulse_count", reset_pulse_count);
    ReadOrZero(info, "cal_pulse_count", cal_pulse_count);
    return true;
}

MotionCalibrationForAssistCmd::MotionCalibrationForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "MotionCalibrationForAssistCmd", "MotionCalibrationForAssistCmd", 2) {}

bool MotionCalibrationForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["module_fps"] = module_fps;
    value["trigger_type"] = Write(trigger_type);
    value["encoder_point_space"] = Write(encoder_point_space);
    value["encoder_resolution"] = encoder_resolution;
    return true;
}

// All four keys are required. The chain stops at the first one that fails, and the values before
// it are already stored by then.
bool MotionCalibrationForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    return Command::ConvertFromJsonValue(value) && ReadRequired(value, "module_fps", module_fps) &&
           ReadRequired(value, "trigger_type", trigger_type) &&
           ReadRequired(value, "encoder_point_space", encoder_point_space) &&
           ReadRequired(value, "encoder_resolution", encoder_resolution);
}

MatrixEditCmd::MatrixEditCmd(const std::string& guidText)
    : DataCommand(guidText, "MatrixEditCmd", "MatrixEditCmd!", 2) {}

bool MatrixEditCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["vek_result"] = vek_result;
    value["is_remove_job"] = is_remove_job;
    value["job_serialize_string"] = job_serialize_string;
    return true;
}

// The request consists of one text; the three fields written above belong to the reply and are not
// read here.
bool MatrixEditCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "parameter_serialize_string", parameter_serialize_string);
}

// Kept apart from ReadFrom because the sync command calls it for each entry of the project,
// including those of other sensors.
void AssistSensorScanSettings::ReadSystemValues(const Json::Value& entry) {
    ReadScalarTextOrEmpty(entry, "active_device_id", active_device_id);
    ReadOrZero(entry, "is_main_sensor", is_main_sensor);
    ReadOrZero(entry, "sample_method", sample_method);
    ReadOrZero(entry, "scan_model", scan_model);
}

void AssistSensorScanSettings::ReadFrom(const Json::Value& entry) {
    // Repeated here so that ReadFrom gives complete settings when called on its own.
    ReadSystemValues(entry);

    // The name occurs at two levels: the JSON object "trigger_source" holds a "source", and it is
    // that inner value which goes into the field trigger_source.
    const Json::Value& trigger = reader::CarriedObject(entry, "trigger_source");
    ReadOrZero(trigger, "source", trigger_source);
    ReadReal32OrZero(trigger, "value", trigger_value);

    const Json::Value& exposure = reader::CarriedObject(entry, "exposure_setting");
    ReadOrZero(exposure, "exposure_mode", exposure_mode);
    ReadOrZero(exposure, "exposure_single_value", exposure_single_value);
    // The multi-exposure slots are nested one level deeper, inside "exposure_setting", so they are
    // looked up in exposure and not in entry.
    const Json::Value& multi = reader::CarriedObject(exposure, "exposure_multi");
    for (std::size_t slot = 0; slot < exposure_active.size(); ++slot) {
        // Slots count from 0 and the keys from 1: slot 0 is read from "exposure1".
        const std::string key = "exposure" + std::to_string(slot + 1);
        const Json::Value& one = reader::CarriedObject(multi, key.c_str());
        ReadOrZero(one, "active", exposure_active[slot]);
        ReadOrZero(one, "value", exposure_value[slot]);
    }

    const Json::Value& area = reader::CarriedObject(entry, "active_area");
    ReadOrZero(area, "valid", active_area_valid);
    for (std::size_t index = 0; index < active_area.size(); ++index) {
        ReadReal32OrZero(area, kActiveAreaKeys[index], active_area[index]);
    }

    const Json::Value& advanced = reader::CarriedObject(entry, "advanced_setting");
    ReadOrZero(advanced, "material_type", material_type);
    ReadOrZero(advanced, "spot_threshold", spot_threshold);
    ReadOrZero(advanced, "spot_width_max", spot_width_max);
    ReadOrZero(advanced, "spot_selection", spot_selection);
    ReadOrZero(advanced, "camera_gain_analog", camera_gain_analog);
    ReadOrZero(advanced, "dynamic_exposure_sensitivity", dynamic_exposure_sensitivity);
    ReadOrZero(advanced, "dynamic_exposure_threshold", dynamic_exposure_threshold);
    ReadOrZero(advanced, "spot_width_min", spot_width_min);
    ReadReal32OrZero(advanced, "camera_gain_digital", camera_gain_digital);

    // The spacing and the sub-sampling flag lie directly in the entry, not in "advanced_setting",
    // so they are read from entry again.
    ReadReal32OrZero(entry, "point_spacing", point_spacing);
    ReadOrZero(entry, "sub_sampling", sub_sampling);

    const Json::Value& matrix = reader::CarriedObject(entry, "matrix_edit_setting");
    ReadOrZero(matrix, "is_enabled", matrix_is_enabled);
    ReadOrZero(matrix, "is_reversed", matrix_is_reversed);
    ReadOrZero(matrix, "row_index", matrix_row_index);
    ReadOrZero(matrix, "column_index", matrix_column_index);
    ReadOrZero(matrix, "bank", matrix_bank);

    ReadAlignment(reader::CarriedObject(entry, "alignment"), alignment);

    const Json::Value& gain = reader::CarriedObject(entry, "gain_setting");
    ReadOrZero(gain, "current_gain", current_gain);
    ReadOrZero(gain, "gain_min", gain_min);
    ReadOrZero(gain, "gain_max", gain_max);

    ReadOrZero(entry, "is_brightness_collect", is_brightness_collect);

    const Json::Value& laser = reader::CarriedObject(entry, "laser_setting");
    // The laser values are read only if carried, whereas the fields above fall back to zero. An
    // entry without them leaves the held mode and power unchanged.
    ReadIfCarried(laser, "laser_mode", laser_mode);
    ReadIfCarried(laser, "laser_power", laser_power);
}

ScanAllParamsSyncForAssistCmd::ScanAllParamsSyncForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanAllParamsSyncForAssistCmd", "ScanAllParamsSyncForAssistCmd!", 29) {
    // The device id is copied under the settings lock, once, at construction. A command that
    // already exists does not notice a later change of the id.
    auto& settings = utility::Module<APPSettingManager>::Instance();
    auto lock = settings.Lock();
    own_device_id = settings.device_id_;
}

bool ScanAllParamsSyncForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", ret_param_serialize_string);
}

bool ScanAllParamsSyncForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"ret_param_serialize_string"})) {
        return false;
    }
    // One member serves both directions: it now holds the received project text, and
    // ConvertToJsonValue sends whatever it holds at that time under the same key.
    Read(value["ret_param_serialize_string"], "ret_param_serialize_string", ret_param_serialize_string);
    // The project text comes from another sensor: read through the guarded
    // entry, and an unreadable text is no list.
    Json::Value project;
    // The order of the tests matters: jsoncpp permits a lookup by key only on an object or null,
    // so each level is confirmed before the next is opened. A project without "devices", or with
    // an "assist_sensor" that is no array, is refused.
    if (!utility::ParseJsonText(ret_param_serialize_string, project) || !project.isObject() ||
        !project["devices"].isObject() || !project["devices"]["assist_sensor"].isArray()) {
        return false;
    }
    // Reset on each read so that a hit from an earlier project does not carry over. The refusals
    // above return before this point and leave the flag as it was.
    own_entry_found = false;
    // Stands in for an entry that is not an object, so that ReadSystemValues is handed an object
    // in that case too.
    const Json::Value none(Json::objectValue);
    // The system values are taken from each entry in turn, so they are filled in even when no
    // entry belongs to this sensor, and the last entry read decides them.
    for (const auto& entry : project["devices"]["assist_sensor"]) {
        // The main sensor writes the same active device, role, sample
        // method and scan mode into every entry.
        settings.ReadSystemValues(entry.isObject() ? entry : none);
        // An entry that names no sensor is not this sensor's.
        if (!entry.isObject() || !entry["device_id"].isString() ||
            entry["device_id"].asString() != own_device_id) {
            continue;
        }
        own_entry_found = true;
        // The loop goes on after a match, so if two entries carry this sensor's id the later one
        // is read over the earlier.
        settings.ReadFrom(entry);
    }
    // True means that the project could be read, not that it mentions this sensor: with entries
    // for other sensors only, own_entry_found stays false and just the system values are set.
    // Callers need to look at the flag before they use the remaining settings.
    return true;
}

}  // namespace Quorvane::command
