#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile advanced area tool: known to the catalogue; its measurement is not built yet.
class AdvancedAreaTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 6;

    AdvancedAreaTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile advanced area tool");
        SetShowNameIdentify("Profile advanced area tool");
    }
};

}  // namespace Quorvane::tools
