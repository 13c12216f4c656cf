#pragma once

#include "Quorvane/command/Command.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

// Geometry and synchronisation commands: ROI, alignment, transform, motion
// calibration and matrix edit requests with their assist twins, and the
// complete scan settings an assist sensor takes during job synchronisation.
// Request keys are read and not written, reply keys written and not read; a
// key that is not required reads as 0, false or an empty text when left out.
namespace Quorvane::command {

// Current, smallest and largest value of the X field of view, the
// measurement range, the X start and the Z start, in that order.
struct RoiValues {
    std::array<float, 12> values{};

    void ReadFrom(const Json::Value& object);
    Json::Value ToJson() const;
};

// The ROI to return to when an ROI change is cancelled; its own key names.
struct RoiForCancel {
    bool roi_is_valid = false;
    std::array<double, 12> values{};

    void ReadFrom(const Json::Value& object);
    Json::Value ToJson() const;
};

class ScanROICmd : public DataCommand {
public:
    explicit ScanROICmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::int32_t roi_operation_type = 0;     // request
    RoiValues roi_values;                    // request
    std::string ret_param_serialize_string;  // reply
};

struct SensorAlignment {
    double x_trans = 0.0;
    double y_trans = 0.0;
    double z_trans = 0.0;
    double x_angle = 0.0;
    double y_angle = 0.0;
    double z_angle = 0.0;
};

class ScanROIForAssistCmd : public DataCommand {
public:
    explicit ScanROIForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::int32_t loop_count = 0;
    std::string active_device_id;
    std::int32_t roi_operation_type = 0;
    RoiValues roi_values;
    bool is_sub_sampling = false;
    double init_point_space = 0.05;
    double cur_point_space = 0.05;
    std::map<std::string, SensorAlignment> alignment;  // by device id
    RoiForCancel roi_for_cancel;
};

class ScanAlignmentCmd : public DataCommand {
public:
    explicit ScanAlignmentCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // Request text, replaced by the control with the final parameters.
    std::string parameter_serialize_string;
    bool is_end = false;
    std::int32_t total_rows = 0;
    std::int32_t cur_row = 0;
    bool cancel_moving_align_vek = false;  // request
    error::ErrorMsg align_notify_msg;      // reply
};

// Angle about Y and offsets in X and Z of one sensor.
struct AlignmentCalibration {
    double y_angle = 0.0;
    double x_trans = 0.0;
    double z_trans = 0.0;
};

class ScanAlignmentForAssistCmd : public DataCommand {
public:
    explicit ScanAlignmentForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint8_t action = 0;
    std::map<std::string, AlignmentCalibration> cal_params;  // by device id
    bool calc_result = false;
};

class ScanTransformCmd : public DataCommand {
public:
    explicit ScanTransformCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::array<double, 6> transform{};       // request, sent at 32 bits
    std::string ret_param_serialize_string;  // reply
};

class ScanTransformForAssistCmd : public DataCommand {
public:
    explicit ScanTransformForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint8_t action = 0;
    std::string active_device_id;
    std::array<double, 6> transform{};
};

class MotionCalibrationCmd : public DataCommand {
public:
    explicit MotionCalibrationCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // Request, under "cmd_info".
    std::int32_t modify_type = -1;
    bool global_setting = true;
    double resolution = 0.0;
    double speed = 0.0;
    bool reset_pulse_count = false;
    bool cal_pulse_count = false;
    // Reply.
    std::uint64_t pulse_count = 0;
    std::string param_ser_str;
};

class MotionCalibrationForAssistCmd : public DataCommand {
public:
    explicit MotionCalibrationForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    double module_fps = 0.0;
    std::int32_t trigger_type = 0;
    float encoder_point_space = 0.0f;
    double encoder_resolution = 0.0;
};

class MatrixEditCmd : public DataCommand {
public:
    explicit MatrixEditCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string parameter_serialize_string;  // request
    bool vek_result = false;                 // reply
    bool is_remove_job = false;              // reply
    std::string job_serialize_string;        // reply
};

// The scan settings of one assist sensor, as its entry of the assistant
// project's "assist_sensor" list holds them.
struct AssistSensorScanSettings {
    std::string active_device_id;
    bool is_main_sensor = false;
    std::int32_t sample_method = 0;
    std::int32_t scan_model = 0;
    std::int32_t trigger_source = 0;
    double trigger_value = 0.0;
    std::uint8_t exposure_mode = 0;
    std::int32_t exposure_single_value = 0;
    std::array<bool, 5> exposure_active{};
    std::array<std::int32_t, 5> exposure_value{};
    bool active_area_valid = false;
    // x, x min, x max, range, range min, range max, x start, x start min,
    // x start max, z start, z start min, z start max.
    std::array<double, 12> active_area{};
    std::int32_t material_type = 0;
    std::int32_t spot_threshold = 0;
    std::int32_t spot_width_max = 0;
    std::int32_t spot_selection = 0;
    std::int32_t camera_gain_analog = 0;
    std::int32_t dynamic_exposure_sensitivity = 0;
    std::int32_t dynamic_exposure_threshold = 0;
    std::int32_t spot_width_min = 0;
    double camera_gain_digital = 0.0;
    double point_spacing = 0.0;
    bool sub_sampling = false;
    bool matrix_is_enabled = false;
    bool matrix_is_reversed = false;
    std::int32_t matrix_row_index = 0;
    std::int32_t matrix_column_index = 0;
    std::int32_t matrix_bank = 0;
    SensorAlignment alignment;
    std::int32_t current_gain = 0;
    std::int32_t gain_min = 0;
    std::int32_t gain_max = 0;
    bool is_brightness_collect = false;
    std::uint32_t laser_mode = 0;
    float laser_power = 0.0f;

    // The active device, role, sample method and scan mode alone.
    void ReadSystemValues(const Json::Value& entry);
    void ReadFrom(const Json::Value& entry);
};

class ScanAllParamsSyncForAssistCmd : public DataCommand {
public:
    // Takes this sensor's device id from the application settings, which
    // must be started.
    explicit ScanAllParamsSyncForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    // False when the text holds no "assist_sensor" list under "devices";
    // true otherwise, with own_entry_found telling whether this sensor's
    // entry was in it.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string ret_param_serialize_string;  // the assistant project text
    std::string own_device_id;
    bool own_entry_found = false;
    AssistSensorScanSettings settings;
};

}  // namespace Quorvane::command
