#pragma once

#include <utility>

#include "stripcam/SeriesLogic/SeriesLogic.h"

namespace QuorvaneSDK {

// Series 23: GMAX2509 sensor on a Zynq.
class SeriesLogic23 : public SeriesLogic {
public:
    SeriesLogic23();
    float GetRisingEdgeThresholdCoeff() const override { return 0.5f; }
    uint64_t GetCallbackLostCount() override { return FpgaCallbackLostCount(); }
    bool ResetCallbackLostCount() override { return ResetFpgaCallbackLostCount(); }

    virtual uint32_t GetDefaultCmosReadoutDriveMode() const { return 0; }
    // Start column and row of a readout window; the third argument is unused.
    virtual std::pair<uint32_t, uint32_t> CalStartPoint(unsigned a, unsigned b, unsigned c, unsigned d) const;
    virtual uint32_t GetSubsamplingPLDriveMode() const { return 17; }

    uint32_t GetSensorWidth() const { return sensor_width_; }
    uint32_t GetSensorHeight() const { return sensor_height_; }

protected:
    SeriesLogic23(uint32_t sensor_width, uint32_t sensor_height);

private:
    uint32_t sensor_width_;
    uint32_t sensor_height_;
};

// The family-23 model with a sensor of half the height.
class SeriesLogic2320 : public SeriesLogic23 {
public:
    SeriesLogic2320();
    uint32_t GetDefaultCmosReadoutDriveMode() const override { return 17; }
    std::pair<uint32_t, uint32_t> CalStartPoint(unsigned a, unsigned b, unsigned c,
                                                unsigned d) const override;
    uint32_t GetSubsamplingPLDriveMode() const override { return 1; }
};

}  // namespace QuorvaneSDK
