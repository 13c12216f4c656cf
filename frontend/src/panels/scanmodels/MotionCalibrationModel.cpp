#include "panels/scanmodels/MotionCalibrationModel.h"

#include "Quorvane/parameter/ParameterAccess.h"

#include <json/value.h>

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
    const auto resolutionParameter = Child<DoubleValueParameter>({1});
    resolution = ValueOf(*resolutionParameter);
    resolution_min = std::get<1>(RangeOf(*resolutionParameter));
    resolution_max = std::get<2>(RangeOf(*resolutionParameter));
    encoder_info = ValueOf(*Child<Int32ValueParameter>({2}));
    const auto speedParameter = Child<DoubleValueParameter>({3});
    speed = ValueOf(*speedParameter);
    speed_min = std::get<1>(RangeOf(*speedParameter));
    speed_max = std::get<2>(RangeOf(*speedParameter));
}

void MotionCalibrationModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({0})) = global_setting;
    const auto resolutionParameter = Child<DoubleValueParameter>({1});
    ValueOf(*resolutionParameter) = resolution;
    std::get<1>(RangeOf(*resolutionParameter)) = resolution_min;
    std::get<2>(RangeOf(*resolutionParameter)) = resolution_max;
    ValueOf(*Child<Int32ValueParameter>({2})) = encoder_info;
    const auto speedParameter = Child<DoubleValueParameter>({3});
    ValueOf(*speedParameter) = speed;
    std::get<1>(RangeOf(*speedParameter)) = speed_min;
    std::get<2>(RangeOf(*speedParameter)) = speed_max;
}

bool MotionCalibrationModel::SendModelToBackend(Done done) {
    Json::Value info(Json::objectValue);
    info["modify_type"] = static_cast<std::int32_t>(modify_type);
    info["global_setting"] = global_setting;
    info["resolution"] = resolution;
    info["speed"] = speed;
    // The command's own values of the two pulse-count requests.
    info["reset_pulse_count"] = false;
    info["cal_pulse_count"] = false;
    Json::Value members(Json::objectValue);
    members["cmd_info"] = info;
    return SendMembers("470D6737-2DD2-4064-B76D-D648BD766E58", members, false, done);
}

}  // namespace Quorvane::scan
