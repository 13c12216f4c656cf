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

}  // namespace Quorvane
