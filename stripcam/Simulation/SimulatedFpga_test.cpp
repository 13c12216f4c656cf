#include "stripcam/Simulation/SimulatedFpga.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "stripcam/SeriesLogic/FpgaRegister.h"

namespace QuorvaneSDK::Simulation {
namespace {

constexpr uint32_t kTriggerBlock = FpgaRegisterZynq::kImageBase + FpgaRegister::kTriggerOffset;
constexpr uint32_t kMasterState = 1u << 4;

// Two heads started apart: each timer counts from its own start until the
// master state puts both on the group's clock, which they then read alike.
TEST(SimulatedFpgaGroupClock, TheMasterStatePutsHeadsOnOneTimer) {
    SimJournal journal;
    SimulatedFpga first(journal);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SimulatedFpga second(journal);
    EXPECT_LT(second.TimerTicks(), first.TimerTicks()) << "the later head's timer began later";

    for (SimulatedFpga* fpga : {&first, &second}) {
        ASSERT_TRUE(fpga->WriteWord(kTriggerBlock, 10, kMasterState | 3u));
        EXPECT_TRUE(fpga->OnGroupClock());
    }
    const uint64_t before = first.TimerTicks();
    const uint64_t between = second.TimerTicks();
    const uint64_t after = first.TimerTicks();
    EXPECT_LE(before, between);
    EXPECT_LE(between, after);

    // Out of the group again, the head's timer is its own.
    ASSERT_TRUE(second.WriteWord(kTriggerBlock, 10, 3u));
    EXPECT_FALSE(second.OnGroupClock());
    EXPECT_LT(second.TimerTicks(), first.TimerTicks());
}

}  // namespace
}  // namespace QuorvaneSDK::Simulation
