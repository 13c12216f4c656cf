#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

namespace Quorvane::tools {

// Surface Photovoltaic Panel: known to the catalogue; its measurement is not built yet.
class SurfacePhotovoltaicPanel : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 74;

    SurfacePhotovoltaicPanel(const std::string& typeGuid, const std::string& runTimeGuid) : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Surface Photovoltaic Panel");
        SetShowNameIdentify("Surface Photovoltaic Panel");
    }
};

}  // namespace Quorvane::tools
