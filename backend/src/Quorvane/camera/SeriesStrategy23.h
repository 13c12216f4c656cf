#pragma once

#include "Quorvane/camera/SeriesStrategy.h"

namespace Quorvane {

class SeriesStrategy23General : public GeneralSeriesStrategy {
public:
    std::uint8_t GetImageReverseMode() const override { return 0; }
    bool FlippingIsNeeded() const override { return false; }
    GainRange GetGainRange() const override { return {1, 5}; }
    bool IsExtBound() override { return ext_bound_; }
    std::uint32_t GetTransferMaxFrameValue() override { return 9966856; }  // fields 152, 21, 8
    const CmosSize& GetCmosMaxSize() const override;

    // The designated series-23 model is bound to an external reference.
    void SeriesPostRun();

private:
    bool ext_bound_ = false;
};

class SeriesStrategy23 : public SeriesStrategy23General {
public:
    void InitFuncScreenTable() override;
};

// Differs from series 23 only in the image mirroring.
class SeriesStrategy23L : public SeriesStrategy23General {
public:
    std::uint8_t GetImageReverseMode() const override { return 1; }
    void InitFuncScreenTable() override;
};

class ArmRebuildSeriesStrategy23 : public SeriesStrategy23 {
public:
    std::uint32_t GetProfileQueueCapacity() const override { return 5120; }
    std::int32_t GetDistortionMethod() const override { return 1; }
    void InitFuncScreenTable() override;
    void InitRebuildSeriesStrategyImpl() override { CreateArmRebuildImpl(); }
};

class ArmRebuildSeriesStrategy23L : public SeriesStrategy23L {
public:
    std::uint32_t GetProfileQueueCapacity() const override { return 5120; }
    std::int32_t GetDistortionMethod() const override { return 1; }
    void InitFuncScreenTable() override;
    void InitRebuildSeriesStrategyImpl() override { CreateArmRebuildImpl(); }
};

}  // namespace Quorvane
