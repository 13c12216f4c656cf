#pragma once

#include <memory>

#include "stripcam/SeriesLogic/SeriesLogic.h"

namespace QuorvaneSDK {

// One factory per device kind that differs between the series; each returns
// an empty reference when the series has no such device.
class CmosSensorFactory {
public:
    static std::shared_ptr<CmosSensor> CreateCmosSensorBySeries(SeriesNumber series);
};

class FpgaLogicFactory {
public:
    static std::shared_ptr<FpgaLogic> CreateFpgaLogicBySeries(SeriesNumber series);
};

class DigitalPOTFactory {
public:
    static std::shared_ptr<DigitalPOT> CreateDigitalPOTBySeries(SeriesNumber series);
};

class V4l2BufFactory {
public:
    static std::shared_ptr<DevFOps::V4l2Base> CreateV4l2BufBySeries(SeriesNumber series);
};

class XSysMonTemperatureOnChipFactory {
public:
    static std::shared_ptr<XSysMonTemperatureOnChip> CreateXSysMonTemperatureOnChipBySeries(
        SeriesNumber series);
};

}  // namespace QuorvaneSDK
