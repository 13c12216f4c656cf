#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Feature Create: known to the catalogue; its measurement is not built yet.
class FeatureCreateTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 31;

    FeatureCreateTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Feature Create");
        SetShowNameIdentify("Feature Create");
    }
};

}  // namespace Quorvane::tools
