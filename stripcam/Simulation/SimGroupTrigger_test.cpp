#include "stripcam/Simulation/SimGroupTrigger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace QuorvaneSDK::Simulation {
namespace {

TEST(GroupTriggerCodec, OnlyAWholeAnnouncementWithASpacingReads) {
    const auto bytes = EncodeGroupTrigger({3, 2000000});
    const auto read = DecodeGroupTrigger(bytes.data(), bytes.size());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->group, 3u);
    EXPECT_EQ(read->spacing, 2000000u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    std::vector<uint8_t> otherTag(bytes.begin(), bytes.end());
    otherTag[0] ^= 0xFF;
    const auto noSpacing = EncodeGroupTrigger({3, 0});
    const Case cases[] = {
        {"empty", {}},
        {"short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)},
        {"long", longer},
        {"another tag", otherTag},
        {"no spacing", std::vector<uint8_t>(noSpacing.begin(), noSpacing.end())},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeGroupTrigger(c.bytes.data(), c.bytes.size())) << c.name;
    }
    EXPECT_FALSE(DecodeGroupTrigger(nullptr, kGroupTriggerBytes));
}

// The group's triggering head and a head that follows it, on this machine's
// loopback (the test's private network namespace): the follower hears its
// own group's spacing only.
TEST(SimGroupTriggerLine, AFollowerHearsItsGroupsSpacing) {
    SimGroupTrigger leader;
    SimGroupTrigger follower;
    SimGroupTrigger stranger;
    EXPECT_FALSE(follower.Spacing(1, std::chrono::seconds(1))) << "nobody announced yet";
    EXPECT_FALSE(stranger.Spacing(2, std::chrono::seconds(1)));  // listens from now on
    std::optional<uint32_t> heard;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        leader.Announce({1, 400000});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        heard = follower.Spacing(1, std::chrono::seconds(60));
    }
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, 400000u);
    EXPECT_FALSE(stranger.Spacing(2, std::chrono::seconds(60))) << "another group's head";
}

}  // namespace
}  // namespace QuorvaneSDK::Simulation
