/*
 * Declares the series class and a variant that inherits all its callbacks and overrides no method.
 */
#pragma once

#include "stripcam/SeriesLogic/SeriesLogic.h"

namespace QuorvaneSDK {

// Series 24: GSPRINT6502BSI sensor on a Zynq.
class SeriesLogic24 : public SeriesLogic {
public:
    SeriesLogic24();
    float GetRisingEdgeThresholdCoeff() const override { return 0.5f; }
    uint64_t GetCallbackLostCount() override { return FpgaCallbackLostCount(); }
    bool ResetCallbackLostCount() override { return ResetFpgaCallbackLostCount(); }

private:
    static void ApplyImageFilterDefaults();
};

// Differs from its base in the strip protocol that its constructor installs; the stored series
// number stays 6.
class SeriesLogic24ArmRebuild : public SeriesLogic24 {
public:
    SeriesLogic24ArmRebuild();
};

}  // namespace QuorvaneSDK
