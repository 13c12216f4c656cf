// The backend's stop arms its one deadline at the first cause, whoever
// began the stop, and returns only once the hub has ended.

#include "Vek/StopSequence.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace Quorvane {
namespace {

struct StopCase {
    const char* what;
    std::vector<StopCause> causes;
    std::vector<std::string> steps;  // what the sequence did, in order
    bool failed;
};

std::vector<std::string> RunWithCauses(const std::vector<StopCause>& causes, StopSequence::Outcome& outcome) {
    std::deque<StopCause> pending(causes.begin(), causes.end());
    std::vector<std::string> steps;
    StopSequence::Steps actions;
    actions.wait_for_cause = [&] {
        steps.push_back("wait");
        // Past the test's causes the hub has ended.
        StopCause cause{StopCause::kHubEnded, "the hub ended: test"};
        if (!pending.empty()) {
            cause = pending.front();
            pending.pop_front();
        }
        return cause;
    };
    actions.arm_deadline = [&](const std::string& reason) { steps.push_back("deadline " + reason); };
    actions.stop_hub = [&] { steps.push_back("stop hub"); };
    outcome = StopSequence::Run(actions);
    return steps;
}

TEST(StopSequence, OneDeadlineFromTheFirstCauseToTheHubsEnd) {
    const StopCause stopping{StopCause::kHubStopping, "the hub stops: lost head"};
    const StopCause ended{StopCause::kHubEnded, "the hub ended: lost head"};
    const StopCause sigterm{StopCause::kSignal, "SIGTERM"};
    const StopCase cases[] = {
        // A worker failed: the hub stops the others, which may take long.
        {"the hub stops itself",
         {stopping, ended},
         {"wait", "deadline the hub stops: lost head", "wait"},
         true},
        {"a signal while the hub stops itself",
         {stopping, sigterm, ended},
         {"wait", "deadline the hub stops: lost head", "wait", "wait"},
         true},
        {"a signal",
         {sigterm, stopping, sigterm, ended},
         {"wait", "deadline SIGTERM", "stop hub", "wait", "wait", "wait"},
         false},
        {"the hub ended at once", {ended}, {"wait", "deadline the hub ended: lost head"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StopSequence::Outcome outcome;
        EXPECT_EQ(RunWithCauses(c.causes, outcome), c.steps);
        EXPECT_EQ(outcome.failed, c.failed);
        EXPECT_EQ(outcome.reason, c.causes.front().reason);
    }
}

}  // namespace
}  // namespace Quorvane
