#pragma once

#include "Quorvane/project/Job.h"
#include "common/utility/IJsonConvertible.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane::job {

// The jobs of the project by GUID, each with its index; the default job is
// the one at the default index, and there always is one. Used on the core
// actor's thread only. While started, it gives the tools their jobs through
// tools::ToolJobAccess.
class JobManager : public utility::Module<JobManager>, public utility::IJsonConvertible {
public:
    using JobTable = std::unordered_map<std::string, std::pair<std::uint32_t, std::shared_ptr<Job>>>;

    // False, nothing changed, for an empty job, a GUID already present or an
    // index already used; else the job is stored and its scan settings made
    // (needs the scan parameter manager and the core settings).
    virtual bool AddJob(const std::shared_ptr<Job>& job, std::uint32_t index,
                        const JobInitOptions& options = JobInitOptions());
    // Under the largest index plus 1 (1 for no jobs): (added, that index).
    virtual std::pair<bool, std::uint32_t> AppendJob(const std::shared_ptr<Job>& job,
                                                     const JobInitOptions& options = JobInitOptions());
    // The default index is left as it is; its scan settings go with it.
    virtual bool RemoveJob(const std::string& guid);
    virtual std::pair<bool, std::uint32_t> GetJobIndex(const std::string& guid) const;
    virtual bool ModifyJobIndex(const std::string& guid, std::uint32_t index);
    // The job at the default index. When none has it, the job at index 0
    // becomes the default, or, when there is none either, a new "New job"
    // is stored at index 0: the returned job is always one the manager keeps.
    // Creating one needs the job factory.
    virtual std::shared_ptr<Job> GetDefaultJob();
    // The default job without repairing anything; empty when none.
    std::shared_ptr<Job> FindDefaultJob() const;
    // Not checked; GetDefaultJob repairs an index that names no job.
    virtual void SetDefaultJobIndex(std::uint32_t index) { default_job_index_ = index; }
    std::uint32_t GetDefaultJobIndex() const { return default_job_index_; }
    std::shared_ptr<Job> GetJobByGuid(const std::string& guid) const;
    const JobTable& GetJobs() const { return jobs_; }
    // Default index 0 and no jobs; their scan settings stay.
    void ClearAllJob();

    // {"jobs": [{"index", the job's keys, "scan_setting"}], "default_job_index"}.
    bool ConvertToJsonValue(Json::Value& value) const override;
    // Replaces the jobs by those read, each with its scan settings; a
    // repeated index is given the next free one, with a log line. False (the
    // jobs before it kept) at the first job of an unknown kind; the default
    // index is read in any case.
    bool ConvertFromJsonValue(const Json::Value& value) override;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    bool IndexUsed(std::uint32_t index) const;

    JobTable jobs_;
    std::uint32_t default_job_index_ = 0;
};

}  // namespace Quorvane::job
