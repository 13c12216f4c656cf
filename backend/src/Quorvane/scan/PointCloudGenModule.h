#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/utility/Module.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane {

// Size of the point clouds the generator builds from its settings.
struct PointCloudGeometry {
    double x_min = 0.0;   // mm, over every device's measurement area
    double x_max = 0.0;   // mm
    double length = 0.0;  // cloud extent along the travel (mm; degrees when rotary)
    double y_step = 0.0;  // travel between two profiles
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;  // 0 while the settings give no usable size
};

// The run module of the point-cloud generation worker. It keeps the settings
// the controls give it and the cloud geometry that follows from them; the
// generation of the clouds themselves is not built yet, so the loop only
// paces.
class PointCloudGenModule : public PersistentRunModule, public utility::Module<PointCloudGenModule> {
public:
    // The loop's rate while no point cloud is generated.
    static constexpr std::uint32_t kIdleFrameRate = 20;
    // Rows of one cloud are capped so a tiny step cannot ask for endless memory.
    static constexpr std::uint32_t kMaxRows = 1u << 20;
    static constexpr std::uint32_t kMaxColumns = 1u << 16;
    // Surface generation mode and start/stop control under which the SDK
    // starts and ends clouds itself.
    static constexpr std::int32_t kVariableLengthMode = 2;
    static constexpr std::int32_t kSoftwareStartStop = 0;

    explicit PointCloudGenModule(SensorLayoutInfoType layout);

    void BeginMainLoop() override;
    void EndMainLoop() override;

    void UpdateSensorLayout(const SensorLayoutInfoType& layout) { sensor_layout_ = layout; }
    const SensorLayoutInfoType& GetSensorLayout() const { return sensor_layout_; }
    void SetFrontendConnectState(bool connected) { frontend_connected_ = connected; }
    bool FrontendConnected() const { return frontend_connected_; }

    // Store a setting; a change that alters the cloud's shape marks the
    // generator dirty for the next DirtyUpdate.
    void SetSurfaceGenType(const setting::SurfaceGenSetting& surface);
    void SetPartDetectionInfo(const setting::PartDetectionSetting& partDetection);
    void SetTriggerSrc(const setting::TriggerSourceSetting& trigger);
    // A software start (true) or end (false) of a variable-length cloud;
    // in any other mode, or under the external input's control, nothing.
    void SetSoftCtrlStatusInVariableLengthMode(bool started);
    // Generation follows the scan mode: switched on, the loop runs at the
    // given rate and the next DirtyUpdate builds the buffers; switched off,
    // the loop idles and they are let go. False (nothing done) when the flag
    // already holds the value.
    bool SwitchGeneration(bool generate, std::uint32_t rateWhenOn);
    const setting::SurfaceGenSetting& GetSurfaceGenType() const { return surface_gen_; }
    const setting::PartDetectionSetting& GetPartDetectionInfo() const { return part_detection_; }
    const setting::TriggerSourceSetting& GetTriggerSrc() const { return trigger_; }

    // Recomputes the measurement range and the cloud geometry; a dirty
    // generator drops the cloud under way, a restart request of an active one
    // begins a new cloud.
    void DirtyUpdate();
    const PointCloudGeometry& GetGeometry() const { return geometry_; }
    // Rebuilds and restarts done so far, and the row the cloud under way has reached.
    std::uint64_t RebuildCount() const { return rebuild_count_; }
    std::uint64_t RestartCount() const { return restart_count_; }
    std::uint32_t CurrentRow() const { return current_row_; }

    // Point clouds are generated (the scan model is the point cloud's).
    bool generation_enabled_ = false;
    // The profiles are uniformly spaced, and carry intensities; set by the
    // controls of those settings.
    bool uniform_ = true;
    bool collect_intensity_ = false;
    // The loop's rate while point clouds are generated.
    std::uint32_t point_cloud_frame_rate_ = 200;
    // The acquisition's frame rate last notified.
    std::uint32_t frame_rate_ = 0;

    // Written directly by the controls' visitors, per device id.
    std::unordered_map<std::string, setting::SensorTransformationSetting> alignment_table_;
    std::unordered_map<std::string, setting::MeasurementAreaSetting> measurement_area_table_;
    std::unordered_map<std::string, double> y_offset_table_;
    std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>> image_size_table_;
    double x_spacing_ = 0.05;           // mm between profile points
    double motion_speed_ = 0.0;         // mm/s
    double motion_resolution_ = 0.001;  // travel per encoder count
    std::uint32_t exposure_count_ = 1;
    // The cloud geometry must be rebuilt at the next DirtyUpdate.
    bool dirty_ = false;
    // A new cloud must begin at the next DirtyUpdate.
    bool restart_requested_ = false;

private:
    void ComputeGeometry();

    SensorLayoutInfoType sensor_layout_;
    bool frontend_connected_ = false;
    setting::SurfaceGenSetting surface_gen_;
    setting::PartDetectionSetting part_detection_ = setting::DefaultPartDetectionSetting();
    setting::TriggerSourceSetting trigger_;
    PointCloudGeometry geometry_;
    std::uint32_t current_row_ = 0;
    std::uint64_t rebuild_count_ = 0;
    std::uint64_t restart_count_ = 0;
};

}  // namespace Quorvane
