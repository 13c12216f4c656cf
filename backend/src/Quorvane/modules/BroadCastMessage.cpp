// The UDP sensor announcement: the device broadcast record and its sending.

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/UdpBroadcast.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/transport/NetUtils.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cerrno>
#include <cstdlib>

namespace Quorvane {
namespace {

// A peer's channel text as a decimal integer; 0 when it is not one.
Json::Int ChannelType(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        return 0;
    }
    return static_cast<Json::Int>(value);
}

}  // namespace

void MakeBroadCastMessage(const std::string& groupId, const std::string& deviceId, bool isMainSensor,
                          bool jobSyncFinished, bool isUpgrading,
                          const std::map<std::string, bool>& assistConnectState, bool masterConnected,
                          bool frontendConnected, const std::string& hostAddress, const std::string& hostName,
                          std::string& out) {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    auto lock = settings.Lock();
    const auto& layout = settings.sensor_layout_;

    Json::Value record;
    record["host_ip_address"] = hostAddress;
    record["host_mask_address"] = settings.interface_mask_;
    record["group_id"] = groupId;
    record["device_id"] = deviceId;
    record["channel_type"] = static_cast<Json::Int>(settings.channel_type_);
    record["version"] = GetVersion();
    record["hardware_sdk_version"] = CameraUtility::GetCameraSDKVersion();
    record["version_date"] = GetVersionDate();
    record["hardware_init"] = CameraUtility::GetHardwareInitResult();
    record["job_sync_finish"] = jobSyncFinished;
    record["host_name"] = hostName;

    record["is_connected"] = frontendConnected;
    record["is_upgrading"] = isUpgrading;
    record["device_ser_num"] = settings.device_ser_num_;
    record["info"] = settings.update_info_;
    record["is_multi_system"] = !layout.assist_sensors.empty();
    record["identify"] = isMainSensor ? DeviceTypeFlag::main_sensor_type_guid_ : DeviceTypeFlag::asssist_sensor_type_guid_;
    record["is_accelerator"] = settings.is_accelerator_;
    record["is_accele_joined"] = layout.accelerator_joined;
    if (settings.device_type_ == APPSettingManager::kAccelerator) {
        record["identify"] = DeviceTypeFlag::accelerator_type_guid_;
        record["main_sensor_address"] = layout.sensor_ip;
    } else if (settings.device_type_ == APPSettingManager::kEmulator) {
        record["identify"] = DeviceTypeFlag::emulator_type_guid_;
    } else if (layout.accelerator_joined) {
        record["accelerator_address"] = layout.accelerator_ip;
    }

    record["main_group_id"] = layout.main_sensor_id;
    record["main_index_row"] = layout.main_sensor_row_index;
    record["main_index_column"] = layout.main_sensor_column_index;
    record["main_id_master"] = layout.main_sensor_master_id;
    record["async_exposure"] = true;

    for (const auto& [id, assist] : layout.assist_sensors) {
        Json::Value entry;
        entry["device_id"] = id;
        const auto peer = settings.peer_addresses_.find(id);
        if (peer != settings.peer_addresses_.end()) {
            entry["host_ip_address"] = peer->second.first;
            entry["device_ser_num"] = peer->second.second;
        }
        const auto channel = settings.peer_channel_types_.find(id);
        if (channel != settings.peer_channel_types_.end()) {
            entry["channel_type"] = ChannelType(channel->second);
        }
        entry["is_enable"] = assist.enable;
        entry["index_row"] = assist.row_index;
        entry["index_column"] = assist.column_index;
        entry["id_master"] = assist.master_id;
        const auto connected = assistConnectState.find(id);
        entry["connected_state"] = connected != assistConnectState.end() && connected->second;
        record["assist_sensor"].append(entry);
    }
    if (!layout.assist_sensors.empty()) {
        Json::Value master;
        master["connected_state"] = masterConnected;
        master["device_id"] = settings.master_sensor_.device_id;
        master["device_ser_num"] = settings.master_sensor_.serial_number;
        master["version"] = settings.master_sensor_.version;
        master["hardware_sdk_version"] = settings.master_sensor_.hardware_sdk_version;
        master["host_ip_address"] = settings.master_sensor_.host_address;
        record["master_sensor"] = master;
    }
    out = utility::JsonToStdString(record);
}

void LogicModule::UpdateBoardMessage() {
    // The transport's node and the channels stay where they were opened, so
    // the announcement keeps the address and name it first found.
    if (!announced_host_) {
        announced_host_.emplace(GetHostIp(), Transport::v1::HostName());
    }
    MakeBroadCastMessage(group_id_, DeviceId(), is_main_sensor_, job_sync_finished_, is_upgrading_,
                         assist_connect_state_, master_connected_, frontend_connected_,
                         announced_host_->first, announced_host_->second, board_message_);
}

void LogicModule::BroadCastMessage() {
    if (!board_socket_) {
        return;
    }
    UpdateBoardMessage();
    std::vector<std::uint32_t> ports;
    {
        auto& settings = utility::Module<APPSettingManager>::Instance();
        auto lock = settings.Lock();
        ports = settings.announcement_destination_ports_;
    }
    for (std::uint32_t port : ports) {
        if (port > 0 && port <= 65535) {
            board_socket_->Send(static_cast<std::uint16_t>(port), board_message_.data(), board_message_.size());
        }
    }
}

}  // namespace Quorvane
