/*
 * Turns the job manager's table into a flat list and writes that list as JSON. FlushJobList takes
 * a snapshot, so later changes to the jobs show only after it is called again.
 */
#include "Quorvane/project/JobList.h"

#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"

namespace Quorvane {

bool JobInfo::ConvertToJsonValue(Json::Value& value) const {
    value["name"] = name;
    value["description"] = description;
    value["enable"] = enable;
    value["guid"] = guid;
    value["index"] = static_cast<Json::UInt>(index);
    return true;
}

bool JobList::FlushJobList() {
    jobs_.clear();
    const auto table = job::JobManager::Instance().GetJobs();
    for (const auto& [guid, entry] : table) {
        auto info = std::make_shared<JobInfo>();
        // The description stays empty and enable stays true, as neither is taken from the job.
        info->name = entry.second->GetShowName();
        info->guid = entry.second->GetGuid();
        info->index = entry.first;
        // The key is read before the assignment empties info, since std::move by itself moves
        // nothing.
        jobs_[info->guid] = std::move(info);
    }
    return true;
}

bool JobList::ConvertToJsonValue(Json::Value& value) const {
    value["job_list"] = Json::Value();
    for (const auto& entry : jobs_) {
        Json::Value info;
        if (!entry.second->ConvertToJsonValue(info)) {
            return false;
        }
        value["job_list"].append(std::move(info));
    }
    return true;
}

}  // namespace Quorvane
