#include "panels/scanmodels/SubSamplingModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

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
    const auto command = MakeCommand<command::SubSamplingCmd>();
    if (!command) {
        return false;
    }
    command->SetSubSampling(sub_sampling_state);
    return Queue(command, done);
}

}  // namespace Quorvane::scan
