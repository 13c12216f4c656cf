#include "Quorvane/camera/SeriesStrategy22.h"

#include "common/series/SeriesModelTable.h"

namespace Quorvane {
namespace {

const SeriesStrategy::CmosSize kCmosMaxSize22{2064, 1544};

bool IsVariant(const std::string& serial) {
    return series::Contains(serial, series::kTx48Marker);
}

std::uint32_t TransferMaxFrameValue22(const std::string& serial) {
    return IsVariant(serial) ? 14231053 /* fields 217, 38, 13 */ : 20325901 /* 310, 38, 13 */;
}

}  // namespace

void SeriesStrategy22::InitFuncScreenTable() {
    ScreenOut({0, 3});
    SeriesPostRun();
}

void SeriesStrategy22::SeriesPostRun() {
    if (IsVariant(device_ser_num_)) {
        distortion_method_ = 1;
    }
}

std::uint32_t SeriesStrategy22::GetTransferMaxFrameValue() {
    return TransferMaxFrameValue22(device_ser_num_);
}

const SeriesStrategy::CmosSize& SeriesStrategy22::GetCmosMaxSize() const {
    return kCmosMaxSize22;
}

void ArmRebuildSeriesStrategy22::InitFuncScreenTable() {
    ScreenOut({1, 2, 3, 0});
}

std::uint32_t ArmRebuildSeriesStrategy22::GetTransferMaxFrameValue() {
    return TransferMaxFrameValue22(device_ser_num_);
}

const SeriesStrategy::CmosSize& ArmRebuildSeriesStrategy22::GetCmosMaxSize() const {
    return kCmosMaxSize22;
}

}  // namespace Quorvane
