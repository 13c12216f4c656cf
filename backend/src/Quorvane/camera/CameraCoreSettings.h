#pragma once

#include "common/utility/Module.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane::setting {

// HDR setting of one device; ratios in hundredths.
struct HDRSetting {
    bool enabled = false;
    std::int32_t knee_position = 0;
    std::int32_t knee_value = 0;
    std::int32_t ratio1 = 0;
    std::int32_t ratio2 = 0;
    std::int32_t ratio3 = 0;
};

struct TriggerSourceGroup {
    std::int32_t trigger_source = 0;  // 0 time, 1 encoder, 2 external input, 3 software
    float max_frame_rate = 0.0f;
};
struct TimeTriggerGroup {
    float frame_rate = 0.0f;
    bool gate_enable = false;
};
struct EncoderTriggerGroup {
    float trigger_spacing = 0.0f;  // mm
    std::int32_t trace_mode = 0;
    bool reverse_enable = false;
    float reverse_distance = 0.0f;  // mm
    bool gate_enable = false;
};
struct ExternalTriggerGroup {
    std::int32_t delay_unit_type = 0;
    float delay = 0.0f;
    float y_spacing = 0.0f;  // mm
};
struct SoftwareTriggerGroup {
    bool flag = false;
    float y_spacing = 0.0f;  // mm
};
struct TriggerSetting {
    TriggerSourceGroup source;
    TimeTriggerGroup time;
    EncoderTriggerGroup encoder;
    ExternalTriggerGroup external;
    SoftwareTriggerGroup software;
    std::uint64_t spare_value = 0;
    bool spare_flag = false;
};

struct MotionCalibrationParam {
    double speed_max = 10000.0;  // mm/s
    double speed_min = 0.01;
    double speed = 1.0;
    std::int32_t encoder_frequency = 0;  // Hz
    double resolution_max = 1000.0;      // mm per encoder period
    double resolution_min = 0.00001;
    double resolution = 0.0001;
};

// A value with its allowed range.
struct RangedDouble {
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
};

// Active area (ROI) of one sensor in its profile plane, mm.
struct ActiveAreaSetting {
    RangedDouble width;
    RangedDouble height;
    RangedDouble x_start;
    RangedDouble z_start;
    bool valid = false;
};

struct UniformSpacingSetting {
    bool enabled = false;
    double x_spacing = 0.0;
    std::pair<double, double> range{0.0, 0.0};
};

struct AlignmentSetting {
    double x_trans = 0.0;
    double z_trans = 0.0;
    double y_angle = 0.0;  // degrees
};

struct SurfaceGenerationSetting {
    std::int32_t type = 0;  // 0 continuous, 1 fixed length, 2 variable length, 3 rotational
    std::int32_t fixed_count = 0;
    double fixed_length = 0.0;
    double max_length = 0.0;
    std::int32_t variable_count = 0;
    bool variable_flag = false;
    double spare = 0.0;
};

struct PartDetectionSetting {
    bool enabled = false;
    std::uint32_t value2 = 0;
    float value3 = 0.0f;
    std::uint32_t value4 = 0;
    float value5 = 0.0f;
    float second_length = 0.0f;
    float value7 = 0.0f;
    float value8 = 0.0f;
    float value9 = 0.0f;
    float first_length = 0.0f;
    bool edge_filter_enabled = false;
    bool edge_filter_flag = false;
    float edge_filter_value1 = 0.0f;
    float edge_filter_value2 = 0.0f;
};

// Main measurement area: a valid flag and the corners (X, Z) in the order
// X min, Z min, X max, Z min, X min, Z max, X max, Z max.
struct MeasurementArea {
    bool valid = false;
    std::array<double, 8> corners{};
};

// The scan settings of the core settings that the camera utility reads and
// writes. They are kept here until the core settings carry them; the names
// follow the core settings' record. mutex_ guards every field; take Lock()
// around direct access.
class CameraCoreSettings : public utility::Module<CameraCoreSettings> {
public:
    std::unique_lock<std::recursive_mutex> Lock() const {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

    // The motion calibration set in use.
    const MotionCalibrationParam& CurrentMotionCalibration() const {
        return use_first_motion_calibration_ ? motion_calibration_first_ : motion_calibration_second_;
    }

    std::unordered_map<std::string, HDRSetting> hdr_settings_;
    TriggerSetting trigger_setting_;
    std::pair<float, float> frame_rate_range_{0.0f, 0.0f};       // maximum, minimum
    std::pair<float, float> encoder_spacing_range_{0.0f, 0.0f};  // minimum, maximum
    float reverse_distance_min_ = 0.0f;
    MotionCalibrationParam motion_calibration_first_;
    MotionCalibrationParam motion_calibration_second_;
    bool use_first_motion_calibration_ = true;
    std::int32_t scan_model_ = 1;     // 0 image, 1 profile, 2 point cloud
    std::int32_t sample_method_ = 0;  // 0 per-sensor columns, 1 uniform spacing
    bool collect_intensity_ = false;
    MeasurementArea main_measurement_area_;
    std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> image_size_table_;  // ROI px
    std::unordered_map<std::string, UniformSpacingSetting> uniform_spacing_table_;
    std::unordered_map<std::string, bool> sub_sampling_table_;
    std::map<std::string, double> y_offset_table_;
    std::map<std::string, AlignmentSetting> alignment_table_;
    std::map<std::string, ActiveAreaSetting> active_area_table_;
    std::string own_sensor_id_;
    std::uint32_t own_master_group_id_ = 0;
    std::map<std::string, std::uint32_t> master_group_ids_;  // other sensors
    bool multi_sensor_master_ = false;
    SurfaceGenerationSetting surface_generation_;
    PartDetectionSetting part_detection_;
    // Written by the camera utility.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> master_group_list_;  // (group id, delay us)
    std::uint64_t min_trigger_space_ = 0;                                     // us
    double point_cloud_y_resolution_ = 0.0;
    std::array<double, 6> point_cloud_extents_{};  // X min, X max, Y min, Y max, Z min, Z max

private:
    friend class utility::Module<CameraCoreSettings>;
    CameraCoreSettings() = default;

    mutable std::recursive_mutex mutex_;
};

}  // namespace Quorvane::setting

extern template class Quorvane::utility::Module<Quorvane::setting::CameraCoreSettings>;
