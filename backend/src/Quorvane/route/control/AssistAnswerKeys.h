#pragma once

// Keys of the "ext_str" objects with which assist sensors answer the main
// sensor's region, sub-sampling, alignment and transform commands. The
// assist side writes them and the main side reads them, so both take them
// from here; their spelling is fixed by sensors already in the field.
namespace Quorvane::route::AssistAnswerKeys {

// Region of interest.
inline constexpr const char* kCurrentMeasure = "current_measure";
inline constexpr const char* kCurImgSize = "cur_img_size_";
inline constexpr const char* kCurImgWidth = "cur_img_width";
inline constexpr const char* kCurImgHeight = "cur_img_height";
inline constexpr const char* kSensorsYOffset = "sensors_y_offset";

// Sub-sampling.
inline constexpr const char* kSensorCurMeasure = "sensor_cur_measure";
inline constexpr const char* kSensorId = "sensor_id";
inline constexpr const char* kCurMeasureValue = "cur_measure_value";
inline constexpr const char* kSensorCurImgSize = "sensor_cur_img_size";

// Alignment.
inline constexpr const char* kActionType = "action_type";
inline constexpr const char* kCalProfile = "cal_profile";
inline constexpr const char* kCurDeviceId = "cur_device_id";

// Sensor transform (with the action, device and measure keys above).
inline constexpr const char* kYOffset = "y_offset";

// True when the sensor measured what its answer carries; the values of an
// answer without it are placeholders.
inline constexpr const char* kVekResult = "vek_result";

}  // namespace Quorvane::route::AssistAnswerKeys
