#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface plane tool: known to the catalogue; its measurement is not built yet.
class SurfacePlane : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 42;

    SurfacePlane(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface plane tool");
        SetShowNameIdentify("Surface plane tool");
    }
};

}  // namespace Quorvane::tools
