/*
 * Moves one integer between the parameter tree and the shared core settings, holding the settings
 * lock for each transfer. The tree or the model's constant can be the source for the settings, and
 * the settings can in turn refresh the tree.
 */
#include "Quorvane/scan/JobStateParameterModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"

namespace Quorvane::scan {

using namespace access;

JobStateParameterModel::JobStateParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = Named(MakeWith<Int32ValueParameter>(JobState_), "Job State");
}

void JobStateParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // The empty path addresses the root, as this tree has no group above its value.
    settings.JobState = ValueOf(*Child<Int32ValueParameter>({}));
}

void JobStateParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    ValueOf(*Child<Int32ValueParameter>({})) = settings.JobState;
}

void JobStateParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Takes the constant 1 and leaves the tree alone, so an edited parameter keeps its own value.
    settings.JobState = JobState_;
}

}  // namespace Quorvane::scan
