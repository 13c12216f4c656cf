#pragma once

#include "stripcam/SeriesLogic/SeriesLogic.h"

namespace QuorvaneSDK {

// Series 22: IMX252 sensor on a Zynq.
class SeriesLogic22 : public SeriesLogic {
public:
    SeriesLogic22();
    float GetRisingEdgeThresholdCoeff() const override { return 0.5f; }
    uint64_t GetCallbackLostCount() override { return StripStreamCallbackLostCount(); }
    bool ResetCallbackLostCount() override { return ResetStripStreamCallbackLostCount(); }
};

class SeriesLogic22tx48 : public SeriesLogic22 {
public:
    SeriesLogic22tx48();
};

// The tx48 variant whose line rows are computed on the processor.
class SeriesLogic22tx48Arm : public SeriesLogic22tx48 {
public:
    SeriesLogic22tx48Arm();
};

}  // namespace QuorvaneSDK
