#pragma once

#include "Quorvane/route/states/IActorState.h"

#include <memory>

// Per-actor states of the reconstruction actor.
namespace Quorvane::recon {

class ActorInitState : public EmptyActorState {};

// Paces the reconstruction by the scan's frame rate and hands the play state
// of the play-back state machine to the reconstruction module.
class RunTimeState : public EmptyActorState {
public:
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;
};

}  // namespace Quorvane::recon
