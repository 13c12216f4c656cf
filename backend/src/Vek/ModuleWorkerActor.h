#pragma once

#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/HandOffActor.h"
#include "Quorvane/route/states/IActorState.h"
#include "common/utility/Module.h"
#include "common/utility/SanitizerHandOff.h"

#include <caf/after.hpp>
#include <caf/behavior.hpp>
#include <caf/detail/blocking_behavior.hpp>
#include <caf/exit_reason.hpp>
#include <caf/message_handler.hpp>

#include <chrono>
#include <memory>

namespace Quorvane {

// A worker gives one run module a thread of its own: it alternates handling
// its mailbox, as long as the module's pacing allows, with one frame of the
// module's main loop, until a down or exit message arrives.
template <class ModuleT>
class ModuleWorkerActor : public HandOffBlockingActor {
public:
    explicit ModuleWorkerActor(caf::actor_config& config) : HandOffBlockingActor(config) {}

    void act() override {
        TakeOverFromLaunch();
        // An error of a state, visitor or module leaves this loop and ends the
        // worker; the hub hears of it by its down message.
        behavior_ = TakingOver(caf::behavior(PhaseHandlers().or_else(CommonHandlers())));
        RunModule().BeginMainLoop();
        while (true) {
            ProcessMsg();
            RunModule().RunMainLoopFrame();
            if (exit_) {
                RunModule().EndMainLoop();
                return;
            }
        }
    }

    void ProcessMsg() {
        if (!RunModule().GetWaitFlag()) {
            return;
        }
        bool timedOut = false;
        while (!timedOut && !exit_) {
            // Each arriving message restarts the wait of the module's pacing.
            const auto wait = std::chrono::microseconds(RunModule().GetWaitTime());
            accept_one_cond condition;
            auto withTimeout = caf::detail::make_blocking_behavior(
                &behavior_, caf::after(wait) >> [&] { timedOut = true; });
            receive_impl(condition, caf::make_message_id(), withTimeout);
        }
    }

protected:
    static ModuleT& RunModule() { return utility::Module<ModuleT>::Instance(); }

    // The handlers of this worker's phase atoms (and of its own texts).
    virtual caf::message_handler PhaseHandlers() = 0;

    void MakeCurrent(std::shared_ptr<IActorState> state) {
        current_state_ = std::move(state);
        current_state_->InitState();
        current_state_->VekState();
    }

private:
    caf::message_handler CommonHandlers() {
        return {
            [](IModuleVisitorSharedPtr visitor) {
                if (visitor) {
                    utility::MarkTakenOver(visitor);
                    RunModule().EnqueueModuleVisitor(std::move(visitor));
                }
            },
            [this](StateNotifySharePtr notify) {
                utility::MarkTakenOver(notify);
                if (current_state_ && notify) {
                    current_state_->ProcessStateNotify(std::move(notify));
                }
            },
            [this](caf::down_msg&) { exit_ = true; },
            [this](caf::exit_msg&) { exit_ = true; },
        };
    }

    bool exit_ = false;
    std::shared_ptr<IActorState> current_state_;
    caf::behavior behavior_;
};

}  // namespace Quorvane
