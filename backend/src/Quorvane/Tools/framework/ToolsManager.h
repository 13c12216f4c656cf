#pragma once

#include "common/utility/IJsonConvertible.h"
#include "common/utility/Module.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// One creatable tool kind as the tool-list command sends it.
class ToolInfo : public utility::IJsonConvertible {
public:
    ToolInfo(const std::string& name, const std::string& guid) : tool_name_(name), tool_guid_(guid) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Describes the backend only: reads nothing.
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    const std::string& GetToolName() const { return tool_name_; }
    const std::string& GetToolGuid() const { return tool_guid_; }

private:
    std::string tool_name_;
    std::string tool_guid_;
    std::string tool_description_;
};

// Lists the catalogue's kinds that can be created. Needs the tool factory.
class ToolsManager : public utility::Module<ToolsManager> {
public:
    std::vector<std::shared_ptr<ToolInfo>> GetAllValidTool() const;
};

}  // namespace Quorvane::tools
