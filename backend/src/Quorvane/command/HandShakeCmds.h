/*
 * Declares the commands by which backends recognise each other, follow state changes and report
 * that they are alive. DeviceCommand adds the device's type and id to the command envelope, and
 * the handshake commands derive from it; those with nothing more to say inherit both conversions
 * and differ only in name and group number. HandShakeIdentity is not sent as a whole: it is the
 * local side's data, which the mutual recognition command mixes in when writing and compares with
 * when reading.
 */
#pragma once

#include "Quorvane/command/Command.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::command {

// What the handshake commands need to know of the backend that writes or
// reads them; the logic module sets it when its settings are loaded.
struct HandShakeIdentity {
    bool main_sensor = false;
    std::string device_id;
    std::string version;
    std::string camera_sdk_version;
    // Written out only when main_sensor is set; other backends match device_id against the list
    // they receive instead.
    std::vector<std::string> assist_ids;  // layout order
    std::uint32_t master_id = 0;

    static void Set(HandShakeIdentity identity);
    static HandShakeIdentity Get();
};

// Device type codes: 0 main sensor, 1 assist sensor, 2 master.
class DeviceCommand : public DataCommand {
public:
    DeviceCommand(const std::string& guid, const char* name, std::int32_t group);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint8_t device_type = 2;
    std::string device_id;
};

// The answer to "do we belong together" is worked out while reading, not by a separate call, so
// recognised is valid only after ConvertFromJsonValue has returned true.
class MutualRecognitionHandShakeCmd : public DeviceCommand {
public:
    explicit MutualRecognitionHandShakeCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string ip_address;
    std::string device_ser_num;
    std::string version;
    std::string hardware_sdk_version;
    std::string sensor_channel_info;
    // Filled by reading on a backend that is no main sensor; writing takes the ids from
    // HandShakeIdentity and ignores this member.
    std::vector<std::string> assist_list;
    // Local result that is not written to the JSON; it stays false on a main sensor.
    bool recognised = false;
};

class SwitchToJobSyncStateHandShakeCmd : public DeviceCommand {
public:
    explicit SwitchToJobSyncStateHandShakeCmd(const std::string& guid)
        : DeviceCommand(guid, "SwitchToJobSyncStateHandShakeCmd", 9) {}
};

class JobSyncStateHandShakeCmd : public DeviceCommand {
public:
    explicit JobSyncStateHandShakeCmd(const std::string& guid) : DeviceCommand(guid, "JobSyncStateHandShakeCmd", 9) {}
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string ext_str;
};

class SwitchToRunTimeStateHandShakeCmd : public DeviceCommand {
public:
    explicit SwitchToRunTimeStateHandShakeCmd(const std::string& guid)
        : DeviceCommand(guid, "SwitchToRunTimeStateHandShakeCmd", 9) {}
};

class HeartbeatCmd : public DeviceCommand {
public:
    explicit HeartbeatCmd(const std::string& guid) : DeviceCommand(guid, "HeartbeatCmd", 53) {}
};

// Overrides the reading only, so the three addresses do not appear when the command is written
// back.
class ModifyNetWorkAddress : public DataCommand {
public:
    explicit ModifyNetWorkAddress(const std::string& guid)
        : DataCommand(guid, "ModifyNetWorkAddress", "ModifyNetWorkAddress", 2) {}
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string gate_way;
    std::string sub_net_mask;
    std::string ip_address;
};

class ResetCommandStateCmd : public DataCommand {
public:
    explicit ResetCommandStateCmd(const std::string& guid)
        : DataCommand(guid, "ResetCommandState", "ResetCommandState", 42) {}
    bool ConvertToJsonValue(Json::Value& value) const override;

    std::string cmd_state_str;
};

}  // namespace Quorvane::command
