#include "Quorvane/command/ScanSettingCmds.h"

#include "Quorvane/command/CommandJsonReader.h"

namespace Quorvane::command {

using reader::CarriesAll;
using reader::Read;
using reader::ReadOrZero;
using reader::ReadRequired;
using reader::ReadScalarText;
using reader::ReadScalarTextOrEmpty;
using reader::Write;

// Writers add their keys only after the envelope.

ModelTextRequestCmd::ModelTextRequestCmd(const std::string& guidText, const char* nameText,
                                         const char* descriptionText, std::int32_t groupValue,
                                         const char* requestKey, TextKind kind)
    : DataCommand(guidText, nameText, descriptionText, groupValue), request_key_(requestKey), kind_(kind) {}

bool ModelTextRequestCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", ret_param_serialize_string);
}

bool ModelTextRequestCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (kind_ == TextKind::Strict) {
        return reader::ReadEnvelopeAnd(*this, value, request_key_, param_serialize_string);
    }
    return Command::ConvertFromJsonValue(value) &&
           reader::ReadRequiredScalarText(value, request_key_, param_serialize_string);
}

ScanExposureCmd::ScanExposureCmd(const std::string& guidText)
    : ModelTextRequestCmd(guidText, "ScanExposureCmd", "ScanExposureCmd!", 20,
                          "exposure_param_serialize_string", TextKind::AnyScalar) {}

ScanHDRCmd::ScanHDRCmd(const std::string& guidText)
    : ModelTextRequestCmd(guidText, "ScanHDRCmd", "ScanHDRCmd!", 50, "hdr_param_serialize_string",
                          TextKind::AnyScalar) {}

ScanPartMatchingCmd::ScanPartMatchingCmd(const std::string& guidText)
    : ModelTextRequestCmd(guidText, "ScanPartMatchingCmd", "ScanPartMatchingCmd!", 21,
                          "part_matching_param_serialize_string", TextKind::AnyScalar) {}

LaserSetupCmd::LaserSetupCmd(const std::string& guidText)
    : ModelTextRequestCmd(guidText, "LaserSetupCmd", "LaserSetupCmd!", 46, "laser_param_serialize_string",
                          TextKind::AnyScalar) {}

ScanPointCloudGenCmd::ScanPointCloudGenCmd(const std::string& guidText)
    : ModelTextRequestCmd(guidText, "ScanPointCloudGenCmd", "ScanPointCloudGenCmd!", 40,
                          "parameter_serialize_string", TextKind::Strict) {}

ScanPartDetectionCmd::ScanPartDetectionCmd(const std::string& guidText)
    : ModelTextRequestCmd(guidText, "ScanPartDetectionCmd", "ScanPartDetectionCmd!", 41,
                          "parameter_serialize_string", TextKind::Strict) {}

ScanTriggerSourceCmd::ScanTriggerSourceCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanTriggerSourceCmd", "modify scan trigger source!", 25) {}

bool ScanTriggerSourceCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", parameter_serialize_string);
}

bool ScanTriggerSourceCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "parameter_serialize_string", parameter_serialize_string);
}

ScanModelCmd::ScanModelCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanModelCmd", "ScanModelCmd", 12) {}

bool ScanModelCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["parameter_serialize_string"] = parameter_serialize_string;
    value["show_setting_serialize_string"] = show_setting_serialize_string;
    value["scan_model_str"] = *scan_model_str;
    return true;
}

bool ScanModelCmd::ConvertFromJsonValue(const Json::Value& value) {
    return Command::ConvertFromJsonValue(value) &&
           reader::ReadRequiredScalarText(value, "scan_model_str", *scan_model_str);
}

ScanUniformCmd::ScanUniformCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanUniformCmd", "ScanUniformCmd!", 16) {}

bool ScanUniformCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["parameter_serialize_string"] = parameter_serialize_string;
    value["show_setting_serialize_string"] = show_setting_serialize_string;
    return true;
}

bool ScanUniformCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "uniform", uniform);
}

ScanCollectIntensityCmd::ScanCollectIntensityCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanCollectIntensityCmd", "ScanCollectIntensityCmd!", 17) {}

bool ScanCollectIntensityCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "parameter_serialize_string", parameter_serialize_string);
}

bool ScanCollectIntensityCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "collect_intensity", collect_intensity);
}

ScanSolutionCmd::ScanSolutionCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanSolutionCmd", "ScanSolutionCmd!", 23) {}

bool ScanSolutionCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "parameter_serialize_string", parameter_serialize_string);
}

bool ScanSolutionCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "solution", solution);
}

SubSamplingCmd::SubSamplingCmd(const std::string& guidText)
    : DataCommand(guidText, "SubSamplingCmd", "SubSamplingCmd!", 24) {}

bool SubSamplingCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", ret_param_serialize_string);
}

