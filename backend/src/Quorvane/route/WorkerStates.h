#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/IActorState.h"

// Per-actor states of the worker actors.
namespace Quorvane {

namespace logic {
class HandShakeState : public EmptyActorState {};

// Starts an assist sensor's frame channel and reports the job
// synchronisation of the logic module done to the hub.
class JobSyncState : public EmptyActorState {
public:
    void InitState() override;
    void VekState() override;
};

// Marks the job synchronisation finished in the logic module.
class RunTimeState : public EmptyActorState {
public:
    void InitState() override;
};
}  // namespace logic

namespace core {
class ActorInitState : public EmptyActorState {};
class JobSyncState : public EmptyActorState {};
class RunTimeState : public EmptyActorState {
public:
    explicit RunTimeState(SensorLayoutInfoType layout) : sensor_layout_(std::move(layout)) {}

private:
    SensorLayoutInfoType sensor_layout_;
};
}  // namespace core

namespace batch {
class ActorInitState : public EmptyActorState {};
class RunTimeState : public EmptyActorState {};
}  // namespace batch

namespace sync {
class ActorInitState : public EmptyActorState {};

// Paces the synchronisation module by the notified frame rate; a layout
// without assist sensors has nothing to pair and runs at 15.
class RunTimeState : public EmptyActorState {
public:
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};
}  // namespace sync

}  // namespace Quorvane
