/*
 * Keeps the device's serial number and the path of a JSON defaults file in one process-wide place
 * guarded by a mutex, and builds from that file a table of float values by identifier.
 * InitDeviceSerNumAndFilePath has to run before start-up, since OnStartUp loads with whatever is
 * stored at that moment. The load hands the array entries in turn to EntryValue, which picks the
 * number for the serial number, and GetFloatValueById later looks it up. The mutex covers the
 * stored settings only, not the table.
 */
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"

#include "Quorvane/parameter/Any.h"
#include "common/runtime/FileSystem.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>

namespace Quorvane::tools {
namespace {

struct DefaultValueSource {
    std::mutex mutex;  // guards both fields
    std::string serial_number = "RX4700";
    std::string file_path;
};

// The static is built on the first call, so the settings can be stored before an instance of the
// module exists.
DefaultValueSource& Source() {
    static DefaultValueSource source;
    return source;
}

// The entry's value for the serial number (the last matching item wins), or
// nothing with the reason why the entry does not fit. The items up to the
// first matching one must each name a serial number and hold a value.
std::optional<float> EntryValue(const Json::Value& entry, const std::string& serialNumber, std::string& reason) {
    // The object test comes first because jsoncpp allows a lookup by key only on an object or
    // null. A missing key reads as null, so the type tests refuse it too.
    if (!entry.isObject() || !entry["id"].isString() || !entry.isMember("value_type") || !entry["value"].isArray()) {
        reason = "not an object with a text \"id\", a \"value_type\" and a \"value\" array";
        return std::nullopt;
    }
    bool matched = false;
    for (const auto& item : entry["value"]) {
        if (!item.isObject() || !item["device_ser_num"].isString() || !item.isMember("value")) {
            reason = "an item without a text \"device_ser_num\" and a \"value\"";
            return std::nullopt;
        }
        if (item["device_ser_num"].asString() == serialNumber) {
            matched = true;
            break;
        }
    }
    if (!matched) {
        reason = "no value for device " + serialNumber;
        return std::nullopt;
    }
    // A match is certain here, so the loop either sets the value or returns. Each matching item
    // must be numeric, even one that a later match would replace: 1.5 followed by "x" refuses the
    // entry.
    std::optional<double> value;
    for (const auto& item : entry["value"]) {
        if (!item.isObject() || !item["device_ser_num"].isString() || item["device_ser_num"].asString() != serialNumber) {
            continue;
        }
        if (!item["value"].isNumeric()) {
            reason = "the value for this device is not a number";
            return std::nullopt;
        }
        value = item["value"].asDouble();
    }
    // Tested as a double, since casting an out-of-range double to float is undefined: 1e300 is
    // finite but above the float maximum of about 3.4e38.
    if (!std::isfinite(*value) || std::fabs(*value) > std::numeric_limits<float>::max()) {
        reason = "the value for this device is beyond the range of a float";
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

}  // namespace

ToolDefaultValueManager::ToolDefaultValueManager() = default;
ToolDefaultValueManager::~ToolDefaultValueManager() = default;

void ToolDefaultValueManager::InitDeviceSerNumAndFilePath(const std::string& serialNumber,
                                                          const std::string& filePath) {
    auto& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    source.serial_number = serialNumber;
    source.file_path = filePath;
}

std::string ToolDefaultValueManager::GetDeviceSerNum() {
    auto& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    return source.serial_number;
}

std::string ToolDefaultValueManager::GetFilePath() {
    auto& source = Source();
    std::lock_guard<std::mutex> lock(source.mutex);
    return source.file_path;
}

// The result is dropped, so a missing or unfit file does not keep the module from starting.
void ToolDefaultValueManager::OnStartUp() { LoadDefaultValuesFromFile(); }

bool ToolDefaultValueManager::LoadDefaultValuesFromFile() {
    const std::string path = GetFilePath();
    const std::string serialNumber = GetDeviceSerNum();
    if (path.empty() || !utility::filesystem::FileExists(path)) {
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    Json::Value root;
    std::string errors;
    if (!utility::ParseJsonFileText(text.str(), root, &errors) || !root.isArray()) {
        return false;
    }
    // The load stops, silently, at the first entry that does not fit; those
    // before it stay.
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        std::string reason;
        const auto value = EntryValue(root[i], serialNumber, reason);
        if (!value) {
            return false;
        }
        // A later entry with the same id replaces the earlier one. The table is not cleared before
        // a load, so ids absent from the file keep their old values.
        values_[root[i]["id"].asString()] = std::make_shared<utility::Any>(*value);
    }
    return true;
}

std::pair<bool, float> ToolDefaultValueManager::GetFloatValueById(const std::string& identifier) const {
    const auto found = values_.find(identifier);
    if (found == values_.end() || !found->second->Holds<float>()) {
        return {false, 0.0F};
    }
    return {true, found->second->Get<float>()};
}

}  // namespace Quorvane::tools
