#pragma once

#include "Quorvane/camera/SeriesStrategy.h"

#include <string_view>

namespace Quorvane {

// The series-21 model whose sensors screen out function 0.
inline constexpr std::string_view kSeries21DesignatedModelCode = "Q2106";

class SeriesStrategy21 : public GeneralSeriesStrategy {
public:
    void InitFuncScreenTable() override;
    std::uint32_t GetTransferMaxFrameValue() override;
    const CmosSize& GetCmosMaxSize() const override;
};

class ArmRebuildSeriesStrategy21 : public ArmRebuildGeneralSeriesStrategy {
public:
    void InitFuncScreenTable() override;
    std::uint32_t GetTransferMaxFrameValue() override;
    const CmosSize& GetCmosMaxSize() const override;
};

}  // namespace Quorvane
