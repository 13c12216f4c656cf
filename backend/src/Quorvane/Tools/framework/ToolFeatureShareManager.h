#pragma once

#include "Quorvane/Tools/framework/ShareRegistry.h"
#include "common/utility/Module.h"

#include <string>

namespace Quorvane::tools {

class Feature;

// The features of the job's tools, offered to the job's other tools, with
// the tools' observers. Used on the thread that runs the job only.
class ToolFeatureShareManager : public utility::Module<ToolFeatureShareManager> {
public:
    using Registry = ShareRegistry<Feature>;
    using Callback = Registry::Callback;
    using SharedFeatureMap = Registry::ItemMap;
    using Observer = Registry::Observer;

    // Under the feature's run-time GUID, replacing an older entry, shown as
    // the owner's display name, a blank and the feature's name; false for an
    // empty feature. Observers are not told.
    bool RegisterFeature(const std::string& ownerKey, const std::string& ownerDisplayName,
                         const std::shared_ptr<Feature>& feature, Callback callback);
    bool UnRegisterFeature(const std::string& runTimeGuid) { return registry_.UnRegister(runTimeGuid); }
    bool IsFeatureRegisted(const std::string& runTimeGuid) const { return registry_.IsRegisted(runTimeGuid); }
    bool BindFeatureCallback(const std::string& runTimeGuid, Callback callback) {
        return registry_.BindCallback(runTimeGuid, std::move(callback));
    }
    void ClearCollectedFeatures() { registry_.ClearCollected(); }
    const SharedFeatureMap& GetSharedFeatures() const { return registry_.Items(); }

    bool RegisterObserver(const std::string& key, Observer observer) {
        return registry_.RegisterObserver(key, std::move(observer));
    }
    bool UnRegisterObserver(const std::string& key) { return registry_.UnRegisterObserver(key); }
    bool IsObserverExisted(const std::string& key) const { return registry_.IsObserverExisted(key); }
    void ApplyInfluence(const std::string& key) const { registry_.ApplyInfluence(key); }
    void ClearObserversWithJobGuid(const std::string& jobGuid) { registry_.ClearObserversWithJobGuid(jobGuid); }

private:
    Registry registry_;
};

}  // namespace Quorvane::tools
