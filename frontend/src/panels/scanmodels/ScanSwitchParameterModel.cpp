#include "panels/scanmodels/ScanSwitchParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"

#include <json/value.h>

namespace Quorvane::scan {

using namespace parameter::access;

ScanSwitchParameterModel::ScanSwitchParameterModel(const std::string& guid, const char* name,
                                                   const char* commandGuid, const char* member)
    : ScanParameterModel(guid), command_guid_(commandGuid), member_(member) {
    auto flag = MakeWith<BooleanValueParameter>(enable);
    flag->SetName(name);
    RootParameter_ = flag;
}

void ScanSwitchParameterModel::UpdateParameterToSetting() {
    enable = ValueOf(*Child<BooleanValueParameter>({}));
}

void ScanSwitchParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({})) = enable;
}

bool ScanSwitchParameterModel::SendModelToBackend(Done done) {
    Json::Value members(Json::objectValue);
    members[member_] = enable;
    return SendMembers(command_guid_, members, true, done);
}

ScanUniformSpacingParameterModel::ScanUniformSpacingParameterModel(const std::string& guid)
    : ScanSwitchParameterModel(guid, "Uniform Spacing", "80A48924-29CD-41D9-AD22-479E78280B33", "uniform") {}

ScanCollectIntensityModel::ScanCollectIntensityModel(const std::string& guid)
    : ScanSwitchParameterModel(guid, "Collect intensity", "D948B2AB-58DD-4A7A-8BE0-B15459793DBC",
                               "collect_intensity") {}

}  // namespace Quorvane::scan
