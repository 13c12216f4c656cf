#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

namespace Quorvane::tools {

// Surface Custom Blob tool: known to the catalogue; its measurement is not built yet.
class SurfaceCustomBlob : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 51;

    SurfaceCustomBlob(const std::string& typeGuid, const std::string& runTimeGuid) : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Custom Blob tool");
        SetShowNameIdentify("Surface Custom Blob tool");
    }
};

}  // namespace Quorvane::tools
