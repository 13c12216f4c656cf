#pragma once

#include "Quorvane/camera/SeriesStrategy.h"

namespace Quorvane {

class SeriesStrategy25 : public GeneralSeriesStrategy {
public:
    bool GetIsSupportFpgaSample() const override { return true; }
    std::uint32_t GetPointCloudBufferMaxBytes() const override { return 320000000; }
    std::uint8_t GetImageReverseMode() const override { return 0; }
    std::uint32_t GetProfileQueueCapacity() const override { return 5120; }
    std::int32_t GetDistortionMethod() const override { return 1; }
    GainRange GetGainRange() const override { return {1, 4}; }
    std::uint32_t GetDigitalPOTResolution() const override { return 128; }
    std::uint32_t GetDigitalPOTPosiDefault() const override { return 100; }
    void InitFuncScreenTable() override;
    const CmosSize& GetCmosMaxSize() const override;
};

class ArmRebuildSeriesStrategy25 : public SeriesStrategy25 {
public:
    bool GetIsSupportFpgaSample() const override { return false; }
    void InitFuncScreenTable() override;
    void InitRebuildSeriesStrategyImpl() override;
};

}  // namespace Quorvane
