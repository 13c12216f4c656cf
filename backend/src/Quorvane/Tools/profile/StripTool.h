#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile strip tool: known to the catalogue; its measurement is not built yet.
class StripTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 24;

    StripTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile strip tool");
        SetShowNameIdentify("Profile strip tool");
    }
};

}  // namespace Quorvane::tools
