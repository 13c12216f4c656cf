#include "Quorvane/route/control/JobFileImport.h"

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace Quorvane::route {
namespace {

const char* const kDevicePlaceholder = "xxxxxxxx";
const char* const kMainPlaceholder = "yyyyyyyy";

using Rename = std::pair<std::string, std::string>;

// One stage of renames, applied one after the other to a whole id.
std::string ApplyStage(const std::vector<Rename>& stage, std::string id) {
    for (const auto& [from, to] : stage) {
        if (!from.empty() && id == from) {
            id = to;
        }
    }
    return id;
}

std::string ApplyAll(const std::vector<std::vector<Rename>>& stages, std::string id) {
    for (const auto& stage : stages) {
        id = ApplyStage(stage, std::move(id));
    }
    return id;
}

// Renames run on each whole string value and member name.
void Rewrite(Json::Value& value, const std::function<std::string(const std::string&)>& map) {
    if (value.isString()) {
        value = map(value.asString());
    } else if (value.isArray()) {
        for (auto& element : value) {
            Rewrite(element, map);
        }
    } else if (value.isObject()) {
        Json::Value renamed(Json::objectValue);
        for (const std::string& name : value.getMemberNames()) {
            Json::Value member = value[name];
            Rewrite(member, map);
            renamed[map(name)] = std::move(member);
        }
        value = std::move(renamed);
    }
}

const Json::Value* AssistEntries(const Json::Value& file) {
    const Json::Value& version = file["job_version"];
    return version.isMember("assist_sensor") ? &version["assist_sensor"] : nullptr;
}

bool IsText(const Json::Value& object, const char* key) {
    return object.isMember(key) && object[key].isString();
}

}  // namespace

const char* const JobFileImport::kVersionIncompatible = "The version of the imported job is incompatible!";
const char* const JobFileImport::kSerialIncompatible =
    "The serial number of the imported job is incompatible!";
const char* const JobFileImport::kDeviceIncompatible = "The device id of the imported job is incompatible!";
const char* const JobFileImport::kLayoutIncompatible =
    "The system layout of the imported job is incompatible!";

std::string JobFileImport::CheckShape(const Json::Value& file) {
    if (!file.isObject()) {
        return "the job file is not a JSON object";
    }
    const Json::Value& version = file["job_version"];
    if (!version.isObject() || !IsText(version, "version") || !IsText(version, "ser_num") ||
        !IsText(version, "main_sensor_id")) {
        return "the job file has no complete \"job_version\"";
    }
    if (const Json::Value* assists = AssistEntries(file)) {
        if (!assists->isArray()) {
            return "the job file's \"assist_sensor\" is not a list";
        }
        for (const auto& entry : *assists) {
            if (!entry.isObject() || !IsText(entry, "sensor_id")) {
                return "an entry of the job file's \"assist_sensor\" names no sensor";
            }
        }
    }
    if (!file["independent_job"].isObject()) {
        return "the job file holds no job";
    }
    const Json::Value& scan = file["independent_scan_setting"];
    if (!scan.isObject() || (scan.isMember("list") && !scan["list"].isArray())) {
        return "the job file holds no scan settings";
    }
    if (!file["out_protocol"].isArray()) {
        return "the job file holds no output protocols";
    }
    return {};
}

bool JobFileImport::CrossDeviceImportManager(Json::Value& file, const ImportingSensor& sensor) {
    if (!CheckShape(file).empty()) {
        return false;
    }
    const std::string& device = sensor.device_id;
    std::vector<std::vector<Rename>> stages;

    const std::string old = file["job_version"]["main_sensor_id"].asString();
    if (!old.empty() && !device.empty() && old != device) {
        stages.push_back({{device, kDevicePlaceholder}, {old, device}});
    }
    if (sensor.has_assists) {
        const Json::Value* assists = AssistEntries(file);
        if (assists == nullptr || assists->size() != sensor.assist_ids.size()) {
            return false;
        }
        if (ApplyAll(stages, old) != sensor.layout_main_id && !device.empty() &&
            !sensor.layout_main_id.empty()) {
            stages.push_back({{sensor.layout_main_id, kMainPlaceholder}, {device, sensor.layout_main_id}});
        }
        // File sensors the layout does not know, in file order, paired with
        // layout sensors the file does not name, in ascending order.
        std::set<std::string> named;
        std::deque<std::string> unknown;
        for (const auto& entry : *assists) {
            const std::string id = ApplyAll(stages, entry["sensor_id"].asString());
            named.insert(id);
            if (sensor.assist_ids.count(id) == 0) {
                unknown.push_back(id);
            }
        }
        std::vector<Rename> pairs;
        for (const std::string& id : sensor.assist_ids) {
            if (named.count(id) != 0) {
                continue;
            }
            if (unknown.empty()) {
                return false;
            }
            pairs.emplace_back(unknown.front(), id);
            unknown.pop_front();
        }
        stages.push_back(std::move(pairs));
    }
    if (!stages.empty()) {
        // A sensor id equal to one of the file's own member names would
        // rename that member: such a file is refused unchanged.
        Json::Value rewritten = file;
        Rewrite(rewritten, [&stages](const std::string& id) { return ApplyAll(stages, id); });
        if (!CheckShape(rewritten).empty()) {
            return false;
        }
        file = std::move(rewritten);
    }
    return true;
}

std::string JobFileImport::CheckIdentity(const Json::Value& file, const ImportingSensor& sensor) {
    const Json::Value& version = file["job_version"];
    if (version["version"].asString() != sensor.version) {
        return kVersionIncompatible;
    }
    if (version["ser_num"].asString() != sensor.serial_number) {
        return kSerialIncompatible;
    }
    if (version["main_sensor_id"].asString() != sensor.device_id) {
        return kDeviceIncompatible;
    }
    const Json::Value* assists = AssistEntries(file);
    const Json::ArrayIndex count = assists != nullptr ? assists->size() : 0;
    if (!sensor.has_assists) {
        return count == 0 ? std::string() : kLayoutIncompatible;
    }
    if (assists == nullptr || count != sensor.assist_ids.size() ||
        version["main_sensor_id"].asString() != sensor.layout_main_id) {
        return kLayoutIncompatible;
    }
    for (const auto& entry : *assists) {
        if (sensor.assist_ids.count(entry["sensor_id"].asString()) == 0) {
            return kLayoutIncompatible;
        }
    }
    return {};
}

}  // namespace Quorvane::route
