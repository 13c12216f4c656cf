/*
 * Turns the handshake commands into JSON and back, and holds the one HandShakeIdentity that the
 * whole process shares behind a mutex. Each conversion first runs the conversion of its base and
 * gives up when that returns false, so the envelope comes first, then the device fields, then the
 * command's own keys. The mutual recognition command also consults the identity: a main sensor
 * writes its assist list, and any other backend looks itself up in the list it reads and decides
 * whether it is recognised. Set must therefore have run before such a command is converted, or the
 * default identity is used.
 */
#include "Quorvane/command/HandShakeCmds.h"

#include "Quorvane/command/CommandJsonReader.h"

#include <algorithm>
#include <mutex>

namespace Quorvane::command {
namespace {

// A function-local static is built on first use, so Set and Get also work when called while other
// globals are still being initialised.
std::mutex& IdentityMutex() {
    static std::mutex mutex;
    return mutex;
}

HandShakeIdentity& IdentityStorage() {
    static HandShakeIdentity identity;  // guarded by IdentityMutex()
    return identity;
}

}  // namespace

void HandShakeIdentity::Set(HandShakeIdentity identity) {
    std::lock_guard<std::mutex> lock(IdentityMutex());
    IdentityStorage() = std::move(identity);
}

// The copy is made while the lock is still held, so the caller gets a snapshot that a later Set
// cannot change under it.
HandShakeIdentity HandShakeIdentity::Get() {
    std::lock_guard<std::mutex> lock(IdentityMutex());
    return IdentityStorage();
}

DeviceCommand::DeviceCommand(const std::string& guidText, const char* nameText, std::int32_t groupValue)
    : DataCommand(guidText, nameText, nameText, groupValue) {}

bool DeviceCommand::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["device_type"] = static_cast<Json::UInt>(device_type);
    value["device_id"] = device_id;
    return true;
}

bool DeviceCommand::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    device_type = reader::ReadDeviceType(value);
    reader::ReadOrZero(value, "device_id", device_id);
    return true;
}

MutualRecognitionHandShakeCmd::MutualRecognitionHandShakeCmd(const std::string& guidText)
    : DeviceCommand(guidText, "MutualRecognitionHandShakeCmd", 2) {}

bool MutualRecognitionHandShakeCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!DeviceCommand::ConvertToJsonValue(value)) {
        return false;
    }
    value["ip_address"] = ip_address;
    value["device_ser_num"] = device_ser_num;
    value["version"] = version;
    value["hardware_sdk_version"] = hardware_sdk_version;
    value["sensor_channel_info"] = sensor_channel_info;
    // Fetched once, so that the flag, the list and the master id all come from the same Set.
    const HandShakeIdentity identity = HandShakeIdentity::Get();
    // Both keys are left out together unless a main sensor has assists. With the ids "A" and "B"
    // the list becomes [{"assist_id":"A"},{"assist_id":"B"}].
    if (identity.main_sensor && !identity.assist_ids.empty()) {
        Json::Value assists(Json::arrayValue);
        for (const auto& id : identity.assist_ids) {
            Json::Value entry;
            entry["assist_id"] = id;
            assists.append(entry);
        }
        value["assist_sensor"] = assists;
        value["master_id"] = identity.master_id;
    }
    return true;
}

bool MutualRecognitionHandShakeCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!DeviceCommand::ConvertFromJsonValue(value)) {
        return false;
    }
    reader::ReadOrZero(value, "ip_address", ip_address);
    reader::ReadOrZero(value, "device_ser_num", device_ser_num);
    reader::ReadOrZero(value, "version", version);
    reader::ReadOrZero(value, "hardware_sdk_version", hardware_sdk_version);
    reader::ReadOrZero(value, "sensor_channel_info", sensor_channel_info);
    // Cleared before the early return for a main sensor, so an object that is read twice keeps
    // neither the old list nor the old verdict.
    assist_list.clear();
    recognised = false;
    const HandShakeIdentity identity = HandShakeIdentity::Get();
    if (identity.main_sensor) {
        return true;
    }
    // A missing key yields JSON null here, which is no array: the list stays empty.
    const Json::Value& assists = value["assist_sensor"];
    if (assists.isArray()) {
        for (const auto& entry : assists) {
            // JsonCpp cannot look up a key in a number or a text, but it can in null, so null
            // entries are let through.
            if (!entry.isNull() && !entry.isObject()) {
                reader::Refuse("assist_sensor", "holds an entry that is no object");
            }
            reader::ReadScalarTextOrEmpty(entry, "assist_id", assist_list.emplace_back());
        }
    }
    const bool listed =
        std::find(assist_list.begin(), assist_list.end(), identity.device_id) != assist_list.end();
    // Versions are compared as exact text: a listed device with version "1.2" is not recognised by
    // a sender that reports "1.2.0".
    recognised = listed && version == identity.version && hardware_sdk_version == identity.camera_sdk_version;
    return true;
}

bool JobSyncStateHandShakeCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!DeviceCommand::ConvertToJsonValue(value)) {
        return false;
    }
    value["ext_str"] = ext_str;
    return true;
}

bool JobSyncStateHandShakeCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!DeviceCommand::ConvertFromJsonValue(value)) {
        return false;
    }
    reader::ReadOrZero(value, "ext_str", ext_str);
    return true;
}

bool ModifyNetWorkAddress::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    // All three keys are checked before the first is read, so a request that lacks one leaves all
    // three members unchanged.
    if (!reader::CarriesAll(value, {"ip_address", "sub_net_mask", "gate_way"})) {
        return false;
    }
    reader::Read(value["ip_address"], "ip_address", ip_address);
    reader::Read(value["sub_net_mask"], "sub_net_mask", sub_net_mask);
    reader::Read(value["gate_way"], "gate_way", gate_way);
    return true;
}

bool ResetCommandStateCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "cmd_state_str", cmd_state_str);
}

}  // namespace Quorvane::command
