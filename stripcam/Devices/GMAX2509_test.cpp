/*
 * Checks the GMAX2509 driver against a simulated chip that records register writes and can be told
 * to fail its SPI bus. The fixture tests build a driver directly from a series object, call it,
 * and then compare chip registers or the recorded write list with expected bytes. The last test
 * instead runs in a fresh process, where the sensor and FPGA logic come from the process-wide
 * accessors, so it can follow a collect-mode change from the FPGA to the sensor.
 */
#include "stripcam/Devices/GMAX2509.h"

#include <gtest/gtest.h>

#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/QuorvaneApi.h"
#include "stripcam/SeriesLogic/SeriesLogic23.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

using Testing::Head;

Simulation::SimGmax2509Chip& Gmax2509Chip() {
    return Head().Gmax2509();
}

// Gives null if the created logic is not a SeriesLogic23, because of the dynamic cast.
std::shared_ptr<SeriesLogic23> Series(SeriesNumber number) {
    return std::dynamic_pointer_cast<SeriesLogic23>(SeriesLogicFactory::CreateSeriesLogic(number));
}

class GMAX2509Test : public ::testing::Test {
protected:
    void SetUp() override {
        Testing::UseDefaultHead();  // the default head's SPI bus 1 carries this chip too
        Gmax2509Chip().ClearWrites();
    }
    // Runs even when an ASSERT leaves a test early, so a bus set to fail cannot spill over into
    // the next test.
    void TearDown() override { Head().Spi(1).SetFailing(false); }
};

TEST_F(GMAX2509Test, TakesItsImageSizeFromTheSeries) {
    GMAX2509 full(Series(4));
    EXPECT_EQ(full.GetMaxHeight(), 2048u);
    EXPECT_EQ(full.GetRoiWidth(), 4200u);
    GMAX2509 half(Series(5));
    EXPECT_EQ(half.GetRoiHeight(), 1024u);
    EXPECT_EQ(half.GetStripBufferSize(), 1310720u);
    EXPECT_EQ(half.TransferMaxFrameValue(), 9966856u);
}

TEST_F(GMAX2509Test, StartUpWritesTheTableWithTheDriversSettings) {
    GMAX2509 sensor(Series(4));
    // Gain is set before start-up so that the table must carry it: gain 9 appears below as 0x49 in
    // 0xB5 and 0x09 in 0xB6, not as a default.
    ASSERT_TRUE(sensor.SetGain(9));
    Gmax2509Chip().ClearWrites();
    ASSERT_TRUE(sensor.RegisterInitialize(0));
    const auto writes = Gmax2509Chip().Writes();
    // Two read-modify-writes, the 98 table rows, then two more.
    ASSERT_EQ(writes.size(), 102u);
    // Two-byte values are split low byte first: 0xA0 and 0xA1 hold 0x05F0, the initial line time
    // of 1520, and 0x15 and 0x16 hold 0x0800, the 2048 rows of series 4.
    const std::map<uint8_t, uint8_t> expected{
        {0x12, 0x00}, {0x15, 0x00}, {0x16, 0x08}, {0xA0, 0xF0}, {0xA1, 0x05}, {0xB5, 0x49}, {0xB6, 0x09},
        {0xC7, 0x83}, {0xC8, 0xF6}, {0xCE, 0x30}, {0xD2, 0xA4}, {0xD7, 0x80}, {0xD8, 0xF6}, {0xFC, 0x6A}};
    // Indexes 2 to 99 are the table rows. Addresses missing from the map are passed over, so a new
    // driver-dependent row needs its own entry above.
    for (size_t i = 2; i < 100; ++i) {
        const auto entry = expected.find(writes[i].first);
        if (entry != expected.end()) {
            EXPECT_EQ(writes[i].second, entry->second) << std::hex << int(writes[i].first);
        }
    }
    EXPECT_EQ(writes[2], std::make_pair(uint8_t{0x00}, uint8_t{0x05}));
    EXPECT_EQ(Gmax2509Chip().Register(0x00) & 0x02, 0x02);  // the stream enabled last
}

TEST_F(GMAX2509Test, WindowColumnsAreCheckedBeforeAnythingIsWritten) {
    GMAX2509 sensor(Series(5));
    struct Case {
        unsigned left, top, width, height;
        bool accepted;
    };
    // Refusals: 532 is too small or off-step for a width, 14 is off-step for a left edge, and 28 +
    // 4200 passes column 4200. The last case ends at row 1100 of 1024 and is still accepted.
    for (const Case& c : std::vector<Case>{{0, 0, 4200, 1024, true},
                                           {28, 0, 560, 100, true},
                                           {0, 0, 532, 100, false},
                                           {14, 0, 560, 100, false},
                                           {28, 0, 4200, 100, false},
                                           {0, 1000, 560, 100, true}}) {  // rows are not checked
        Gmax2509Chip().ClearWrites();
        testing::internal::CaptureStdout();
        EXPECT_EQ(sensor.SetROIImpl(c.left, c.top, c.width, c.height), c.accepted)
            << c.left << " " << c.width;
        testing::internal::GetCapturedStdout();
        // An accepted window must write something and a refused one nothing, so the check has to
        // come before the first register write.
        EXPECT_EQ(Gmax2509Chip().Writes().empty(), !c.accepted);
    }
    ASSERT_TRUE(sensor.SetROIImpl(0, 0, 4200, 1024));
    // Top 0 is stored as row 4, and the height 1024 = 0x0400 goes low byte first into 0x15 and
    // 0x16.
    EXPECT_EQ(Gmax2509Chip().Register(0x13), 4);
    EXPECT_EQ(Gmax2509Chip().Register(0x14), 0);
    EXPECT_EQ(Gmax2509Chip().Register(0x15), 0x00);
    EXPECT_EQ(Gmax2509Chip().Register(0x16), 0x04);
}

