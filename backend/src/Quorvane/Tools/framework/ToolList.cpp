/*
 * Builds the tool list by creating one tool from each registry entry and reading its name and
 * state, then writes the result as JSON. ConvertToJsonValue writes what the last FlushToolList
 * collected, so the flush has to come first.
 */
#include "Quorvane/Tools/framework/ToolList.h"

#include "Quorvane/Tools/framework/ToolFactory.h"

#include <json/value.h>

namespace Quorvane {

bool ToolInfo::ConvertToJsonValue(Json::Value& value) const {
    value["name"] = name_;
    value["description"] = description_;
    value["enable"] = enable_;
    value["guid"] = guid_;
    value["show_index"] = Json::UInt(show_index_);
    value["state"] = static_cast<Json::Int>(state_);
    return true;
}

bool ToolList::FlushToolList() {
    const auto registry = tools::ToolFactory::Instance().GetRegistry();
    tools_.clear();
    for (const auto& [guid, entry] : registry) {
        const auto tool = entry.creator();
        if (!tool || !tool->IsValid()) {
            continue;
        }
        // The created tool is dropped after this pass; only copied values stay. Any state other
        // than 0 becomes 1, so 3 and -1 both read as 1.
        tools_[guid] = std::make_shared<ToolInfo>(tool->GetShowName(), guid, entry.order, tool->GetState() != 0 ? 1 : 0);
    }
    return true;
}

bool ToolList::ConvertToJsonValue(Json::Value& value) const {
    Json::Value& list = value["tool_list"];
    for (const auto& entry : tools_) {
        Json::Value element;
        if (!entry.second->ConvertToJsonValue(element)) {
            return false;
        }
        list.append(element);
    }
    return true;
}

}  // namespace Quorvane
