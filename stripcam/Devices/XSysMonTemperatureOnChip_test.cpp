/*
 * Checks the conversion of both sensors and the two ways of reporting an unreadable file, using
 * raw files supplied by the simulated head.
 */
#include "stripcam/Devices/XSysMonTemperatureOnChip.h"

#include <gtest/gtest.h>

#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

TEST(XSysMonTemperatureOnChip, ConvertsTheRawCodeOfEachPlatform) {
    Head().ZynqTemperatureRaw().SetText("2500\n");
    Head().ZynqmpTemperatureRaw().SetText("40000\n");
    EXPECT_NEAR(ZynqTemp().GetTemp(), 34.45f, 0.01f);
    // 40000 / 65536 * 509.314 - 280.23 is about 30.63.
    EXPECT_NEAR(ZynqmpTemp().GetTemp(), 30.63f, 0.01f);
}

TEST(XSysMonTemperatureOnChip, UnreadableFileGivesTheZeroReading) {
    Head().System().FailOpen(ZynqTemp().GetPath(), ENOENT);
    EXPECT_FLOAT_EQ(ZynqTemp().GetTemp(), -273.15f);
    EXPECT_FALSE(ZynqTemp().ReadTemp().has_value());
    // Error 0 lifts the forced failure, so the file opens again here and in later tests.
    Head().System().FailOpen(ZynqTemp().GetPath(), 0);
    EXPECT_TRUE(ZynqTemp().ReadTemp().has_value());
    EXPECT_EQ(ReadTemperatureSensor18b20(), 0);
}

}  // namespace
}  // namespace QuorvaneSDK
