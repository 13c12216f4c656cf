#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile Part Tool: known to the catalogue; its measurement is not built yet.
class QuorvaPartTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 33;

    QuorvaPartTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Part Tool");
        SetShowNameIdentify("Profile Part Tool");
    }
};

}  // namespace Quorvane::tools
