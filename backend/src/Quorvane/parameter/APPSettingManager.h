#pragma once

#include "common/utility/Module.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {

// Version of the installed backend, built once on first call.
const std::string& GetVersion();
const std::string& GetVersionDate();

// This device's identity, network place, server ports and sensor layout,
// loaded from the data folder's settings files. Started by the logic module;
// read everywhere through Instance().
//
// Locking: the logic, core and route threads and the controls read and
// write these fields; mutex_ guards every field below it. Take Lock() around
// every access from outside; the load, the save and the parameter models
// take it themselves (it is recursive, so they may be called under it).
class APPSettingManager : public utility::Module<APPSettingManager> {
public:
    // Device kinds.
    static constexpr std::uint8_t kSensor = 0;
    static constexpr std::uint8_t kAccelerator = 1;
    static constexpr std::uint8_t kEmulator = 2;

    // Bytes of recorded frames a project data upload may carry
    // ("scan_data_upload_max_bytes" in the additional info). Its Base64 text
    // is a third more and the reply holds that text again, so a budget beyond
    // the largest would not fit the sensor's memory.
    static constexpr std::uint64_t kDefaultScanDataUploadMaxBytes = std::uint64_t{40} << 20;
    static constexpr std::uint64_t kLargestScanDataUploadMaxBytes = std::uint64_t{1} << 30;

    struct AssistSensor {
        bool enable = false;
        std::uint32_t row_index = 0;
        std::uint32_t column_index = 0;
        std::uint32_t master_id = 0;
    };

    // Stored in Settings.json as "sensor_layout".
    struct SensorLayout {
        std::vector<std::string> accelerator_data_ports;
        std::string sensor_ip;
        std::string accelerator_ip;
        bool accelerator_joined = false;
        bool master_existed = false;
        std::string master_device_id;
        std::map<std::string, AssistSensor> assist_sensors;
        std::uint32_t main_sensor_master_id = 0;
        std::uint32_t main_sensor_column_index = 0;
        std::uint32_t main_sensor_row_index = 0;
        std::string main_sensor_id;
        bool main_sensor = false;
    };

    struct MotionCalibration {
        double motion_speed_max = 1000.0;
        double motion_speed_min = 0.01;
        double motion_speed = 1.0;
        std::uint32_t encoder_frequency = 0;
        double encoder_resolution_max = 1000.0;
        double encoder_resolution_min = 0.00001;
        double encoder_resolution = 0.0001;
    };

    struct MasterSensor {
        std::string device_id;
        std::string host_address;
        std::string hardware_sdk_version;
        std::string version;
        std::string serial_number;
    };

    // Loads DeviceInfo.json, description, AdditionalInfo.json and
    // Settings.json in this order; true when the device info, the additional
    // info and the settings file were read. What a file does not give keeps
    // its default; every failure is logged with the file's path.
    bool LoadAppSetting();
    bool LoadDeviceInfo();
    bool LoadAdditionalInfo();
    // The update description is optional: true when it is absent (an info
    // line) or read; an unreadable or malformed one is an error line.
    bool LoadUpdateInfo();
    // Writes the layout group to Settings.json (tab-indented) so that a
    // failed write leaves the previous file intact; false on failure.
    bool SaveAppSetting();

    std::unique_lock<std::recursive_mutex> Lock() const {
        return std::unique_lock<std::recursive_mutex>(mutex_);
    }

    // Full path of a member path below the working folder.
    static std::string DataPath(const std::string& memberPath);

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<APPSettingManager>;
    APPSettingManager() = default;

    mutable std::recursive_mutex mutex_;

public:
    // Guarded by mutex_.
    std::string device_id_ = "00000000";
    std::string device_ser_num_ = "K4608";
    std::string update_info_;
    bool is_accelerator_ = false;
    std::uint8_t device_type_ = kSensor;
    double point_space_max_ = 0.17;
    double point_space_min_ = 0.05;
    double point_space_value_ = 0.05;
    std::int32_t laser_power_ = 0;
    std::uint8_t channel_type_ = 0;
    std::uint32_t point_cloud_buffer_max_bytes_ = 640000000;
    std::uint32_t point_cloud_max_allowed_row_num_ = 60000;
    std::uint64_t scan_data_upload_max_bytes_ = kDefaultScanDataUploadMaxBytes;
    std::string setting_file_path_ = "/Data/Vek/Settings.json";
    std::string device_info_file_path_ = "/Data/Vek/DeviceInfo.json";
    std::string description_file_path_ = "/Data/Vek/description";
    std::string additional_info_file_path_ = "/Data/Vek/AdditionalInfo.json";
    std::string interface_gateway_ = "192.168.1.1";
    std::string interface_mask_ = "255.255.255.0";
    std::string interface_address_ = "192.168.1.2";
    std::vector<std::uint32_t> announcement_destination_ports_{6006, 6005};
    std::uint32_t announcement_local_port_ = 6000;
    std::string announcement_broadcast_address_ = "255.255.255.255";
    SensorLayout sensor_layout_;
    MotionCalibration motion_calibration_;
    // Sensor id -> (host address, serial number), from the handshake.
    std::unordered_map<std::string, std::pair<std::string, std::string>> peer_addresses_;
    // Sensor id -> channel type text, from the handshake.
    std::unordered_map<std::string, std::string> peer_channel_types_;
    MasterSensor master_sensor_;
    std::string master_sensor_id_;
    std::vector<std::string> assist_sensor_order_;
    std::uint32_t protocol_ascii_server_port_ = 2000;
    std::uint32_t protocol_modbus_server_port_ = 10051;
    std::uint32_t sdk_notify_server_port_ = 10063;
    std::uint32_t sdk_data_server_port_ = 10062;
    std::uint32_t sdk_control_server_port_ = 10061;
};

}  // namespace Quorvane
