/*
 * Reads the status report of the running tools into nested records: the report creates one record
 * for each tool, and each tool one for each of its outputs. Structural failures travel upwards as
 * a false return, so a single element that is no object rejects the entire report. Problems with
 * single fields go through the field reader and do not change the return value. The report's own
 * list grows only after every tool has been read, which keeps a rejected report from leaving
 * traces in it.
 */
#include "command/ToolsStatusInfo.h"

#include "command/RecordFieldReader.h"

#include <json/value.h>

#include <cstdint>
#include <limits>

namespace Quorvane::staticstics {
namespace {

using command::RecordFieldReader;
using command::ReportRecordProblem;

// Start of the log lines, followed by the kind and GUID of the record concerned, as in "status
// statistics tool ?" for a tool without a text GUID.
constexpr const char* kOwner = "status statistics";

// "cur_value_valid" is taken as an integer and kept in 8 bits, as the JSON
// library converts it (true 1, 1.7 1, 258 2, -1 255, null 0). Records are read
// fresh, so an absent key leaves the 0 of construction.
void ReadValidity(const Json::Value& value, RecordFieldReader& reader, std::uint8_t& field) {
    // Absent differs from null: here the field is left alone, while null below writes 0.
    if (!value.isMember("cur_value_valid")) {
        return;
    }
    const Json::Value& member = value["cur_value_valid"];
    if (member.isNull()) {
        field = 0;
    } else if (member.isBool()) {
        field = member.asBool() ? 1 : 0;
    } else if (member.isNumeric() && member.asDouble() >= std::numeric_limits<std::int32_t>::min() &&
               member.asDouble() <= std::numeric_limits<std::int32_t>::max()) {
        // The range test above must come first, as converting a double outside the target range is
        // undefined. The first cast drops the fraction and the last keeps the low 8 bits: 258 is
        // 256 + 2 and gives 2, and 256 gives 0.
        field = static_cast<std::uint8_t>(
            static_cast<std::uint32_t>(static_cast<std::int32_t>(member.asDouble())));
    } else {
        // The field keeps its value and the rest of the record is still read.
        reader.Refuse("cur_value_valid", "not an integer");
    }
}

// The record's name for log lines.
std::string TextOr(const Json::Value& object, const char* key) {
    // Callers must have checked that the value is an object, since JsonCpp does not allow looking
    // up a key in a number or text. An absent key yields null and so "?".
    const Json::Value& member = object[key];
    return member.isString() ? member.asString() : std::string("?");
}

}  // namespace

bool OutputParameterStatusInfo::ConvertToJsonValue(Json::Value&) const {
    return false;
}

bool OutputParameterStatusInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        // Returns without a log line; the tool that owns the output reports the problem under its
        // own name.
        return false;
    }
    // The GUID is taken from the JSON because the member is not filled until the next line, and
    // the reader needs its label before the first field.
    RecordFieldReader reader(value, std::string(kOwner) + " output " + TextOr(value, "parameter_guid"));
    reader.String("parameter_guid", parameter_guid);
    ReadValidity(value, reader, cur_value_valid);
    reader.Bool("cur_value_qualitified", cur_value_qualitified);
    reader.Measured("cur_value", cur_value);
    reader.Measured("min_value", min_value);
    reader.Measured("max_value", max_value);
    reader.Measured("mean_value", mean_value);
    reader.Measured("range", range);
    reader.Measured("standard_deviation", standard_deviation);
    reader.Unsigned("qualitified_count", qualitified_count);
    reader.Unsigned("unqualitified_count", unqualitified_count);
    reader.Unsigned("invalid_count", invalid_count);
    reader.Unsigned("overflow_count", overflow_count);
    reader.String("parameter_name", parameter_name);
    reader.Bool("parameter_pin", parameter_pin);
    return true;
}

bool ToolStatusInfo::ConvertToJsonValue(Json::Value&) const {
    return false;
}

bool ToolStatusInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        // Followed by a second line from the report, which adds the position of the element.
        ReportRecordProblem(std::string(kOwner) + ": a tool element is no object");
        return false;
    }
    RecordFieldReader reader(value, std::string(kOwner) + " tool " + TextOr(value, "tool_runtime_guid"));
    reader.String("tool_runtime_guid", tool_runtime_guid);
    reader.String("tool_name", tool_name);
    reader.Unsigned("cur_time_performance", cur_time_performance);
    reader.Unsigned("min_time_performance", min_time_performance);
    reader.Unsigned("max_time_performance", max_time_performance);
    reader.Unsigned("mean_time_performance", mean_time_performance);
    // No outputs is a valid state: the tool is kept with an empty list.
    if (!value.isMember("output_parameters")) {
        return true;
    }
    const Json::Value& outputs = value["output_parameters"];
    // The backend writes a tool without shown outputs with no such member;
    // null stands for the same.
    if (outputs.isNull()) {
        return true;
    }
    if (!outputs.isArray()) {
        ReportRecordProblem(reader.Owner() + ": \"output_parameters\" is no array");
        // Fails the tool and with it the whole report, although the tool's own fields were read.
        return false;
    }
    // Outputs go straight into the record. If the third is bad, the first two remain in it, but
    // the report then drops this record along with its local list.
    for (const Json::Value& element : outputs) {
        auto output = std::make_shared<OutputParameterStatusInfo>();
        if (!output->ConvertFromJsonValue(element)) {
            ReportRecordProblem(reader.Owner() + ": an element of \"output_parameters\" is no object");
            return false;
        }
        output_parameters.push_back(std::move(output));
    }
    return true;
}

bool ToolsStatusInfo::ConvertToJsonValue(Json::Value&) const {
    return true;
}

bool ToolsStatusInfo::ConvertFromJsonValue(const Json::Value& value) {
    // The object test has to come first, because JsonCpp allows isMember only on an object or
    // null.
    if (!value.isObject() || !value.isMember("tools")) {
        ReportRecordProblem(std::string(kOwner) +
                            ": the report has no \"tools\"; the panel keeps its records");
        return false;
    }
    const Json::Value& list = value["tools"];
    if (!list.isArray()) {
        ReportRecordProblem(std::string(kOwner) + ": \"tools\" is no array; the panel keeps its records");
        return false;
    }
    // Collected locally so that a failure at a later tool leaves the member list as it was.
    std::vector<std::shared_ptr<ToolStatusInfo>> read;
    read.reserve(list.size());
    for (const Json::Value& element : list) {
        auto tool = std::make_shared<ToolStatusInfo>();
        if (!tool->ConvertFromJsonValue(element)) {
            // Each earlier tool has been stored, so the size is the zero-based position of the
            // failing one: after two good tools it logs "tool 2".
            ReportRecordProblem(std::string(kOwner) + ": tool " + std::to_string(read.size()) +
                                " cannot be read; the panel keeps its records");
            return false;
        }
        read.push_back(std::move(tool));
    }
    // Appends instead of replacing, so reading a second report into the same object adds to the
    // first. An empty array succeeds and adds nothing.
    tools.insert(tools.end(), read.begin(), read.end());
    return true;
}

}  // namespace Quorvane::staticstics
