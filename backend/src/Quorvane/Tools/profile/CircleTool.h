#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile circle tool: known to the catalogue; its measurement is not built yet.
class CircleTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 7;

    CircleTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile circle tool");
        SetShowNameIdentify("Profile circle tool");
    }
};

}  // namespace Quorvane::tools
