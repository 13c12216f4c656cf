#pragma once

#include "Quorvane/command/JobCommandStore.h"

namespace Quorvane::command {

// The job commands' store on the job manager and job factory, the core
// settings, the status statistics and, while they run, the recording and
// play-back managers. Needs the job modules started; used on the core
// module's thread.
class ProjectJobCommandStore : public JobCommandStore {
public:
    std::pair<bool, std::uint32_t> GetJobIndex(const std::string& guid) override;
    std::uint32_t GetDefaultJobIndex() override;
    std::string GetDefaultJobGuid() override;
    void SetDefaultJobIndex(std::uint32_t index) override;
    std::vector<std::uint32_t> GetJobIndexes() override;
    bool RemoveJob(const std::string& guid) override;
    std::pair<bool, std::uint32_t> AppendNewDefaultJob() override;
    std::pair<bool, std::string> ImportJob(const Json::Value& job, const Json::Value& scanSettings) override;
    bool CurrentJobToJson(Json::Value& value) override;
    void RefreshCurrentJob() override;
    void PlayBackAfterSwitch() override;
    void PlayBackAfterDelete() override;
    // The project image (FrontendProject, which must run) with the current
    // job's GUID and index beside it.
    bool ProjectToJson(Json::Value& value) override;
};

}  // namespace Quorvane::command
