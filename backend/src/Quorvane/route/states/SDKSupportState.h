#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/states/IActorState.h"

#include <memory>

namespace Quorvane::route {

class IStateControlForSDK;

// The hub's SDK request state: an SDK request creates the control of its
// control GUID, which becomes the current one and starts; the release
// notification drops it; every other notification goes to it.
class SDKSupportState : public IActorState {
public:
    explicit SDKSupportState(SensorLayoutInfoType layout) : layout_(std::move(layout)) {}

    void InitState() override {}
    void VekState() override {}
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

    const std::shared_ptr<IStateControlForSDK>& CurrentControl() const { return current_control_; }

private:
    SensorLayoutInfoType layout_;
    std::shared_ptr<IStateControlForSDK> current_control_;
};

}  // namespace Quorvane::route
