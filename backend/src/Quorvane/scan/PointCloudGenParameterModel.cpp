#include "Quorvane/scan/PointCloudGenParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {

using namespace access;

PointCloudGenParameterModel::PointCloudGenParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    for (const auto* further : {&ScanCommonGuid::PartDetectionGuid_, &ScanCommonGuid::PointCloudMeasureRange_,
                                &ScanCommonGuid::TriggleSourceGuid_, &ScanCommonGuid::MotionCalibration_}) {
        UpdateGuidList_.push_back(*further);
    }
    const auto& d = Defaults_;
    RootParameter_ = MakeGroup({
        MakeWith<Int32ValueParameter>(d.mode),
        MakeGroup({MakeWith<Int32ValueParameter>(d.fixedStartTrigger),
                   MakeWith<DoubleValueParameter>(d.fixedLength)}),
        MakeGroup({MakeWith<DoubleValueParameter>(d.maximumLength),
                   MakeWith<Int32ValueParameter>(d.startStopControl),
                   MakeWith<BooleanValueParameter>(d.softwareStartStop)}),
        MakeWith<DoubleValueParameter>(d.countsPerRevolution),
    });
}

void PointCloudGenParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& s = settings.SurfaceGen;
    s.mode = ValueOf(*Child<Int32ValueParameter>({0}));
    s.fixedStartTrigger = ValueOf(*Child<Int32ValueParameter>({1, 0}));
    s.fixedLength = ValueOf(*Child<DoubleValueParameter>({1, 1}));
    s.maximumLength = ValueOf(*Child<DoubleValueParameter>({2, 0}));
    s.startStopControl = ValueOf(*Child<Int32ValueParameter>({2, 1}));
    s.softwareStartStop = ValueOf(*Child<BooleanValueParameter>({2, 2}));
    s.countsPerRevolution = ValueOf(*Child<DoubleValueParameter>({3}));
}

void PointCloudGenParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& s = settings.SurfaceGen;
    ValueOf(*Child<Int32ValueParameter>({0})) = s.mode;
    ValueOf(*Child<Int32ValueParameter>({1, 0})) = s.fixedStartTrigger;
    ValueOf(*Child<DoubleValueParameter>({1, 1})) = s.fixedLength;
    ValueOf(*Child<DoubleValueParameter>({2, 0})) = s.maximumLength;
    ValueOf(*Child<Int32ValueParameter>({2, 1})) = s.startStopControl;
    ValueOf(*Child<BooleanValueParameter>({2, 2})) = s.softwareStartStop;
    ValueOf(*Child<DoubleValueParameter>({3})) = s.countsPerRevolution;
}

void PointCloudGenParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.SurfaceGen = Defaults_;
}

}  // namespace Quorvane::scan
