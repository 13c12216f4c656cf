#include "Quorvane/camera/SeriesStrategy25.h"

#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"

namespace Quorvane {

const SeriesStrategy::CmosSize& SeriesStrategy25::GetCmosMaxSize() const {
    static const CmosSize size{4096, 1080};
    return size;
}

void SeriesStrategy25::InitFuncScreenTable() {
    ScreenOut({0, 3});
}

void ArmRebuildSeriesStrategy25::InitFuncScreenTable() {
    ScreenOut({2, 3, 0});
}

void ArmRebuildSeriesStrategy25::InitRebuildSeriesStrategyImpl() {
    rebuild_series_strategy_impl_ = std::make_shared<ArmRebuildSeriesStrategyImpl25>();
}

}  // namespace Quorvane
