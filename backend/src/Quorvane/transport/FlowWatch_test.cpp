#include "Quorvane/transport/FlowWatch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Transport::v1 {
namespace {

using namespace std::chrono_literals;

// One step of the reception thread: messages taken, or a look that found
// nothing, at a time after the start, with the answer a look must give.
struct FlowStep {
    bool received;
    std::chrono::microseconds at;
    bool look_again = false;
};

FlowStep FlowGot(std::chrono::microseconds at) {
    return {true, at};
}
FlowStep FlowLook(std::chrono::microseconds at, bool again) {
    return {false, at, again};
}

struct FlowCase {
    std::string name;
    std::vector<FlowStep> steps;
};

void PrintTo(const FlowCase& flowCase, std::ostream* out) {
    *out << flowCase.name;
}

class FlowWatchCases : public testing::TestWithParam<FlowCase> {};

// A watch of 200 us; 500 us between looks means the core was lost; a rest of
// 100 ms.
TEST_P(FlowWatchCases, LooksAgainOnlyWhileMessagesFlowOnACoreItKeeps) {
    FlowWatch watch(200us, 500us, 100ms);
    const auto start = FlowWatch::Clock::now();
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const FlowStep& step = GetParam().steps[i];
        if (step.received) {
            watch.Received(start + step.at);
        } else {
            EXPECT_EQ(watch.LookAgain(start + step.at), step.look_again)
                << "step " << i << " at " << step.at.count();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FlowWatchCases,
    testing::Values(
        FlowCase{"ALoneMessageSleepsAtOnce", {FlowGot(0us), FlowLook(10us, false)}},
        FlowCase{"MessagesFarApartSleep",
                 {FlowGot(0us), FlowLook(10us, false), FlowGot(300us), FlowLook(310us, false)}},
        FlowCase{"CloseMessagesAreWatchedForUntilTheWatchEnds",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowLook(150us, true),
                  FlowLook(299us, true), FlowLook(300us, false)}},
        FlowCase{"TheWatchCountsFromTheLastMessage",
                 {FlowGot(0us), FlowGot(100us), FlowLook(250us, true), FlowGot(280us), FlowLook(470us, true),
                  FlowLook(481us, false)}},
        FlowCase{"ALostCoreBetweenLooksMeansSleepingForTheRest",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowLook(150us, true),
                  FlowLook(700us, false), FlowGot(2000us), FlowGot(2050us), FlowLook(2060us, false),
                  FlowGot(50000us), FlowGot(50100us), FlowLook(50110us, false)}},
        FlowCase{"WatchingResumesAfterTheRest",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowLook(700us, false),
                  FlowGot(100800us), FlowGot(100850us), FlowLook(100860us, true), FlowLook(100900us, true)}},
        FlowCase{"HandlingMessagesIsNotTimeBetweenLooks",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowGot(700us), FlowGot(750us),
                  FlowLook(760us, true)}},
        FlowCase{"ALookAtTheLimitKeepsTheCore",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowLook(610us, false), FlowGot(700us),
                  FlowGot(750us), FlowLook(760us, true)}}),
    [](const testing::TestParamInfo<FlowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Transport::v1
