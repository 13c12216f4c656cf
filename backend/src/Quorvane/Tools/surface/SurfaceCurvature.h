#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Curvature tool: known to the catalogue; its measurement is not built yet.
class SurfaceCurvature : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 41;

    SurfaceCurvature(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Curvature tool");
        SetShowNameIdentify("Surface Curvature tool");
    }
};

}  // namespace Quorvane::tools
