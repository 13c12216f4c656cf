#pragma once

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/SeriesStrategy.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/parameter/CoreSettingManager.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane {

// The settings that every module takes over after a job change, carried from
// module to module by the job synchronisation visitor; each step fills what
// the later steps read.
class ModulesVekLogicUtility {
public:
    // Trigger values as the reconstruction module takes them.
    struct TriggerCounts {
        std::uint64_t trigger_space = 0;
        std::uint64_t reverse_distance = 0;
        std::uint64_t delay_value = 0;
    };

    // The logic module's part: the layout the synchronisation runs for and
    // its accelerator flags.
    void VekInLogicModule(const SensorLayoutInfoType& layout);
    // The core module's part of the given pass (1 or 2); any other pass does
    // nothing. Pass 1 reads the job's settings of this device, pass 2 stores
    // what the reconstruction reported and fixes the trigger settings for the
    // scan mode.
    void VekInCoreModule(std::uint8_t pass);
    // The reconstruction module's part of the given pass (1 or 2): pass 1
    // brings the camera and reconstruction settings in and reads back the
    // measuring area, pass 2 the fixed trigger settings and the frame rate.
    void VekInRecModule(std::uint8_t pass);
    void VekInPointCloudModule();
    void VekInMultiSyncModule();
    void VekInBatchModule();
    // Tells the hub the layout this synchronisation ran for.
    void StateNotify();

    // A gain entry takes the series' range; a value below it is raised to its minimum.
    static std::uint32_t ApplySeriesGainRange(setting::GainSettingRecord& entry,
                                              const SeriesStrategy::GainRange& range);
    // A count from a distance or time: negative, NaN and out-of-range values
    // saturate instead of wrapping.
    static std::uint64_t SaturateToCount(double value);
    // The encoder and external-input trigger values for the given motion
    // resolution (a resolution of about 0 counts as 0.001).
    static TriggerCounts TriggerCountsFor(const setting::TriggerSourceSetting& trigger, double resolution);
    // The data sources and the top, bottom and both-rows display flags of
    // this device's layout.
    static void RebuildDataSources(const SensorLayoutInfoType& layout, bool matrixMember,
                                   setting::ProfileDisplaySetting& display);

    bool accelerator_device = false;
    bool accelerator_joined = false;
    SensorLayoutInfoType layout;
    // Without a layout the core step leaves the per-device settings alone.
    bool layout_known = false;
    bool matrix_member = false;
    bool has_assist_sensors = false;
    std::int32_t scan_model = 1;
    bool image_model = false;
    std::int32_t job_state = 0;
    std::uint32_t gain = 0;
    std::string active_device_id;
    double motion_resolution = 0.0;
    double motion_speed = 0.0;
    bool reversed = false;
    // The camera's window (x start, z start, x field of view, measurement
    // range) of a region applied to the device; without one the device
    // reads the head's whole measuring area.
    std::array<double, 4> camera_image_window{};
    bool camera_image_window_valid = false;
    // The camera reads its full image sub-sampled.
    bool full_image = false;
    setting::AdvanceMaterialSettingRecord advance_material;
    double scan_solution = 0.05;
    std::int32_t sample_method = 1;
    bool collect_intensity = false;
    // Sorted by time; the active index and the intensity index are ranks in
    // that order.
    CameraUtility::ExposurePick exposures;
    std::int32_t intensity_index = 0;
    std::array<double, 6> alignment{};
    std::unordered_map<std::string, setting::SensorTransformationSetting> alignment_table;
    setting::LaserSettingRecord laser;
    setting::HdrSettingRecord hdr;
    setting::TriggerSourceSetting trigger;
    setting::SurfaceGenSetting surface_gen;
    setting::PartDetectionSetting part_detection = setting::DefaultPartDetectionSetting();
    // Point clouds of variable length started and stopped by the external input.
    bool point_cloud_external_trigger = false;
    // Read back from the reconstruction.
    std::array<double, 8> base_measure_area{};
    std::array<double, 8> current_measure_area{};
    double y_offset = 0.0;
    std::pair<std::int32_t, std::int32_t> camera_image_size{};
    // The core settings' tables once this device's report is in them.
    std::unordered_map<std::string, setting::MeasurementAreaSetting> current_measure_areas;
    std::unordered_map<std::string, double> y_offsets;
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> current_image_sizes;
    std::uint64_t fixed_trigger_space = 0;
    double fixed_frame_rate = 0.0;

private:
    // Each output protocol's control visitor with the current job's stored
    // settings, in set order.
    void PostProtocolVisitors();
    void ReadDeviceSettings(setting::CoreSettingManager& settings, const std::string& deviceId);
    void ReadCameraImage(setting::CoreSettingManager& settings, const std::string& deviceId);
    void ReadExposures(setting::CoreSettingManager& settings, const std::string& deviceId);
    void StoreReconstructionReport();
    void ApplyCameraImage();
    void ApplyTrigger();
    void ApplyHdr();
};

}  // namespace Quorvane
