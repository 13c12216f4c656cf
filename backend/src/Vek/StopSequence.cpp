#include "Vek/StopSequence.h"

#include <spdlog/spdlog.h>

namespace Quorvane {
namespace {

// Later causes change nothing: a repeated signal, or the hub saying it
// stops after it was asked to; the deadline bounds the wait.
void WaitForTheHubsEnd(const StopSequence::Steps& steps) {
    while (steps.wait_for_cause().kind != StopCause::kHubEnded) {
    }
}

}  // namespace

StopSequence::Outcome StopSequence::Run(const Steps& steps) {
    const StopCause cause = steps.wait_for_cause();
    steps.arm_deadline(cause.reason);
    switch (cause.kind) {
        case StopCause::kHubEnded:
            // Without its hub or a worker the backend serves nobody: end, so
            // that a supervisor starts it afresh.
            spdlog::critical("stopping ({})", cause.reason);
            return {cause.reason, true};
        case StopCause::kHubStopping:
            spdlog::critical("stopping ({})", cause.reason);
            WaitForTheHubsEnd(steps);
            return {cause.reason, true};
        case StopCause::kSignal:
            break;
    }
    spdlog::info("stopping ({})", cause.reason);
    steps.stop_hub();
    WaitForTheHubsEnd(steps);
    return {cause.reason, false};
}

}  // namespace Quorvane
