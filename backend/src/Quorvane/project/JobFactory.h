#pragma once

#include "Quorvane/project/Job.h"
#include "common/utility/Module.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace Quorvane::job {

// Creates jobs by kind, from nothing or from their stored JSON. Its
// creators are written only at start-up and shut-down.
class JobFactory : public utility::Module<JobFactory> {
public:
    using Creator = std::function<std::shared_ptr<Job>()>;

    // Empty for a kind without a creator.
    std::shared_ptr<Job> CreateJobFromType(Job::JobType type) const;
    // The kind is the low byte of "type"; the job then reads the whole
    // object, and is returned also when it reads only in part. Empty for an
    // unknown kind or a "type" that is no integer.
    std::shared_ptr<Job> CreateJobFromJson(const Json::Value& value) const;

    // A new default job: fresh GUID, named "New job".
    static std::shared_ptr<Job> CreateNewDefaultJob();

protected:
    void OnStartUp() override;
    void OnShutDown() override { creators_.clear(); }

private:
    std::unordered_map<std::uint8_t, Creator> creators_;
};

}  // namespace Quorvane::job
