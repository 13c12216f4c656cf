#pragma once

#include "Quorvane/core/IStateNotify.h"

#include <memory>

namespace Quorvane {

// One current state per actor: installed, initialised, run once, then fed
// every notification that reaches the actor until it is replaced.
class IActorState {
public:
    virtual ~IActorState() = default;
    virtual void InitState() = 0;
    virtual void VekState() = 0;
    virtual void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) = 0;
};

// A state with nothing to do of its own.
class EmptyActorState : public IActorState {
public:
    void InitState() override {}
    void VekState() override {}
    void ProcessStateNotify(std::shared_ptr<IStateNotify>) override {}
};

// A state that turns outside requests into controls.
class ProcessExternalRequestNotifyState : public IActorState {
public:
    // Whether the request needs the processing modules to leave their own
    // per-frame work to it while it runs.
    virtual bool IsNotifyNeedDisableLogic(std::shared_ptr<IStateNotify> notify) = 0;
};

namespace route {
// A hub state that does nothing; no phase enters it.
class ActorNetState : public EmptyActorState {};
}  // namespace route

}  // namespace Quorvane
