#include "stripcam/Devices/E2vFlash4k.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

Simulation::SimE2vChip& E2vChip() {
    return Head().E2v();
}

// The e2v sensor sits alone on SPI bus 0 of the simulated head.
class E2vFlash4kTest : public ::testing::Test {
protected:
    void SetUp() override {
        E2vChip().ClearWrites();
        testing::internal::CaptureStdout();  // the driver is talkative
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        E2vChip().BusyFor(0);
    }
    struct DefaultHead {
        DefaultHead() { Testing::UseDefaultHead(); }
    } head;
    E2vFlash4k sensor;
};

TEST_F(E2vFlash4kTest, StartUpConfiguresClocksSlicesAndBlanking) {
    ASSERT_TRUE(sensor.RegisterInitialize(0));
    EXPECT_EQ(sensor.GetHorizontalBlanking(), 256);
    EXPECT_EQ(sensor.GetCameraDelay(), 26716u);
    EXPECT_EQ(E2vChip().Register(0, 0x0021), 383);
    EXPECT_EQ(E2vChip().Register(0, 0x00A4), 384);
    EXPECT_EQ(E2vChip().Register(0, 0x0074), 1152);
    EXPECT_EQ(E2vChip().Register(0, 0x012F), 1);
    EXPECT_EQ(E2vChip().Register(1, 0x0051), 0x3333);
    EXPECT_EQ(E2vChip().Register(3, 0x0053), 0x1111);
    EXPECT_EQ(E2vChip().Register(2, 0x0145), 0xC3);
    EXPECT_EQ(E2vChip().Register(11, 0x0001), 0x9011);
    const std::vector<uint8_t> commands = E2vChip().Commands();
    const std::vector<uint8_t> slice{0xBB, 0x06, 0x03, 0x02, 0x01};
    EXPECT_NE(std::search(commands.begin(), commands.end(), slice.begin(), slice.end()), commands.end());
    EXPECT_FALSE(sensor.RegisterInitialize(17));
}

TEST_F(E2vFlash4kTest, WindowsInUnitsOfSixtyFourColumnsAndEightRows) {
    ASSERT_TRUE(sensor.SetROIImpl(64, 8, 4032, 1072));
    EXPECT_EQ(E2vChip().Register(0, 0x0034), 1);
    EXPECT_EQ(E2vChip().Register(0, 0x0035), 62);
    EXPECT_EQ(E2vChip().Register(0, 0x0024), 1);
    EXPECT_EQ(E2vChip().Register(0, 0x0025), 133);
    ASSERT_TRUE(sensor.SetROIImpl(0, 0, 4096, 1080));
    EXPECT_EQ(E2vChip().Register(0, 0x0035), 63);
    EXPECT_EQ(E2vChip().Register(0, 0x0025), 134);
    E2vChip().ClearWrites();
    EXPECT_FALSE(sensor.SetROIImpl(32, 0, 4064, 1080));
    EXPECT_FALSE(sensor.SetROIImpl(64, 0, 4096, 1080));
    EXPECT_FALSE(sensor.SetROIImpl(0, 0, 2048, 540));
    EXPECT_TRUE(E2vChip().Writes().empty());
    // A sensor that never finishes its update fails after a bounded wait.
    E2vChip().BusyFor(1 << 30);
    EXPECT_FALSE(sensor.SetROIImpl(0, 0, 4096, 1080));
}

TEST_F(E2vFlash4kTest, SubsampledDriveModeKeepsTheWindowItCannotHave) {
    E2vChip().SetRegister(0, 0x0031, 0);
    ASSERT_TRUE(sensor.SetReadoutDriveModeImpl(17));
    EXPECT_EQ(E2vChip().Register(0, 0x0031), 1);
    EXPECT_EQ(E2vChip().Register(0, 0x0023) & 1, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("E2vFlash4k::SetReadoutDriveModeImpl SetROI failed!"), std::string::npos);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sensor.SetReadoutDriveModeImpl(1));
    EXPECT_FALSE(sensor.SetReadoutDriveDirectionImpl(2));
    ASSERT_TRUE(sensor.SetReadoutDriveDirectionImpl(1));
    EXPECT_EQ(E2vChip().Register(0, 0x0023) & 4, 4);
}

TEST_F(E2vFlash4kTest, KneePointsAndExposureInHdrSensing) {
    EXPECT_FALSE(sensor.SetHDRParam(0, 3));  // normal sensing keeps the values for later
    EXPECT_EQ(sensor.GetKneeValue(), 5);
    EXPECT_FALSE(sensor.SetExposureTime(100));
    ASSERT_TRUE(sensor.SetSensingMode(1));
    EXPECT_TRUE(sensor.IsHdrSensing());
    EXPECT_EQ(sensor.GetCameraDelay(), 0u);
    ASSERT_TRUE(sensor.SetHDRParam(1, 10));
    EXPECT_EQ(E2vChip().Register(0, 0x097), 583);
    EXPECT_EQ(E2vChip().Register(0, 0x163), 24);
    EXPECT_EQ(E2vChip().Register(0, 0x1E2), 0x1E8C);
    EXPECT_EQ(E2vChip().Register(0, 0x1D4), 4096);
    EXPECT_EQ(E2vChip().Register(0, 0x080), 8);
    ASSERT_TRUE(sensor.SetExposureTime(100));
    EXPECT_EQ(E2vChip().Register(0, 0x0097), 583);
    ASSERT_TRUE(sensor.SetExposureTime(0));
    EXPECT_EQ(E2vChip().Register(0, 0x0097), 0);
    ASSERT_TRUE(sensor.SetHDRParam(2, 1000));
    EXPECT_EQ(sensor.GetKneeValue(), 500);
    EXPECT_EQ(sensor.GetKneeExponent(), 2);
    EXPECT_EQ(E2vChip().Register(0, 0x097), 0xFFFF);
    // A second switch to the same mode reloads nothing.
    const auto stops = [] {
        const auto commands = E2vChip().Commands();
        return std::count(commands.begin(), commands.end(), 0x88);
    };
    const auto before = stops();
    ASSERT_TRUE(sensor.SetSensingMode(1));
    EXPECT_EQ(stops(), before);
    ASSERT_TRUE(sensor.SetSensingMode(0));
    EXPECT_EQ(stops(), before + 1);
}

TEST_F(E2vFlash4kTest, GainAndBlankingWrapAsTheirRegisters) {
    ASSERT_TRUE(sensor.SetGain(7));
    EXPECT_EQ(E2vChip().Register(0, 0x194), 0x002F);
    EXPECT_EQ(E2vChip().Register(0, 0x195), 0x0001);
    EXPECT_EQ(E2vChip().Register(0, 0x182), 0x0032);
    EXPECT_EQ(sensor.GetGainSetting(), 7u);
    ASSERT_TRUE(sensor.ModifyHorizontalBlanking(65535));
    EXPECT_EQ(E2vChip().Register(0, 0x0021), 126);
    EXPECT_EQ(E2vChip().Register(0, 0x009F), 127);
    Head().Spi(0).SetFailing(true);
    EXPECT_FALSE(sensor.SetGain(1));
    Head().Spi(0).SetFailing(false);
    EXPECT_EQ(sensor.GetGainSetting(), 1u);  // stored before the write, as asked for
}

}  // namespace
}  // namespace QuorvaneSDK
