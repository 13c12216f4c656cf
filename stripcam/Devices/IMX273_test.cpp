/*
 * Drives the IMX273 sensor class against a simulated head and checks what reaches the simulated
 * I2C chip and the FPGA. The fixture selects the default head and then builds the sensor, so both
 * exist before a test body runs. Tests preset chip registers, call the sensor, and compare its
 * return codes, the register bytes, the FPGA's exposure block and the text printed to stdout. The
 * simulated bus can be told to fail, and that switch belongs to the head, not to the sensor
 * object.
 */
#include "stripcam/Devices/IMX273.h"

#include <gtest/gtest.h>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

// Looks up the simulated chip at address 0x36 on bus 0, so a test can preset and inspect registers
// without going through the sensor class.
std::shared_ptr<Simulation::SimI2cChip> Imx273() {
    return Head().I2cBus(0).Chip(0x36);
}

class IMX273Test : public ::testing::Test {
protected:
    // Clears the bus failure even if a test leaves early, so that it cannot carry over into the
    // next test.
    void TearDown() override { Head().I2cBus(0).SetFailing(false); }
    // The sensor finds its bus through the series logic, so the head comes first.
    struct DefaultHead {
        DefaultHead() { Testing::UseDefaultHead(); }
    } head;
    // Members are constructed in declaration order; placed above `head`, the sensor would be built
    // before UseDefaultHead() had run.
    IMX273 sensor;
};

