#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/testing/RouteTestHub.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quorvane {
namespace {

using testing::HubMessage;

std::pair<std::uint32_t, std::uint32_t> Sent(testing::RouteTestHub& hub) {
    auto message = hub.Next(HubMessage::WorkerNotify);
    EXPECT_TRUE(message);
    if (!message) return {0, 0};
    auto rate = std::dynamic_pointer_cast<FrameRateNotify>(message->notify);
    EXPECT_TRUE(rate);
    return {message->mask, rate ? rate->frame_rate : 0};
}

TEST(FPSUtlity, RatesAreTheAcquisitionRatePlusTwoAndAtLeastThirty) {
    testing::RouteTestHub hub;
    const std::pair<std::uint32_t, std::uint32_t> byFps[] = {
        {100, 102}, {10, 30}, {28, 30}, {29, 31}, {std::numeric_limits<std::uint32_t>::max(), 30}};
    for (const auto& [fps, rate] : byFps) {
        FPSUtlity::NotifyModuleFpsWithFps(true, fps);
        EXPECT_EQ(Sent(hub), std::make_pair(31u, rate)) << fps;
    }
    const std::pair<std::uint64_t, std::uint32_t> byPeriod[] = {
        {5000, 202}, {100000, 30}, {35714, 30}, {35713, 30}, {1, 1000002}, {35000, 30}, {20000, 52}};
    for (const auto& [period, rate] : byPeriod) {
        FPSUtlity::NotifyModuleFps(false, period);
        EXPECT_EQ(Sent(hub), std::make_pair(6u, rate)) << period;
    }
    // A period of 0 has no rate: nothing is sent, and nothing divides by it.
    FPSUtlity::NotifyModuleFps(true, 0);
    FPSUtlity::NotifyModuleFpsWithFps(true, 60);
    EXPECT_EQ(Sent(hub), std::make_pair(31u, 62u));
}

}  // namespace
}  // namespace Quorvane
