#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface volume tool: known to the catalogue; its measurement is not built yet.
class SurfaceVolume : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 40;

    SurfaceVolume(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface volume tool");
        SetShowNameIdentify("Surface volume tool");
    }
};

}  // namespace Quorvane::tools
