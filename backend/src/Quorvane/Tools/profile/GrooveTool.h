#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile groove tool: known to the catalogue; its measurement is not built yet.
class GrooveTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 19;

    GrooveTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile groove tool");
        SetShowNameIdentify("Profile groove tool");
    }
};

}  // namespace Quorvane::tools
