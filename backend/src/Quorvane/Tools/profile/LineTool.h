#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"

namespace Quorvane::tools {

// Profile line tool: known to the catalogue; its measurement is not built yet.
class LineTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 14;

    LineTool(const std::string& typeGuid, const std::string& runTimeGuid) : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile line tool");
        SetShowNameIdentify("Profile line tool");
    }
};

}  // namespace Quorvane::tools
