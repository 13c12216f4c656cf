#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Feature Dimension: known to the catalogue; its measurement is not built yet.
class FeatureDimensionTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 29;

    FeatureDimensionTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Dimension");
        SetShowNameIdentify("Feature Dimension");
    }
};

}  // namespace Quorvane::tools
