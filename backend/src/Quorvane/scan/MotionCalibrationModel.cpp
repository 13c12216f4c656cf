/*
 * Moves a job's motion calibration between its parameter tree and the core settings. Resolution
 * and speed each travel as a value with its limits, packed into the range of one parameter, while
 * the frequency travels alone. The flag at child 0 takes no part in any transfer.
 */
#include "Quorvane/scan/MotionCalibrationModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {
namespace {

using namespace access;
using setting::RangedValue;

// The limits travel whatever the range's use flag says.
void ToSetting(DoubleValueParameter& parameter, RangedValue& ranged) {
    // Elements 1 and 2 of the range are the lower and upper limit. The value is copied as it
    // stands, without being held to them.
    ranged.value = ValueOf(parameter);
    ranged.min = std::get<1>(RangeOf(parameter));
    ranged.max = std::get<2>(RangeOf(parameter));
}

void ToParameter(const RangedValue& ranged, DoubleValueParameter& parameter) {
    // Mirrors ToSetting and leaves the range's use flag as it was in the tree.
    ValueOf(parameter) = ranged.value;
    std::get<1>(RangeOf(parameter)) = ranged.min;
    std::get<2>(RangeOf(parameter)) = ranged.max;
}

}  // namespace

MotionCalibrationModel::MotionCalibrationModel(const std::string& guid) : ScanParameterModel(guid) {
    // Appends these guids to the list held by the base class; entries already there stay.
    for (const auto* further :
         {&ScanCommonGuid::TriggleSourceGuid_, &ScanCommonGuid::PointCloudGenGuid_,
          &ScanCommonGuid::PartDetectionGuid_, &ScanCommonGuid::PointCloudMeasureRange_}) {
        UpdateGuidList_.push_back(*further);
    }
    const auto& c = Calibration_;
    // The positions here are the paths used by both transfers: 1 resolution, 2 frequency, 3 speed.
    RootParameter_ = MakeGroup({
        MakeWith<BooleanValueParameter>(Flag_),
        MakeRanged<DoubleValueParameter>(c.resolution.value, c.resolution.min, c.resolution.max),
        MakeWith<Int32ValueParameter>(c.frequency),
        MakeRanged<DoubleValueParameter>(c.speed.value, c.speed.min, c.speed.max),
    });
}

void MotionCalibrationModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& c = settings.JobMotionCalibrationSetting;
    ToSetting(*Child<DoubleValueParameter>({1}), c.resolution);
    c.frequency = ValueOf(*Child<Int32ValueParameter>({2}));
    ToSetting(*Child<DoubleValueParameter>({3}), c.speed);
}

void MotionCalibrationModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& c = settings.JobMotionCalibrationSetting;
    ToParameter(c.resolution, *Child<DoubleValueParameter>({1}));
    ValueOf(*Child<Int32ValueParameter>({2})) = c.frequency;
    ToParameter(c.speed, *Child<DoubleValueParameter>({3}));
}

void MotionCalibrationModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Resets limits along with values: speed returns to 2.0 with limits 0.01 and 10000.
    settings.JobMotionCalibrationSetting = Calibration_;
}

}  // namespace Quorvane::scan
