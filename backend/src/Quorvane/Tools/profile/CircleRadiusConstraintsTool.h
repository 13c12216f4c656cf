#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile Circle Radius Constraints tool: known to the catalogue; its measurement is not built yet.
class CircleRadiusConstraintsTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 59;

    CircleRadiusConstraintsTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Circle Radius Constraints tool");
        SetShowNameIdentify("Profile Circle Radius Constraints tool");
    }
};

}  // namespace Quorvane::tools
