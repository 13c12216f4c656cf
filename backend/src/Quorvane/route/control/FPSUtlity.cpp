#include "Quorvane/route/control/FPSUtlity.h"

#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/route/control/RouteMessages.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace Quorvane {
namespace {

void Notify(bool allModules, std::uint32_t rate) {
    const std::uint32_t mask = allModules ? FPSUtlity::kAllModulesMask : FPSUtlity::kLogicAndReconstructionMask;
    route::NotifyWorkers(mask, std::make_shared<FrameRateNotify>(std::max(rate, FPSUtlity::kMinimumRate)));
}

}  // namespace

void FPSUtlity::NotifyModuleFpsWithFps(bool allModules, std::uint32_t fps) { Notify(allModules, fps + 2u); }

void FPSUtlity::NotifyModuleFps(bool allModules, std::uint64_t periodMicroseconds) {
    if (periodMicroseconds == 0) {
        spdlog::error("frame rate: a frame period of 0 gives no rate; the modules keep theirs");
        return;
    }
    // At most 1e6 + 2: a whole number of frames per second always fits.
    const auto perSecond = static_cast<std::uint32_t>(1000000.0 / static_cast<double>(periodMicroseconds));
    Notify(allModules, perSecond + 2u);
}

}  // namespace Quorvane
