#pragma once

#include "common/utility/Module.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::setting {

// The scan settings the camera utility reads and writes that the core
// settings do not hold yet; the names follow the core settings' record.
// mutex_ guards every field; take Lock() around direct access, after the
// core settings' lock when both are needed.
class CameraCoreSettings : public utility::Module<CameraCoreSettings> {
public:
    std::unique_lock<std::recursive_mutex> Lock() const {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

    // Per sensor: "y_offset" (mm), the margin added before and after a point cloud.
    std::map<std::string, double> y_offset_table_;
    std::string own_sensor_id_;
    std::uint32_t own_master_group_id_ = 0;
    // Master group of every other sensor.
    std::map<std::string, std::uint32_t> master_group_ids_;
    // This sensor triggers the master groups of a multi-sensor layout.
    bool multi_sensor_master_ = false;
    // Written by the camera utility: (group id, delay us) and the cycle (us).
    std::vector<std::pair<std::uint32_t, std::uint64_t>> master_group_list_;
    std::uint64_t min_trigger_space_ = 0;
    double point_cloud_y_resolution_ = 0.0;  // mm

private:
    friend class utility::Module<CameraCoreSettings>;
    CameraCoreSettings() = default;

    mutable std::recursive_mutex mutex_;
};

}  // namespace Quorvane::setting

extern template class Quorvane::utility::Module<Quorvane::setting::CameraCoreSettings>;
