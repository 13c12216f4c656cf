#include "Quorvane/project/Job.h"

#include "Quorvane/Tools/framework/Tool.h"

#include <algorithm>

namespace Quorvane::job {

Job::Job(const std::string& guid) : guid_(guid) {}

Job::~Job() = default;

bool Job::AddTool(const std::shared_ptr<tools::Tool>& tool, std::uint32_t index) {
    if (!tool || tools_.count(tool->GetRunTimeGuid()) != 0) {
        return false;
    }
    for (const auto& entry : tools_) {
        if (entry.second.first == index) {
            return false;
        }
    }
    tools_.emplace(tool->GetRunTimeGuid(), std::make_pair(index, tool));
    return true;
}

bool Job::AppendTool(const std::shared_ptr<tools::Tool>& tool) {
    std::uint32_t largest = 0;
    for (const auto& entry : tools_) {
        largest = std::max(largest, entry.second.first);
    }
    return AddTool(tool, largest + 1);
}

bool Job::RemoveTool(const std::string& runTimeGuid) { return tools_.erase(runTimeGuid) != 0; }

std::shared_ptr<tools::Tool> Job::GetToolByRunTimeGuid(const std::string& runTimeGuid) const {
    const auto found = tools_.find(runTimeGuid);
    return found == tools_.end() ? nullptr : found->second.second;
}

}  // namespace Quorvane::job
