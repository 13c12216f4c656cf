#pragma once

#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane::job {

class Job;

// The jobs of the project by GUID, each with its index; the default job is
// the one at the default index. Used on the core actor's thread only.
// While started, it gives the tools their jobs through tools::ToolJobAccess.
class JobManager : public utility::Module<JobManager> {
public:
    using JobTable = std::unordered_map<std::string, std::pair<std::uint32_t, std::shared_ptr<Job>>>;

    // False, nothing changed, for an empty job, a GUID already present or an
    // index already used.
    virtual bool AddJob(const std::shared_ptr<Job>& job, std::uint32_t index);
    bool RemoveJob(const std::string& guid);
    // Empty when no job has the default index.
    std::shared_ptr<Job> GetDefaultJob() const;
    std::shared_ptr<Job> GetJobByGuid(const std::string& guid) const;
    void SetDefaultJobIndex(std::uint32_t index) { default_job_index_ = index; }
    void ClearAllJob();

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    JobTable jobs_;
    std::uint32_t default_job_index_ = 0;
};

}  // namespace Quorvane::job
