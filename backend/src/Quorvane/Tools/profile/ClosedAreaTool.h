#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Profile closedarea tool: known to the catalogue; its measurement is not built yet.
class ClosedAreaTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 27;

    ClosedAreaTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile closedarea tool");
        SetShowNameIdentify("Profile closedarea tool");
    }
};

}  // namespace Quorvane::tools
