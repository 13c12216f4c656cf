#pragma once

// The lists of the project image: the current job's tools, the project's
// jobs and the system's devices, as the backend describes them. Only read,
// never written; each list is replaced whole on every project reply.

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {

// One tool of the current job as the tool list shows it.
class ToolInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // All six members present and of their types, else false, unchanged.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string name;
    std::string description;
    bool enable = true;
    std::string guid;
    std::uint32_t show_index = 0;
    std::int32_t state = 0;
};

class ToolList : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // "tool_list" must be an array, else false, unchanged; an element that
    // does not read is skipped with a log line, a later guid replaces.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::unordered_map<std::string, std::shared_ptr<ToolInfo>> tools;
};

// One job of the project.
class JobInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // All five members present and of their types, else false, unchanged.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string name;
    std::string description;
    bool enable = true;
    std::string guid;
    std::int32_t index = 0;
};

class JobList : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // As ToolList's, from "job_list".
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::unordered_map<std::string, std::shared_ptr<JobInfo>> jobs;
};

// One sensor of the system.
class DeviceInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Absent members keep their values; a wrongly typed one gives false, unchanged.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string device_id;
    bool is_main_sensor = false;
};

class DeviceList : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // "device_list" absent or null is no device; an element that does not
    // read is skipped with a log line; false, unchanged, when the list is
    // neither array nor null.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::unordered_map<std::string, std::shared_ptr<DeviceInfo>> devices;
    bool is_multi_sensor = false;
};

}  // namespace Quorvane
