#pragma once

#include "CommonLib/protocol/IProtocol.h"
#include "common/utility/Module.h"

#include <json/value.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Quorvane::outpro {

// Every job's set of the eight output protocols, keyed by the job's GUID,
// and the key of the current job, whose set is collected once per processed
// frame, rebuilt when the job or its tools change, and looked up by the
// control visitors and workers. The sets are guarded by one lock, shared by
// the core thread and the workers that look a protocol up; a looked-up
// protocol is shared, so it outlives a replaced set.
class ProtocolManager : public utility::Module<ProtocolManager> {
public:
    using ProtocolSet = std::map<EProtocolType, std::map<EThernetSubType, std::shared_ptr<IProtocol>>>;

    // The current job's set is made empty and filled with the defaults.
    void InitProtocols();
    // Fills the current job's set with the defaults unless it has one: a job
    // made current without a stored set (an older project) gets its set.
    void EnsureProtocols();
    // The eight default protocols, each replacing what stood at its pair.
    static void FillProtoclos(ProtocolSet& set);

    // Empty for a pair the set does not hold; std::out_of_range
    // ("_Map_base::at") when the current job has no set.
    std::shared_ptr<IProtocol> GetProtocol(EProtocolType type, EThernetSubType subType) const;
    // Every protocol of the current set rebuilds its maps; throws as GetProtocol.
    void UpdateProtocl();
    // Every enabled protocol of the current set collects this frame; throws
    // as GetProtocol.
    void CollectResult() const;

    // Appends the job's set in export form; a job without a stored set
    // exports the default set. False when a protocol cannot be written.
    bool ExportProtoclos(const std::string& key, Json::Value& array) const;
    // The job's set rebuilt from an exported array. False, nothing changed,
    // for anything but an array holding at least one protocol, or one that
    // names a pair the set does not have or cannot be read.
    bool ImportProtoclos(const std::string& key, const Json::Value& array);

    // One {"run_time_guid", "protoclos"} per set, appended to value.
    bool ConvertToJsonValue(Json::Value& value) const;
    // Replaces every set by those read; false, nothing changed, for anything
    // but an array whose every element names its job and holds a set that
    // imports.
    bool ConvertFromJsonValue(const Json::Value& value);

    // Erases the current job's set.
    void UnitProtocols();
    // Erases the set of that job (a job removed while another stays current).
    void RemoveProtocols(const std::string& key);
    bool HasProtocols(const std::string& key) const;

    void SetCurrentKey(const std::string& key);
    std::string GetCurrentKey() const;

protected:
    void OnStartUp() override {}
    void OnShutDown() override;

private:
    friend class utility::Module<ProtocolManager>;
    ProtocolManager() = default;

    const ProtocolSet& CurrentSet() const;  // lock held
    static bool ExportSet(const ProtocolSet& set, Json::Value& array);
    static bool ImportSet(const Json::Value& array, ProtocolSet& set);

    mutable std::mutex mutex_;  // guards protocols_ and current_key_
    std::unordered_map<std::string, ProtocolSet> protocols_;
    std::string current_key_;
};

}  // namespace Quorvane::outpro

extern template class Quorvane::utility::Module<Quorvane::outpro::ProtocolManager>;
