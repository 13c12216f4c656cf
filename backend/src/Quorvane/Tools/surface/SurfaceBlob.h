#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Blob tool: known to the catalogue; its measurement is not built yet.
class SurfaceBlob : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 45;

    SurfaceBlob(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Blob tool");
        SetShowNameIdentify("Surface Blob tool");
    }
};

}  // namespace Quorvane::tools
