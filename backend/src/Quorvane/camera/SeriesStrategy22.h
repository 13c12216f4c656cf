#pragma once

#include "Quorvane/camera/SeriesStrategy.h"

namespace Quorvane {

class SeriesStrategy22 : public GeneralSeriesStrategy {
public:
    void InitFuncScreenTable() override;
    std::int32_t GetDistortionMethod() const override { return distortion_method_; }
    std::uint32_t GetTransferMaxFrameValue() override;
    const CmosSize& GetCmosMaxSize() const override;

    // The variant with the marker in its serial number has its own lens model.
    void SeriesPostRun();

private:
    std::int32_t distortion_method_ = 3;
};

class ArmRebuildSeriesStrategy22 : public ArmRebuildGeneralSeriesStrategy {
public:
    void InitFuncScreenTable() override;
    std::uint32_t GetTransferMaxFrameValue() override;
    const CmosSize& GetCmosMaxSize() const override;
};

}  // namespace Quorvane
