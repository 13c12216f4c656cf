#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile edge tool: known to the catalogue; its measurement is not built yet.
class EdgeTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 20;

    EdgeTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile edge tool");
        SetShowNameIdentify("Profile edge tool");
    }
};

}  // namespace Quorvane::tools
