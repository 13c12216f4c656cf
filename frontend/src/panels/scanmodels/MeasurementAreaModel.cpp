#include "panels/scanmodels/MeasurementAreaModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "panels/scanmodels/ScanModelFields.h"

#include <algorithm>

namespace Quorvane::scan {

using namespace parameter::access;

namespace {

std::shared_ptr<FloatArrayValueParameter> MakeCorners(const AreaCorners& corners) {
    return MakeWith<FloatArrayValueParameter>(std::vector<float>(corners.begin(), corners.end()));
}

// A tree from outside has passed the check; the model's own always holds eight.
void ReadCorners(const FloatArrayValueParameter& array, AreaCorners& corners) {
    if (array.Value().size() >= corners.size()) {
        std::copy_n(array.Value().begin(), corners.size(), corners.begin());
    }
}

}  // namespace

MeasurementAreaModel::MeasurementAreaModel(const std::string& guid) : ScanParameterModel(guid) {
    auto root = MakeGroup({MakeCorners(corners)});
    root->SetName("Measurement area");
    RootParameter_ = root;
}

bool MeasurementAreaModel::CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const {
    return ScanParameterModel::CheckReadTree(candidate, reason) &&
           HasFloatArray(candidate, {0}, corners.size(), reason);
}

void MeasurementAreaModel::UpdateParameterToSetting() {
    ReadCorners(*Child<FloatArrayValueParameter>({0}), corners);
}

void MeasurementAreaModel::UpdateSettingToParameter() {
    ValueOf(*Child<FloatArrayValueParameter>({0})).assign(corners.begin(), corners.end());
}

MainMeasurementAreaModel::MainMeasurementAreaModel(const std::string& guid) : ScanParameterModel(guid) {
    auto root = MakeGroup({MakeWith<BooleanValueParameter>(main_area_flag), MakeCorners(corners)});
    root->SetName("Main measurement area");
    RootParameter_ = root;
}

bool MainMeasurementAreaModel::CheckReadTree(const parameter::Parameter& candidate,
                                             std::string& reason) const {
    return ScanParameterModel::CheckReadTree(candidate, reason) &&
           HasFloatArray(candidate, {1}, corners.size(), reason);
}

void MainMeasurementAreaModel::UpdateParameterToSetting() {
    main_area_flag = ValueOf(*Child<BooleanValueParameter>({0}));
    ReadCorners(*Child<FloatArrayValueParameter>({1}), corners);
}

void MainMeasurementAreaModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({0})) = main_area_flag;
    ValueOf(*Child<FloatArrayValueParameter>({1})).assign(corners.begin(), corners.end());
}

}  // namespace Quorvane::scan
