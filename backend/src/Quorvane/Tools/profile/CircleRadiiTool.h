#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Profile circle radii tool: known to the catalogue; its measurement is not built yet.
class CircleRadiiTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 26;

    CircleRadiiTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile circle radii tool");
        SetShowNameIdentify("Profile circle radii tool");
    }
};

}  // namespace Quorvane::tools
