#include "stripcam/Devices/IMX252.h"

#include <gtest/gtest.h>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

std::shared_ptr<Simulation::SimI2cChip> Imx252() {
    return Head().I2cBus(0).Chip(0x10);
}

TEST(IMX252, StartUpProgramsTheSensorAndTheFpgaGeometry) {
    Testing::UseDefaultHead();
    IMX252 sensor;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sensor.RegisterInitialize(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "252 init successful\n");
    EXPECT_EQ(sensor.GetRoiWidth(), 2048u);
    EXPECT_EQ(sensor.GetRoiHeight(), 1536u);
    EXPECT_EQ(sensor.GetCameraDelay(), 1577u);
    EXPECT_EQ(Imx252()->Register(0x300D), 0x00);
    EXPECT_EQ(Imx252()->Register(0x3005), 0x10);  // eight-channel readout without the tx48 variant
    EXPECT_EQ(Imx252()->Register(0x301D), 0x01);
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    EXPECT_EQ(fpga->GetImageWidth(), 2048u);
    EXPECT_EQ(Head().Fpga().Peek(fpga->GetBlocks().exposure, 11) >> 5, 309u);

    sensor.SetVariantModeValue(1);
    ASSERT_TRUE(sensor.RegisterInitialize(17));
    EXPECT_EQ(sensor.GetCameraDelay(), 813u);
    EXPECT_EQ(Imx252()->Register(0x3014), 0xD9);
    EXPECT_EQ(sensor.TransferMaxFrameValue(), 14231053u);
    EXPECT_FLOAT_EQ(sensor.GetExposureTimeUnit(), 2.9360270500183105f);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(sensor.RegisterInitialize(1));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("252 init drive_mode error!"), std::string::npos);
}

TEST(IMX252, GainIsClampedAndSpreadOverTwoRegisters) {
    Testing::UseDefaultHead();
    IMX252 sensor;
    Imx252()->SetRegister(0x3205, 0xF0);
    ASSERT_TRUE(sensor.SetGain(100));
    EXPECT_EQ(Imx252()->Register(0x3205), 0xF1);
    EXPECT_EQ(Imx252()->Register(0x3204), 0xE0);
    ASSERT_TRUE(sensor.SetGain(25));
    EXPECT_EQ(Imx252()->Register(0x3205), 0xF0);
    EXPECT_EQ(Imx252()->Register(0x3204), 0xFA);
}

TEST(IMX252, FailedReadNeverClearsBitsOfARegister) {
    Testing::UseDefaultHead();
    IMX252 sensor;
    Imx252()->SetRegister(0x300E, 0xF0);
    Head().I2cBus(0).SetFailing(true);
    EXPECT_FALSE(sensor.SetReadoutDriveDirectionImpl(1));
    Head().I2cBus(0).SetFailing(false);
    EXPECT_EQ(Imx252()->Register(0x300E), 0xF0);
    ASSERT_TRUE(sensor.SetReadoutDriveDirectionImpl(1));
    EXPECT_EQ(Imx252()->Register(0x300E), 0xF1);
    EXPECT_EQ(sensor.GetSensorVer(2), static_cast<uint32_t>(-2));
}

}  // namespace
}  // namespace QuorvaneSDK
