/*
 * Chooses the concrete device class for a series number, with one independent choice per device
 * kind. The sensor factory answers an unknown series with an empty pointer, while the other four
 * fall back to a default class. The groupings differ between the kinds, so adding a series means
 * going through each function here.
 */
#include "stripcam/Devices/DeviceFactories.h"

#include "stripcam/Devices/CmosSensor.h"
#include "stripcam/Devices/DigitalPOT.h"
#include "stripcam/Devices/E2vFlash4k.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Devices/GMAX2509.h"
#include "stripcam/Devices/GSPRINT6502BSI.h"
#include "stripcam/Devices/IMX252.h"
#include "stripcam/Devices/IMX273.h"
#include "stripcam/Devices/V4l2Base.h"
#include "stripcam/Devices/XSysMonTemperatureOnChip.h"
#include "stripcam/Log.h"

namespace QuorvaneSDK {

std::shared_ptr<CmosSensor> CmosSensorFactory::CreateCmosSensorBySeries(SeriesNumber series) {
    log_trace(" - - - - %d", series);
    switch (series) {
        case 0:
            return std::make_shared<IMX273>();
        case 1:
            return std::make_shared<IMX252>();
        case 4:
        case 5:
            return std::make_shared<GMAX2509>();
        case 6:
            return std::make_shared<GSPRINT6502BSI>();
        case 8:
            return std::make_shared<E2vFlash4k>();
        // Numbers such as 3 and 7 end here. There is no default sensor, so the caller has to test
        // the result.
        default:
            return nullptr;
    }
}

std::shared_ptr<FpgaLogic> FpgaLogicFactory::CreateFpgaLogicBySeries(SeriesNumber series) {
    switch (series) {
        // Series 4 gets FpgaLogic25 here but stays with the default potentiometer, V4L2 and
        // temperature classes below.
        case 4:
        case 6:
        case 8:
            return std::make_shared<FpgaLogic25>();
        default:
            return std::make_shared<FpgaLogic>();
    }
}

std::shared_ptr<DigitalPOT> DigitalPOTFactory::CreateDigitalPOTBySeries(SeriesNumber series) {
    switch (series) {
        case 6:
        case 8:
            return std::make_shared<TPL0401B>();
        // Series without a case of their own, 0, 1 and 4 among them, get this chip.
        default:
            return std::make_shared<AD5175DigiPOT>();
    }
}

std::shared_ptr<DevFOps::V4l2Base> V4l2BufFactory::CreateV4l2BufBySeries(SeriesNumber series) {
    log_trace(" - - - - %d", series);
    switch (series) {
        case 6:
            return std::make_shared<DevFOps::V4l2FdUserPtrSync>();
        case 8:
            return std::make_shared<DevFOps::V4l2FdUserPtr>();
        default:
            return std::make_shared<DevFOps::V4l2Fd>();
    }
}

std::shared_ptr<XSysMonTemperatureOnChip>
XSysMonTemperatureOnChipFactory::CreateXSysMonTemperatureOnChipBySeries(SeriesNumber series) {
    if (series == 8) {
        return std::make_shared<ZynqmpTemp>();
    }
    return std::make_shared<ZynqTemp>();
}

}  // namespace QuorvaneSDK
