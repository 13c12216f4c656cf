#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Match Shapes tool: known to the catalogue; its measurement is not built yet.
class SurfaceMatchShapes : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 49;

    SurfaceMatchShapes(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Match Shapes tool");
        SetShowNameIdentify("Surface Match Shapes tool");
    }
};

}  // namespace Quorvane::tools
