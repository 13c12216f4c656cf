#include "Quorvane/camera/SeriesStrategy.h"

#include "Quorvane/camera/RebuildSeriesStrategyImpl.h"

namespace Quorvane {

SeriesStrategy::~SeriesStrategy() = default;

bool SeriesStrategy::IsExtBound() {
    return false;
}

std::uint32_t SeriesStrategy::GetTransferMaxFrameValue() {
    return 20325901;  // fields 310, 38, 13
}

void SeriesStrategy::ScreenOut(std::initializer_list<FuncScreenIndex> indexes) {
    for (FuncScreenIndex index : indexes) {
        func_screen_table_[index] = true;
    }
}

void SeriesStrategy::CreateFpgaRebuildImpl() {
    rebuild_series_strategy_impl_ = std::make_shared<FpgaRebuildSeriesStrategyImpl>();
}

void SeriesStrategy::CreateArmRebuildImpl() {
    rebuild_series_strategy_impl_ = std::make_shared<ArmRebuildSeriesStrategyImpl>();
}

}  // namespace Quorvane
