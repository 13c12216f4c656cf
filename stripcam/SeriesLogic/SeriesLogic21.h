#pragma once

#include "stripcam/SeriesLogic/SeriesLogic.h"

namespace QuorvaneSDK {

// Series 21: IMX273 sensor on a Zynq.
class SeriesLogic21 : public SeriesLogic {
public:
    SeriesLogic21();
    uint64_t GetCallbackLostCount() override { return StripStreamCallbackLostCount(); }
    bool ResetCallbackLostCount() override { return ResetStripStreamCallbackLostCount(); }
};

}  // namespace QuorvaneSDK
