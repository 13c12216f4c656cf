#include "shell/SensorAnnouncement.h"

#include "common/utility/JsonText.h"

#include <json/value.h>

#include <string_view>

namespace Quorvane::ui {

namespace {

// The "identify" of a main sensor's announcement.
constexpr const char* kMainSensorTypeGuid = "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C";
// Longer texts are no identifier or address of a sensor.
constexpr std::size_t kMaxField = 128;

std::string Field(const Json::Value& record, const char* key) {
    const Json::Value& value = record[key];
    if (!value.isString()) {
        return {};
    }
    std::string text = value.asString();
    return text.size() <= kMaxField ? text : std::string();
}

}  // namespace

std::optional<SensorAnnouncement> ReadSensorAnnouncement(const char* data, std::size_t length,
                                                         const std::string& senderAddress) {
    if (data == nullptr) {
        return std::nullopt;
    }
    Json::Value record;
    if (!utility::ParseJsonText(std::string_view(data, length), record) || !record.isObject()) {
        return std::nullopt;
    }
    SensorAnnouncement announcement;
    announcement.device_id = Field(record, "device_id");
    if (announcement.device_id.empty()) {
        return std::nullopt;
    }
    announcement.group_id = Field(record, "group_id");
    announcement.address = Field(record, "host_ip_address");
    if (announcement.address.empty()) {
        announcement.address = senderAddress;
    }
    announcement.is_main = Field(record, "identify") == kMainSensorTypeGuid;
    announcement.version = Field(record, "version");
    announcement.version_date = Field(record, "version_date");
    return announcement;
}

}  // namespace Quorvane::ui
