/*
 * Sets up the IMX252 series and adjusts the sensor from notification callbacks. Constructors run
 * base first, so each variant adds its callbacks after those of its parent and keeps the stored
 * number 1. Callbacks capture nothing and look the sensor up when they run.
 */
#include "stripcam/SeriesLogic/SeriesLogic22.h"

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/IMX252.h"

namespace QuorvaneSDK {
namespace {

// Empty when there is no current sensor or it is of another class, so the callbacks then do
// nothing.
std::shared_ptr<IMX252> CurrentImx252() {
    return std::dynamic_pointer_cast<IMX252>(CurrentCmosSensor());
}

}  // namespace

SeriesLogic22::SeriesLogic22()
    : SeriesLogic(std::make_shared<FpgaRegisterZynq>(), 1,
                  {"/dev/i2c-1", "/dev/i2c-1", "/dev/i2c-0", "907", "934", "961", "962", "963", "969"}) {
    RegisterNotificationCallback(Notification::HardwareInitFinished, [] {
        if (std::shared_ptr<IMX252> sensor = CurrentImx252()) {
            sensor->PowerOnSelfTest();
        }
    });
}

SeriesLogic22tx48::SeriesLogic22tx48() {
    RegisterNotificationCallback(Notification::TriggerConfigured, [] {
        if (std::shared_ptr<IMX252> sensor = CurrentImx252()) {
            sensor->SetVariantModeValue(1);
        }
    });
}

SeriesLogic22tx48Arm::SeriesLogic22tx48Arm() {
    // Replaces the protocol in place, so points are read as 2 bytes instead of 8.
    SetStripParseProtocol(std::make_shared<StripParseProtocol22tx48Arm>());
    RegisterNotificationCallback(Notification::TriggerConfigured, [] {
        if (std::shared_ptr<IMX252> sensor = CurrentImx252()) {
            sensor->SetProcessorRebuild(true);
        }
    });
}

}  // namespace QuorvaneSDK
