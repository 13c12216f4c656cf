#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <memory>
#include <string>

namespace Quorvane::command {
class ScanSettingCommand;
}

namespace Quorvane::scan {

// A sensor switch whose root is a single named flag; sent as the flag of its
// own command.
class ScanSwitchParameterModel : public ScanParameterModel {
public:
    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool enable = false;

protected:
    ScanSwitchParameterModel(const std::string& guid, const char* name);
    // The model's command with the flag set; empty without the command class.
    virtual std::shared_ptr<command::ScanSettingCommand> MakeSwitchCommand(bool enable) const = 0;
};

class ScanUniformSpacingParameterModel : public ScanSwitchParameterModel {
public:
    explicit ScanUniformSpacingParameterModel(const std::string& guid);

protected:
    std::shared_ptr<command::ScanSettingCommand> MakeSwitchCommand(bool enable) const override;
};

class ScanCollectIntensityModel : public ScanSwitchParameterModel {
public:
    explicit ScanCollectIntensityModel(const std::string& guid);

protected:
    std::shared_ptr<command::ScanSettingCommand> MakeSwitchCommand(bool enable) const override;
};

}  // namespace Quorvane::scan
