/*
 * Sets up the E2vFlash4k series, the one here that uses the ZynqMp register access. Its callbacks
 * adapt the sensor's horizontal blanking to the acquisition mode and set the exposure delta,
 * looking up the devices at each notification. The rebuild variant adds its own strip protocol
 * after the base constructor has run.
 */
#include "stripcam/SeriesLogic/SeriesLogic25.h"

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/E2vFlash4k.h"
#include "stripcam/Devices/FpgaLogic.h"

namespace QuorvaneSDK {

SeriesLogic25::SeriesLogic25()
    : SeriesLogic(std::make_shared<FpgaRegisterZynqMp>(), 8,
                  {"/dev/i2c-0", "/dev/i2c-0", "/dev/spidev0.0", "363", "364", "417", "416", "418", "0"}) {
    RegisterNotificationCallback(Notification::CollectModeChanged, [] {
        std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
        std::shared_ptr<E2vFlash4k> sensor = std::dynamic_pointer_cast<E2vFlash4k>(CurrentCmosSensor());
        if (!fpga || !sensor) {
            return;
        }
        // Mode 1 gets the long blanking, 256, and mode 0 the short one, 1; other modes keep the
        // current value.
        const CollectMode mode = fpga->GetCollectMode();
        if (mode == 1) {
            sensor->ModifyHorizontalBlanking(256);
        } else if (mode == 0) {
            sensor->ModifyHorizontalBlanking(1);
        }
    });
    RegisterNotificationCallback(Notification::ExposureConfigured, [] {
        if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
            fpga->SetExposureNumDelta(10000000);
        }
    });
}

SeriesLogicArmRebuild::SeriesLogicArmRebuild() {
    SetStripParseProtocol(std::make_shared<StripParseProtocol25Arm>());
}

}  // namespace QuorvaneSDK
