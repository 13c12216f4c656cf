/*
 * Replays timed sequences of receipts and empty looks through FlowWatch and checks the answer to
 * each look. Times are passed in as offsets from one start, so nothing sleeps and limits can be
 * tested to the microsecond. Each case is a list of steps run by one parameterised test, so a new
 * situation needs only a new entry in the table.
 */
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
    // Not read for a step that takes messages, as Received gives no answer.
    bool look_again = false;
};

FlowStep FlowGot(std::chrono::microseconds at) {
    return {true, at};
}
FlowStep FlowLook(std::chrono::microseconds at, bool again) {
    return {false, at, again};
}

struct FlowCase {
    // Also becomes the suffix of the test name, so it must be unique and hold only characters
    // GoogleTest accepts there.
    std::string name;
    std::vector<FlowStep> steps;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it, the
// struct would be shown as raw bytes.
void PrintTo(const FlowCase& flowCase, std::ostream* out) {
    *out << flowCase.name;
}

class FlowWatchCases : public testing::TestWithParam<FlowCase> {};

// A watch of 200 us; 500 us between looks means the core was lost; rests of
// 5 ms, doubled up to 20 ms for losses within a second of the last.
TEST_P(FlowWatchCases, LooksAgainOnlyWhileMessagesFlowOnACoreItKeeps) {
    // A new object for each case, because receipts, looks and rests carry over from step to step.
    FlowWatch watch(200us, 500us, 5ms, 20ms, 1s);
    // A real clock reading rather than the clock's zero: the stored last receipt starts at zero,
    // so a first message at zero would seem to follow another at once, and the lone message would
    // be watched for.
    const auto start = FlowWatch::Clock::now();
    for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
        const FlowStep& step = GetParam().steps[i];
        if (step.received) {
            watch.Received(start + step.at);
        } else {
            // A wrong answer does not end the case, so the step number in the message tells which
            // look failed.
            EXPECT_EQ(watch.LookAgain(start + step.at), step.look_again)
                << "step " << i << " at " << step.at.count();
        }
    }
}

// The limits are strict. With the last message at 100 us, a look at 299 is within the 200 us watch
// and one at 300 is not. A gap from 110 to 610 us is exactly 500 and no loss: the look is false
// only because the watch ended, and 760 watches again. From 150 to 700 us is 550, a loss, so the
// thread rests until 5700: 5660 sleeps, 5860 watches. Later losses at 7, 18 and 39 ms rest for 10,
// 20 and again 20 ms. A receipt between two looks clears the earlier look, so 110 to 760 us counts
// as no gap.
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
                  FlowGot(5600us), FlowGot(5650us), FlowLook(5660us, false)}},
        FlowCase{"WatchingResumesAfterTheRest",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowLook(700us, false),
                  FlowGot(5800us), FlowGot(5850us), FlowLook(5860us, true), FlowLook(5900us, true)}},
        // Rests to 5.7, 17, 38 and 59 ms.
        FlowCase{"LossesCloseTogetherDoubleTheRestUpToTheLongest", {FlowGot(0us),
                                                                    FlowGot(100us),
                                                                    FlowLook(110us, true),
                                                                    FlowLook(700us, false),
                                                                    FlowGot(6000us),
                                                                    FlowGot(6050us),
                                                                    FlowLook(6060us, true),
                                                                    FlowLook(7000us, false),
                                                                    FlowGot(16000us),
                                                                    FlowGot(16050us),
                                                                    FlowLook(16060us, false),
                                                                    FlowGot(17100us),
                                                                    FlowGot(17150us),
                                                                    FlowLook(17160us, true),
                                                                    FlowLook(18000us, false),
                                                                    FlowGot(38100us),
                                                                    FlowGot(38150us),
                                                                    FlowLook(38160us, true),
                                                                    FlowLook(39000us, false),
                                                                    FlowGot(58000us),
                                                                    FlowGot(58050us),
                                                                    FlowLook(58060us, false),
                                                                    FlowGot(59100us),
                                                                    FlowGot(59150us),
                                                                    FlowLook(59160us, true)}},
        // The second loss rests to 17 ms; the third, over a second later, only to 1106 ms.
        FlowCase{
            "ALossLongAfterTheLastRestsShortly",
            {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowLook(700us, false), FlowGot(6000us),
             FlowGot(6050us), FlowLook(6060us, true), FlowLook(7000us, false), FlowGot(1100000us),
             FlowGot(1100050us), FlowLook(1100060us, true), FlowLook(1101000us, false), FlowGot(1106100us),
             FlowGot(1106150us), FlowLook(1106160us, true)}},
        FlowCase{"HandlingMessagesIsNotTimeBetweenLooks",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowGot(700us), FlowGot(750us),
                  FlowLook(760us, true)}},
        FlowCase{"ALookAtTheLimitKeepsTheCore",
                 {FlowGot(0us), FlowGot(100us), FlowLook(110us, true), FlowLook(610us, false), FlowGot(700us),
                  FlowGot(750us), FlowLook(760us, true)}}),
    [](const testing::TestParamInfo<FlowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Transport::v1
