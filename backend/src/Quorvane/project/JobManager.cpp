/*
 * Keeps the project's jobs in one table by GUID, a unique index beside each job, and finds the
 * default job by comparing indexes. Adding or removing a job also makes or deletes its scan
 * settings in ScanParameterManager, whereas ClearAllJob empties the table alone. While started,
 * the manager lends ToolJobAccess a set of lambdas through which tools look up jobs. Reading from
 * JSON first collects the jobs and settles their indexes, and only then fills the table.
 */
#include "Quorvane/project/JobManager.h"

#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/StoredIndex.h"
#include "Quorvane/scan/ScanParameterManager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

namespace Quorvane::job {

// Each lambda captures this and looks its job up when called, so a changed default index or an
// edited job takes effect at once, without registering again.
void JobManager::OnStartUp() {
    // The tools only look: they never make a default job appear.
    tools::ToolJobAccess::Jobs jobs;
    jobs.default_job_tools = [this] {
        // In running order, so a script's tool numbers name the tools it
        // runs after; tools not placed in the order yet come last.
        std::vector<std::shared_ptr<tools::Tool>> found;
        if (const auto job = FindDefaultJob()) {
            // The set keeps a tool that is in both the run sequence and the table from being given
            // twice. With the sequence B, A and the table A, B, C the result is B, A, C.
            std::unordered_set<const tools::Tool*> placed;
            for (const auto& tool : job->GetRunSequence()) {
                if (tool && placed.insert(tool.get()).second) {
                    found.push_back(tool);
                }
            }
            for (const auto& entry : job->GetTools()) {
                if (entry.second.second && placed.insert(entry.second.second.get()).second) {
                    found.push_back(entry.second.second);
                }
            }
        }
        return found;
    };
    jobs.default_job_tools_by_index = [this] {
        // The indexes are carried along for the sort and dropped afterwards, since the caller gets
        // the tools alone.
        std::vector<std::pair<std::uint32_t, std::shared_ptr<tools::Tool>>> indexed;
        if (const auto job = FindDefaultJob()) {
            for (const auto& entry : job->GetTools()) {
                if (entry.second.second) {
                    indexed.emplace_back(entry.second.first, entry.second.second);
                }
            }
        }
        std::stable_sort(indexed.begin(), indexed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::shared_ptr<tools::Tool>> found;
        for (auto& entry : indexed) {
            found.push_back(std::move(entry.second));
        }
        return found;
    };
    // Unlike default_job_tools, this gives the run sequence as it stands: a tool appended since
    // the last ordering is missing.
    jobs.default_job_run_sequence = [this] {
        std::vector<std::shared_ptr<tools::Tool>> found;
        if (const auto job = FindDefaultJob()) {
            for (const auto& tool : job->GetRunSequence()) {
                if (tool) {
                    found.push_back(tool);
                }
            }
        }
        return found;
    };
    jobs.default_job_tool = [this](const std::string& runTimeGuid) -> std::shared_ptr<tools::Tool> {
        const auto job = FindDefaultJob();
        return job ? job->GetToolByRunTimeGuid(runTimeGuid) : nullptr;
    };
    // The GUIDs are added to what the caller's set already holds. For an unknown job the set is
    // left as it was and the result is false.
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
void JobManager::OnShutDown() {
    tools::ToolJobAccess::UnRegisterJobs();
}

// Looks through all jobs, because the table is keyed by GUID. The job being edited is counted too,
// which is why ModifyJobIndex refuses a job's own index.
bool JobManager::IndexUsed(std::uint32_t index) const {
    return std::any_of(jobs_.begin(), jobs_.end(),
                       [index](const auto& entry) { return entry.second.first == index; });
}

bool JobManager::AddJob(const std::shared_ptr<Job>& job, std::uint32_t index, const JobInitOptions& options) {
    // The null test has to come first, as the next one calls GetGuid on the job.
    if (!job || jobs_.count(job->GetGuid()) != 0 || IndexUsed(index)) {
        return false;
    }
    jobs_.emplace(job->GetGuid(), std::make_pair(index, job));
    // The scan settings are made between the two processing steps, so only PostProcessCoreSetting
    // can count on this call having made them. The job is already in the table when either step
    // runs.
    job->PreProcessCoreSetting(options);
    scan::ScanParameterManager::Instance().NewJobSetting(job->GetGuid());
    job->PostProcessCoreSetting(options);
    return true;
}

std::pair<bool, std::uint32_t> JobManager::AppendJob(const std::shared_ptr<Job>& job,
                                                     const JobInitOptions& options) {
    std::uint32_t largest = 0;
    for (const auto& entry : jobs_) {
        largest = std::max(largest, entry.second.first);
    }
    // Adding 1 to the largest 32-bit value would wrap to 0, so the job is refused and that value
    // handed back.
    if (largest == std::numeric_limits<std::uint32_t>::max()) {
        return {false, largest};
    }
    // Gaps are not filled: with jobs at 0 and 5 the new one gets 6. The index is returned also
    // when AddJob refuses the job.
    const std::uint32_t index = jobs_.empty() ? 1 : largest + 1;
    return {AddJob(job, index, options), index};
}

bool JobManager::RemoveJob(const std::string& guid) {
    // An unknown GUID ends here, before any scan settings are deleted.
    if (jobs_.erase(guid) == 0) {
        return false;
    }
    scan::ScanParameterManager::Instance().DeleteJobSetting(guid);
    return true;
}

// 0 is also a real index, so the caller has to look at the flag before using the number.
std::pair<bool, std::uint32_t> JobManager::GetJobIndex(const std::string& guid) const {
    const auto found = jobs_.find(guid);
    return found == jobs_.end() ? std::make_pair(false, 0U) : std::make_pair(true, found->second.first);
}

bool JobManager::ModifyJobIndex(const std::string& guid, std::uint32_t index) {
    const auto found = jobs_.find(guid);
    if (found == jobs_.end() || IndexUsed(index)) {
        return false;
    }
    found->second.first = index;
    return true;
}

std::shared_ptr<Job> JobManager::FindDefaultJob() const {
    // Indexes are unique in the table, so the first match is the only one.
    for (const auto& entry : jobs_) {
        if (entry.second.first == default_job_index_) {
            return entry.second.second;
        }
    }
    return nullptr;
}

std::shared_ptr<Job> JobManager::GetDefaultJob() {
    if (auto job = FindDefaultJob()) {
        return job;
    }
    // A job handed out must be one that is kept, or edits to it would be
    // lost: index 0 is taken by an existing job before a new one is made.
    SetDefaultJobIndex(0);
    if (auto job = FindDefaultJob()) {
        spdlog::warn("the default job index named no job; the job at index 0 is the default job now");
        return job;
    }
    // The search for index 0 has just failed, so that index is free. If the factory gives no job
    // or AddJob refuses it, the result is null and the default index stays 0.
    auto job = JobFactory::Instance().CreateJobFromType(Job::JobType::DefaultJob);
    JobInitOptions options;
    options.matrix_edit_init = true;
    if (!job || !AddJob(job, 0, options)) {
        return nullptr;
    }
    return job;
}

std::shared_ptr<Job> JobManager::GetJobByGuid(const std::string& guid) const {
    const auto found = jobs_.find(guid);
    return found == jobs_.end() ? nullptr : found->second.second;
}

void JobManager::ClearAllJob() {
    default_job_index_ = 0;
    jobs_.clear();
}

bool JobManager::ConvertToJsonValue(Json::Value& value) const {
    bool result = true;
    for (const auto& entry : jobs_) {
        // The job writes its own keys into this same object, beside the index.
        Json::Value job(Json::objectValue);
        job["index"] = static_cast<Json::UInt>(entry.second.first);
        Json::Value scanSetting;
        if (!entry.second.second->ConvertToJsonValue(job) ||
            !scan::ScanParameterManager::Instance().ConvertSettingParameterToJson(entry.first, scanSetting)) {
            // The failing job is left out, but those appended before it and the default index
            // still reach the output. A caller therefore has to go by the result.
            result = false;
            break;
        }
        job["scan_setting"] = std::move(scanSetting);
        value["jobs"].append(std::move(job));
    }
    value["default_job_index"] = static_cast<Json::UInt>(default_job_index_);
    return result;
}

bool JobManager::ConvertFromJsonValue(const Json::Value& value) {
    // Returning before ClearAllJob leaves the present jobs untouched when the input is no object.
    if (!value.isObject()) {
        return false;
    }
    ClearAllJob();
    bool result = true;
    const auto& jobs = value["jobs"];
    // Read in the stored order; a repeated index is given a free one after
    // all stored indexes are known.
    std::vector<std::pair<std::int64_t, std::shared_ptr<Job>>> read;
    // A missing or wrongly typed "jobs" reads as no jobs and does not count as a failure.
    if (jobs.isArray()) {
        for (const auto& element : jobs) {
            auto job = JobFactory::Instance().CreateJobFromJson(element);
            if (!job) {
                spdlog::error("stored job of an unknown kind; the jobs after it are not read");
                result = false;
                break;
            }
            const std::int64_t stored = ReadStoredIndex(element["index"]);
            auto& scans = scan::ScanParameterManager::Instance();
            // The settings are made before stored values are read into them, so a job stored
            // without "scan_setting" has them too. Values that fail to read give only a warning;
            // the job is kept.
            scans.NewJobSetting(job->GetGuid());
            if (element.isMember("scan_setting") &&
                !scans.ConvertJsonToSettingParameter(job->GetGuid(), element["scan_setting"])) {
                spdlog::warn("job {}: some of its scan settings could not be read", job->GetGuid());
            }
            const auto same = std::find_if(read.begin(), read.end(), [&job](const auto& other) {
                return other.second->GetGuid() == job->GetGuid();
            });
            // The later job takes over the earlier one's position: GUIDs A, B, A leave the second
            // A, then B. This also keeps the GUIDs unique for the emplace below, which would drop
            // a second one.
            if (same != read.end()) {
                *same = std::make_pair(stored, job);  // the later one of a GUID counts
            } else {
                read.emplace_back(stored, std::move(job));
            }
        }
    }
    std::vector<std::int64_t> stored;
    for (const auto& entry : read) {
        stored.push_back(entry.first);
    }
    // The stored numbers, the assigned indexes and the read jobs share their positions. That is
    // how the callback can name the job and the loop below can pair job and index.
    const auto indexes = AssignStoredIndexes(stored, [&read](std::size_t position, std::uint32_t index) {
        spdlog::warn("job {} stored under an index in use or no index; it gets index {}",
                     read[position].second->GetGuid(), index);
    });
    for (std::size_t position = 0; position < read.size(); ++position) {
        jobs_.emplace(read[position].second->GetGuid(),
                      std::make_pair(indexes[position], read[position].second));
    }
    const std::int64_t defaultIndex = ReadStoredIndex(value["default_job_index"]);
    // A negative value means no usable index was stored; the default then stays at the 0 set by
    // ClearAllJob.
    if (defaultIndex >= 0) {
        default_job_index_ = static_cast<std::uint32_t>(defaultIndex);
    }
    return result;
}

}  // namespace Quorvane::job
