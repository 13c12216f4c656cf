#pragma once

#include "Quorvane/camera/SeriesStrategy.h"

#include <string_view>

namespace Quorvane {

// The series-24 model that is bound to an external reference.
inline constexpr std::string_view kSeries24DesignatedModelCode = "Q2420";

class SeriesStrategy24 : public SeriesStrategy {
public:
    bool GetIsSupportFpgaSample() const override { return true; }
    std::uint32_t GetPointCloudBufferMaxBytes() const override { return 160000000; }
    std::uint8_t GetImageReverseMode() const override { return 1; }
    std::uint32_t GetProfileQueueCapacity() const override { return 5120; }
    bool FlippingIsNeeded() const override { return true; }
    std::int32_t GetDistortionMethod() const override { return 3; }
    GainRange GetGainRange() const override { return {1, 4}; }
    std::uint32_t GetDigitalPOTResolution() const override { return 128; }
    std::uint32_t GetDigitalPOTPosiDefault() const override { return 100; }
    LightSpotSetting GetDefaultLightSpotSetting() const override { return {3, 128, 10}; }
    void InitFuncScreenTable() override;
    bool IsExtBound() override { return ext_bound_; }
    const CmosSize& GetCmosMaxSize() const override;
    void InitRebuildSeriesStrategyImpl() override { CreateFpgaRebuildImpl(); }

protected:
    bool ext_bound_ = false;
};

class ArmRebuildSeriesStrategy24 : public SeriesStrategy24 {
public:
    bool GetIsSupportFpgaSample() const override { return false; }
    std::int32_t GetDistortionMethod() const override { return 4; }
    void InitFuncScreenTable() override;
    void InitRebuildSeriesStrategyImpl() override { CreateArmRebuildImpl(); }
};

}  // namespace Quorvane
