/*
 * Keeps six area limits in step with a parameter tree that stores them as one float array at child
 * 0. A candidate tree is checked before it is read, then the values move from tree to field, or
 * from field to tree ahead of a send.
 */
#include "panels/scanmodels/PointCloudMeasureAreaModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "panels/scanmodels/ScanModelFields.h"

#include <algorithm>

namespace Quorvane::scan {

using namespace parameter::access;

PointCloudMeasureAreaModel::PointCloudMeasureAreaModel(const std::string& guid) : ScanParameterModel(guid) {
    // Seeded from the zeroed area, so child 0 exists before either update looks it up.
    auto root = MakeGroup({MakeWith<FloatArrayValueParameter>(std::vector<float>(area.begin(), area.end()))});
    root->SetName("PointCloudMeasureAreaModel");
    RootParameter_ = root;
}

bool PointCloudMeasureAreaModel::CheckReadTree(const parameter::Parameter& candidate,
                                               std::string& reason) const {
    if (!ScanParameterModel::CheckReadTree(candidate, reason)) {
        return false;
    }
    return HasFloatArray(candidate, {0}, area.size(), reason);
}

void PointCloudMeasureAreaModel::UpdateParameterToSetting() {
    const auto& values = ValueOf(*Child<FloatArrayValueParameter>({0}));
    // Fewer than six values keep the area as it was.
    if (values.size() >= area.size()) {
        // A longer array is accepted, but only its first six values count.
        std::copy(values.begin(), values.begin() + 6, area.begin());
    }
}

void PointCloudMeasureAreaModel::UpdateSettingToParameter() {
    ValueOf(*Child<FloatArrayValueParameter>({0})).assign(area.begin(), area.end());
}

}  // namespace Quorvane::scan
