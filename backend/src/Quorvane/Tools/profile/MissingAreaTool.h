#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile missing area tool: known to the catalogue; its measurement is not built yet.
class MissingAreaTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 5;

    MissingAreaTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile missing area tool");
        SetShowNameIdentify("Profile missing area tool");
    }
};

}  // namespace Quorvane::tools
