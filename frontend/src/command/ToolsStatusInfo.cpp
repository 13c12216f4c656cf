#include "command/ToolsStatusInfo.h"

#include "command/ReplyReader.h"

#include <json/value.h>

#include <utility>

namespace Quorvane::staticstics {

const char* const TraceStatusInfo::kKeys[kCounterCount] = {
    "profile_call_back_trigger",
    "profile_call_back_drop",
    "camera_strip_drop",
    "camera_trigger_drop",
    "camera_profile_transport_drop",
    "profile_reconstruction_trigger_drop",
    "profile_reconstruction_trigger",
    "profile_measure_drop_trigger",
    "profile_measure_trigger",
    "point_cloud_enq_job_trigger",
    "point_cloud_enq_job_drop_trigger",
    "profile_syn_success_trigger",
    "point_cloud_gen_trigger_drop",
    "ethernet_protocol_output_result_input_queue",
    "ethernet_protocol_output_result_drop_input_queue",
    "digital1_output_result_input_queue",
    "digital1_output_result_drop_input_queue",
    "digital2_output_result_input_queue",
    "digital2_output_result_drop_input_queue",
    "serialport_output_result_input_queue",
    "serialport_output_result_drop_input_queue",
    "analog_output_result_input_queue",
    "analog_output_result_drop_input_queue",
    "sdk_real_time_send_success_count",
    "sdk_real_time_send_dropp_count",
};

namespace {

bool OptDouble(command::ReplyReader& reader, const char* key, double& out) {
    if (!reader.Has(key)) {
        return true;
    }
    return reader.Double(key, out);
}

bool ReadOutput(const Json::Value& value, ToolsStatusInfo::OutputParameter& output) {
    command::ReplyReader reader(value, "ParameterStatusStaticsCmd");
    return reader.OptInt32("cur_value_valid", output.cur_value_valid) &&
           reader.OptBool("cur_value_qualitified", output.cur_value_qualitified) &&
           OptDouble(reader, "cur_value", output.cur_value) &&
           OptDouble(reader, "min_value", output.min_value) &&
           OptDouble(reader, "max_value", output.max_value) &&
           OptDouble(reader, "mean_value", output.mean_value) && OptDouble(reader, "range", output.range) &&
           OptDouble(reader, "standard_deviation", output.standard_deviation) &&
           reader.OptUInt64("qualitified_count", output.qualitified_count) &&
           reader.OptUInt64("unqualitified_count", output.unqualitified_count) &&
           reader.OptUInt64("invalid_count", output.invalid_count) &&
           reader.OptUInt64("overflow_count", output.overflow_count) &&
           reader.OptString("parameter_name", output.parameter_name) &&
           reader.OptString("parameter_guid", output.parameter_guid) &&
           reader.OptBool("parameter_pin", output.parameter_pin);
}

bool ReadTool(const Json::Value& value, ToolsStatusInfo::Tool& tool) {
    command::ReplyReader reader(value, "ParameterStatusStaticsCmd");
    if (!value.isObject() || !reader.OptString("tool_name", tool.tool_name) ||
        !reader.OptString("tool_runtime_guid", tool.tool_runtime_guid) ||
        !reader.OptUInt64("cur_time_performance", tool.cur_time_performance) ||
        !reader.OptUInt64("min_time_performance", tool.min_time_performance) ||
        !reader.OptUInt64("max_time_performance", tool.max_time_performance) ||
        !reader.OptUInt64("mean_time_performance", tool.mean_time_performance)) {
        return false;
    }
    if (!value.isMember("output_parameters")) {
        return true;
    }
    const Json::Value& outputs = value["output_parameters"];
    if (!outputs.isArray() && !outputs.isNull()) {
        return false;
    }
    for (const Json::Value& element : outputs) {
        ToolsStatusInfo::OutputParameter output;
        if (!element.isObject() || !ReadOutput(element, output)) {
            return false;
        }
        tool.output_parameters.push_back(std::move(output));
    }
    return true;
}

}  // namespace

bool ToolsStatusInfo::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject() || !value.isMember("tools")) {
        return false;
    }
    const Json::Value& list = value["tools"];
    if (!list.isArray() && !list.isNull()) {
        return false;
    }
    std::vector<Tool> read;
    for (const Json::Value& element : list) {
        Tool tool;
        if (!ReadTool(element, tool)) {
            return false;
        }
        read.push_back(std::move(tool));
    }
    tools = std::move(read);
    return true;
}

TrackStaticsObject::TrackStaticsObject(QObject* parent) : QObject(parent) {}
TrackStaticsObject::TrackStaticsObject(std::shared_ptr<TraceStatusInfo> record, QObject* parent)
    : QObject(parent), info(std::move(record)) {}
TrackStaticsObject::TrackStaticsObject(const TrackStaticsObject& other)
    : QObject(nullptr), info(other.info) {}
TrackStaticsObject& TrackStaticsObject::operator=(const TrackStaticsObject& other) {
    info = other.info;
    return *this;
}
TrackStaticsObject::~TrackStaticsObject() = default;

StatusStaticsObject::StatusStaticsObject(QObject* parent) : QObject(parent) {}
StatusStaticsObject::StatusStaticsObject(std::shared_ptr<ToolsStatusInfo> record, QObject* parent)
    : QObject(parent), info(std::move(record)) {}
StatusStaticsObject::StatusStaticsObject(const StatusStaticsObject& other)
    : QObject(nullptr), info(other.info) {}
StatusStaticsObject& StatusStaticsObject::operator=(const StatusStaticsObject& other) {
    info = other.info;
    return *this;
}
StatusStaticsObject::~StatusStaticsObject() = default;

}  // namespace Quorvane::staticstics
