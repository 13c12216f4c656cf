#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {
namespace tools {
class Tool;
}

namespace job {

// The current job as the desktop program holds it: its texts and its tools
// by run-time GUID with their execution index. Only read, never written.
class Job : public utility::IJsonConvertible {
public:
    using ToolTable = std::unordered_map<std::string, std::pair<std::int32_t, std::shared_ptr<tools::Tool>>>;

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Every member checked; false (with a log line naming the member) and
    // the job unchanged when one has the wrong type or a tool does not read.
    // A later tool with the same run-time GUID replaces the earlier.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    // One element of "tools" read: its execution index and the tool, empty
    // (with a log line) when the element does not read.
    struct ReadTool {
        std::int32_t index = 0;
        std::shared_ptr<tools::Tool> tool;
    };
    // Element i of "tools"; any thread may call it while the tool factory runs.
    static ReadTool ReadToolElement(const Json::Value& element, std::size_t i);
    // ConvertFromJsonValue with each element of "tools" read ahead by
    // ReadToolElement, in list order, one per element.
    bool ConvertWithReadTools(const Json::Value& value, const std::vector<ReadTool>& read);
    // Refreshes the scan models from their parameters (nothing while the
    // scan parameter manager is down).
    void UpdateParameterToModel();
    std::shared_ptr<tools::Tool> GetToolByRunTimeGuid(const std::string& guid) const;

    const std::string& GetGuid() const { return guid_; }
    const std::string& GetShowName() const { return show_name_; }
    const std::string& GetShowNameIdentify() const { return show_name_identify_; }
    std::int32_t GetType() const { return type_; }
    const ToolTable& GetTools() const { return tools_; }

private:
    std::string guid_;
    ToolTable tools_;
    std::string show_name_;
    std::string show_name_identify_;
    std::int32_t type_ = 0;
};

}  // namespace job
}  // namespace Quorvane
