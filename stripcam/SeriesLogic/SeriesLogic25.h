/*
 * Declares the series class and its rebuild variant, which report different byte counts per strip
 * point through one virtual method.
 */
#pragma once

#include "stripcam/SeriesLogic/SeriesLogic.h"

namespace QuorvaneSDK {

// Series 25: e2v Flash 4K sensor on a Zynq UltraScale+.
class SeriesLogic25 : public SeriesLogic {
public:
    SeriesLogic25();
    float GetRisingEdgeThresholdCoeff() const override { return 0.5f; }
    uint64_t GetCallbackLostCount() override { return FpgaCallbackLostCount(); }
    bool ResetCallbackLostCount() override { return ResetFpgaCallbackLostCount(); }
    virtual uint8_t GetStripPointDataByteCount() const { return strip_point_data_byte_count_; }

private:
    uint8_t strip_point_data_byte_count_ = 8;
};

class SeriesLogicArmRebuild : public SeriesLogic25 {
public:
    SeriesLogicArmRebuild();
    uint8_t GetStripPointDataByteCount() const override { return strip_point_data_byte_count_; }

private:
    // A separate field from the private one of the same name in the base, which still holds 8.
    // Without the override above, callers would get 8.
    uint8_t strip_point_data_byte_count_ = 4;
};

}  // namespace QuorvaneSDK
