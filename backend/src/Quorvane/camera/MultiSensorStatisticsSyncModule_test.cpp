/*
 * Starts the module with an empty layout and probes StoreValue at both 16-bit limits and beyond
 * them. The refused 32768 must leave the 32767 already stored under A, and the refused -40000 must
 * create no entry for C.
 */
#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

TEST(MultiSensorStatisticsSyncModule, KeepsValuesThatFitSixteenBits) {
    MultiSensorStatisticsSyncModule::StartUp(SensorLayoutInfoType{});
    auto& statistics = MultiSensorStatisticsSyncModule::Instance();
    EXPECT_TRUE(statistics.StoreValue("A", 32767));
    EXPECT_TRUE(statistics.StoreValue("B", -32768));
    EXPECT_FALSE(statistics.StoreValue("A", 32768));
    EXPECT_FALSE(statistics.StoreValue("C", -40000));
    EXPECT_EQ(statistics.GetValue("A"), std::int16_t{32767});
    EXPECT_EQ(statistics.GetValue("B"), std::int16_t{-32768});
    EXPECT_FALSE(statistics.GetValue("C").has_value());
    MultiSensorStatisticsSyncModule::ShutDown();
}

}  // namespace
}  // namespace Quorvane
