#pragma once

#include "Quorvane/route/control/IStateControlUsedInAssist.h"

#include <string>

namespace Quorvane::route {

// On an assist sensor: takes the whole set of scan settings its main sensor
// forwards when a job is switched, created or its matrix edited. The visitor
// applies them in the reconstruction and batch modules and answers the main
// sensor itself, so the control only starts it and goes.
class ScanAllParamsControlUsedInAssist final : public IStateControlUsedInAssist {
public:
    explicit ScanAllParamsControlUsedInAssist(const std::string& ownDeviceId);

    void VekControl() override;
    void UpdateControl(std::shared_ptr<IStateNotify> notify) override {}

private:
    std::string own_device_id_;
};

}  // namespace Quorvane::route
