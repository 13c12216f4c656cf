/*
 * Reads the tool, job and device lists out of JSON into maps of shared records keyed by guid or
 * device id. Each list class hands its member to ReadList, which has every element read itself
 * through its own ConvertFromJsonValue and swaps the new map in only at the end. Records likewise
 * fill a local copy and assign it to themselves once no field was refused, so a failed read
 * changes nothing. The writing direction is refused throughout.
 */
#include "model/project/ProjectLists.h"

#include "command/RecordFieldReader.h"

#include <json/value.h>

#include <initializer_list>

namespace Quorvane {

using command::RecordFieldReader;
using command::ReportRecordProblem;

namespace {

// The record has every key, else one log line naming the first missing one.
bool HasAll(const Json::Value& value, const std::string& owner, std::initializer_list<const char*> keys) {
    RecordFieldReader reader(value, owner);
    for (const char* key : keys) {
        if (!reader.Has(key)) {
            ReportRecordProblem(owner + ": no \"" + key + "\"; not read");
            return false;
        }
    }
    return true;
}

// Reads each element of value[key] into a fresh Info stored under its key
// field; elements that do not read are skipped. False, list unchanged,
// when the member is not an array (or null, where allowed).
template <class Info, class Map, class Key>
bool ReadList(const Json::Value& value, const char* key, bool nullIsEmpty, Map& out, Key keyOf) {
    // A value that is no object is treated as a null list, because looking up a key in it is an
    // error in JsonCpp.
    const Json::Value& list = value.isObject() ? value[key] : Json::Value::nullSingleton();
    if (!list.isArray() && !(nullIsEmpty && list.isNull())) {
        ReportRecordProblem(std::string("project lists: \"") + key + "\" is no array; the list is not read");
        return false;
    }
    Map read;
    // An allowed null has size 0, so the loop is passed over and the list becomes empty.
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        auto info = std::make_shared<Info>();
        if (!info->ConvertFromJsonValue(list[i])) {
            ReportRecordProblem(std::string(key) + "[" + std::to_string(i) + "] does not read; skipped");
            continue;
        }
        // The key is taken before the pointer is handed over, as std::move alone leaves info
        // intact. Of two elements with the same key the later stays.
        read[keyOf(*info)] = std::move(info);
    }
    out = std::move(read);
    return true;
}

}  // namespace

bool ToolInfo::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool ToolInfo::ConvertFromJsonValue(const Json::Value& value) {
    // Absent fields would otherwise pass the reader unrefused and leave the defaults in place, so
    // presence is checked first.
    if (!HasAll(value, "tool info", {"name", "description", "enable", "guid", "show_index", "state"})) {
        return false;
    }
    ToolInfo read;
    RecordFieldReader reader(value, "tool info");
    reader.String("name", read.name);
    reader.String("description", read.description);
    reader.Bool("enable", read.enable);
    reader.String("guid", read.guid);
    reader.Unsigned("show_index", read.show_index);
    reader.Signed("state", read.state);
    if (reader.Refused() != 0) {
        return false;
    }
    *this = std::move(read);
    return true;
}

bool ToolList::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool ToolList::ConvertFromJsonValue(const Json::Value& value) {
    return ReadList<ToolInfo>(value, "tool_list", false, tools,
                              [](const ToolInfo& info) { return info.guid; });
}

bool JobInfo::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool JobInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (!HasAll(value, "job info", {"name", "description", "enable", "guid", "index"})) {
        return false;
    }
    JobInfo read;
    RecordFieldReader reader(value, "job info");
    reader.String("name", read.name);
    reader.String("description", read.description);
    reader.Bool("enable", read.enable);
    reader.String("guid", read.guid);
    reader.Signed("index", read.index);
    if (reader.Refused() != 0) {
        return false;
    }
    *this = std::move(read);
    return true;
}

bool JobList::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool JobList::ConvertFromJsonValue(const Json::Value& value) {
    return ReadList<JobInfo>(value, "job_list", false, jobs, [](const JobInfo& info) { return info.guid; });
}

bool DeviceInfo::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool DeviceInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    // Starts from the current values, not from defaults, so that an absent member keeps what it
    // had.
    DeviceInfo read = *this;
    RecordFieldReader reader(value, "device info");
    reader.String("device_id", read.device_id);
    reader.Bool("is_main_sensor", read.is_main_sensor);
    if (reader.Refused() != 0) {
        return false;
    }
    *this = std::move(read);
    return true;
}

bool DeviceList::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool DeviceList::ConvertFromJsonValue(const Json::Value& value) {
    // Needed before ReadList, which would take a non-object for a null list and, with null allowed
    // here, empty the devices and report success.
    if (!value.isObject()) {
        ReportRecordProblem("device list: \"devices\" is no object; not read");
        return false;
    }
    if (!ReadList<DeviceInfo>(value, "device_list", true, devices,
                              [](const DeviceInfo& info) { return info.device_id; })) {
        return false;
    }
    // Counts the stored devices, not the array's elements: ids "a", "a", "b" give 2 and true,
    // while "a", "a" give 1 and false.
    is_multi_sensor = devices.size() > 1;
    return true;
}

}  // namespace Quorvane
