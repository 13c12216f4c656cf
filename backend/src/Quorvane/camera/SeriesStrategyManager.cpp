#include "Quorvane/camera/SeriesStrategyManager.h"

#include "Quorvane/camera/SeriesStrategy21.h"
#include "Quorvane/camera/SeriesStrategy22.h"
#include "Quorvane/camera/SeriesStrategy23.h"
#include "Quorvane/camera/SeriesStrategy24.h"
#include "Quorvane/camera/SeriesStrategy25.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/runtime/Logger.h"
#include "common/series/SeriesModelTable.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

template class Quorvane::utility::Module<Quorvane::SeriesStrategyManager>;

namespace Quorvane {
namespace {

template <class Plain, class ArmRebuild>
std::shared_ptr<SeriesStrategy> Twin(bool rebuildOnCpu) {
    if (rebuildOnCpu) {
        return std::make_shared<ArmRebuild>();
    }
    return std::make_shared<Plain>();
}

// The family and the processor-rebuild choice come from the model table that
// the camera library selects its series logic from, so both sides agree on
// the point layout of a head.
std::shared_ptr<SeriesStrategy> NewStrategyFor(const std::string& serial) {
    const series::SeriesInfo* info = series::FindSeriesInfo(series::SeriesNumberForModel(serial));
    if (info == nullptr) {
        return nullptr;
    }
    switch (info->family) {
        case 21:
            return Twin<SeriesStrategy21, ArmRebuildSeriesStrategy21>(info->rebuildOnCpu);
        case 22:
            return Twin<SeriesStrategy22, ArmRebuildSeriesStrategy22>(info->rebuildOnCpu);
        case 23:
            if (serial.size() > 5 && serial[5] == 'L') {
                return Twin<SeriesStrategy23L, ArmRebuildSeriesStrategy23L>(info->rebuildOnCpu);
            }
            return Twin<SeriesStrategy23, ArmRebuildSeriesStrategy23>(info->rebuildOnCpu);
        case 24:
            return Twin<SeriesStrategy24, ArmRebuildSeriesStrategy24>(info->rebuildOnCpu);
        case 25:
            return Twin<SeriesStrategy25, ArmRebuildSeriesStrategy25>(info->rebuildOnCpu);
        default:
            return nullptr;
    }
}

}  // namespace

std::shared_ptr<SeriesStrategy> SeriesStrategyManager::CreateSeriesStrategy(const std::string& serialNumber) {
    std::shared_ptr<SeriesStrategy> strategy = NewStrategyFor(serialNumber);
    if (!strategy) {
        spdlog::error("SeriesStrategyManager::OnStartUp unsupported device_ser_num: {}", serialNumber);
        throw std::runtime_error("Unsupported device serial number.");
    }
    strategy->device_ser_num_ = serialNumber;
    strategy->InitFuncScreenTable();
    strategy->InitRebuildSeriesStrategyImpl();
    return strategy;
}

void SeriesStrategyManager::OnStartUp() {
    std::string serial;
    {
        APPSettingManager& settings = APPSettingManager::Instance();
        auto lock = settings.Lock();
        serial = settings.device_ser_num_;
    }
    series_strategy_ = CreateSeriesStrategy(serial);
}

}  // namespace Quorvane
