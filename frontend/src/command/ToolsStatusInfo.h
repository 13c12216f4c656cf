#pragma once

// The measurement status statistics of the running job as the sensor reports
// them: per tool its run times, per shown output its value statistics. Read
// from the statistics publication into a fresh record each time; the
// statistics panel keeps the record it was handed. GUI thread only.

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::staticstics {

class OutputParameterStatusInfo : public utility::IJsonConvertible {
public:
    // Never sent to the sensor: writes nothing, false.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // False only for an element that is no object; a refused member keeps
    // the field's value.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint8_t cur_value_valid = 0;
    bool cur_value_qualitified = false;
    double cur_value = 0.0;
    double min_value = 0.0;
    double max_value = 0.0;
    double mean_value = 0.0;
    double range = 0.0;
    double standard_deviation = 0.0;
    std::uint64_t qualitified_count = 0;
    std::uint64_t unqualitified_count = 0;
    std::uint64_t invalid_count = 0;
    std::uint64_t overflow_count = 0;
    std::string parameter_name;
    std::string parameter_guid;
    bool parameter_pin = false;
};

class ToolStatusInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    // False for an element of the wrong shape (no object, "output_parameters"
    // no array of objects); the record is then not to be used.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string tool_name;
    std::string tool_runtime_guid;
    std::uint64_t cur_time_performance = 0;
    std::uint64_t min_time_performance = 0;
    std::uint64_t max_time_performance = 0;
    std::uint64_t mean_time_performance = 0;
    std::vector<std::shared_ptr<OutputParameterStatusInfo>> output_parameters;
};

class ToolsStatusInfo : public utility::IJsonConvertible {
public:
    // Writes nothing, true.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // The statistics report {"tools": [...]}. Without "tools", or with a tool
    // element of the wrong shape, false with a log line and the record
    // unchanged; otherwise the tools are appended in the report's order.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::vector<std::shared_ptr<ToolStatusInfo>> tools;
};

}  // namespace Quorvane::staticstics
