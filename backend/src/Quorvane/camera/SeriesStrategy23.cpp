#include "Quorvane/camera/SeriesStrategy23.h"

#include "common/series/SeriesModelTable.h"

#include <string_view>

namespace Quorvane {
namespace {

const SeriesStrategy::CmosSize kCmosMaxSize23{4200, 2048};

// The one complete family-23 model code of the shared model table.
std::string_view DesignatedModelCode23() {
    for (const series::ModelCode& entry : series::kModelCodes) {
        if (entry.series == series::kSeries2320) {
            return entry.code;
        }
    }
    return {};
}

}  // namespace

const SeriesStrategy::CmosSize& SeriesStrategy23General::GetCmosMaxSize() const {
    return kCmosMaxSize23;
}

void SeriesStrategy23General::SeriesPostRun() {
    const std::string_view designated = DesignatedModelCode23();
    ext_bound_ = !designated.empty() && ModelCode() == designated;
}

void SeriesStrategy23::InitFuncScreenTable() {
    ScreenOut({3});
    SeriesPostRun();
}

void SeriesStrategy23L::InitFuncScreenTable() {
    ScreenOut({3});
    SeriesPostRun();
}

void ArmRebuildSeriesStrategy23::InitFuncScreenTable() {
    ScreenOut({2, 3});
    SeriesPostRun();
}

void ArmRebuildSeriesStrategy23L::InitFuncScreenTable() {
    ScreenOut({2, 3});
    SeriesPostRun();
}

}  // namespace Quorvane
