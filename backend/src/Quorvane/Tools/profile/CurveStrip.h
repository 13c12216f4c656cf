#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Profile Curve Strip tool: known to the catalogue; its measurement is not built yet.
class CurveStrip : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 79;

    CurveStrip(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Curve Strip tool");
        SetShowNameIdentify("Profile Curve Strip tool");
    }
};

}  // namespace Quorvane::tools
