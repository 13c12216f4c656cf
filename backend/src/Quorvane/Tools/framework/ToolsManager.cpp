/*
 * Builds the tool list by creating one tool of each registered kind and keeping those that report
 * themselves valid.
 */
#include "Quorvane/Tools/framework/ToolsManager.h"

#include "Quorvane/Tools/framework/ToolFactory.h"

#include <json/value.h>

namespace Quorvane::tools {

bool ToolInfo::ConvertToJsonValue(Json::Value& value) const {
    value["tool_name"] = tool_name_;
    value["tool_guid"] = tool_guid_;
    value["tool_description"] = tool_description_;
    return true;
}

std::vector<std::shared_ptr<ToolInfo>> ToolsManager::GetAllValidTool() const {
    std::vector<std::shared_ptr<ToolInfo>> valid;
    for (const auto& [guid, entry] : ToolFactory::Instance().GetRegistry()) {
        // Needed only for its validity and name; the GUID comes from the registry key. A creator
        // that returns null drops its kind from the list.
        const auto tool = entry.creator();
        if (tool && tool->IsValid()) {
            valid.push_back(std::make_shared<ToolInfo>(tool->GetName(), guid));
        }
    }
    return valid;
}

}  // namespace Quorvane::tools