TEST_F(IMX273Test, CropRegistersKeepTheBitsAroundTheirFields) {
    Imx273()->SetRegister(0x331D, 0xE0);
    // The low byte 0x34 goes to 0x331C. The high byte 0x12 fits the five-bit field of 0x331D,
    // whose preset upper bits 0xE0 must survive: 0xE0 | 0x12 = 0xF2.
    EXPECT_EQ(sensor.SetCropSize(2, 0x1234), 0);
    EXPECT_EQ(Imx273()->Register(0x331C), 0x34);
    EXPECT_EQ(Imx273()->Register(0x331D), 0xF2);
    EXPECT_EQ(sensor.GetCropSize(2), 0x1234);
    Imx273()->SetRegister(0x3300, 0x0F);
    // Writing 0 clears just bit 2 of the preset 0x0F, which leaves 0x0B.
    EXPECT_EQ(sensor.SetCropLine(1, 2, 0), 0);
    EXPECT_EQ(Imx273()->Register(0x3300), 0x0B);
    testing::internal::CaptureStdout();
    // Out-of-range indexes give -2, distinct from the -1 of a failed transfer, and each refusal
    // prints one line.
    EXPECT_EQ(sensor.SetCropLine(2, 0, 5), -2);
    EXPECT_EQ(sensor.SetCropLine(0, 4, 5), -2);
    EXPECT_EQ(sensor.SetCropSize(4, 1), -2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SetCropLine line invalid parameter\nSetCropLine line invalid parameter\nSetCropSize invalid "
              "parameter\n");
    // Wider than the 12-bit field: the high bits are dropped.
    Imx273()->SetRegister(0x3317, 0xF0);
    // Here the high field has four bits, so 0x12 is cut to 0x02 and joins the kept 0xF0 as 0xF2.
    EXPECT_EQ(sensor.SetCropSize(1, 0x1234), 0);
    EXPECT_EQ(Imx273()->Register(0x3316), 0x34);
    EXPECT_EQ(Imx273()->Register(0x3317), 0xF2);
    Imx273()->SetRegister(0x3300, 0x00);
    testing::internal::CaptureStdout();
    // With 0x3300 at zero the crop line counts as not set up, which is reported as -1 and not as a
    // position.
    EXPECT_EQ(sensor.GetCropLine(1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "this line not init \nline is not init\n");
}

TEST_F(IMX273Test, AFailedReadWritesNoHighRegister) {
    Imx273()->SetRegister(0x3315, 0xA0);
    Head().I2cBus(0).SetFailing(true);
    testing::internal::CaptureStdout();
    // The high register is changed by read-modify-write. With the read failing there are no old
    // bits to keep, so the preset 0xA0 has to stay as it is.
    EXPECT_EQ(sensor.SetCropSize(0, 0x0456), -1);
    testing::internal::GetCapturedStdout();
    Head().I2cBus(0).SetFailing(false);
    EXPECT_EQ(Imx273()->Register(0x3315), 0xA0);
}

TEST_F(IMX273Test, StartUpAndDriveModesSetTheImageAndRowTime) {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    ASSERT_TRUE(sensor.RegisterInitialize(0));
    EXPECT_EQ(sensor.GetCameraDelay(), 1133u);
    EXPECT_EQ(Imx273()->Register(0x3010), 0x6A);
    EXPECT_EQ(Imx273()->Register(0x3300) & 0x03, 0x03);
    // The shift drops the five low bits of the FPGA word, so the comparison covers the bits above
    // them.
    EXPECT_EQ(Head().Fpga().Peek(fpga->GetBlocks().exposure, 11) >> 5, 237u);
    ASSERT_TRUE(sensor.RegisterInitialize(34));
    EXPECT_EQ(sensor.GetRoiWidth(), 728u);
    // The mode number itself is the register content: 34 is 0x22.
    EXPECT_EQ(Imx273()->Register(0x300D), 0x22);
    EXPECT_EQ(Head().Fpga().Peek(fpga->GetBlocks().exposure, 11) >> 5, 237u);
    // Initializing in mode 34 left the exposure value at 237; it is this separate call that brings
    // it to 217.
    ASSERT_TRUE(sensor.SetReadoutDriveMode(34));
    EXPECT_EQ(Head().Fpga().Peek(fpga->GetBlocks().exposure, 11) >> 5, 217u);
    ASSERT_TRUE(sensor.RegisterInitialize(17));
    EXPECT_EQ(sensor.GetCameraDelay(), 589u);
    EXPECT_FLOAT_EQ(sensor.GetExposureTimeUnit(), 2.9360270500183105f);
    EXPECT_EQ(sensor.TransferMaxFrameValue(), 14297617u);
    // Any other mode starts up as a halved image, with the mode's own code.
    ASSERT_TRUE(sensor.RegisterInitialize(5));
    EXPECT_EQ(sensor.GetRoiWidth(), 728u);
    EXPECT_EQ(sensor.GetRoiHeight(), 544u);
    EXPECT_EQ(Imx273()->Register(0x300D), 0x05);
    EXPECT_EQ(Head().Fpga().Peek(fpga->GetBlocks().exposure, 11) >> 5, 217u);
    testing::internal::CaptureStdout();
    EXPECT_EQ(sensor.TransferMaxFrameValue(), 10769u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "IMX273::TransferMaxFrameValue() \n");
}

TEST_F(IMX273Test, WindowsFollowTheDriveModesLimits) {
    ASSERT_TRUE(sensor.RegisterInitialize(0));
    testing::internal::CaptureStdout();
    // 1000 + 500 = 1500 passes the 1456 columns of the full image, so the window is refused.
    EXPECT_FALSE(sensor.SetROI(1000, 0, 500, 100));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("IMX273::SetROIImpl error! left:1000, width:500"),
              std::string::npos);
    EXPECT_EQ(sensor.GetRoiWidth(), 1456u);  // the refused window was not kept
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sensor.SetROI(0, 0, 1456, 1088));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("OpenROI1 successful !"), std::string::npos);
    EXPECT_EQ(Imx273()->Register(0x3010), 0x6A);
    EXPECT_EQ(Imx273()->Register(0x3011), 0x04);
    ASSERT_TRUE(sensor.SetReadoutDriveMode(17));
    EXPECT_TRUE(sensor.SetROI(0, 0, 728, 544));
    // Mode 17 allows 728 columns, so 728 is the last accepted width and 729 the first refused one.
    EXPECT_FALSE(sensor.SetROI(0, 0, 729, 544));
}

}  // namespace
}  // namespace QuorvaneSDK
