#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface flatness tool: known to the catalogue; its measurement is not built yet.
class SurfaceFlatness : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 44;

    SurfaceFlatness(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface flatness tool");
        SetShowNameIdentify("Surface flatness tool");
    }
};

}  // namespace Quorvane::tools
