/*
 * Holds the motion calibration as a group of four child parameters and copies it to and from
 * CoreSettingManager. The constructor builds the children from the defaults; after that, one
 * update carries children to settings, one carries settings to children, and one writes the
 * defaults to the settings. The three updates hold the settings lock while they copy.
 */
#include "Quorvane/parameter/GlobalMotionCalibrationParameterModel.h"

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"

namespace Quorvane::project {
namespace {

using parameter::BooleanValueParameter;
using parameter::DoubleValueParameter;
using parameter::Int32ValueParameter;
using parameter::ParameterFactory;

// These numbers are also the "index" values in the model's JSON, so renumbering them would change
// the meaning of saved data.
enum ChildIndex : std::uint32_t { kUseGlobal = 0, kResolution = 1, kFrequency = 2, kSpeed = 3 };

// The inner tuple holds the value, the second one the range, whose first element switches the
// bounds on: the default resolution becomes value 0.0001 with the range 0.00001 to 1000 in use.
std::shared_ptr<DoubleValueParameter> RangedChild(const setting::RangedValue& ranged) {
    auto child = ParameterFactory::CreateParameterFromTypeT<DoubleValueParameter>();
    std::get<1>(std::get<0>(child->Value())) = ranged.value;
    std::get<1>(child->Value()) = {true, ranged.min, ranged.max, false};
    return child;
}

void ToSetting(const DoubleValueParameter& child, setting::RangedValue& ranged) {
    ranged.value = std::get<1>(std::get<0>(child.Value()));
    ranged.min = std::get<1>(std::get<1>(child.Value()));
    ranged.max = std::get<2>(std::get<1>(child.Value()));
}

// Sets single elements instead of the whole range tuple, because RangedValue has nothing for the
// range's use flag; assigning them one by one leaves that flag as the child has it.
void ToParameter(const setting::RangedValue& ranged, DoubleValueParameter& child) {
    std::get<1>(std::get<0>(child.Value())) = ranged.value;
    std::get<1>(std::get<1>(child.Value())) = ranged.min;
    std::get<2>(std::get<1>(child.Value())) = ranged.max;
}

}  // namespace

GlobalMotionCalibrationParameterModel::GlobalMotionCalibrationParameterModel(const std::string& guid)
    : GlobalParameterModel(guid) {
    auto useGlobal = ParameterFactory::CreateParameterFromTypeT<BooleanValueParameter>();
    useGlobal->Value() = default_use_global_;
    AddChild(useGlobal, kUseGlobal);
    AddChild(RangedChild(defaults_.resolution), kResolution);
    auto frequency = ParameterFactory::CreateParameterFromTypeT<Int32ValueParameter>();
    std::get<0>(frequency->Value()) = defaults_.frequency;
    AddChild(frequency, kFrequency);
    AddChild(RangedChild(defaults_.speed), kSpeed);
}

// A child that is no longer in the group is skipped, and its setting keeps the value it had.
void GlobalMotionCalibrationParameterModel::UpdateParameterToSetting() {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    auto& record = settings.GlobalMotionCalibrationSetting;
    if (auto child = Child<BooleanValueParameter>(kUseGlobal)) {
        settings.UseGlobalMotionCalibration = child->Value();
    }
    if (auto child = Child<DoubleValueParameter>(kResolution)) {
        ToSetting(*child, record.resolution);
    }
    if (auto child = Child<Int32ValueParameter>(kFrequency)) {
        record.frequency = child->GetInt32Value();
    }
    if (auto child = Child<DoubleValueParameter>(kSpeed)) {
        ToSetting(*child, record.speed);
    }
}

void GlobalMotionCalibrationParameterModel::UpdateSettingToParameter() {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    const auto& record = settings.GlobalMotionCalibrationSetting;
    if (auto child = Child<BooleanValueParameter>(kUseGlobal)) {
        child->Value() = settings.UseGlobalMotionCalibration;
    }
    if (auto child = Child<DoubleValueParameter>(kResolution)) {
        ToParameter(record.resolution, *child);
    }
    if (auto child = Child<Int32ValueParameter>(kFrequency)) {
        std::get<0>(child->Value()) = record.frequency;
    }
    if (auto child = Child<DoubleValueParameter>(kSpeed)) {
        ToParameter(record.speed, *child);
    }
}

// Leaves the children alone; they show the defaults only after UpdateSettingToParameter has run.
void GlobalMotionCalibrationParameterModel::UpdateModelToSetting() {
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    settings.GlobalMotionCalibrationSetting = defaults_;
    settings.UseGlobalMotionCalibration = default_use_global_;
}

}  // namespace Quorvane::project
