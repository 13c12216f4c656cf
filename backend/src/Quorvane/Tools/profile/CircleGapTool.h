#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Profile circle gap tool: known to the catalogue; its measurement is not built yet.
class CircleGapTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 22;

    CircleGapTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile circle gap tool");
        SetShowNameIdentify("Profile circle gap tool");
    }
};

}  // namespace Quorvane::tools
