#include "Quorvane/command/SystemLayoutCmds.h"

#include "Quorvane/command/CommandJsonReader.h"
#include "common/runtime/DevicePlatform.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <stdexcept>

namespace Quorvane::command {
namespace {

using reader::ReadIfCarried;

Json::Value AssistJson(const AssistEntry& entry, bool fullForm) {
    Json::Value written;
    written["device_id"] = entry.device_id;
    written["is_added"] = entry.is_added;
    if (fullForm) {
        written["is_master"] = entry.is_master;
    }
    written["row_index"] = static_cast<Json::UInt>(entry.row_index);
    written["col_index"] = static_cast<Json::UInt>(entry.column_index);
    written["master_index"] = static_cast<Json::UInt>(entry.master_index);
    return written;
}

void ReadMasterInfo(const Json::Value& value, bool& existed, std::string& deviceId) {
    const Json::Value& master = reader::Object(value, "master_info");
    ReadIfCarried(master, "existed", existed);
    ReadIfCarried(master, "device_id", deviceId);
}

// Up to the first zero character, as the device identifier has always been
// taken.
std::string ReadDeviceId(const Json::Value& value) {
    std::string text;
    reader::Read(value["device_id"], "device_id", text);
    return text.substr(0, text.find('\0'));
}

std::mutex& PeerMutex() {
    static std::mutex mutex;
    return mutex;
}

RemoteSysCmd::PeerCall& PeerSlot() {
    static RemoteSysCmd::PeerCall call;
    return call;
}

}  // namespace

SystemLayoutCmd::SystemLayoutCmd(const std::string& guid)
    : DataCommand(guid, "SystemLayoutCmd", "SystemLayoutCmd!", 1) {}

bool SystemLayoutCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["vek_result"] = result;
    value["group_id"] = group_id;
    for (const auto& entry : assist_info) {
        value["assist_info"].append(AssistJson(entry, true));
    }
    return true;
}

bool SystemLayoutCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !reader::Carries(value, "group_device_ids")) {
        return false;
    }
    for (const auto& element : reader::Array(value, "group_device_ids")) {
        std::string id;
        ReadIfCarried(element, "id", id);
        group_device_ids.push_back(id);
    }
    if (!reader::Carries(value, "master_info")) {
        return false;
    }
    ReadMasterInfo(value, master_existed, master_device_id);
    return true;
}

SystemLayoutForAssistCmd::SystemLayoutForAssistCmd(const std::string& guid)
    : DataCommand(guid, "SystemLayoutForAssistCmd", "SystemLayoutForAssistCmd!", 1) {}

bool SystemLayoutForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["vek_result"] = result;
    for (const auto& entry : assist_info) {
        value["assist_info"].append(AssistJson(entry, false));
    }
    value["master_info"]["existed"] = master_existed;
    value["master_info"]["device_id"] = master_device_id;
    return true;
}

bool SystemLayoutForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    if (reader::Carries(value, "master_info")) {
        ReadMasterInfo(value, master_existed, master_device_id);
    }
    if (reader::Carries(value, "assist_info")) {
        for (const auto& element : reader::Array(value, "assist_info")) {
            AssistEntry entry;
            ReadIfCarried(element, "device_id", entry.device_id);
            ReadIfCarried(element, "is_added", entry.is_added);
            ReadIfCarried(element, "row_index", entry.row_index);
            ReadIfCarried(element, "col_index", entry.column_index);
            ReadIfCarried(element, "master_index", entry.master_index);
            assist_info.push_back(entry);
        }
    }
    return true;
}

MainSensorToAssistCmd::MainSensorToAssistCmd(const std::string& guid)
    : DataCommand(guid, "MainSensorToAssistCmd", "MainSensorToAssistCmd!", 1) {}

bool MainSensorToAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "vek_result", result);
}

bool MainSensorToAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    ReadIfCarried(value, "group_id", group_id);
    ReadIfCarried(value, "row_index", row_index);
    ReadIfCarried(value, "col_index", column_index);
    ReadIfCarried(value, "master_index", master_index);
    return true;
}

SwitchActiveDeviceCmd::SwitchActiveDeviceCmd(const std::string& guid)
    : DataCommand(guid, "SwitchActiveDeviceCmd", "SwitchActiveDeviceCmd!", 15) {}

bool SwitchActiveDeviceCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["device_id"] = device_id;
    value["ret_param_serialize_string"] = reply_text;
    return true;
}

