/*
 * Checks the number-to-class mapping, the values each class hands to its base, and the behaviour
 * of protocols, callbacks and start points. Most tests build unstored objects with
 * CreateSeriesLogic or directly, so they leave the process-wide selection alone. The selection
 * itself is tested in a fresh process, and the last test works on the stored instance and the
 * current sensor.
 */
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "stripcam/Devices/IMX252.h"
#include "stripcam/SeriesLogic/SeriesLogic21.h"
#include "stripcam/SeriesLogic/SeriesLogic22.h"
#include "stripcam/SeriesLogic/SeriesLogic23.h"
#include "stripcam/SeriesLogic/SeriesLogic24.h"
#include "stripcam/SeriesLogic/SeriesLogic25.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

// One expected row per series number. The number passed in and the number stored differ for
// variants: 2 and 3 both store 1, and 9 stores 8.
struct SeriesCase {
    SeriesNumber number;
    // A reference, because type_info cannot be copied; typeid objects live until the program ends.
    const std::type_info& type;
    SeriesNumber stored;
    uint32_t image_base;
    const char* sensor_bus;
    const char* da_bus;
    const char* laser_gpio1;
    const char* red_gpio;
    const char* laser_led_gpio;
    uint32_t bytes_per_point;
    float threshold_coeff;
};

TEST(SeriesLogicFactory, CreatesTheClassOfEverySeriesAndVariant) {
    // A new series needs a row here as well as a case in the factory's switch.
    const SeriesCase cases[] = {
        {0, typeid(SeriesLogic21), 0, 0x43C00000, "/dev/i2c-0", "/dev/i2c-1", "907", "961", "969", 8, 1.0f},
        {1, typeid(SeriesLogic22), 1, 0x43C00000, "/dev/i2c-0", "/dev/i2c-1", "907", "961", "969", 8, 0.5f},
        {2, typeid(SeriesLogic22tx48), 1, 0x43C00000, "/dev/i2c-0", "/dev/i2c-1", "907", "961", "969", 8,
         0.5f},
        {3, typeid(SeriesLogic22tx48Arm), 1, 0x43C00000, "/dev/i2c-0", "/dev/i2c-1", "907", "961", "969", 2,
         0.5f},
        {4, typeid(SeriesLogic23), 4, 0x43C00000, "/dev/spidev1.0", "/dev/i2c-0", "921", "965", "969", 8,
         0.5f},
        {5, typeid(SeriesLogic2320), 4, 0x43C00000, "/dev/spidev1.0", "/dev/i2c-0", "921", "965", "969", 8,
         0.5f},
        {6, typeid(SeriesLogic24), 6, 0x43C00000, "/dev/spidev1.0", "/dev/i2c-0", "921", "965", "969", 8,
         0.5f},
        {7, typeid(SeriesLogic24ArmRebuild), 6, 0x43C00000, "/dev/spidev1.0", "/dev/i2c-0", "921", "965",
         "969", 2, 0.5f},
        {8, typeid(SeriesLogic25), 8, 0xA0000000, "/dev/spidev0.0", "/dev/i2c-0", "363", "417", "0", 8, 0.5f},
        {9, typeid(SeriesLogicArmRebuild), 8, 0xA0000000, "/dev/spidev0.0", "/dev/i2c-0", "363", "417", "0",
         2, 0.5f},
    };
    for (const SeriesCase& c : cases) {
        // Adds the series number to each failure message, since all rows share the same checks.
        SCOPED_TRACE(c.number);
        std::shared_ptr<SeriesLogic> logic = SeriesLogicFactory::CreateSeriesLogic(c.number);
        // Stops the test on an empty pointer, which the next line dereferences.
        ASSERT_TRUE(logic);
        // Dereferencing gives the dynamic type, so a variant that came back as its base class
        // would fail.
        EXPECT_EQ(typeid(*logic), c.type);
        EXPECT_EQ(logic->GetSeriesNumber(), c.stored);
        EXPECT_EQ(logic->GetFpgaRegister().GetImageBaseAddress(), c.image_base);
        // The rebuild address follows from the image address, so the table needs no column for it.
        EXPECT_EQ(logic->GetFpgaRegister().GetRebuildBaseAddress(),
                  c.image_base == 0x43C00000 ? 0x83C00000u : 0xB0000000u);
        const SeriesDeviceStrings& strings = logic->GetDeviceStrings();
        EXPECT_EQ(strings.sensor_bus, c.sensor_bus);
        EXPECT_EQ(strings.da_chip_bus, c.da_bus);
        // The potentiometer is expected on the same bus as the DA chip in every series, hence one
        // column for both.
        EXPECT_EQ(strings.potentiometer_bus, c.da_bus);
        EXPECT_EQ(strings.laser_gpio1, c.laser_gpio1);
        EXPECT_EQ(strings.range_led_red_gpio, c.red_gpio);
        EXPECT_EQ(strings.laser_led_gpio, c.laser_led_gpio);
        EXPECT_EQ(logic->GetStripParseProtocol()->DataNumberOfBytes(), c.bytes_per_point);
        EXPECT_EQ(logic->GetStripParseProtocol()->StripCountNumberOfBytes(), 8u);
        EXPECT_EQ(logic->GetRisingEdgeThresholdCoeff(), c.threshold_coeff);
    }
    // The numbers just outside the range, 10 and -1, must both reach the default case.
    EXPECT_FALSE(SeriesLogicFactory::CreateSeriesLogic(10));
    EXPECT_FALSE(SeriesLogicFactory::CreateSeriesLogic(-1));
}

