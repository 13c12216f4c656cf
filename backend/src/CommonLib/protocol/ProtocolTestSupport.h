#pragma once

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Quorvane::outpro::testing {

// The running job's tools as the job manager would give them, for as long
// as the object lives.
class ToolsInJob {
public:
    explicit ToolsInJob(std::vector<std::shared_ptr<tools::Tool>> tools) : tools_(std::move(tools)) {
        tools::ToolJobAccess::Jobs jobs;
        jobs.default_job_tools = [this] { return tools_; };
        jobs.default_job_tools_by_index = [this] { return tools_; };
        jobs.default_job_tool = [](const std::string&) { return nullptr; };
        jobs.job_tool_guids = [](const std::string&, std::unordered_set<std::string>&) { return false; };
        tools::ToolJobAccess::RegisterJobs(std::move(jobs));
    }
    ~ToolsInJob() { tools::ToolJobAccess::UnRegisterJobs(); }
    ToolsInJob(const ToolsInJob&) = delete;
    ToolsInJob& operator=(const ToolsInJob&) = delete;

    std::vector<std::shared_ptr<tools::Tool>> tools_;
};

}  // namespace Quorvane::outpro::testing
