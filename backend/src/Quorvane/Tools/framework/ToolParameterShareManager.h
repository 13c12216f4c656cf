#pragma once

#include "Quorvane/Tools/framework/ShareRegistry.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class Parameter;
}

namespace Quorvane::tools {

// The job's tagged output values, offered to the job's other tools: a table
// of known share tags, the values shared in the current confluence pass and
// the tools' observers. Used on the thread that runs the job only.
class ToolParameterShareManager : public utility::Module<ToolParameterShareManager> {
public:
    using Registry = ShareRegistry<parameter::Parameter>;
    using Callback = Registry::Callback;
    using SharedParameterMap = Registry::ItemMap;
    using Observer = Registry::Observer;
    using TagTable = std::vector<std::pair<std::uint64_t, std::string>>;

    // (found, key suffix) of the first row with the tag.
    std::pair<bool, std::string> IsTagRight(std::uint64_t tag) const;
    void SetCollectionParametersWithTag(const TagTable& table) { tags_ = table; }
    // Only a parameter whose tag is in the table is shared; the entry under
    // its run-time GUID is replaced, never duplicated.
    bool RegisterParameter(const std::string& ownerKey, const std::string& ownerDisplayName,
                           const std::shared_ptr<parameter::Parameter>& parameter, Callback callback);
    bool UnRegisterParameter(const std::string& runTimeGuid) { return registry_.UnRegister(runTimeGuid); }
    bool IsParameterRegisted(const std::string& runTimeGuid) const { return registry_.IsRegisted(runTimeGuid); }
    bool BindParameterCallback(const std::string& runTimeGuid, Callback callback) {
        return registry_.BindCallback(runTimeGuid, std::move(callback));
    }
    void ClearCollectedParameters() { registry_.ClearCollected(); }
    const SharedParameterMap& GetSharedParameters() const { return registry_.Items(); }

    // False, the old observer kept, when the key is taken.
    bool RegisterObserver(const std::string& key, Observer observer) {
        return registry_.RegisterObserver(key, std::move(observer));
    }
    bool UnRegisterObserver(const std::string& key) { return registry_.UnRegisterObserver(key); }
    bool IsObserverExisted(const std::string& key) const { return registry_.IsObserverExisted(key); }
    void ApplyInfluence(const std::string& key) const { registry_.ApplyInfluence(key); }
    // Empty GUID: removes every observer; otherwise keeps only the observers
    // of that job's tools (all of them when no job has the GUID).
    void ClearObserversWithJobGuid(const std::string& jobGuid) { registry_.ClearObserversWithJobGuid(jobGuid); }

protected:
    void OnStartUp() override;

private:
    TagTable tags_;
    Registry registry_;
};

}  // namespace Quorvane::tools
