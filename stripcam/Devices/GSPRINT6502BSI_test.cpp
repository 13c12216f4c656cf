/*
 * Runs the GSPRINT6502BSI driver against a simulated chip and FPGA, comparing register bytes after
 * each call. Registers are often preset, or the bus made to fail, so that the tests also show what
 * a call must leave untouched. The simulated head is shared between tests, so the fixture switches
 * its model before each one and puts it back afterwards.
 */
#include "stripcam/Devices/GSPRINT6502BSI.h"

#include <gtest/gtest.h>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

Simulation::SimGsprintChip& GsprintChip() {
    return Head().Gsprint();
}

// The simulated head plays a series-24 head (its sensor on SPI bus 1) for these tests only.
class GSPRINT6502BSITest : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::UseDefaultHead();
        Head().ConfigureForModel("Q2401-SIM");
        GsprintChip().ClearWrites();
    }
    void TearDown() override {
        Head().Spi(1).SetFailing(false);
        // Without this, later tests that share the head would find the series-24 model.
        Head().ConfigureForModel(std::string(Quorvane::series::kDefaultSimulatedModel));
    }
    // Built anew for each test, before SetUp runs, so each starts with line time 360 and gain
    // index 1.
    GSPRINT6502BSI sensor;
};

TEST_F(GSPRINT6502BSITest, GainRowsReplaceOnlyTheirBits) {
    // With all bits set beforehand, the kept ones stay visible: row 2 turns 0x200C into 0xC0 |
    // 0x05 = 0xC5, while 0x040B is replaced whole.
    for (uint16_t reg : {0x00A0, 0x00A2, 0x040B, 0x080B, 0x200C, 0x2001}) {
        GsprintChip().SetRegister(reg, 0xFF);
    }
    ASSERT_TRUE(sensor.SetGain(2));
    EXPECT_EQ(GsprintChip().Register(0x00A0), 0xF8);
    EXPECT_EQ(GsprintChip().Register(0x040B), 0x32);
    EXPECT_EQ(GsprintChip().Register(0x200C), 0xC5);
    EXPECT_EQ(GsprintChip().Register(0x2001), 0xD1);
    ASSERT_TRUE(sensor.SetGain(0));
    EXPECT_EQ(sensor.GetGainIndex(), 1u);
    ASSERT_TRUE(sensor.SetGain(9));
    EXPECT_EQ(sensor.GetGainIndex(), 4u);
    Head().Spi(1).SetFailing(true);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sensor.SetGain(2));
    testing::internal::GetCapturedStdout();
    Head().Spi(1).SetFailing(false);
    EXPECT_EQ(sensor.GetGainIndex(), 4u);
    // 0x50 belongs to row 4, so the failed change to gain 2 reached neither the index nor this
    // register.
    EXPECT_EQ(GsprintChip().Register(0x040B), 0x50);
}

TEST_F(GSPRINT6502BSITest, WindowsAreCheckedAndWrittenToBothRowRegisters) {
    ASSERT_TRUE(sensor.SetROIImpl(0, 0, 2048, 1152));
    EXPECT_EQ(GsprintChip().Register(0x0130), 0x80);
    EXPECT_EQ(GsprintChip().Register(0x0131), 0x04);
    EXPECT_EQ(GsprintChip().Register(0x0140), 0x04);
    EXPECT_EQ(GsprintChip().Register(0x0141), 0x00);
    EXPECT_EQ(GsprintChip().Register(0x00B2), 0x80);
    EXPECT_EQ(GsprintChip().Register(0x00B3), 0x04);
    GsprintChip().ClearWrites();
    // Each refusal breaks one rule: 32 + 2048 exceeds the width, 679 rows is odd, and a left edge
    // of 16 is not a multiple of 32.
    EXPECT_FALSE(sensor.SetROIImpl(32, 0, 2048, 100));
    EXPECT_FALSE(sensor.SetROIImpl(0, 0, 2016, 679));
    EXPECT_FALSE(sensor.SetROIImpl(16, 0, 2016, 100));
    EXPECT_TRUE(GsprintChip().Writes().empty());
    // Rows are not checked: a window below the sensor's last row is written as given.
    ASSERT_TRUE(sensor.SetROIImpl(0, 1100, 2048, 100));
    EXPECT_EQ(GsprintChip().Register(0x0140), (1100 + 4) & 0xFF);
    EXPECT_EQ(GsprintChip().Register(0x0141), (1100 + 4) >> 8);
}

TEST_F(GSPRINT6502BSITest, LineTimeSetsRowsTGesAndTheHdrTiming) {
    ASSERT_TRUE(sensor.SetLineTime(true));
    EXPECT_EQ(GsprintChip().Register(0x0080), 0x48);
    EXPECT_EQ(GsprintChip().Register(0x0081) & 0x3F, 0x00);
    // (1152 + 4) / 2 + 10 = 588, times 1 for the short line. TGes below is that same factor times
    // 4.
    EXPECT_EQ(sensor.GetCameraDelay(), 588u);
    EXPECT_EQ(Head().Fpga().Peek(CurrentFpgaLogic()->GetBlocks().exposure, 11) & 0x1F, 4u);
    // Back to the long line before HDR, whose pairs then hold 360 * 4 = 0x05A0.
    ASSERT_TRUE(sensor.SetLineTime(false));
    ASSERT_TRUE(sensor.SetHdr(true));
    EXPECT_EQ(GsprintChip().Register(0x0003) & 0x03, 0x01);
    for (uint16_t reg : {0x0219, 0x021B, 0x021D}) {
        EXPECT_EQ(GsprintChip().Register(reg), 0xA0);
        EXPECT_EQ(GsprintChip().Register(reg + 1), 5);
    }
    ASSERT_TRUE(sensor.SetHdr(false));
    EXPECT_EQ(GsprintChip().Register(0x0219), 0xCC);
}

TEST_F(GSPRINT6502BSITest, StartUpUploadsTheSettingAndStartsTheStream) {
    ASSERT_TRUE(sensor.RegisterInitialize(0));
    const auto writes = GsprintChip().Writes();
    // 0x10 in 0x1800 closes the last memory (select 0x11), so finding it shows that the upload
    // went through to its end.
    const auto memory_done =
        std::find(writes.begin(), writes.end(), std::make_pair(uint16_t{0x1800}, uint8_t{0x10}));
    EXPECT_NE(memory_done, writes.end());
    // The upload clears these three enable bits, so they can be set now only if the stream and
    // power steps came after it.
    EXPECT_EQ(GsprintChip().Register(0x0000) & 1, 1);
    EXPECT_EQ(GsprintChip().Register(0x2400) & 0x10, 0x10);
    EXPECT_EQ(GsprintChip().Register(0x1C00) & 1, 1);
    EXPECT_EQ(sensor.GetLineTime(), 360);
    EXPECT_TRUE(sensor.SetReadoutDriveDirectionImpl(2));
}

}  // namespace
}  // namespace QuorvaneSDK