bool SubSamplingCmd::ConvertFromJsonValue(const Json::Value& value) {
    // Sent as a number as often as a flag: any non-zero count switches it on.
    std::uint64_t state = 0;
    if (!Command::ConvertFromJsonValue(value) || !ReadRequired(value, "sub_sampling_state", state)) {
        return false;
    }
    sub_sampling_state = state != 0;
    return true;
}

MulitExposureActiveIndexCmd::MulitExposureActiveIndexCmd(const std::string& guidText)
    : DataCommand(guidText, "MulitExposureActiveIndexCmd", "MulitExposureActiveIndexCmd!", 37) {}

bool MulitExposureActiveIndexCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["ret_param_serialize_string"] = ret_param_serialize_string;
    value["active_index"] = Write(active_index);
    return true;
}

bool MulitExposureActiveIndexCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "active_index", active_index);
}

void AdvanceMaterial::ReadFrom(const Json::Value& object) {
    ReadOrZero(object, "material_type", material_type);
    ReadOrZero(object, "spot_threshold", spot_threshold);
    ReadOrZero(object, "spot_width_max", spot_width_max);
    ReadOrZero(object, "spot_selection", spot_selection);
    ReadOrZero(object, "spot_width_min", spot_width_min);
}

void AdvanceMaterial::Write(Json::Value& object) const {
    object["material_type"] = reader::Write(material_type);
    object["spot_threshold"] = reader::Write(spot_threshold);
    object["spot_width_max"] = reader::Write(spot_width_max);
    object["spot_width_min"] = reader::Write(spot_width_min);
    object["spot_selection"] = reader::Write(spot_selection);
}

ScanAdvanceCmd::ScanAdvanceCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanAdvanceCmd", "ScanAdvanceCmd!", 22) {}

bool ScanAdvanceCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", ret_param_serialize_string);
}

bool ScanAdvanceCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    advance.ReadFrom(value);
    return true;
}

ScanExposureForAssistCmd::ScanExposureForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanExposureForAssistCmd", "ScanExposureForAssistCmd!", 20) {}

bool ScanExposureForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["active_device_id"] = active_device_id;
    Json::Value times(Json::arrayValue);
    for (const std::uint64_t time : exposure_time) {
        times.append(Write(time));
    }
    value["exposure_time"] = times;
    Json::Value activeIndex(Json::objectValue);
    activeIndex["enable"] = multi_exposure_active_index_enable;
    activeIndex["index"] = Write(multi_exposure_active_index);
    value["multi_exposure_active_index"] = activeIndex;
    value["module_fps"] = module_fps;
    value["gain_setting"] = Write(gain_setting);
    return true;
}

bool ScanExposureForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) ||
        !CarriesAll(value,
                    {"active_device_id", "module_fps", "exposure_time", "multi_exposure_active_index"})) {
        return false;
    }
    ReadScalarText(value["active_device_id"], "active_device_id", active_device_id);
    Read(value["module_fps"], "module_fps", module_fps);
    for (const auto& element : reader::Array(value, "exposure_time")) {
        Read(element, "exposure_time", exposure_time.emplace_back());
    }
    const Json::Value& activeIndex = reader::Object(value, "multi_exposure_active_index");
    ReadOrZero(activeIndex, "enable", multi_exposure_active_index_enable);
    ReadOrZero(activeIndex, "index", multi_exposure_active_index);
    return ReadRequired(value, "gain_setting", gain_setting);
}

ScanModelForAssistCmd::ScanModelForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanModelForAssistCmd", "ScanModelForAssistCmd", 12) {}

bool ScanModelForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["scan_model"] = Write(scan_model);
    value["triggerMode"] = Write(trigger_mode);
    value["pointSpace"] = Write(point_space);
    value["module_fps"] = module_fps;
    Json::Value material(Json::objectValue);
    advance_material.Write(material);
    value["advance_material"] = material;
    return true;
}

bool ScanModelForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    ReadOrZero(value, "scan_model", scan_model);
    if (!ReadRequired(value, "triggerMode", trigger_mode) ||
        !ReadRequired(value, "pointSpace", point_space) || !ReadRequired(value, "module_fps", module_fps)) {
        return false;
    }
    advance_material.ReadFrom(reader::CarriedObject(value, "advance_material"));
    return true;
}

ScanTriggerSourceCmdForAssistCmd::ScanTriggerSourceCmdForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanTriggerSourceCmdForAssistCmd", "ScanTriggerSourceCmdForAssistCmd!", 25) {}

bool ScanTriggerSourceCmdForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["triggerMode"] = Write(trigger_mode);
    value["pointSpace"] = Write(point_space);
    value["module_fps"] = module_fps;
    return true;
}

bool ScanTriggerSourceCmdForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    return Command::ConvertFromJsonValue(value) && ReadRequired(value, "triggerMode", trigger_mode) &&
           ReadRequired(value, "pointSpace", point_space) && ReadRequired(value, "module_fps", module_fps);
}

