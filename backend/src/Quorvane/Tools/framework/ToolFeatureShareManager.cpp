#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"

#include "Quorvane/Tools/framework/Feature.h"

namespace Quorvane::tools {

bool ToolFeatureShareManager::RegisterFeature(const std::string& ownerKey, const std::string& ownerDisplayName,
                                              const std::shared_ptr<Feature>& feature, Callback callback) {
    if (!feature) {
        return false;
    }
    registry_.Register(feature->GetRunTimeGuid(), Registry::Entry(ownerKey, ownerDisplayName + " " + feature->GetName(),
                                                                  feature, std::move(callback)));
    return true;
}

}  // namespace Quorvane::tools
