#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface sphere tool: known to the catalogue; its measurement is not built yet.
class SurfaceSphere : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 46;

    SurfaceSphere(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface sphere tool");
        SetShowNameIdentify("Surface sphere tool");
    }
};

}  // namespace Quorvane::tools
