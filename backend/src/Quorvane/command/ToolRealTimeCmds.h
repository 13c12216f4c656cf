#pragma once

#include "Quorvane/command/Command.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the desktop program shows while the sensor measures: the selected
// tool's primitives (with every other enabled tool's pinned ones), output
// values and output features, every tool's last result code, and the
// catalogue of tools that can be added. Filled in the core module after the
// frame's tools ran; each hook does nothing once its core work is done.
namespace Quorvane::command {

class ToolRealTimePrimitive : public VekCommand {
public:
    explicit ToolRealTimePrimitive(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePre() override;
    void VekInCoreModulePost() override;

    std::string primitive_batch;
    std::string tool_run_time_guid;
};

class ToolRealOutputParameterCmd : public VekCommand {
public:
    explicit ToolRealOutputParameterCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePost() override;

    std::string output_parameter_batch;
    std::string tool_run_time_guid;
};

class ToolRealOutputFeatureCmd : public VekCommand {
public:
    explicit ToolRealOutputFeatureCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void VekInCoreModulePost() override;

    std::string output_feature_batch;
    std::string tool_run_time_guid;
};

class ToolsRealtimeVekResultState : public VekCommand {
public:
    explicit ToolsRealtimeVekResultState(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePost() override;

    // (tool run-time GUID, result code of its last run), in running order.
    std::vector<std::pair<std::string, std::int32_t>> vek_result_state;
};

class ToolListCmd : public VekCommand {
public:
    explicit ToolListCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePost() override;

    std::string tool_list_info;
};

}  // namespace Quorvane::command
