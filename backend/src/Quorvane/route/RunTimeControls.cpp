/*
 * Fills and empties the frontend control registry from one table that pairs a class name with a
 * way to build the control. Registering stores a maker under the name, and the maker builds a new
 * control whenever it is called. Unregistering needs only the names.
 */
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
#include "Quorvane/route/StartupRuningControl.h"
#include "Quorvane/route/ToolModifyControl.h"

#include <memory>

namespace Quorvane::route {
namespace {

// The command is accepted to fit the common maker signature but not passed on. The lambda captures
// nothing, so it can be kept as long as needed.
template <class ControlT>
FrontendControlMaker MakerOf() {
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>&) {
        return std::make_shared<ControlT>(layout);
    };
}

// For controls that keep the request from their construction.
template <class ControlT>
FrontendControlMaker MakerWithCommand() {
    // Requires a constructor taking layout and command; the table picks this maker or the plain
    // one to match the class.
    return [](const SensorLayoutInfoType& layout, const std::shared_ptr<command::Command>& cmd) {
        return std::make_shared<ControlT>(layout, cmd);
    };
}

// The name is the registry key, and maker is a plain function that produces the maker object only
// when called.
struct RunTimeControlEntry {
    const char* control_class;
    FrontendControlMaker (*maker)();
};

// One line per control: registration and removal both walk this table.
const RunTimeControlEntry kRunTimeControls[] = {
    {"PlayStateControl", &MakerOf<PlayStateControl>},
    {"ScanExposureControl", &MakerOf<ScanExposureControl>},
    {"JobManagerControl", &MakerOf<JobManagerControl>},
    {"ProjectControl", &MakerWithCommand<ProjectControl>},
    {"InternalCmdControl", &MakerWithCommand<InternalCmdControl>},
    {"JobStateControl", &MakerOf<JobStateControl>},
    {"JobActiveToolNotifyControl", &MakerWithCommand<JobActiveToolNotifyControl>},
    {"ScanTriggerSourceControl", &MakerOf<ScanTriggerSourceControl>},
    {"ToolModifyControl", &MakerWithCommand<ToolModifyControl>},
    {"RemoveToolControl", &MakerOf<RemoveToolControl>},
    {"ResetStatusStaticsStateControl", &MakerWithCommand<ResetStatusStaticsStateControl>},
    {"StartupRuningControl", &MakerOf<StartupRuningControl>},
};

}  // namespace

void RegisterRunTimeControls() {
    for (const RunTimeControlEntry& entry : kRunTimeControls) {
        // entry.maker() creates the maker here; no control is built yet.
        FrontendControlRegistry::Register(entry.control_class, entry.maker());
    }
}

// Uses the same keys as the registration, so a new table line is covered by both loops.
void UnregisterRunTimeControls() {
    for (const RunTimeControlEntry& entry : kRunTimeControls) {
        FrontendControlRegistry::Unregister(entry.control_class);
    }
}

}  // namespace Quorvane::route
