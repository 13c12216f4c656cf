#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::command {

// What the job and project commands reach of the project store, the
// settings, the statistics and the record and play-back state. The store
// lives in an area above the commands, which hands in its implementation
// when the core module starts and takes it back when it stops; the hooks
// call it on the core module's thread only.
class JobCommandStore {
public:
    virtual ~JobCommandStore() = default;

    // (found, index) of the job with that GUID.
    virtual std::pair<bool, std::uint32_t> GetJobIndex(const std::string& guid) = 0;
    virtual std::uint32_t GetDefaultJobIndex() = 0;
    // The current job's GUID; empty when there is none.
    virtual std::string GetDefaultJobGuid() { return {}; }
    virtual void SetDefaultJobIndex(std::uint32_t index) = 0;
    // Indexes of every job, in no particular order.
    virtual std::vector<std::uint32_t> GetJobIndexes() = 0;
    // False when no job has the GUID.
    virtual bool RemoveJob(const std::string& guid) = 0;
    // A new job of the default kind named "New job" under the next index:
    // (added, index).
    virtual std::pair<bool, std::uint32_t> AppendNewDefaultJob() = 0;
    // A job built from its stored form under a fresh GUID, with its scan
    // settings, appended without becoming current. All or nothing: a job
    // whose scan settings are refused is taken out again. (added, GUID).
    virtual std::pair<bool, std::string> ImportJob(const Json::Value& job, const Json::Value& scanSettings) = 0;
    // The current job's JSON; the store makes one when there is none.
    virtual bool CurrentJobToJson(Json::Value& value) = 0;
    // After the current job changed: the job's tools, order and settings
    // callbacks, then the measurement statistics.
    virtual void RefreshCurrentJob() = 0;
    // The recording and the play-back after a job switch (recorded count,
    // job-changed flag, play events) and after a delete (initial state).
    virtual void PlayBackAfterSwitch() = 0;
    virtual void PlayBackAfterDelete() = 0;
    // The project view for the desktop program; false when it could not be
    // refreshed or written.
    virtual bool ProjectToJson(Json::Value& value) = 0;
};

// The store the hooks use; empty while none is handed in, and the job
// commands then do nothing.
class JobCommandStoreAccess {
public:
    static void Set(std::shared_ptr<JobCommandStore> store);
    static void Clear();
    static std::shared_ptr<JobCommandStore> Get();
};

}  // namespace Quorvane::command
