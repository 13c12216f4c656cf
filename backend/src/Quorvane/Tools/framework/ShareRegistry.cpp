/*
 * Adds the keys of a job's tool map to the given set; false means no such job, while a job without
 * tools gives true.
 */
#include "Quorvane/Tools/framework/ShareRegistry.h"

#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"

namespace Quorvane::tools {

bool CollectJobToolGuids(const std::string& jobGuid, std::unordered_set<std::string>& guids) {
    const auto job = job::JobManager::Instance().GetJobByGuid(jobGuid);
    if (!job) {
        return false;
    }
    for (const auto& entry : job->GetTools()) {
        guids.insert(entry.first);
    }
    return true;
}

}  // namespace Quorvane::tools
