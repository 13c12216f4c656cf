#include "Quorvane/route/RunTimeControls.h"

#include "Quorvane/route/FrontendControlRegistry.h"
#include "Quorvane/route/JobManagerControl.h"
#include "Quorvane/route/PlayStateControl.h"
#include "Quorvane/route/ScanExposureControl.h"

#include <memory>

namespace Quorvane::route {
namespace {

template <class ControlT>
FrontendControlMaker MakerOf() {
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>&) {
        return std::make_shared<ControlT>(layout);
    };
}

const char* const kControlClasses[] = {"PlayStateControl", "ScanExposureControl", "JobManagerControl"};

}  // namespace

void RegisterRunTimeControls() {
    FrontendControlRegistry::Register("PlayStateControl", MakerOf<PlayStateControl>());
    FrontendControlRegistry::Register("ScanExposureControl", MakerOf<ScanExposureControl>());
    FrontendControlRegistry::Register("JobManagerControl", MakerOf<JobManagerControl>());
}

void UnregisterRunTimeControls() {
    for (const char* controlClass : kControlClasses) {
        FrontendControlRegistry::Unregister(controlClass);
    }
}

}  // namespace Quorvane::route
