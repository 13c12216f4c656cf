#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Filter tool: known to the catalogue; its measurement is not built yet.
class SurfaceFilter : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 43;

    SurfaceFilter(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Filter tool");
        SetShowNameIdentify("Surface Filter tool");
    }
};

}  // namespace Quorvane::tools
