#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile position tool: known to the catalogue; its measurement is not built yet.
class PositionTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 1;

    PositionTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile position tool");
        SetShowNameIdentify("Profile position tool");
    }
};

}  // namespace Quorvane::tools
