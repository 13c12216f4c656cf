#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/states/IActorState.h"

#include <memory>

namespace Quorvane::route {

class IStateControlForSDK;

// The hub's SDK request state: an SDK request creates the control of its
// control GUID, which becomes the current one (replacing an earlier one) and
// starts; a GUID no control serves changes nothing; the release
// notification drops the control; every other notification goes to it.
class SDKSupportState : public ProcessExternalRequestNotifyState {
public:
    explicit SDKSupportState(SensorLayoutInfoType layout) : layout_(std::move(layout)) {}

    void InitState() override {}
    void VekState() override {}
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
    // Every SDK request has the modules leave their per-frame work to it.
    bool IsNotifyNeedDisableLogic(std::shared_ptr<IStateNotify>) override { return true; }

    const std::shared_ptr<IStateControlForSDK>& CurrentControl() const { return current_control_; }

private:
    SensorLayoutInfoType layout_;
    std::shared_ptr<IStateControlForSDK> current_control_;
};

}  // namespace Quorvane::route
