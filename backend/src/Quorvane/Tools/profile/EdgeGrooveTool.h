#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile edge groove tool: known to the catalogue; its measurement is not built yet.
class EdgeGrooveTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 21;

    EdgeGrooveTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile edge groove tool");
        SetShowNameIdentify("Profile edge groove tool");
    }
};

}  // namespace Quorvane::tools
