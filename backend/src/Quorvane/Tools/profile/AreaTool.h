#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile area tool: known to the catalogue; its measurement is not built yet.
class AreaTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 4;

    AreaTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile area tool");
        SetShowNameIdentify("Profile area tool");
    }
};

}  // namespace Quorvane::tools
