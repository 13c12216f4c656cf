/*
 * Sets up the GMAX2509 series and works out where a readout window starts. Both models share one
 * protected constructor, which takes the sensor size and registers the callbacks, so they differ
 * in height and in the overridden methods. The callbacks fetch the current devices when they run
 * and skip the work if one is absent.
 */
#include "stripcam/SeriesLogic/SeriesLogic23.h"

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/GMAX2509.h"

namespace QuorvaneSDK {

SeriesLogic23::SeriesLogic23() : SeriesLogic23(4200, 2048) {}

SeriesLogic23::SeriesLogic23(uint32_t sensor_width, uint32_t sensor_height)
    : SeriesLogic(std::make_shared<FpgaRegisterZynq>(), 4,
                  {"/dev/i2c-0", "/dev/i2c-0", "/dev/spidev1.0", "921", "934", "965", "964", "966", "969"}),
      sensor_width_(sensor_width),
      sensor_height_(sensor_height) {
    // The line time follows the acquisition mode: long for strips, short for images.
    RegisterNotificationCallback(Notification::CollectModeChanged, [] {
        std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
        std::shared_ptr<GMAX2509> sensor = std::dynamic_pointer_cast<GMAX2509>(CurrentCmosSensor());
        if (!fpga || !sensor) {
            return;
        }
        // Modes other than 0 and 1 leave the line time as it was.
        const CollectMode mode = fpga->GetCollectMode();
        if (mode == 1) {
            sensor->SetLineTime(12464);
        } else if (mode == 0) {
            sensor->SetLineTime(152);
        }
    });
    RegisterNotificationCallback(Notification::CmosInitialized, [] {
        if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
            fpga->SetImageFilterThrs(10);
        }
    });
}

std::pair<uint32_t, uint32_t> SeriesLogic23::CalStartPoint(unsigned a, unsigned b, unsigned,
                                                           unsigned d) const {
    // Counts the row from the opposite edge: b 100 and d 48 on 2048 rows give 2048 - 100 - 48 =
    // 1900. b + d must not exceed the height, because the unsigned subtraction would wrap.
    return {a, GetSensorHeight() - b - d};
}

SeriesLogic2320::SeriesLogic2320() : SeriesLogic23(4200, 1024) {}

std::pair<uint32_t, uint32_t> SeriesLogic2320::CalStartPoint(unsigned a, unsigned b, unsigned,
                                                             unsigned d) const {
    // The row is doubled after the subtraction: 2 * (1024 - 100 - 48) = 1752.
    return {a, 2 * (GetSensorHeight() - b - d)};
}

}  // namespace QuorvaneSDK
