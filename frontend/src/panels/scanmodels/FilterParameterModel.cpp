/*
 * Mirrors a two-child tree, a switch at index 0 and a number at index 1, in plain fields and sends
 * it as text in a FilterDataCmd.
 */
#include "panels/scanmodels/FilterParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

FilterParameterModel::FilterParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup({Make<BooleanValueParameter>(), Make<FloatValueParameter>()});
}

void FilterParameterModel::UpdateParameterToSetting() {
    const auto on = Child<BooleanValueParameter>({0});
    const auto number = Child<FloatValueParameter>({1});
    active = on->IsActive();
    enable = ValueOf(*on);
    value = ValueOf(*number);
    const auto& [use, min, max, slider] = RangeOf(*number);
    // The order is turned round: a range of use true, 0 to 5, slider false is stored as {false, 5,
    // 0, true}.
    value_range = {slider, max, min, use};
}

// The active flag and the range are only read, so changing those fields does not alter the tree.
void FilterParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({0})) = enable;
    ValueOf(*Child<FloatValueParameter>({1})) = value;
}

bool FilterParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::FilterDataCmd, false>(done);
}

}  // namespace Quorvane::scan
