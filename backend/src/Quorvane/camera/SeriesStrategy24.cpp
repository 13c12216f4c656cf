#include "Quorvane/camera/SeriesStrategy24.h"

namespace Quorvane {

const SeriesStrategy::CmosSize& SeriesStrategy24::GetCmosMaxSize() const {
    static const CmosSize size{2048, 1152};
    return size;
}

void SeriesStrategy24::InitFuncScreenTable() {
    ScreenOut({0, 3});
    ext_bound_ = ModelCode() == kSeries24DesignatedModelCode;
}

void ArmRebuildSeriesStrategy24::InitFuncScreenTable() {
    ScreenOut({2, 3, 0});
    func_screen_table_[4] = false;
}

}  // namespace Quorvane
