#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile panel tool: known to the catalogue; its measurement is not built yet.
class PanelTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 17;

    PanelTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile panel tool");
        SetShowNameIdentify("Profile panel tool");
    }
};

}  // namespace Quorvane::tools
