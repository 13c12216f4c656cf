#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Surface Section Intersec: known to the catalogue; its measurement is not built yet.
class SurfaceSectionIntersec : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 71;

    SurfaceSectionIntersec(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Section Intersec");
        SetShowNameIdentify("Surface Section Intersec");
    }
};

}  // namespace Quorvane::tools
