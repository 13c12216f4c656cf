/*
 * Checks the laser, the range LED and the laser LED through the direction and value that the
 * simulated GPIO lines end up with. Each test selects the default head first, because the
 * constructors take their line numbers from the series logic.
 */
#include "stripcam/Devices/Laser.h"
#include "stripcam/Devices/LaserLed.h"
#include "stripcam/Devices/RangeLed.h"

#include <gtest/gtest.h>

#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

TEST(Laser, SwitchesBothLinesOfTheSeries) {
    Testing::UseDefaultHead();
    Laser laser;
    ASSERT_TRUE(laser.Open());
    for (const char* line : {"907", "934"}) {
        EXPECT_EQ(Head().Gpio().Direction(line), "out") << line;
        EXPECT_EQ(Head().Gpio().Value(line), "1") << line;
    }
    ASSERT_TRUE(laser.Close());  // lines already exported: the export refusal does not stop it
    EXPECT_EQ(Head().Gpio().Value("907"), "0");
    EXPECT_EQ(Head().Gpio().Value("934"), "0");
}

TEST(RangeLed, ColourBitsDriveTheThreeLines) {
    Testing::UseDefaultHead();
    RangeLed led;  // starts dark: all lines high
    EXPECT_EQ(Head().Gpio().Value("962"), "1");
    // 5 is binary 101: red and blue go high, green goes low.
    ASSERT_TRUE(led.SetColor(5));
    EXPECT_EQ(Head().Gpio().Value("961"), "1");
    EXPECT_EQ(Head().Gpio().Value("962"), "0");
    EXPECT_EQ(Head().Gpio().Value("963"), "1");
    ASSERT_TRUE(led.SetR(2));  // neither on nor off: the value stays
    EXPECT_EQ(Head().Gpio().Value("961"), "1");
}

TEST(RangeLed, StopsAtTheFirstLineThatFails) {
    Testing::UseDefaultHead();
    RangeLed led;
    Head().Gpio().FailValueOf("961", true);
    testing::internal::CaptureStdout();
    // Colour 0 would pull all three lines low. Red is driven first and fails, so green and blue
    // keep the high level from construction.
    EXPECT_FALSE(led.SetColor(0));
    // The text is fixed and says pin55, although the line driven is 961.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error: RangeLed::SetR() open(sysfs_gpio_pin55_value_.c_str(), O_RDWR).\n");
    EXPECT_EQ(Head().Gpio().Value("962"), "1");
    EXPECT_EQ(Head().Gpio().Value("963"), "1");
    // The failure is set on the shared head, so it is taken back for later tests.
    Head().Gpio().FailValueOf("961", false);
}

TEST(LaserLed, IsSwitchedOffWhenBuilt) {
    Testing::UseDefaultHead();
    LaserLed led;
    EXPECT_EQ(Head().Gpio().Value("969"), "0");
    ASSERT_TRUE(led.Open());
    EXPECT_EQ(Head().Gpio().Value("969"), "1");
}

}  // namespace
}  // namespace QuorvaneSDK
