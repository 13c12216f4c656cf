/*
 * Sets up the GSPRINT6502BSI series and keeps FPGA and sensor in step through notification
 * callbacks. Each callback fetches the current devices when it runs and returns quietly if one it
 * needs is absent. The image filter defaults wait for the end of hardware initialisation, and the
 * rebuild variant changes nothing but the strip protocol.
 */
#include "stripcam/SeriesLogic/SeriesLogic24.h"

#include "common/series/SeriesModelTable.h"
#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/GSPRINT6502BSI.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {

SeriesLogic24::SeriesLogic24()
    : SeriesLogic(std::make_shared<FpgaRegisterZynq>(), 6,
                  {"/dev/i2c-0", "/dev/i2c-0", "/dev/spidev1.0", "921", "934", "965", "964", "966", "969"}) {
    RegisterNotificationCallback(Notification::CollectModeChanged, [] {
        std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
        std::shared_ptr<GSPRINT6502BSI> sensor =
            std::dynamic_pointer_cast<GSPRINT6502BSI>(CurrentCmosSensor());
        if (!fpga || !sensor) {
            return;
        }
        const CollectMode mode = fpga->GetCollectMode();
        // Checked before any write, so an unknown mode changes neither line time nor HDR.
        if (mode != 0 && mode != 1) {
            return;
        }
        // The argument is a choice, not a duration: true for mode 0, false for mode 1.
        sensor->SetLineTime(mode == 0);
        if (fpga->GetHDREnable() == 1) {
            sensor->SetHdr(true);  // the HDR timing follows the new line time
        }
    });
    RegisterNotificationCallback(Notification::ExposureConfigured, [] {
        if (std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic()) {
            fpga->SetExposureNumDelta(10000000);
        }
    });
    // This series' FPGA numbers the two strip data modes the other way round.
    RegisterNotificationCallback(Notification::StripDataModeChanged, [] {
        std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
        if (!fpga) {
            return;
        }
        // Reads the mode back and writes the other one, 2 to 1 and 1 to 2. An empty result equals
        // neither number, so a failed read writes nothing. Each notification swaps again, so a
        // second one without a new mode in between would undo the first.
        const std::optional<uint32_t> mode = fpga->ReadStripDataMode();
        if (mode == 2u) {
            fpga->SetStripDataMode(1);
        } else if (mode == 1u) {
            fpga->SetStripDataMode(2);
        }
    });
    RegisterNotificationCallback(Notification::HardwareInitFinished, [] { ApplyImageFilterDefaults(); });
}

// Static, so the callback can call it without holding a pointer to this object.
void SeriesLogic24::ApplyImageFilterDefaults() {
    std::shared_ptr<FpgaLogic> fpga = CurrentFpgaLogic();
    if (!fpga) {
        return;
    }
    fpga->SetBaseThreshold(10);
    fpga->SetObOffset(0);
    fpga->SetBriThresMax(0);
    fpga->SetBriThresMin(0);
    fpga->SetEnhanceEnable(0);
    fpga->SetEnhanceThresMax(0);
    fpga->SetEnhanceThresMin(0);
    fpga->SetEnhanceThresNum(0);
    fpga->SetEnhanceGain(0);
    fpga->SetMedianFilterEnable(0);
    fpga->SetErosionFilterEnable(0);
    // The erosion limits are written although the filter is off, so they hold known values if it
    // is enabled later.
    fpga->SetErosionThresMax(10);
    fpga->SetErosionThresMin(0);
    fpga->SetErosionThresNum(8);
    fpga->SetErosionFilterStrategy(0);
    // Flipping depends on the exact model, not on the series number alone, so the device manager
    // must know its model by now.
    const std::string model = Foundation::SingletonHolder<DeviceManager>::Instance()->GetModel();
    fpga->SetImgFlippingEnable(Quorvane::series::IsUnflippedSeries24Model(model) ? 0 : 1);
}

SeriesLogic24ArmRebuild::SeriesLogic24ArmRebuild() {
    SetStripParseProtocol(std::make_shared<StripParseProtocol25Arm>());
}

}  // namespace QuorvaneSDK
