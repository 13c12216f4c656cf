#pragma once

#include "Quorvane/command/Command.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Acquisition-setting commands: the desktop program's request (one scan
// parameter model's JSON text, or a few values), answered by the same class
// with the text the control composes; and the values the main sensor forwards
// to each assist sensor. Request keys are read and not written, reply keys
// written and not read. A key that is not required reads as 0, false or an
// empty text when the request leaves it out; a required one missing makes
// the reader answer false, the members not yet read keeping their values.
namespace Quorvane::command {

// A request carrying one model's JSON text under its own (required) key,
// answered in "ret_param_serialize_string".
class ModelTextRequestCmd : public DataCommand {
public:
    // A strict text is taken only from a JSON string; any other also from a
    // number or boolean, as its JSON text.
    enum class TextKind { Strict, AnyScalar };
    ModelTextRequestCmd(const std::string& guid, const char* name, const char* description,
                        std::int32_t group, const char* requestKey, TextKind kind);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string param_serialize_string;      // request
    std::string ret_param_serialize_string;  // reply

private:
    const char* request_key_;
    TextKind kind_;
};

class ScanExposureCmd : public ModelTextRequestCmd {
public:
    explicit ScanExposureCmd(const std::string& guid);
};

class ScanHDRCmd : public ModelTextRequestCmd {
public:
    explicit ScanHDRCmd(const std::string& guid);
};

class ScanPartMatchingCmd : public ModelTextRequestCmd {
public:
    explicit ScanPartMatchingCmd(const std::string& guid);
};

class LaserSetupCmd : public ModelTextRequestCmd {
public:
    explicit LaserSetupCmd(const std::string& guid);
};

class ScanPointCloudGenCmd : public ModelTextRequestCmd {
public:
    explicit ScanPointCloudGenCmd(const std::string& guid);
};

class ScanPartDetectionCmd : public ModelTextRequestCmd {
public:
    explicit ScanPartDetectionCmd(const std::string& guid);
};

// One text for request and reply: the control replaces the request's model
// text by its answer before replying.
class ScanTriggerSourceCmd : public DataCommand {
public:
    explicit ScanTriggerSourceCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string parameter_serialize_string;
};

class ScanModelCmd : public DataCommand {
public:
    explicit ScanModelCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // Shared with the scan-mode control's visitor, which sees the request
    // through it; reading replaces the content, not the object.
    std::shared_ptr<std::string> scan_model_str = std::make_shared<std::string>();
    std::string parameter_serialize_string;     // reply
    std::string show_setting_serialize_string;  // reply
};

class ScanUniformCmd : public DataCommand {
public:
    explicit ScanUniformCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool uniform = false;                       // request
    std::string parameter_serialize_string;     // reply
    std::string show_setting_serialize_string;  // reply
};

class ScanCollectIntensityCmd : public DataCommand {
public:
    explicit ScanCollectIntensityCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool collect_intensity = false;          // request
    std::string parameter_serialize_string;  // reply
};

class ScanSolutionCmd : public DataCommand {
public:
    explicit ScanSolutionCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    float solution = 0.05f;                  // request: point spacing
    std::string parameter_serialize_string;  // reply
};

class SubSamplingCmd : public DataCommand {
public:
    explicit SubSamplingCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool sub_sampling_state = false;         // request
    std::string ret_param_serialize_string;  // reply
};

class MulitExposureActiveIndexCmd : public DataCommand {
public:
    explicit MulitExposureActiveIndexCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::int32_t active_index = 0;           // request, written back in the reply
    std::string ret_param_serialize_string;  // reply
};

// The advanced spot settings, at the top level of the advance commands and
// nested as "advance_material" in the scan-mode forwarding.
struct AdvanceMaterial {
    std::int32_t material_type = 0;
    std::int32_t spot_threshold = 10;
    std::int32_t spot_width_max = 128;
    std::int32_t spot_width_min = 1;
    std::int32_t spot_selection = 0;

    // Reads all five; a missing one reads as 0.
    void ReadFrom(const Json::Value& object);
    void Write(Json::Value& object) const;
};

class ScanAdvanceCmd : public DataCommand {
public:
    explicit ScanAdvanceCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    AdvanceMaterial advance;                 // request, no key required
    std::string ret_param_serialize_string;  // reply
};

class ScanExposureForAssistCmd : public DataCommand {
public:
    explicit ScanExposureForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string active_device_id;
    std::vector<std::uint64_t> exposure_time;  // one per exposure, in order
    bool multi_exposure_active_index_enable = false;
    std::int32_t multi_exposure_active_index = 0;
    double module_fps = 0.0;
    std::int32_t gain_setting = 0;
};

class ScanModelForAssistCmd : public DataCommand {
public:
    explicit ScanModelForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::int32_t scan_model = 0;
    std::uint32_t trigger_mode = 0;
    float point_space = 0.0f;
    double module_fps = 0.0;
    AdvanceMaterial advance_material{0, 0, 0, 0, 0};
};

class ScanTriggerSourceCmdForAssistCmd : public DataCommand {
public:
    explicit ScanTriggerSourceCmdForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint32_t trigger_mode = 0;
    float point_space = 0.0f;
    double module_fps = 0.0;
};

class ScanUniformCmdForAssistCmd : public DataCommand {
public:
    explicit ScanUniformCmdForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool uniform = false;
    double module_fps = 0.0;
};

class ScanCollectIntensityCmdForAssistCmd : public DataCommand {
public:
    explicit ScanCollectIntensityCmdForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool collect_intensity = false;
    double module_fps = 0.0;
};

class ScanAdvanceForAssistCmd : public DataCommand {
public:
    explicit ScanAdvanceForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    AdvanceMaterial advance;
    std::string device_id;
};

class ScanSolutionForAssistCmd : public DataCommand {
public:
    explicit ScanSolutionForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    float solution = 0.05f;
};

class SubSamplingForAssistCmd : public DataCommand {
public:
    explicit SubSamplingForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool sub_sampling_state = false;
    double cur_spacing = 0.05;
};

// The frame rate an assist sensor's modules take with a forwarded setting
// that carries nothing else.
class ModuleFpsForAssistCmd : public DataCommand {
public:
    using DataCommand::DataCommand;
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    double module_fps = 0.0;
};

class ScanPointCloudGenCmdForAssistCmd : public ModuleFpsForAssistCmd {
public:
    explicit ScanPointCloudGenCmdForAssistCmd(const std::string& guid);
};

class ScanPartDetectionCmdForAssistCmd : public ModuleFpsForAssistCmd {
public:
    explicit ScanPartDetectionCmdForAssistCmd(const std::string& guid);
};

class MulitExposureActiveIndexForAssistCmd : public DataCommand {
public:
    explicit MulitExposureActiveIndexForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string device_id;
    bool active_index_enable = false;
    std::int32_t active_index_value = -1;
};

class LaserSettingCmdForAssist : public DataCommand {
public:
    explicit LaserSettingCmdForAssist(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint32_t laser_mode = 1;
    float laser_power = 80.0f;
    // The device whose laser the values are; empty (a sender that names
    // none) means every assist sensor takes them.
    std::string active_device_id;
};

}  // namespace Quorvane::command
