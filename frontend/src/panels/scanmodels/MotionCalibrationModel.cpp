#include "panels/scanmodels/MotionCalibrationModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/PlayJobCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

MotionCalibrationModel::MotionCalibrationModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup({MakeWith<BooleanValueParameter>(global_setting),
                                MakeRanged<DoubleValueParameter>(resolution, resolution_min, resolution_max),
                                MakeWith<Int32ValueParameter>(encoder_info),
                                MakeRanged<DoubleValueParameter>(speed, speed_min, speed_max)});
}

void MotionCalibrationModel::UpdateParameterToSetting() {
    global_setting = ValueOf(*Child<BooleanValueParameter>({0}));
    ReadRanged(*Child<DoubleValueParameter>({1}), resolution, resolution_min, resolution_max);
    encoder_info = ValueOf(*Child<Int32ValueParameter>({2}));
    ReadRanged(*Child<DoubleValueParameter>({3}), speed, speed_min, speed_max);
}

void MotionCalibrationModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({0})) = global_setting;
    WriteRanged(*Child<DoubleValueParameter>({1}), resolution, resolution_min, resolution_max);
    ValueOf(*Child<Int32ValueParameter>({2})) = encoder_info;
    WriteRanged(*Child<DoubleValueParameter>({3}), speed, speed_min, speed_max);
}

bool MotionCalibrationModel::SendModelToBackend(Done done) {
    const auto command = MakeCommand<command::MotionCalibrationCmd>();
    if (!command) {
        return false;
    }
    command->SetModifyType(static_cast<std::int32_t>(modify_type));
    command->SetGlobalSetting(global_setting);
    command->SetResolution(resolution);
    command->SetSpeed(speed);
    // The two pulse-count requests keep the command's own values (off).
    return Queue(command, done);
}

}  // namespace Quorvane::scan
