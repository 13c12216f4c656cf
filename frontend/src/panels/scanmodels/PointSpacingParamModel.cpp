#include "panels/scanmodels/PointSpacingParamModel.h"

#include "Quorvane/parameter/ParameterAccess.h"

#include <json/value.h>

namespace Quorvane::scan {

using namespace parameter::access;

namespace {
constexpr const char* kScanSolutionCmdGuid = "67D76724-9620-47F3-BC60-C6076DCDEFD9";
}

PointSpacingParamModel::PointSpacingParamModel(const std::string& guid) : ScanParameterModel(guid) {
    auto spacing = MakeWith<FloatValueParameter>(value);
    spacing->SetActive(active);
    auto& [use, min, max, slider] = RangeOf(*spacing);
    use = true;
    min = value_min;
    max = value_max;
    RootParameter_ = MakeGroup({spacing});
}

void PointSpacingParamModel::UpdateParameterToSetting() {
    const auto spacing = Child<FloatValueParameter>({0});
    const auto& [use, min, max, slider] = RangeOf(*spacing);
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
    Json::Value members(Json::objectValue);
    members["solution"] = value;
    return SendMembers(kScanSolutionCmdGuid, members, true, done);
}

}  // namespace Quorvane::scan