TEST_F(GMAX2509Test, GainLineTimeAndDelay) {
    GMAX2509 sensor(Series(4));
    ASSERT_TRUE(sensor.SetGain(0));
    EXPECT_EQ(Gmax2509Chip().Register(0xB5), 0x41);
    EXPECT_EQ(Gmax2509Chip().Register(0xB6), 0x01);
    // The factor grows with the line time: 1520 / 152 = 10 here, and 12464 / 152 = 82 after the
    // change below.
    EXPECT_EQ(sensor.GetCameraDelay(), (2048u + 21) * 10);
    ASSERT_TRUE(sensor.SetLineTime(12464));
    // 12464 is 0x30B0, so the low register gets 0xB0 and the high one 0x30.
    EXPECT_EQ(Gmax2509Chip().Register(0xA0), 0xB0);
    EXPECT_EQ(Gmax2509Chip().Register(0xA1), 0x30);
    EXPECT_EQ(sensor.GetCameraDelay(), (sensor.GetRoiHeight() + 21) * 82);
    Gmax2509Chip().SetRegister(0xC0, 0x34);
    Gmax2509Chip().SetRegister(0xC1, 0x12);
    const CmosSensor::TemperatureReading reading = sensor.GetSensorTemp();
    EXPECT_TRUE(reading.valid);
    EXPECT_EQ(reading.raw, 0x1234u);
}

TEST_F(GMAX2509Test, ReadoutDirectionAndSpiFailures) {
    GMAX2509 sensor(Series(4));
    Gmax2509Chip().SetRegister(0x01, 0x00);
    Gmax2509Chip().SetRegister(0xDE, 0x00);
    ASSERT_TRUE(sensor.SetReadoutDriveDirectionImpl(0));
    EXPECT_EQ(Gmax2509Chip().Register(0xDE), 0x40);
    EXPECT_EQ(Gmax2509Chip().Register(0x13), 4);
    // 77 is a marker: direction 0 has just rewritten this row start to 4, while direction 2 must
    // leave it alone.
    Gmax2509Chip().SetRegister(0x13, 77);
    ASSERT_TRUE(sensor.SetReadoutDriveDirectionImpl(2));
    EXPECT_EQ(Gmax2509Chip().Register(0x01), 0x10);
    EXPECT_EQ(Gmax2509Chip().Register(0x13), 77);  // row start untouched
    // All bits are set before the bus fails, so a write built on a failed read would show up as a
    // changed value at the end.
    Gmax2509Chip().SetRegister(0xDE, 0xFF);
    Head().Spi(1).SetFailing(true);
    EXPECT_FALSE(sensor.SetReadoutDriveDirectionImpl(1));
    EXPECT_FALSE(sensor.SetGain(3));
    EXPECT_FALSE(sensor.GetSensorTemp().valid);
    // The bus works again before direction 4 is tried, so that refusal comes from the argument and
    // not from SPI.
    Head().Spi(1).SetFailing(false);
    EXPECT_EQ(Gmax2509Chip().Register(0xDE), 0xFF);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(sensor.SetReadoutDriveDirectionImpl(4));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "SetReverseMode invalid parameter\n");
}

TEST(GMAX2509Head, Series23StartsItsSensorAndFollowsTheCollectMode) {
    EXPECT_IN_FRESH_PROCESS([] {
        Testing::FreshChecks checks;
        if (!Testing::UseHead("Q2301-SIM")) {
            // Exit codes 2 and 3 tell a failed set-up apart from failed checks, which are reported
            // through Result().
            return 2;
        }
        auto sensor = std::dynamic_pointer_cast<GMAX2509>(CurrentCmosSensor());
        std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
        FRESH_CHECK(checks, sensor != nullptr);
        if (!sensor || !fpga) {
            return 3;
        }
        FRESH_CHECK(checks, sensor->RegisterInitialize(0));
        // 80 and, further down, 656 are eight times the factors 10 and 82 that belong to line
        // times 1520 and 12464.
        FRESH_CHECK(checks, (Head().Fpga().Peek(fpga->GetBlocks().exposure, 11) & 0xFFFF) == 80);
        FRESH_CHECK(checks, fpga->SetCollectMode(1));
        // The sensor's line time is checked after this notification, which follows the FPGA's mode
        // change.
        SeriesLogicFactory::GetSeriesLogicInstance()->Notify(Notification::CollectModeChanged);
        FRESH_CHECK(checks, sensor->GetLineTime() == 12464);
        FRESH_CHECK(checks, (Head().Fpga().Peek(fpga->GetBlocks().exposure, 11) & 0xFFFF) == 656);
        // Drive mode 17 refuses a window and keeps the stored one.
        FRESH_CHECK(checks, sensor->SetReadoutDriveMode(17));
        FRESH_CHECK(checks, !sensor->SetROI(0, 0, 560, 100));
        // 2100 is half of the full 4200 columns. The refused 560-column window must not replace
        // it.
        FRESH_CHECK(checks, sensor->GetRoiWidth() == 2100);
        FRESH_CHECK(checks, !sensor->SetReadoutDriveMode(3));
        FRESH_CHECK(checks, sensor->GetReadoutDriveMode() == 17);
        return checks.Result();
    });
}

}  // namespace
}  // namespace QuorvaneSDK
