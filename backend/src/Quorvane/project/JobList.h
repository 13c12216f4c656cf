#pragma once

#include "common/utility/IJsonConvertible.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane {

// One line of the job list handed to the desktop program.
class JobInfo : public utility::IJsonConvertible {
public:
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }

    std::string name;
    std::string description;
    bool enable = true;
    std::string guid;
    std::uint32_t index = 0;
};

// The short list of all jobs of the project, by job GUID; written only.
class JobList : public utility::IJsonConvertible {
public:
    // Rebuilds the list from the job manager.
    bool FlushJobList();
    // "job_list": one object per job (null when there is none).
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }

    const std::unordered_map<std::string, std::shared_ptr<JobInfo>>& GetJobs() const { return jobs_; }

private:
    std::unordered_map<std::string, std::shared_ptr<JobInfo>> jobs_;
};

}  // namespace Quorvane
