/*
 * Loads the device identity, the update description, the additional info and the global settings
 * from files below the working folder into the manager's fields, and writes the global settings
 * back. LoadAppSetting runs the single loads in a fixed order and stops at the first required one
 * that fails; fields stored before that keep their new values. The parameter groups in the
 * settings file are handed to GlobalAppParameterManager, which starts and stops with this module.
 * The nested loads take the lock again, which works because the mutex is recursive.
 */
#include "Quorvane/parameter/APPSettingManager.h"

#include "Quorvane/parameter/GlobalAppParameterManager.h"
#include "Quorvane/parameter/NetworkInterfaceQuery.h"
#include "Quorvane/parameter/SettingsFile.h"
#include "common/runtime/BackendLogging.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/runtime/NetworkInterfaces.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane {
namespace {

using setting::SettingsFileStatus;

void AnnounceOnStandardOutput(const std::string& line) {
    WriteConsoleLine(line);
}

// Reads one settings file: false, without a word, when it is missing,
// unreadable, malformed or not a JSON object (the callers report as they
// must).
bool ReadObject(const std::string& path, Json::Value& document) {
    std::string error;
    return setting::ReadSettingsFile(path, document, error) == SettingsFileStatus::Loaded &&
           document.isObject();
}

// The upgrade's description is one short line.
constexpr std::size_t kMaxUpdateDescriptionBytes = 64 * 1024;

void ReportMalformed(const std::string& path, const Json::Exception& exception) {
    spdlog::error("APPSettingManager: {} is malformed: {}", path, exception.what());
}

// The upload's byte budget as the file gives it: a whole number of bytes
// above 0 and at most the largest budget. Anything else would leave every
// frame out or let the reply outgrow the memory: the default is used.
std::uint64_t ScanDataUploadMaxBytes(const Json::Value& value, const std::string& path) {
    // The type test comes first because asUInt64 throws on text and on negative numbers. The range
    // then keeps 1 and 1073741824, while 0 and 1073741825 fall through to the default.
    if (value.isUInt64() && value.asUInt64() > 0 &&
        value.asUInt64() <= APPSettingManager::kLargestScanDataUploadMaxBytes) {
        return value.asUInt64();
    }
    spdlog::warn(
        "APPSettingManager: \"scan_data_upload_max_bytes\" in {} is no byte count from 1 to {}, using {}",
        path, APPSettingManager::kLargestScanDataUploadMaxBytes,
        APPSettingManager::kDefaultScanDataUploadMaxBytes);
    return APPSettingManager::kDefaultScanDataUploadMaxBytes;
}

}  // namespace

const std::string& GetVersion() {
    static const std::string version = "2.6.0.1";
    return version;
}

const std::string& GetVersionDate() {
    static const std::string date = "20250827";
    return date;
}

std::string APPSettingManager::DataPath(const std::string& memberPath) {
    // This is plain concatenation, so the member path brings its own leading slash: "/srv" and
    // "/Data/Vek/Settings.json" give "/srv/Data/Vek/Settings.json".
    return utility::filesystem::GetWorkingDirectory() + memberPath;
}

// Loading and saving reach the parameter models through GlobalAppParameterManager::Instance(), so
// that manager has to be up before either is called.
void APPSettingManager::OnStartUp() {
    GlobalAppParameterManager::StartUp();
}

void APPSettingManager::OnShutDown() {
    GlobalAppParameterManager::ShutDown();
}

bool APPSettingManager::LoadAppSetting() {
    // Held across all the files, so another thread that takes Lock() does not see a load halfway
    // through.
    auto lock = Lock();
    if (!LoadDeviceInfo()) {
        spdlog::error("LoadDeviceInfo");
        return false;
    }
    // A failure here is logged and the load goes on, unlike the device info before it and the
    // additional info after it.
    if (!LoadUpdateInfo()) {
        spdlog::error("LoadUpdateInfo");
    }
    if (!LoadAdditionalInfo()) {
        spdlog::error("LoadAdditionalInfo");
        return false;
    }
    const std::string path = DataPath(setting_file_path_);
    if (!utility::filesystem::FileExists(path)) {
        spdlog::error("setting_file_path_");
        return false;
    }
    Json::Value document;
    if (!ReadObject(path, document)) {
        return false;
    }
    // The network fields come from the running system, not from the settings file. They are stored
    // before the parameter groups are converted, so they stay updated even if a malformed group
    // ends the load below.
    const NetworkInterfaceInfo network = QueryReportedInterface(
        platform::DevicePlatform::GetNetworkInterfaceName(),
        platform::DevicePlatform::SystemFilePath(platform::DevicePlatform::GetRouteTablePath()),
        platform::ListNetworkInterfaces());
    interface_address_ = network.address;
    interface_mask_ = network.mask;
    interface_gateway_ = network.gateway;
    // A settings file without this key is accepted and leaves the parameter groups as they are.
    if (document.isMember("global_setting")) {
        try {
            GlobalAppParameterManager::Instance().ConvertJsonToSetting(document["global_setting"]);
        } catch (const Json::Exception& exception) {
            ReportMalformed(path, exception);
            return false;
        }
    }
    return true;
}