bool SwitchActiveDeviceCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !reader::Carries(value, "device_id")) {
        return false;
    }
    device_id = ReadDeviceId(value);
    return true;
}

SwitchActiveDeviceForAssistCmd::SwitchActiveDeviceForAssistCmd(const std::string& guid)
    : DataCommand(guid, "SwitchActiveDeviceForAssistCmd", "SwitchActiveDeviceForAssistCmd!", 15) {}

bool SwitchActiveDeviceForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "device_id", device_id);
}

bool SwitchActiveDeviceForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value) || !reader::Carries(value, "device_id")) {
        return false;
    }
    device_id = ReadDeviceId(value);
    return true;
}

UpgradeCmd::UpgradeCmd(const std::string& guid) : DataCommand(guid, "UpgradeCmd", "UpgradeCmd!", 1) {}

bool UpgradeCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    value["action_type"] = static_cast<Json::UInt>(action_type);
    value["is_master_need_upgrade"] = is_master_need_upgrade;
    value["vek_result"] = result;
    return true;
}

bool UpgradeCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    // Sent as an integer, held in 8 bits.
    reader::ReadLowBitsIfCarried<std::uint8_t, std::int32_t>(value, "action_type", action_type);
    ReadIfCarried(value, "is_master_need_upgrade", is_master_need_upgrade);
    return true;
}

UpgradeForAssistCmd::UpgradeForAssistCmd(const std::string& guid)
    : DataCommand(guid, "UpgradeForAssistCmd", "UpgradeForAssistCmd!", 1) {}

bool UpgradeForAssistCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!reader::WriteEnvelopeAnd(*this, value, "action_type", action_type)) {
        return false;
    }
    value["upgrade_client_ip"] = upgrade_client_ip;
    return true;
}

bool UpgradeForAssistCmd::ConvertFromJsonValue(const Json::Value& value) {
    if (!Command::ConvertFromJsonValue(value)) {
        return false;
    }
    // Sent as an integer, held in 8 bits.
    reader::ReadLowBitsIfCarried<std::uint8_t, std::int32_t>(value, "action_type", action_type);
    ReadIfCarried(value, "upgrade_client_ip", upgrade_client_ip);
    return true;
}

RebootCmd::RebootCmd(const std::string& guid) : DataCommand(guid, "RebootCmd", "RebootCmd!", 1) {}

RebootForAssistCmd::RebootForAssistCmd(const std::string& guid)
    : DataCommand(guid, "RebootForAssistCmd", "RebootForAssistCmd!", 1) {}

ExceptAcceleratedSensorRecoverCmd::ExceptAcceleratedSensorRecoverCmd(const std::string& guid)
    : DataCommand(guid, "ExceptAcceleratedSensorRecoverCmd", "ExceptAcceleratedSensorRecoverCmd!", 49) {}

bool LocalSysCmd::Reboot() {
    const int status = platform::DevicePlatform::RunSystemCommand("reboot", "reboot requested");
    if (status != 0) {
        spdlog::error("reboot failed with status {}", status);
        return false;
    }
    return true;
}

bool RemoteSysCmd::Reboot() {
    if (!call_) {
        spdlog::error("{} [{}]", "no link to the sensor head", "Reboot");
        return false;
    }
    try {
        call_("Reboot", kCallTimeout);
        return true;
    } catch (const std::exception& error) {
        spdlog::error("{} [{}]", error.what(), "Reboot");
    } catch (...) {
        spdlog::error("Rethrowing unknown exception in remotesdk");
    }
    return false;
}

void RemoteSysCmd::SetPeerCall(PeerCall call) {
    std::lock_guard<std::mutex> lock(PeerMutex());
    PeerSlot() = std::move(call);
}

RemoteSysCmd::PeerCall RemoteSysCmd::GetPeerCall() {
    std::lock_guard<std::mutex> lock(PeerMutex());
    return PeerSlot();
}

SysCmdUtility::SysCmdUtility(bool remote) {
    if (!remote) {
        impl_ = std::make_unique<LocalSysCmd>();
        return;
    }
    auto call = RemoteSysCmd::GetPeerCall();
    if (!call) {
        throw std::logic_error("Trying to access a module but it hasn't been started up yet.");
    }
    impl_ = std::make_unique<RemoteSysCmd>(std::move(call));
}

}  // namespace Quorvane::command
