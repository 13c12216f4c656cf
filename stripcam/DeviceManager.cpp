/*
 * Builds the sensor head's devices through the selected series logic and hands them out by locked
 * getters. Init fills the slots one after another, FPGA logic first, and each getter copies a slot
 * under the same mutex that guards the replacement. The two free functions at the end reach the
 * singleton manager, so drivers get the current FPGA logic or sensor without holding a manager
 * themselves. Until Init has filled a slot its getter returns an empty pointer, which callers have
 * to test.
 */
#include "stripcam/DeviceManager.h"

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/DaChip.h"
#include "stripcam/Devices/DigitalPOT.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/Laser.h"
#include "stripcam/Devices/LaserLed.h"
#include "stripcam/Devices/RangeLed.h"
#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Devices/XSysMonTemperatureOnChip.h"
#include "stripcam/Log.h"
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {

bool DeviceManager::Init() {
    log_trace("%s", "Init");
    std::shared_ptr<SeriesLogic> series = SeriesLogicFactory::GetSeriesLogicInstance();
    if (!series) {
        return false;
    }
    // Each device is built before it is stored: the later constructors (and
    // the sensor drivers) reach the earlier devices through this manager.
    auto store = [this](auto& slot, auto device) {
        // The device argument was built before this lock is taken. A constructor that calls one of
        // the getters would otherwise lock the same non-recursive mutex twice on one thread.
        std::lock_guard<std::mutex> guard(slot_mutex_);
        slot = std::move(device);
    };
    store(fpga_logic_, series->CreateFpgaLogic());
    store(cmos_sensor_, series->CreateCmosSensor());
    store(v4l2_device_, series->CreateV4l2Buf());
    store(temperature_on_chip_, series->CreateXSysMonTemperatureOnChip());
    store(digital_pot_, series->CreateDigitalPOT());
    store(da_chip_, std::make_shared<DaChip>());
    store(laser_, std::make_shared<Laser>());
    store(range_led_, std::make_shared<RangeLed>());
    store(laser_led_, std::make_shared<LaserLed>());
    return true;
}

// The return value is copied before the guard is destroyed, so the copy is finished while the slot
// is still locked.
#define QUORVANE_DEVICE_GETTER(Type, Getter, member)      \
    std::shared_ptr<Type> DeviceManager::Getter() const { \
        std::lock_guard<std::mutex> guard(slot_mutex_);   \
        return member;                                    \
    }

QUORVANE_DEVICE_GETTER(CmosSensor, GetCmosSensor, cmos_sensor_)
QUORVANE_DEVICE_GETTER(DevFOps::V4l2Base, GetV4l2Device, v4l2_device_)
QUORVANE_DEVICE_GETTER(XSysMonTemperatureOnChip, GetTemperatureOnChip, temperature_on_chip_)
QUORVANE_DEVICE_GETTER(FpgaLogic, GetFpgaLogic, fpga_logic_)
QUORVANE_DEVICE_GETTER(DigitalPOT, GetDigitalPOT, digital_pot_)
QUORVANE_DEVICE_GETTER(DaChip, GetDaChip, da_chip_)
QUORVANE_DEVICE_GETTER(Laser, GetLaser, laser_)
QUORVANE_DEVICE_GETTER(RangeLed, GetRangeLed, range_led_)
QUORVANE_DEVICE_GETTER(LaserLed, GetLaserLed, laser_led_)
#undef QUORVANE_DEVICE_GETTER

std::string DeviceManager::GetModel() const {
    // Copies the string under the lock, so a concurrent SetModel cannot change it halfway through
    // the read.
    std::lock_guard<std::mutex> guard(slot_mutex_);
    return model_;
}

void DeviceManager::SetModel(const std::string& model) {
    std::lock_guard<std::mutex> guard(slot_mutex_);
    model_ = model;
}

// Looks the slot up again on each call, so the result follows a later Init.
std::shared_ptr<FpgaLogic> CurrentFpgaLogic() {
    return Foundation::SingletonHolder<DeviceManager>::Instance()->GetFpgaLogic();
}

std::shared_ptr<CmosSensor> CurrentCmosSensor() {
    return Foundation::SingletonHolder<DeviceManager>::Instance()->GetCmosSensor();
}

}  // namespace QuorvaneSDK
