/*
 * Checks the exact bytes that the two potentiometers and the DA converter put on a simulated I2C
 * bus. It covers scaling, limits, refused percentages and a bus that cannot be opened.
 */
#include "stripcam/Devices/DigitalPOT.h"
#include "stripcam/Devices/DaChip.h"

#include <gtest/gtest.h>

#include <limits>

#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Bytes = std::vector<uint8_t>;
using Testing::Head;

// Series 22 has its potentiometer and DA chip on i2c-1.
std::shared_ptr<Simulation::SimI2cChip> Chip(uint16_t address) {
    return Head().I2cBus(1).Chip(address);
}

TEST(DigitalPOT, PercentagesBecomeWiperPositions) {
    Testing::UseDefaultHead();
    struct Case {
        float percent;
        Bytes ad5175;
        Bytes tpl0401b;
    };
    // At 50 % the AD5175 gets 511, 0x1FF, with 0x04 added to the upper byte, and the TPL0401B gets
    // 127 - 63 = 0x40. At 100 % the first would be 1023 but is held at 1000, 0x3E8.
    const Case cases[] = {
        {0.0f, {0x04, 0x00}, {0x00, 0x7F}},
        {50.0f, {0x05, 0xFF}, {0x00, 0x40}},
        {100.0f, {0x07, 0xE8}, {0x00, 0x00}},  // the AD5175 never goes above 1000
        {150.0f, {0x07, 0xE8}, {0x00, 0x00}},  // beyond full scale: the chips' own limits
    };
    AD5175DigiPOT ad5175;
    TPL0401B tpl0401b;
    EXPECT_EQ(ad5175.GetResolution(), 1024u);
    EXPECT_EQ(tpl0401b.GetResolution(), 128u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // Cleared for each case because the comparison below covers the whole list of writes.
        Chip(0x2F)->ClearWrites();
        Chip(0x3E)->ClearWrites();
        ASSERT_TRUE(ad5175.SetPosition(c.percent));
        ASSERT_TRUE(tpl0401b.SetPosition(c.percent));
        // The unlock message has to come first, and again for each new position.
        EXPECT_EQ(Chip(0x2F)->Writes(), (std::vector<Bytes>{{0x1C, 0x02}, c.ad5175}));
        EXPECT_EQ(Chip(0x3E)->Writes(), std::vector<Bytes>{c.tpl0401b});
    }
}

TEST(DigitalPOT, RefusesPowersWithoutAPositionAndFailedBuses) {
    Testing::UseDefaultHead();
    AD5175DigiPOT pot;
    Chip(0x2F)->ClearWrites();
    EXPECT_FALSE(pot.SetPosition(-1.0f));
    EXPECT_FALSE(pot.SetPosition(std::numeric_limits<float>::quiet_NaN()));
    // The refusals come before any transfer, so not even the unlock message was sent.
    EXPECT_TRUE(Chip(0x2F)->Writes().empty());

    Head().System().FailOpen("/dev/i2c-1", EACCES);
    EXPECT_FALSE(pot.SetPosition(10.0f));  // unlocking fails: the wiper is left alone
    DaChip da;
    EXPECT_FALSE(da.Write(0x123));
    Head().System().FailOpen("/dev/i2c-1", 0);
}

TEST(DaChip, WritesTheLowTwelveBits) {
    Testing::UseDefaultHead();
    DaChip da;
    Chip(0x60)->ClearWrites();
    ASSERT_TRUE(da.Write(0xABC));
    ASSERT_TRUE(da.Write(0x1ABC));
    // The shift of -1 keeps its ones, so the masks leave 0x0F and 0xFF, the highest 12-bit value.
    ASSERT_TRUE(da.Write(-1));
    EXPECT_EQ(Chip(0x60)->Writes(),
              (std::vector<Bytes>{Bytes({0x0A, 0xBC}), Bytes({0x0A, 0xBC}), Bytes({0x0F, 0xFF})}));
}

}  // namespace
}  // namespace QuorvaneSDK
