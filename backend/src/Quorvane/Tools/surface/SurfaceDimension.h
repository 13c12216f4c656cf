#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface dimension tool: known to the catalogue; its measurement is not built yet.
class SurfaceDimension : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 36;

    SurfaceDimension(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface dimension tool");
        SetShowNameIdentify("Surface dimension tool");
    }
};

}  // namespace Quorvane::tools
