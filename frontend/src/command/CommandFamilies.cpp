#include "command/BatchCommands.h"
#include "command/CommandFactory.h"
#include "command/JobCommands.h"
#include "command/OutputProtocolCommands.h"
#include "command/PlayJobCommands.h"
#include "command/PointCloudPublicationCommands.h"
#include "command/ProjectCommands.h"
#include "command/ScanPublicationCommands.h"
#include "command/ScanSettingCommands.h"
#include "command/StatusCommands.h"
#include "command/SystemLayoutCommands.h"
#include "command/SystemSettingCommands.h"
#include "command/ToolEditCommands.h"
#include "command/ToolResultCommands.h"

namespace Quorvane::command {

// The one table of the command classes this build registers, family by
// family in the factory's order; a publication of a GUID not listed here is
// dropped.
void RegisterCommandFamilies(CommandFactory& factory) {
    RegisterScanSettingCommands(factory);
    RegisterPlayJobCommands(factory);
    RegisterSystemSettingCommands(factory);
    RegisterSystemLayoutCommands(factory);
    RegisterOutputProtocolCommands(factory);
    RegisterScanPublicationCommands(factory);
    RegisterProjectCommands(factory);
    RegisterJobCommands(factory);
    RegisterToolEditCommands(factory);
    RegisterToolResultCommands(factory);
    RegisterBatchCommands(factory);
    RegisterStatusCommands(factory);
    RegisterPointCloudPublicationCommands(factory);
}

}  // namespace Quorvane::command
