#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {

// One entry of the tool list that the desktop program's project view shows.
class ToolInfo : public utility::IJsonConvertible {
public:
    ToolInfo(const std::string& name, const std::string& guid, std::uint32_t showIndex, std::int32_t state)
        : name_(name), guid_(guid), show_index_(showIndex), state_(state) {}

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Describes the backend only: reads nothing.
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    const std::string& GetName() const { return name_; }
    std::uint32_t GetShowIndex() const { return show_index_; }
    std::int32_t GetState() const { return state_; }

private:
    std::string name_;
    std::string description_;
    bool enable_ = true;
    std::string guid_;
    std::uint32_t show_index_;
    std::int32_t state_;
};

// The valid tool kinds of the catalogue by type GUID, under "tool_list".
// Needs the tool factory; rebuilt by FlushToolList.
class ToolList : public utility::IJsonConvertible {
public:
    bool FlushToolList();
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override { return false; }

    const std::unordered_map<std::string, std::shared_ptr<ToolInfo>>& GetTools() const { return tools_; }

private:
    std::unordered_map<std::string, std::shared_ptr<ToolInfo>> tools_;
};

}  // namespace Quorvane
