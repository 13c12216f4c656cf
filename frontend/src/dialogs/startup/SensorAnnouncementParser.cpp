#include "dialogs/startup/SensorAnnouncementParser.h"

#include "common/desktop/SettingManager.h"
#include "common/desktop/TextUtility.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>
#include <memory>

namespace Quorvane::ui {

namespace {

constexpr std::size_t kMaxDatagram = 2048;

// A value of an unexpected type ends the whole announcement.
struct Malformed {};

class Reader {
public:
    explicit Reader(const Json::Value& object) : object_(object) {}

    bool Has(const char* key) const { return object_.isMember(key); }

    // Strings, numbers and booleans read as text.
    std::string Text(const char* key, const std::string& fallback = {}) const {
        if (!Has(key)) {
            return fallback;
        }
        const Json::Value& value = object_[key];
        if (value.isString() || value.isNumeric() || value.isBool()) {
            return value.asString();
        }
        throw Malformed{};
    }
    std::string StrictString(const char* key) const {
        if (!Has(key)) {
            return {};
        }
        const Json::Value& value = object_[key];
        if (!value.isString()) {
            throw Malformed{};
        }
        return value.asString();
    }
    std::int32_t Int(const char* key, std::int32_t fallback = 0) const {
        if (!Has(key)) {
            return fallback;
        }
        const Json::Value& value = object_[key];
        if (value.isBool()) {
            return value.asBool() ? 1 : 0;
        }
        if (value.isInt()) {
            return value.asInt();
        }
        throw Malformed{};
    }
    bool Bool(const char* key, bool fallback = false) const {
        if (!Has(key)) {
            return fallback;
        }
        const Json::Value& value = object_[key];
        if (value.isBool()) {
            return value.asBool();
        }
        if (value.isInt()) {
            return value.asInt() != 0;
        }
        throw Malformed{};
    }

private:
    const Json::Value& object_;
};

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::uint8_t ChannelType(std::int32_t value) {
    return static_cast<std::uint8_t>(value);
}

std::optional<std::int64_t> DateNumber(const std::string& text) {
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return std::strtoll(text.c_str(), nullptr, 10);
}

std::optional<ParsedAnnouncement> Parse(const Json::Value& root, const DesktopVersions& desktop,
                                        const QString& autoConnect) {
    const Reader r(root);
    for (const char* key : {"identify", "version", "host_ip_address", "group_id", "device_id"}) {
        if (!r.Has(key)) {
            return std::nullopt;
        }
    }
    const std::string identify = r.Text("identify");
    const std::string version = r.Text("version");
    const std::string hostIp = r.Text("host_ip_address");
    const std::string groupId = r.Text("group_id");
    const std::string deviceId = r.Text("device_id");
    const std::string serial = r.Text("device_ser_num");
    const std::string info = r.Text("info");
    const std::string mask = r.Text("host_mask_address", "255.255.255.0");
    const std::uint8_t channel = ChannelType(r.Int("channel_type", 8));
    if (!r.Has("hardware_sdk_version")) {
        return std::nullopt;
    }
    const std::string sdkVersion = r.Text("hardware_sdk_version");
    const std::string date = r.Text("version_date");
    const QString model = ModelOfSerial(Q(serial));
    const QString fullVersion = Q(utility::JoinWithDots(version, sdkVersion, date));

    ParsedAnnouncement out;
    const bool mainPath = identify == identify::kMainSensor || identify == identify::kAccelerator ||
                          identify == identify::kEmulator;
    if (mainPath) {
        auto& main = out.system.main;
        main.is_emulator = identify == identify::kEmulator;
        for (const char* key : {"host_name", "is_connected", "job_sync_finish"}) {
            if (!r.Has(key)) {
                return std::nullopt;
            }
        }
        main.hardware_init = r.Int("hardware_init", 0);
        if (r.Has("is_accele_joined")) {
            main.is_accele_joined = r.Int("is_accele_joined") != 0;
            main.is_accelerator = r.Int("is_accelerator", 0) != 0;
        }
        main.is_connected = r.Bool("is_connected");
        main.job_sync_finish = r.Bool("job_sync_finish");
        main.version_supported =
            IsAnnouncedVersionSupported(desktop.version, desktop.version_date, version, date);
        main.host_ip_address = Q(hostIp);
        main.host_mask_address = Q(mask);
        main.host_name = Q(r.Text("host_name"));
        main.group_id = Q(groupId);
        main.device_id = Q(deviceId);
        main.full_version = fullVersion;
        main.channel_type = channel;
        main.frontend_full_version = Q(desktop.full_version);
        main.device_ser_num = Q(serial);
        main.model = model;
        main.info = Q(info);
        if (main.is_accele_joined) {
            auto& acc = out.system.accelerator;
            acc.device_id = Q(deviceId);
            acc.host_ip_address = Q(hostIp);
            acc.host_mask_address = Q(mask);
            if (r.Has("main_sensor_address")) {
                acc.main_sensor_address = Q(r.Text("main_sensor_address"));
            }
            acc.model = model;
            acc.full_version = fullVersion;
            acc.frontend_full_version = Q(desktop.full_version);
        }
        if (!r.Has("async_exposure") || !r.Has("is_upgrading") || !r.Bool("async_exposure")) {
            return std::nullopt;
        }
        main.async_exposure = true;
        main.is_upgrading = r.Bool("is_upgrading");
        for (const char* key : {"main_index_row", "main_index_column", "main_id_master"}) {
            if (!r.Has(key)) {
                return std::nullopt;
            }
        }
        main.main_index_row = r.Int("main_index_row");
        main.main_index_column = r.Int("main_index_column");
        main.main_id_master = r.Int("main_id_master");
        out.kind = main.is_accele_joined && !main.is_accelerator ? JoinedToAccelerator : MultipleSensor;
        const bool addressMatches = autoConnect == main.host_ip_address;
        if (!r.Has("assist_sensor")) {
            out.auto_connect = addressMatches;
        } else if (root["assist_sensor"].isArray()) {
            for (const Json::Value& element : root["assist_sensor"]) {
                if (!element.isObject()) {
                    break;
                }
                const Reader e(element);
                bool complete = true;
                for (const char* key :
                     {"is_enable", "index_row", "index_column", "id_master", "connected_state"}) {
                    complete = complete && e.Has(key);
                }
                if (!complete) {
                    break;
                }
                UdpBroadcastInfoObject::AssistSensorInfo assist;
                assist.id = Q(e.StrictString("device_id"));
                assist.host_ip_address = Q(e.StrictString("host_ip_address"));
                if (e.Has("device_ser_num")) {
                    assist.device_ser_num = Q(e.StrictString("device_ser_num"));
                    assist.model = ModelOfSerial(assist.device_ser_num);
                }
                assist.channel_type = ChannelType(e.Int("channel_type", 8));
                if (!element["is_enable"].isBool() || !element["connected_state"].isBool()) {
                    throw Malformed{};
                }
                assist.is_enable = element["is_enable"].asBool();
                assist.connected_state = element["connected_state"].asBool();
                assist.index_row = e.Int("index_row");
                assist.index_column = e.Int("index_column");
                assist.id_master = e.Int("id_master");
                out.system.assists.push_back(assist);
                main.has_assists = true;
            }
            const Json::Value& masterValue = root["master_sensor"];
            if (masterValue.isObject() && masterValue.isMember("connected_state")) {
                const Reader m(masterValue);
                auto& master = out.system.master;
                master.device_id = Q(m.StrictString("device_id"));
                master.host_ip_address = Q(m.StrictString("host_ip_address"));
                master.host_mask_address = Q(m.StrictString("host_mask_address"));
                master.device_ser_num = Q(m.StrictString("device_ser_num"));
                master.full_version =
                    Q(m.StrictString("version") + "." + m.StrictString("hardware_sdk_version"));
                master.compat_version = Q(desktop.full_compat_version);
                if (!masterValue["connected_state"].isBool()) {
                    throw Malformed{};
                }
                master.connected_state = masterValue["connected_state"].asBool();
                out.auto_connect = addressMatches;
            }
        }
        out.accelerator = out.system.accelerator;
        return out;
    }
    if (identify == identify::kAssistSensor) {
        if (!r.Has("host_name")) {
            return std::nullopt;
        }
        auto& a = out.assist;
        a.id = Q(groupId);
        a.device_id = Q(deviceId);
        a.host_name = Q(r.Text("host_name"));
        a.host_ip_address = Q(hostIp);
        a.host_mask_address = Q(mask);
        a.device_ser_num = Q(serial);
        a.model = model;
        a.index_row = r.Int("index_row");
        a.index_column = r.Int("index_column");
        a.id_master = r.Int("id_master");
        a.full_version = fullVersion;
        a.hardware_sdk_version = Q(sdkVersion);
        a.channel_type = channel;
        out.kind = AssistSensor;
        return out;
    }
    if (identify == identify::kIndependentMaster) {
        if (!r.Has("host_name") || !r.Has("Independent")) {
            return std::nullopt;
        }
        auto& m = out.master;
        m.host_ip_address = Q(hostIp);
        m.host_name = Q(r.Text("host_name"));
        m.group_id = Q(groupId);
        m.device_id = Q(deviceId);
        m.independent = r.Bool("Independent");
        m.connected_state = r.Bool("connected_state");
        m.device_ser_num = Q(r.Text("device_ser_num"));
        m.mask = Q(r.Text("mask"));
        m.gateway = Q(r.Text("gateway"));
        m.is_sync_finished = r.Bool("is_sync_finished");
        m.full_version = Q(utility::JoinWithDots(version, sdkVersion, ""));
        m.hardware_sdk_version = Q(sdkVersion);
        m.compat_version = Q(desktop.full_compat_version);
        m.version_supported = utility::IsVersionNotLower(desktop.version, version);
        out.kind = IndependentMaster;
        return out;
    }
    return std::nullopt;
}

}  // namespace

DesktopVersions DesktopVersions::FromSettings() {
    const auto& settings = settings::SettingManager::Instance();
    DesktopVersions versions;
    versions.version = settings.GetVersion();
    versions.version_date = settings.GetVersionText(settings::SettingManager::kVersionDate);
    versions.full_version = settings.GetVersionText(settings::SettingManager::kFullVersion);
    versions.full_compat_version = settings.GetVersionText(settings::SettingManager::kFullCompatVersion);
    return versions;
}

QString ModelOfSerial(const QString& serial) {
    const int dash = serial.indexOf('-');
    return dash < 0 ? serial : serial.left(dash);
}

bool IsAnnouncedVersionSupported(const std::string& desktopVersion, const std::string& desktopDate,
                                 const std::string& version, const std::string& date) {
    if (!utility::IsVersionNotLower(desktopVersion, version)) {
        return false;
    }
    // Strictly newer parts win whatever the dates say.
    if (!utility::IsVersionNotLower(version, desktopVersion)) {
        return true;
    }
    if (date.empty()) {
        return true;
    }
    const auto announced = DateNumber(date);
    const auto own = DateNumber(desktopDate);
    return announced && own && *own >= *announced;
}

std::optional<ParsedAnnouncement> ParseSensorAnnouncement(const char* data, std::size_t length,
                                                          const DesktopVersions& desktop,
                                                          const QString& autoConnectAddress) {
    if (data == nullptr || length == 0 || length > kMaxDatagram) {
        return std::nullopt;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
        if (!reader->parse(data, data + length, &root, &errors) || !root.isObject()) {
            return std::nullopt;
        }
        return Parse(root, desktop, autoConnectAddress);
    } catch (const Malformed&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace Quorvane::ui
