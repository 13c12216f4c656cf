#include "Quorvane/project/JobManager.h"

#include "Quorvane/project/Job.h"

namespace Quorvane::job {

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
