#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Feature Intersect: known to the catalogue; its measurement is not built yet.
class FeatureIntersectTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 30;

    FeatureIntersectTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Intersect");
        SetShowNameIdentify("Feature Intersect");
    }
};

}  // namespace Quorvane::tools
