#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface height tool: known to the catalogue; its measurement is not built yet.
class SurfaceHeight : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 54;

    SurfaceHeight(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface height tool");
        SetShowNameIdentify("Surface height tool");
    }
};

}  // namespace Quorvane::tools
