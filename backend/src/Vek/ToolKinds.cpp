#include "Vek/ToolKinds.h"

#include "Quorvane/Tools/PointCloud/PointCloudToolKinds.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/Tools/script/ScriptToolKinds.h"
#include "Quorvane/Tools/surface/SurfaceToolKinds.h"

namespace Quorvane {

void AddProgramToolKinds() {
    tools::AddProfileToolKinds();
    tools::AddPointCloudToolKinds();
    tools::AddSurfaceToolKinds();
    tools::AddScriptToolKinds();
}

}  // namespace Quorvane
