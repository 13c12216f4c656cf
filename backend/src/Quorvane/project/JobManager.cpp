#include "Quorvane/project/JobManager.h"

#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/project/Job.h"

#include <unordered_set>
#include <vector>

namespace Quorvane::job {

void JobManager::OnStartUp() {
    tools::ToolJobAccess::Jobs jobs;
    jobs.default_job_tools = [this] {
        std::vector<std::shared_ptr<tools::Tool>> found;
        if (const auto job = GetDefaultJob()) {
            for (const auto& entry : job->GetTools()) {
                found.push_back(entry.second.second);
            }
        }
        return found;
    };
    jobs.default_job_tool = [this](const std::string& runTimeGuid) -> std::shared_ptr<tools::Tool> {
        const auto job = GetDefaultJob();
        return job ? job->GetToolByRunTimeGuid(runTimeGuid) : nullptr;
    };
    jobs.job_tool_guids = [this](const std::string& jobGuid, std::unordered_set<std::string>& guids) {
        const auto job = GetJobByGuid(jobGuid);
        if (!job) {
            return false;
        }
        for (const auto& entry : job->GetTools()) {
            guids.insert(entry.first);
        }
        return true;
    };
    tools::ToolJobAccess::RegisterJobs(std::move(jobs));
}

// The functions above reach this object: they go before it does.
void JobManager::OnShutDown() { tools::ToolJobAccess::UnRegisterJobs(); }

bool JobManager::AddJob(const std::shared_ptr<Job>& job, std::uint32_t index) {
    if (!job || jobs_.count(job->GetGuid()) != 0) {
        return false;
    }
    for (const auto& entry : jobs_) {
        if (entry.second.first == index) {
            return false;
        }
    }
    jobs_.emplace(job->GetGuid(), std::make_pair(index, job));
    return true;
}

bool JobManager::RemoveJob(const std::string& guid) { return jobs_.erase(guid) != 0; }

std::shared_ptr<Job> JobManager::GetDefaultJob() const {
    for (const auto& entry : jobs_) {
        if (entry.second.first == default_job_index_) {
            return entry.second.second;
        }
    }
    return nullptr;
}

std::shared_ptr<Job> JobManager::GetJobByGuid(const std::string& guid) const {
    const auto found = jobs_.find(guid);
    return found == jobs_.end() ? nullptr : found->second.second;
}

void JobManager::ClearAllJob() {
    default_job_index_ = 0;
    jobs_.clear();
}

}  // namespace Quorvane::job
