#include "panels/scanmodels/LaserParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/SystemLayoutCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

LaserParameterModel::LaserParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ =
        MakeGroup({MakeWith<Int32ValueParameter>(laser_mode), MakeWith<Int32ValueParameter>(laser_enable),
                   MakeWith<FloatValueParameter>(power)});
}

void LaserParameterModel::UpdateParameterToSetting() {
    laser_mode = ValueOf(*Child<Int32ValueParameter>({0}));
    laser_enable = ValueOf(*Child<Int32ValueParameter>({1}));
    const auto number = Child<FloatValueParameter>({2});
    power = ValueOf(*number);
    const auto& [use, min, max, slider] = RangeOf(*number);
    power_min = min;
    power_max = max;
}

void LaserParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({0})) = laser_mode;
    ValueOf(*Child<Int32ValueParameter>({1})) = laser_enable;
    ValueOf(*Child<FloatValueParameter>({2})) = power;
}

bool LaserParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::LaserSetupCmd, false>(done);
}

}  // namespace Quorvane::scan
