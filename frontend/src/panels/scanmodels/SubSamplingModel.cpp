#include "panels/scanmodels/SubSamplingModel.h"

#include "Quorvane/parameter/ParameterAccess.h"

#include <json/value.h>

namespace Quorvane::scan {

using namespace parameter::access;

SubSamplingModel::SubSamplingModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup({MakeWith<BooleanValueParameter>(sub_sampling_state)});
}

void SubSamplingModel::UpdateParameterToSetting() {
    sub_sampling_state = ValueOf(*Child<BooleanValueParameter>({0}));
}

void SubSamplingModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({0})) = sub_sampling_state;
}

bool SubSamplingModel::SendModelToBackend(Done done) {
    Json::Value members(Json::objectValue);
    members["sub_sampling_state"] = sub_sampling_state;
    return SendMembers("6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D", members, false, done);
}

}  // namespace Quorvane::scan
