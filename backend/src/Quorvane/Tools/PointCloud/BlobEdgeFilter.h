#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Blob Edge Filter: known to the catalogue; its measurement is not built yet.
class BlobEdgeFilter : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 77;

    BlobEdgeFilter(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Blob Edge Filter");
        SetShowNameIdentify("Blob Edge Filter");
    }
};

}  // namespace Quorvane::tools
