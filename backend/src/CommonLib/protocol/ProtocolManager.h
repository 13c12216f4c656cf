#pragma once

#include "common/utility/Module.h"

#include <json/value.h>

#include <map>
#include <string>

namespace Quorvane::outpro {

// The output protocols of every job, by job GUID, and the key of the
// current job. Until the protocols themselves run, each job's set is kept
// exactly as it was read, so opening and saving a project never loses it.
// Used on the core actor's thread only.
class ProtocolManager : public utility::Module<ProtocolManager> {
public:
    // One {"run_time_guid", "protoclos"} per job that has protocols; an
    // empty array when none has.
    bool ConvertToJsonValue(Json::Value& value) const;
    // False, nothing changed, unless value is an array whose every element
    // names its job by a text "run_time_guid" and holds its "protoclos" as
    // an array; else the sets are replaced by those read.
    bool ConvertFromJsonValue(const Json::Value& value);
    // The job's protocols appended to array. Until protocols run, a job
    // without a set has none to export, which is no failure.
    bool ExportProtoclos(const std::string& key, Json::Value& array) const;

    // The job's set taken from an exported array; false, nothing changed,
    // for anything but an array.
    bool ImportProtoclos(const std::string& key, const Json::Value& array);
    // The job's set is dropped, with the job.
    void RemoveProtocols(const std::string& key) { protocols_.erase(key); }
    bool HasProtocols(const std::string& key) const { return protocols_.count(key) != 0; }

    void SetCurrentKey(const std::string& key) { current_key_ = key; }
    const std::string& GetCurrentKey() const { return current_key_; }
    // Prepare and rebuild the current job's protocols: nothing runs yet.
    void InitProtocols() {}
    void UpdateProtocl() {}

private:
    std::map<std::string, Json::Value> protocols_;
    std::string current_key_;
};

}  // namespace Quorvane::outpro
