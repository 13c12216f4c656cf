#pragma once

#include "panels/scanmodels/ScanParameterModel.h"

#include <string>

namespace Quorvane::scan {

// A sensor switch whose root is a single named flag; sent as one value under
// its command's member.
class ScanSwitchParameterModel : public ScanParameterModel {
public:
    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    bool SendModelToBackend(Done done) override;

    bool enable = false;

protected:
    ScanSwitchParameterModel(const std::string& guid, const char* name, const char* commandGuid,
                             const char* member);

private:
    const char* command_guid_;
    const char* member_;
};

class ScanUniformSpacingParameterModel : public ScanSwitchParameterModel {
public:
    explicit ScanUniformSpacingParameterModel(const std::string& guid);
};

class ScanCollectIntensityModel : public ScanSwitchParameterModel {
public:
    explicit ScanCollectIntensityModel(const std::string& guid);
};

}  // namespace Quorvane::scan
