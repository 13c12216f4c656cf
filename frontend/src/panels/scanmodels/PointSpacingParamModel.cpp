/*
 * Carries one spacing value, its active flag and its bounds between fields and a tree with a
 * single float child, and sends the value with the current job.
 */
#include "panels/scanmodels/PointSpacingParamModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

PointSpacingParamModel::PointSpacingParamModel(const std::string& guid) : ScanParameterModel(guid) {
    auto spacing = MakeWith<FloatValueParameter>(value);
    spacing->SetActive(active);
    // Bound by reference, so the assignments land in the parameter's own range; slider is left
    // alone.
    auto& [use, min, max, slider] = RangeOf(*spacing);
    use = true;
    min = value_min;
    max = value_max;
    RootParameter_ = MakeGroup({spacing});
}

void PointSpacingParamModel::UpdateParameterToSetting() {
    const auto spacing = Child<FloatValueParameter>({0});
    const auto& [use, min, max, slider] = RangeOf(*spacing);
    // With the range out of use the previous bounds stay, while value and active below are still
    // taken.
    if (use) {
        value_min = min;
        value_max = max;
    }
    value = ValueOf(*spacing);
    active = spacing->IsActive();
}

void PointSpacingParamModel::UpdateSettingToParameter() {
    const auto spacing = Child<FloatValueParameter>({0});
    ValueOf(*spacing) = value;
    spacing->SetActive(active);
}

bool PointSpacingParamModel::SendModelToBackend(Done done) {
    const auto command = MakeCommand<command::ScanSolutionCmd>();
    if (!command) {
        // Without a command nothing is queued.
        return false;
    }
    command->SetSolution(value);
    command->SetJobGuid(CurrentJobGuid());
    return Queue(command, done);
}

}  // namespace Quorvane::scan
