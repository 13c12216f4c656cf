#include "Vek/ToolKinds.h"

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PointCloudToolKinds.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/Tools/script/ScriptToolKinds.h"
#include "Quorvane/Tools/surface/SurfaceToolKinds.h"
#include "Quorvane/command/PointCloudCmds.h"

namespace Quorvane {

void AddProgramToolKinds() {
    tools::AddProfileToolKinds();
    tools::AddPointCloudToolKinds();
    tools::AddSurfaceToolKinds();
    tools::AddScriptToolKinds();
    // The regenerated clouds of the point-cloud tools, for their transmission.
    command::ReGenPointCloudAccess::Set([](const tools::Tool& tool, command::ReGenPointCloudTable& table) {
        const auto* cloudTool = dynamic_cast<const tools::CommonPointCloudTool*>(&tool);
        if (cloudTool == nullptr) {
            return false;
        }
        for (const auto& [key, info] : cloudTool->GetReGenPointClouds()) {
            command::ReGenPointCloudRecord record;
            record.packed = info->packed;
            record.values[0] = info->a;
            record.values[1] = info->b;
            record.values[2] = info->c;
            record.name = info->label;
            record.bind_guid = info->name;
            record.bind_target = info->bind_target;
            table[key] = std::move(record);
        }
        return true;
    });
}

}  // namespace Quorvane
