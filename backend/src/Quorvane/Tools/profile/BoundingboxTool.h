#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"

namespace Quorvane::tools {

// Profile boundingbox tool: known to the catalogue; its measurement is not built yet.
class BoundingboxTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 2;

    BoundingboxTool(const std::string& typeGuid, const std::string& runTimeGuid) : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Profile boundingbox tool");
        SetShowNameIdentify("Profile boundingbox tool");
    }
};

}  // namespace Quorvane::tools
