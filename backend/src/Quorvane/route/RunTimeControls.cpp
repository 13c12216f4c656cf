#include "Quorvane/route/RunTimeControls.h"

#include "Quorvane/route/FrontendControlRegistry.h"
#include "Quorvane/route/InternalCmdControl.h"
#include "Quorvane/route/JobActiveToolNotifyControl.h"
#include "Quorvane/route/JobManagerControl.h"
#include "Quorvane/route/JobStateControl.h"
#include "Quorvane/route/PlayStateControl.h"
#include "Quorvane/route/ProjectControl.h"
#include "Quorvane/route/RemoveToolControl.h"
#include "Quorvane/route/ResetStatusStaticsStateControl.h"
#include "Quorvane/route/ScanExposureControl.h"
#include "Quorvane/route/ScanTriggerSourceControl.h"
#include "Quorvane/route/ToolModifyControl.h"

#include <memory>

namespace Quorvane::route {
namespace {

template <class ControlT>
FrontendControlMaker MakerOf() {
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>&) {
        return std::make_shared<ControlT>(layout);
    };
}

// For controls that keep the request from their construction.
template <class ControlT>
FrontendControlMaker MakerWithCommand() {
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>& cmd) {
        return std::make_shared<ControlT>(layout, cmd);
    };
}

const char* const kControlClasses[] = {
    "PlayStateControl",   "ScanExposureControl", "JobManagerControl",          "ProjectControl",
    "InternalCmdControl", "JobStateControl",     "JobActiveToolNotifyControl", "ScanTriggerSourceControl"};

}  // namespace

void RegisterRunTimeControls() {
    FrontendControlRegistry::Register("PlayStateControl", MakerOf<PlayStateControl>());
    FrontendControlRegistry::Register("ScanExposureControl", MakerOf<ScanExposureControl>());
    FrontendControlRegistry::Register("JobManagerControl", MakerOf<JobManagerControl>());
    FrontendControlRegistry::Register("ProjectControl", MakerWithCommand<ProjectControl>());
    FrontendControlRegistry::Register("InternalCmdControl", MakerWithCommand<InternalCmdControl>());
    FrontendControlRegistry::Register("JobStateControl", MakerOf<JobStateControl>());
    FrontendControlRegistry::Register("JobActiveToolNotifyControl",
                                      MakerWithCommand<JobActiveToolNotifyControl>());
    FrontendControlRegistry::Register("ScanTriggerSourceControl", MakerOf<ScanTriggerSourceControl>());
    FrontendControlRegistry::Register("ToolModifyControl", MakerWithCommand<ToolModifyControl>());
    FrontendControlRegistry::Register("RemoveToolControl", MakerOf<RemoveToolControl>());
    FrontendControlRegistry::Register("ResetStatusStaticsStateControl",
                                      MakerWithCommand<ResetStatusStaticsStateControl>());
}

void UnregisterRunTimeControls() {
    FrontendControlRegistry::Unregister("ToolModifyControl");
    FrontendControlRegistry::Unregister("RemoveToolControl");
    FrontendControlRegistry::Unregister("ResetStatusStaticsStateControl");
    for (const char* controlClass : kControlClasses) {
        FrontendControlRegistry::Unregister(controlClass);
    }
}

}  // namespace Quorvane::route
