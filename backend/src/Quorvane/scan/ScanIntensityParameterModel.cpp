/*
 * Carries one on/off value between a parameter tree made of a single boolean node and the shared
 * core settings, in either direction. Each transfer takes the settings lock first and keeps it
 * until the method returns.
 */
#include "Quorvane/scan/ScanIntensityParameterModel.h"

#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {

using namespace access;

ScanIntensityParameterModel::ScanIntensityParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    UpdateGuidList_.push_back(ScanCommonGuid::TriggleSourceGuid_);
    UpdateGuidList_.push_back(ScanCommonGuid::ScanExposeSettingGuid_);
    // The flag is read once, here; changing it later does not alter a parameter that already
    // exists.
    RootParameter_ =
        Named(MakeWith<BooleanValueParameter>(event::EventManager::Instance().intensity_flag.load()),
              "Collect intensity");
}

void ScanIntensityParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // The empty path addresses the root itself, which is the boolean node.
    settings.CollectIntensity = ValueOf(*Child<BooleanValueParameter>({}));
}

void ScanIntensityParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    ValueOf(*Child<BooleanValueParameter>({})) = settings.CollectIntensity;
}

void ScanIntensityParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Takes the class's own constant member, not the value held in the tree.
    settings.CollectIntensity = CollectIntensity_;
}

}  // namespace Quorvane::scan
