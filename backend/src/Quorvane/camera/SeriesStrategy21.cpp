#include "Quorvane/camera/SeriesStrategy21.h"

namespace Quorvane {
namespace {

constexpr std::uint32_t kTransferMaxFrameValue21 = 15608337;  // fields 238, 42, 17
const SeriesStrategy::CmosSize kCmosMaxSize21{1456, 1088};

}  // namespace

void SeriesStrategy21::InitFuncScreenTable() {
    ScreenOut({3});
    if (ModelCode() == kSeries21DesignatedModelCode) {
        ScreenOut({0});
    }
}

std::uint32_t SeriesStrategy21::GetTransferMaxFrameValue() {
    return kTransferMaxFrameValue21;
}

const SeriesStrategy::CmosSize& SeriesStrategy21::GetCmosMaxSize() const {
    return kCmosMaxSize21;
}

void ArmRebuildSeriesStrategy21::InitFuncScreenTable() {
    ScreenOut({1, 2, 3});
    if (ModelCode() == kSeries21DesignatedModelCode) {
        ScreenOut({0});
    }
}

std::uint32_t ArmRebuildSeriesStrategy21::GetTransferMaxFrameValue() {
    return kTransferMaxFrameValue21;
}

const SeriesStrategy::CmosSize& ArmRebuildSeriesStrategy21::GetCmosMaxSize() const {
    return kCmosMaxSize21;
}

}  // namespace Quorvane