bool APPSettingManager::LoadDeviceInfo() {
    auto lock = Lock();
    const std::string path = DataPath(device_info_file_path_);
    Json::Value document;
    if (!ReadObject(path, document)) {
        return false;
    }
    try {
        // Both keys are checked before either is stored, so a file that lacks one of them changes
        // neither field.
        if (!document.isMember("device_id") || !document.isMember("device_ser_num")) {
            return false;
        }
        device_id_ = document["device_id"].asString();
        device_ser_num_ = document["device_ser_num"].asString();
        if (!document.isMember("device_type")) {
            is_accelerator_ = false;
        } else {
            const std::string kind = document["device_type"].asString();
            if (kind == "accelerator") {
                is_accelerator_ = true;
                device_type_ = kAccelerator;
            } else if (kind == "emulator") {
                device_type_ = kEmulator;
            } else if (kind == "sensor") {
                device_type_ = kSensor;
            }
        }
        // Checked after the identity has been stored: a file without "point_space" gives false,
        // but its id and serial number stay in the fields.
        if (!document.isMember("point_space")) {
            return false;
        }
        const Json::Value& pointSpace = document["point_space"];
        point_space_value_ = pointSpace["value"].asDouble();
        point_space_min_ = pointSpace["min"].asDouble();
        point_space_max_ = pointSpace["max"].asDouble();
    } catch (const Json::Exception& exception) {
        ReportMalformed(path, exception);
        return false;
    }
    return true;
}

bool APPSettingManager::LoadAdditionalInfo() {
    auto lock = Lock();
    const std::string path = DataPath(additional_info_file_path_);
    if (!utility::filesystem::FileExists(path)) {
        AnnounceOnStandardOutput("APPSettingManager::LoadAdditionalInfo() AdditionalInfo.json not existed");
        return false;
    }
    Json::Value document;
    if (!ReadObject(path, document)) {
        return false;
    }
    try {
        // "laser_power" and "channel_type" are required, and the keys after them are optional. The
        // power is stored before the channel type is looked for, so it stays even when that key is
        // missing.
        if (!document.isMember("laser_power")) {
            AnnounceOnStandardOutput(
                "APPSettingManager::LoadAdditionalInfo() parse file failed, no member laser_power");
            return false;
        }
        laser_power_ = document["laser_power"].asInt();
        if (!document.isMember("channel_type")) {
            AnnounceOnStandardOutput(
                "APPSettingManager::LoadAdditionalInfo() parse file failed, no member channel_type");
            return false;
        }
        // An integer kept in 8 bits: its low byte counts.
        channel_type_ = static_cast<std::uint8_t>(document["channel_type"].asInt());
        // Pairs each optional key with its field, so that an absent key leaves the field alone.
        // asUInt throws on text or on a negative number such as -5, which ends the load with
        // false; entries earlier in the table are stored by then. The upload budget is 64 bits
        // wide and has its own range, so it is read separately.
        const std::pair<const char*, std::uint32_t*> optional[] = {
            {"point_cloud_buffer_max_bytes", &point_cloud_buffer_max_bytes_},
            {"point_cloud_max_allowed_row_num", &point_cloud_max_allowed_row_num_},
            {"sdk_control_server_port", &sdk_control_server_port_},
            {"sdk_data_server_port", &sdk_data_server_port_},
            {"sdk_notify_server_port", &sdk_notify_server_port_},
            {"protocol_modbus_server_port", &protocol_modbus_server_port_},
            {"protocol_ascii_server_port", &protocol_ascii_server_port_},
        };
        for (const auto& [key, field] : optional) {
            if (document.isMember(key)) {
                *field = document[key].asUInt();
            }
        }
        if (document.isMember("scan_data_upload_max_bytes")) {
            scan_data_upload_max_bytes_ =
                ScanDataUploadMaxBytes(document["scan_data_upload_max_bytes"], path);
        }
    } catch (const Json::Exception& exception) {
        ReportMalformed(path, exception);
        return false;
    }
    return true;
}

bool APPSettingManager::LoadUpdateInfo() {
    auto lock = Lock();
    const std::string path = DataPath(description_file_path_);
    if (!utility::filesystem::FileExists(path)) {
        spdlog::error("LoadUpdateInfo: updateInfo file not found at {}", path);
        return false;
    }
    std::string text;
    std::string error;
    if (!utility::filesystem::ReadTextFile(path, text, &error, kMaxUpdateDescriptionBytes)) {
        spdlog::error("LoadUpdateInfo: Failed to open file {}", path);
        return false;
    }
    // Only the first line counts. Without a newline, find returns npos and substr takes the whole
    // text.
    const std::string line = text.substr(0, text.find('\n'));
    const std::size_t start = line.find("info=");
    if (start == std::string::npos) {
        spdlog::error("LoadUpdateInfo: 'info=' not found in file content");
        return true;
    }
    // Skips the five characters of "info=". For "info=2.1.0;extra" start is 0, from is 5 and the
    // semicolon is at 10, so the five characters "2.1.0" are kept; without a semicolon the rest of
    // the line is taken.
    const std::size_t from = start + 5;
    const std::size_t end = line.find(';', from);
    update_info_ = line.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return true;
}

bool APPSettingManager::SaveAppSetting() {
    auto lock = Lock();
    // Starts from an empty document, so other top-level keys of the previous file are not carried
    // over.
    Json::Value document;
    Json::Value& global = document["global_setting"];
    // Makes the member an object before the models fill it, so the file holds an object even when
    // they add nothing.
    global = Json::Value(Json::objectValue);
    GlobalAppParameterManager::Instance().ConvertSettingToJson(global);
    const std::string path = DataPath(setting_file_path_);
    std::string error;
    if (!setting::WriteSettingsFile(path, document, "\t", error)) {
        spdlog::error("APPSettingManager: cannot save {}: {}", path, error);
        return false;
    }
    return true;
}

}  // namespace Quorvane
