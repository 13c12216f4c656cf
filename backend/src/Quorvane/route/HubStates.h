#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/IActorState.h"
#include "Quorvane/route/MixtureSupportState.h"
#include "Quorvane/route/RunTimeState.h"

namespace Quorvane::route {

// Hub state of the handshake phase; the handshake commands of the desktop
// program and of the main sensor are handled here.
class HandShakeState : public EmptyActorState {
public:
    explicit HandShakeState(SensorLayoutInfoType layout) : sensor_layout_(std::move(layout)) {}

protected:
    SensorLayoutInfoType sensor_layout_;
};

// Hub state of job synchronisation: asks the hub to spawn the workers, and
// switches to run time once the logic actor reports the synchronisation done.
class JobSyncState : public IActorState {
public:
    explicit JobSyncState(SensorLayoutInfoType layout) : sensor_layout_(std::move(layout)) {}

    void InitState() override {}
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

private:
    SensorLayoutInfoType sensor_layout_;
};

}  // namespace Quorvane::route
