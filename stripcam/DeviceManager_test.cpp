/*
 * Checks which concrete class each device factory yields for a series, and what the process-wide
 * manager holds without and with a series logic. The factory test compares exact dynamic types, so
 * a derived class in place of its base would fail it. Since the manager is a singleton that other
 * tests fill, the test of the empty state has to run in a process of its own.
 */
#include "stripcam/DeviceManager.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/DaChip.h"
#include "stripcam/Devices/DeviceFactories.h"
#include "stripcam/Devices/DigitalPOT.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/IMX252.h"
#include "stripcam/Devices/Laser.h"
#include "stripcam/Devices/LaserLed.h"
#include "stripcam/Devices/RangeLed.h"
#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Devices/XSysMonTemperatureOnChip.h"
#include "stripcam/StripcamTestSupport.h"

namespace QuorvaneSDK {
namespace {

// Holds references because std::type_info cannot be copied. The objects that typeid refers to live
// until the program ends, so the references stay valid.
struct FactoryCase {
    SeriesNumber series;
    const std::type_info& fpga;
    const std::type_info& pot;
    const std::type_info& v4l2;
    const std::type_info& temperature;
};

TEST(DeviceFactories, ChooseTheDevicesOfEachFamily) {
    Testing::UseDefaultHead();  // the device constructors read the series logic's strings
    // Series 7 has no case in the factories' switches and shows the defaults. Series 4 pairs
    // FpgaLogic25 with the default potentiometer, so the devices do not change together from one
    // family to the next.
    const FactoryCase cases[] = {
        {0, typeid(FpgaLogic), typeid(AD5175DigiPOT), typeid(DevFOps::V4l2Fd), typeid(ZynqTemp)},
        {1, typeid(FpgaLogic), typeid(AD5175DigiPOT), typeid(DevFOps::V4l2Fd), typeid(ZynqTemp)},
        {4, typeid(FpgaLogic25), typeid(AD5175DigiPOT), typeid(DevFOps::V4l2Fd), typeid(ZynqTemp)},
        {6, typeid(FpgaLogic25), typeid(TPL0401B), typeid(DevFOps::V4l2FdUserPtrSync), typeid(ZynqTemp)},
        {8, typeid(FpgaLogic25), typeid(TPL0401B), typeid(DevFOps::V4l2FdUserPtr), typeid(ZynqmpTemp)},
        {7, typeid(FpgaLogic), typeid(AD5175DigiPOT), typeid(DevFOps::V4l2Fd), typeid(ZynqTemp)},
    };
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.series);
        // For a polymorphic class typeid looks through the pointer at the object itself. On an
        // empty pointer it throws std::bad_typeid, so a factory that returned nothing would fail
        // here too.
        EXPECT_EQ(typeid(*FpgaLogicFactory::CreateFpgaLogicBySeries(c.series)), c.fpga);
        EXPECT_EQ(typeid(*DigitalPOTFactory::CreateDigitalPOTBySeries(c.series)), c.pot);
        EXPECT_EQ(typeid(*V4l2BufFactory::CreateV4l2BufBySeries(c.series)), c.v4l2);
        EXPECT_EQ(typeid(*XSysMonTemperatureOnChipFactory::CreateXSysMonTemperatureOnChipBySeries(c.series)),
                  c.temperature);
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<IMX252>(CmosSensorFactory::CreateCmosSensorBySeries(1)));
    EXPECT_FALSE(CmosSensorFactory::CreateCmosSensorBySeries(3));  // variants carry their family number
    EXPECT_FALSE(CmosSensorFactory::CreateCmosSensorBySeries(7));
}

TEST(DeviceManager, InitWithoutSeriesLogicBuildsNothing) {
    EXPECT_IN_FRESH_PROCESS([] {
        DeviceManager* devices = Foundation::SingletonHolder<DeviceManager>::Instance();
        // Init runs first because || goes from left to right, so the getters look at what a failed
        // Init left behind. The results 1 and 2 tell a filled manager from a touched device.
        if (devices->Init() || devices->GetFpgaLogic() || devices->GetLaser() || devices->GetRangeLed()) {
            return 1;
        }
        return Testing::Head().Journal().Entries().empty() ? 0 : 2;  // no device was touched
    });
}

TEST(DeviceManager, InitBuildsTheDefaultHeadsDevices) {
    Testing::UseDefaultHead();
    // Init is not called here: the test relies on UseDefaultHead to have filled the manager.
    DeviceManager* devices = Foundation::SingletonHolder<DeviceManager>::Instance();
    EXPECT_TRUE(std::dynamic_pointer_cast<IMX252>(devices->GetCmosSensor()));
    EXPECT_EQ(typeid(*devices->GetFpgaLogic()), typeid(FpgaLogic));
    EXPECT_EQ(typeid(*devices->GetDigitalPOT()), typeid(AD5175DigiPOT));
    EXPECT_TRUE(devices->GetDaChip() && devices->GetLaser() && devices->GetRangeLed() &&
                devices->GetLaserLed());
    EXPECT_TRUE(devices->GetV4l2Device() && devices->GetTemperatureOnChip());
    // The range LED went dark when it was built.
    EXPECT_EQ(Testing::Head().Gpio().Value("961"), "1");
}

}  // namespace
}  // namespace QuorvaneSDK
