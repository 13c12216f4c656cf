#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/IJsonConvertible.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::job {
class Job;
}

namespace Quorvane {

class JobList;
class ToolList;
class ToolsInteractivePrimitives;
class ProfileShowControlInfo;

// One device of the layout as the desktop program lists it.
class DeviceInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }

    std::string device_id;
    bool is_main_sensor = false;
};

// The devices of the layout: this sensor and every assist sensor.
class DeviceList : public utility::IJsonConvertible {
public:
    bool FlushDeviceList(const SensorLayoutInfoType& layout);
    // "device_list": one object per device (null when there is none).
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }

    const std::unordered_map<std::string, std::shared_ptr<DeviceInfo>>& GetDevices() const {
        return devices_;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<DeviceInfo>> devices_;
};

// The project as the desktop program sees it (the project image) and the
// smaller job update sent after a tool is removed. Refreshed from the other
// modules by FlushProject; used on the core actor's thread only.
class FrontendProject : public utility::Module<FrontendProject>, public utility::IJsonConvertible {
public:
    // The layout the core module works with, handed in by it when its loop
    // starts and when the job synchronisation gives it a new one; "devices"
    // lists this sensor and the layout's assist sensors.
    void SetSensorLayout(SensorLayoutInfoType layout);

    bool FlushProject();
    // The image; false without a current job (call FlushProject first).
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }
    // Empty without a current job.
    std::shared_ptr<std::string> MakeJobUpdateInfo();
    // Refreshes the profile display settings the image carries from the
    // core settings; every reply that shows them refreshes them first.
    bool FlushProfileShowControlInfo();
    const ProfileShowControlInfo& GetProfileShowControlInfo() const { return *profile_show_control_info_; }
    void UpdateJobToolsVekOrder();

    const std::unordered_map<std::string, std::uint32_t>& GetToolsVekOrder() const {
        return tools_vek_order_;
    }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    std::weak_ptr<job::Job> current_job_;
    std::shared_ptr<ToolList> tool_list_;
    std::shared_ptr<JobList> job_list_;
    std::shared_ptr<DeviceList> device_list_;
    std::shared_ptr<ToolsInteractivePrimitives> interactive_primitives_;
    std::shared_ptr<ProfileShowControlInfo> profile_show_control_info_;
    std::string version_;
    bool runing_start_up_ = false;
    bool enable_sdk_server_ = false;
    bool enable_measure_block_data_ = false;
    bool enable_scan_data_ = false;
    std::uint32_t sdk_server_notify_port_ = 10063;
    std::uint32_t sdk_server_data_port_ = 10062;
    std::uint32_t sdk_server_ctrl_port_ = 10061;
    std::unordered_map<std::string, std::uint32_t> tools_vek_order_;
    SensorLayoutInfoType layout_;
};

}  // namespace Quorvane