// Guards against the classes and the shared table drifting apart: both state the family number and
// the point size.
TEST(SeriesLogicFactory, SeriesLogicAgreesWithTheSharedSeriesTable) {
    for (SeriesNumber n = 0; n <= 9; ++n) {
        const Quorvane::series::SeriesInfo* info = Quorvane::series::FindSeriesInfo(n);
        ASSERT_NE(info, nullptr);
        std::shared_ptr<SeriesLogic> logic = SeriesLogicFactory::CreateSeriesLogic(n);
        EXPECT_EQ(logic->GetSeriesNumber(), info->familySeries) << n;
        EXPECT_EQ(logic->GetStripParseProtocol()->DataNumberOfBytes(), info->bytesPerPoint) << n;
    }
}

TEST(SeriesLogicFactory, RefusesUnknownNumbersAndKeepsTheFirstSelection) {
    // The factory offers no way to clear its selection, so this needs a process in which nothing
    // has been selected. The different return values tell which step failed.
    EXPECT_IN_FRESH_PROCESS([] {
        // A refused number must also leave the instance empty, so that the next step can still
        // select.
        if (SeriesLogicFactory::InitSeriesLogicBySeries(10) || SeriesLogicFactory::GetSeriesLogicInstance()) {
            return 1;
        }
        // The second call asks for 3 and must report success although series 1 stays selected.
        if (!SeriesLogicFactory::InitSeriesLogicBySeries(1) ||
            !SeriesLogicFactory::InitSeriesLogicBySeries(3)) {
            return 2;
        }
        std::shared_ptr<SeriesLogic> kept = SeriesLogicFactory::GetSeriesLogicInstance();
        // Number 3 would give SeriesLogic22tx48Arm, so an exact match with SeriesLogic22 proves
        // that the first choice was kept.
        return typeid(*kept) == typeid(SeriesLogic22) ? 0 : 3;
    });
}

TEST(SeriesLogic, ArmRebuildProtocolFollowsTheIntensityAndContinuousFlags) {
    StripParseProtocol25Arm protocol;
    EXPECT_EQ(protocol.DataNumberOfBytes(), 2u);
    protocol.SetBrFlag(1);
    EXPECT_EQ(protocol.DataNumberOfBytes(), 4u);
    // Any nonzero value counts as set, and this flag outranks the other: 8 bytes, not 4.
    protocol.SetCFlag(7);
    EXPECT_EQ(protocol.DataNumberOfBytes(), 8u);
    // Clearing it falls back to 4, not 2, because the other flag is still remembered.
    protocol.SetCFlag(0);
    EXPECT_EQ(protocol.DataNumberOfBytes(), 4u);
    protocol.SetBrFlag(0);
    EXPECT_EQ(protocol.DataNumberOfBytes(), 2u);
}

TEST(SeriesLogic, NotificationsRunTheirReactionsInRegistrationOrder) {
    // Series 0 registers no callbacks of its own in its constructor, so only the two below can
    // run.
    std::shared_ptr<SeriesLogic> logic = SeriesLogicFactory::CreateSeriesLogic(0);
    std::vector<int> calls;
    // The callbacks capture calls by reference, so the logic must not be notified after the vector
    // is gone.
    logic->RegisterNotificationCallback(Notification::CollectModeChanged, [&] { calls.push_back(1); });
    logic->RegisterNotificationCallback(Notification::CollectModeChanged, [&] { calls.push_back(2); });
    logic->Notify(Notification::StripDataModeChanged);  // nothing registered: nothing happens
    logic->Notify(Notification::CollectModeChanged);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(SeriesLogic, Series23StartPointsUseTheSensorHeight) {
    // Built directly because CalStartPoint and the drive modes are not reached through the base
    // pointer that the factory returns.
    SeriesLogic23 full;
    SeriesLogic2320 half;
    // 2048 - 100 - 48 = 1900 for the full sensor and 2 * (1024 - 100 - 48) = 1752 for the half
    // one. The third argument, 999, must have no effect.
    EXPECT_EQ(full.CalStartPoint(5, 100, 999, 48), std::make_pair(5u, 1900u));
    EXPECT_EQ(half.CalStartPoint(5, 100, 999, 48), std::make_pair(5u, 1752u));
    EXPECT_EQ(full.GetDefaultCmosReadoutDriveMode(), 0u);
    EXPECT_EQ(half.GetDefaultCmosReadoutDriveMode(), 17u);
    EXPECT_EQ(full.GetSubsamplingPLDriveMode(), 17u);
    EXPECT_EQ(half.GetSubsamplingPLDriveMode(), 1u);
}

// Covers both callbacks, the one inherited from the tx48 class and the variant's own. It relies on
// the default head having an IMX252 and the Arm variant as its stored logic.
TEST(SeriesLogic, Tx48ArmVariantConfiguresTheImx252AtTriggerSetUp) {
    Testing::UseDefaultHead();
    auto sensor = std::dynamic_pointer_cast<IMX252>(CurrentCmosSensor());
    ASSERT_TRUE(sensor);
    // Both settings start at the opposite value, so the checks below can pass only through the
    // notification.
    sensor->SetVariantModeValue(0);
    sensor->SetProcessorRebuild(false);
    SeriesLogicFactory::GetSeriesLogicInstance()->Notify(Notification::TriggerConfigured);
    EXPECT_EQ(sensor->GetVariantModeValue(), 1);
    EXPECT_TRUE(sensor->GetProcessorRebuild());
}

}  // namespace
}  // namespace QuorvaneSDK