ScanUniformCmdForAssistCmd::ScanUniformCmdForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanUniformCmdForAssistCmd", "ScanUniformCmdForAssistCmd!", 16) {}

bool ScanUniformCmdForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["uniform"] = uniform;
    value["module_fps"] = module_fps;
    return true;
}

bool ScanUniformCmdForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    return Command::ConvertFromJsonValue(value) && ReadRequired(value, "uniform", uniform) &&
           ReadRequired(value, "module_fps", module_fps);
}

ScanCollectIntensityCmdForAssistCmd::ScanCollectIntensityCmdForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanCollectIntensityCmdForAssistCmd", "ScanCollectIntensityCmdForAssistCmd!",
                  17) {}

bool ScanCollectIntensityCmdForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["collect_intensity"] = collect_intensity;
    value["module_fps"] = module_fps;
    return true;
}

bool ScanCollectIntensityCmdForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    return Command::ConvertFromJsonValue(value) &&
           ReadRequired(value, "collect_intensity", collect_intensity) &&
           ReadRequired(value, "module_fps", module_fps);
}

ScanAdvanceForAssistCmd::ScanAdvanceForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanAdvanceForAssistCmd", "ScanAdvanceForAssistCmd!", 22) {}

bool ScanAdvanceForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    advance.Write(value);
    value["device_id"] = device_id;
    return true;
}

bool ScanAdvanceForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    advance.ReadFrom(value);
    ReadScalarTextOrEmpty(value, "device_id", device_id);
    return true;
}

ScanSolutionForAssistCmd::ScanSolutionForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "ScanSolutionForAssistCmd", "ScanSolutionForAssistCmd!", 23) {}

bool ScanSolutionForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "solution", solution);
}

bool ScanSolutionForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "solution", solution);
}

SubSamplingForAssistCmd::SubSamplingForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "SubSamplingForAssistCmd", "SubSamplingForAssistCmd!", 24) {}

bool SubSamplingForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["sub_sampling_state"] = sub_sampling_state;
    value["cur_spacing"] = cur_spacing;
    return true;
}

bool SubSamplingForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    return Command::ConvertFromJsonValue(value) &&
           ReadRequired(value, "sub_sampling_state", sub_sampling_state) &&
           ReadRequired(value, "cur_spacing", cur_spacing);
}

bool ModuleFpsForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "module_fps", module_fps);
}

bool ModuleFpsForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "module_fps", module_fps);
}

ScanPointCloudGenCmdForAssistCmd::ScanPointCloudGenCmdForAssistCmd(const std::string& guidText)
    : ModuleFpsForAssistCmd(guidText, "ScanPointCloudGenCmdForAssistCmd", "ScanPointCloudGenCmdForAssistCmd!",
                            40) {}

ScanPartDetectionCmdForAssistCmd::ScanPartDetectionCmdForAssistCmd(const std::string& guidText)
    : ModuleFpsForAssistCmd(guidText, "ScanPartDetectionCmdForAssistCmd", "ScanPartDetectionCmdForAssistCmd!",
                            41) {}

MulitExposureActiveIndexForAssistCmd::MulitExposureActiveIndexForAssistCmd(const std::string& guidText)
    : DataCommand(guidText, "MulitExposureActiveIndexForAssistCmd", "MulitExposureActiveIndexForAssistCmd!",
                  37) {}

bool MulitExposureActiveIndexForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["device_id"] = device_id;
    value["active_index_enable"] = active_index_enable;
    value["active_index_value"] = Write(active_index_value);
    return true;
}

bool MulitExposureActiveIndexForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) ||
        !CarriesAll(value, {"device_id", "active_index_enable", "active_index_value"})) {
        return false;
    }
    ReadScalarText(value["device_id"], "device_id", device_id);
    Read(value["active_index_enable"], "active_index_enable", active_index_enable);
    Read(value["active_index_value"], "active_index_value", active_index_value);
    return true;
}

LaserSettingCmdForAssist::LaserSettingCmdForAssist(const std::string& guidText)
    : DataCommand(guidText, "LaserSettingCmdForAssist", "LaserSettingCmdForAssist!", 46) {}

bool LaserSettingCmdForAssist::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["laser_mode"] = Write(laser_mode);
    value["laser_power"] = Write(laser_power);
    value["active_device_id"] = active_device_id;
    return true;
}

bool LaserSettingCmdForAssist::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !CarriesAll(value, {"laser_mode", "laser_power"})) {
        return false;
    }
    Read(value["laser_mode"], "laser_mode", laser_mode);
    Read(value["laser_power"], "laser_power", laser_power);
    if (value.isMember("active_device_id")) {
        Read(value["active_device_id"], "active_device_id", active_device_id);
    }
    return true;
}

}  // namespace Quorvane::command
