#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile Circle Crack tool: known to the catalogue; its measurement is not built yet.
class CircleCrackTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 23;

    CircleCrackTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile Circle Crack tool");
        SetShowNameIdentify("Profile Circle Crack tool");
    }
};

}  // namespace Quorvane::tools
