#include "panels/scanmodels/ScanSwitchParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

ScanSwitchParameterModel::ScanSwitchParameterModel(const std::string& guid, const char* name)
    : ScanParameterModel(guid) {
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
    const auto command = MakeSwitchCommand(enable);
    if (!command) {
        return false;
    }
    command->SetJobGuid(CurrentJobGuid());
    command->SetSenderModelGuid(GetGuid());
    return Queue(command, done);
}

ScanUniformSpacingParameterModel::ScanUniformSpacingParameterModel(const std::string& guid)
    : ScanSwitchParameterModel(guid, "Uniform Spacing") {}

std::shared_ptr<command::ScanSettingCommand> ScanUniformSpacingParameterModel::MakeSwitchCommand(
    bool enable) const {
    auto command = MakeCommand<command::ScanUniformCmd>();
    if (command) {
        command->SetUniform(enable);
    }
    return command;
}

ScanCollectIntensityModel::ScanCollectIntensityModel(const std::string& guid)
    : ScanSwitchParameterModel(guid, "Collect intensity") {}

std::shared_ptr<command::ScanSettingCommand> ScanCollectIntensityModel::MakeSwitchCommand(bool enable) const {
    auto command = MakeCommand<command::ScanCollectIntensityCmd>();
    if (command) {
        command->SetCollectIntensity(enable);
    }
    return command;
}

}  // namespace Quorvane::scan
