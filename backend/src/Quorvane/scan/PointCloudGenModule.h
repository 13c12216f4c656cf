#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

#include <cstdint>

namespace Quorvane {

// The run module of the point-cloud generation worker. Stand-in: the
// generation itself is not built yet; the module paces its loop and keeps
// what the route states and the job synchronisation give it.
class PointCloudGenModule : public PersistentRunModule, public utility::Module<PointCloudGenModule> {
public:
    // The loop's rate while no point cloud is generated.
    static constexpr std::uint32_t kIdleFrameRate = 20;

    explicit PointCloudGenModule(SensorLayoutInfoType layout);

    void BeginMainLoop() override;
    void EndMainLoop() override;

    void UpdateSensorLayout(const SensorLayoutInfoType& layout) { sensor_layout_ = layout; }
    const SensorLayoutInfoType& GetSensorLayout() const { return sensor_layout_; }
    void SetFrontendConnectState(bool connected) { frontend_connected_ = connected; }
    bool FrontendConnected() const { return frontend_connected_; }

    // Point clouds are generated (the scan model is the point cloud's).
    bool generation_enabled_ = false;
    // The loop's rate while point clouds are generated.
    std::uint32_t point_cloud_frame_rate_ = 200;
    // The acquisition's frame rate last notified.
    std::uint32_t frame_rate_ = 0;

private:
    SensorLayoutInfoType sensor_layout_;
    bool frontend_connected_ = false;
};

}  // namespace Quorvane
