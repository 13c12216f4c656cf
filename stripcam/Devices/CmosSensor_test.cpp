/*
 * Tests the store, call and roll back sequence of the sensor base class with a driver that has no
 * hardware. The fake records the region it can see during a drive mode call and accepts or refuses
 * through one flag. The tests cover the starting values, the size that each drive mode selects and
 * the return to earlier values after a refusal.
 */
#include "stripcam/Devices/CmosSensor.h"

#include <gtest/gtest.h>

namespace QuorvaneSDK {
namespace {

// A driver that touches nothing: it notes the region the base held when it
// was called and answers as told.
class RecordingSensor : public CmosSensor {
public:
    RecordingSensor() : CmosSensor(CmosSensorModel::E2vFlash4k, {4096, 1080}) {}

    bool RegisterInitialize(ReadoutDriveMode) override { return true; }
    bool SetGain(unsigned) override { return true; }
    TemperatureReading GetSensorTemp() override { return {}; }
    uint32_t GetSensorVer(unsigned) override { return 0; }
    uint32_t GetCameraDelay() override { return 0; }
    float GetExposureTimeUnit() override { return 1.0f; }
    bool SetROIImpl(unsigned, unsigned, unsigned, unsigned) override { return accept; }
    bool SetReadoutDriveModeImpl(ReadoutDriveMode) override {
        // Reads the base's getters during the call, which shows whether the new size was stored
        // before the driver was asked. Reading them afterwards could not tell the order.
        seen_width = GetRoiWidth();
        seen_height = GetRoiHeight();
        return accept;
    }
    bool SetReadoutDriveDirectionImpl(ReadoutDriveDirection) override { return accept; }

    // Answers for the region, drive mode and direction calls alike, so clearing it makes the three
    // setters fail.
    bool accept = true;
    uint32_t seen_width = 0;
    uint32_t seen_height = 0;
};

TEST(CmosSensorBase, StartsWithTheFullImageAndTheSharedDefaults) {
    RecordingSensor sensor;
    EXPECT_EQ(sensor.GetRoiLeft(), 0u);
    EXPECT_EQ(sensor.GetRoiTop(), 0u);
    EXPECT_EQ(sensor.GetRoiWidth(), 4096u);
    EXPECT_EQ(sensor.GetRoiHeight(), 1080u);
    EXPECT_EQ(sensor.GetReadoutDriveMode(), 0u);
    EXPECT_EQ(sensor.GetReadoutDriveDirection(), 0u);
    EXPECT_EQ(sensor.TransferMaxFrameValue(), 20325901u);
    EXPECT_EQ(sensor.GetStripBufferSize(), 655360u);
    EXPECT_EQ(sensor.GetStripWidth(), 1024u);
    EXPECT_EQ(sensor.GetStripHeight(), 640u);
}

TEST(CmosSensorBase, DriveModeSetsTheRegionBeforeTheDriverIsCalled) {
    struct Case {
        ReadoutDriveMode mode;
        uint32_t width;
        uint32_t height;
    };
    // Start from a region of its own so that "kept" can be told from "full".
    const Case cases[] = {{17, 2048, 540}, {0, 4096, 1080}, {1, 100, 200}, {16, 100, 200}, {34, 100, 200}};
    // Mode 17 expects 2048 x 540, half the full image and not half of 100 x 200. Mode 0 returns to
    // 4096 x 1080, and modes 1, 16 and 34 leave 100 x 200 in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new sensor for each case, so no size or mode carries over from the case before.
        RecordingSensor sensor;
        ASSERT_TRUE(sensor.SetROI(7, 9, 100, 200));
        ASSERT_TRUE(sensor.SetReadoutDriveMode(c.mode));
        EXPECT_EQ(sensor.seen_width, c.width);
        EXPECT_EQ(sensor.seen_height, c.height);
        EXPECT_EQ(sensor.GetRoiWidth(), c.width);
        EXPECT_EQ(sensor.GetRoiHeight(), c.height);
        EXPECT_EQ(sensor.GetRoiLeft(), 7u);  // left and top never change here
        EXPECT_EQ(sensor.GetRoiTop(), 9u);
        EXPECT_EQ(sensor.GetReadoutDriveMode(), c.mode);
    }
}

TEST(CmosSensorBase, ARefusedSettingLeavesThePreviousOne) {
    RecordingSensor sensor;
    ASSERT_TRUE(sensor.SetROI(1, 2, 300, 400));
    ASSERT_TRUE(sensor.SetReadoutDriveDirection(1));
    // Refusals start after region and direction have left their defaults; a rollback to the
    // defaults would therefore be noticed.
    sensor.accept = false;
    EXPECT_FALSE(sensor.SetROI(5, 6, 700, 800));
    EXPECT_EQ(sensor.GetRoiLeft(), 1u);
    EXPECT_EQ(sensor.GetRoiTop(), 2u);
    EXPECT_EQ(sensor.GetRoiWidth(), 300u);
    EXPECT_EQ(sensor.GetRoiHeight(), 400u);
    // The base stores 2048 x 540, the driver refuses, and 300 x 400 has to come back together with
    // mode 0.
    EXPECT_FALSE(sensor.SetReadoutDriveMode(17));
    EXPECT_EQ(sensor.seen_width, 2048u);  // the driver was asked with the halved region
    EXPECT_EQ(sensor.GetReadoutDriveMode(), 0u);
    EXPECT_EQ(sensor.GetRoiWidth(), 300u);
    EXPECT_EQ(sensor.GetRoiHeight(), 400u);
    // Asks for the default direction while 1 is stored, so a setter that kept the refused value
    // would show 0.
    EXPECT_FALSE(sensor.SetReadoutDriveDirection(0));
    EXPECT_EQ(sensor.GetReadoutDriveDirection(), 1u);
}

}  // namespace
}  // namespace QuorvaneSDK
