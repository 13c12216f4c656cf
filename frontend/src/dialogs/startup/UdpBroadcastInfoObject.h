#pragma once

// The records one sensor announcement turns into. They travel by value from
// the discovery thread to the start-up page and its sub-pages.

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace Quorvane::ui {

// Which record of a discovery signal is meaningful.
enum BroadSensorType : std::uint8_t {
    kNoSensorType = 0,
    MultipleSensor = 1,
    IndependentMaster = 2,
    AssistSensor = 3,
    JoinedToAccelerator = 4,
};

class UdpBroadcastInfoObject {
    Q_GADGET

public:
    struct AcceleratorInfo {
        AcceleratorInfo();
        QString device_id;
        QString host_ip_address;
        QString host_mask_address;
        QString main_sensor_address;
        QString model;
        QString full_version;
        QString frontend_full_version;
        QString note;
        bool flag = false;
    };

    struct MasterInfo {
        QString device_id;
        QString host_ip_address;
        QString host_mask_address;
        QString device_ser_num;
        QString full_version;
        QString compat_version;
        QString note;
        bool connected_state = false;
    };

    struct AssistSensorInfo {
        QString id;
        QString device_id;
        QString host_name;
        QString host_ip_address;
        QString host_mask_address;
        QString device_ser_num;
        QString model;
        std::uint8_t channel_type = 8;
        bool connected_state = false;
        bool is_enable = false;
        std::int64_t index_row = 0;
        std::int64_t index_column = 0;
        std::int64_t id_master = 0;
        QString full_version;
        QString hardware_sdk_version;
    };

    struct IndependentMasterInfo {
        QString host_ip_address;
        QString mask;
        QString gateway;
        QString group_id;
        QString host_name;
        QString device_id;
        QString full_version;
        QString hardware_sdk_version;
        QString compat_version;
        QString device_ser_num;
        bool connected_state = false;
        bool is_sync_finished = false;
        bool independent = false;
        bool version_supported = false;
    };

    struct MainSensorInfo {
        QString host_ip_address;
        QString host_mask_address = "255.255.255.0";
        QString host_name;
        QString group_id;
        QString device_id;
        QString full_version;
        std::uint8_t channel_type = 8;
        std::int32_t hardware_init = 0;
        QString frontend_full_version;
        QString device_ser_num;
        QString model;
        QString info;
        bool job_sync_finish = false;
        bool is_connected = false;
        bool flag = false;
        bool is_upgrading = false;
        bool version_supported = false;
        bool async_exposure = false;
        bool has_assists = false;
        bool is_accele_joined = false;
        bool is_accelerator = false;
        std::int64_t main_index_row = 0;
        std::int64_t main_index_column = 0;
        std::int64_t main_id_master = 0;
        bool is_emulator = false;
    };

    UdpBroadcastInfoObject() = delete;
};

using AssistSensorInfoList = std::vector<UdpBroadcastInfoObject::AssistSensorInfo>;

struct MultipleSensorInfo {
    UdpBroadcastInfoObject::AcceleratorInfo accelerator;
    UdpBroadcastInfoObject::MasterInfo master;
    AssistSensorInfoList assists;
    UdpBroadcastInfoObject::MainSensorInfo main;
};

// The start-up page's latest records of one device.
struct AnnouncementCacheEntry {
    UdpBroadcastInfoObject::AcceleratorInfo accelerator;
    UdpBroadcastInfoObject::AssistSensorInfo assist;
    UdpBroadcastInfoObject::IndependentMasterInfo master;
    MultipleSensorInfo system;
    BroadSensorType kind = kNoSensorType;
    // Monotonic milliseconds of the last announcement; negative in a new entry.
    std::int64_t refreshed_ms = -1;
};

using AllMainSensorList = QHash<QString, AnnouncementCacheEntry>;

// Registers the records for queued connections and QVariant. Idempotent.
void RegisterDiscoveryMetaTypes();

}  // namespace Quorvane::ui

Q_DECLARE_METATYPE(Quorvane::ui::BroadSensorType)
Q_DECLARE_METATYPE(Quorvane::ui::UdpBroadcastInfoObject::AcceleratorInfo)
Q_DECLARE_METATYPE(Quorvane::ui::UdpBroadcastInfoObject::MasterInfo)
Q_DECLARE_METATYPE(Quorvane::ui::UdpBroadcastInfoObject::AssistSensorInfo)
Q_DECLARE_METATYPE(Quorvane::ui::UdpBroadcastInfoObject::IndependentMasterInfo)
Q_DECLARE_METATYPE(Quorvane::ui::UdpBroadcastInfoObject::MainSensorInfo)
Q_DECLARE_METATYPE(Quorvane::ui::MultipleSensorInfo)
Q_DECLARE_METATYPE(Quorvane::ui::AssistSensorInfoList)
Q_DECLARE_METATYPE(Quorvane::ui::AllMainSensorList)
