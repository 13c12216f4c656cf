#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Feature Create Line 3D: known to the catalogue; its measurement is not built yet.
class FeatureCreateLine3D : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 78;

    FeatureCreateLine3D(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Create Line 3D");
        SetShowNameIdentify("Feature Create Line 3D");
    }
};

}  // namespace Quorvane::tools
