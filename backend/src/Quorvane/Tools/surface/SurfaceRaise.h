#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Raise Filter: known to the catalogue; its measurement is not built yet.
class SurfaceRaise : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 70;

    SurfaceRaise(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Raise Filter");
        SetShowNameIdentify("Surface Raise Filter");
    }
};

}  // namespace Quorvane::tools
