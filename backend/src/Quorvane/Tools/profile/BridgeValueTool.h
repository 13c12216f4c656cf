#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile roughness tool: known to the catalogue; its measurement is not built yet.
class BridgeValueTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 25;

    BridgeValueTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile roughness tool");
        SetShowNameIdentify("Profile roughness tool");
    }
};

}  // namespace Quorvane::tools
