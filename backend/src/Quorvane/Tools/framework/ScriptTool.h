#pragma once

#include "Quorvane/Tools/framework/CommonScriptTool.h"

namespace Quorvane::tools {

// The Lua script tool; known to the catalogue, its script run is not built
// yet.
class ScriptTool : public CommonScriptTool {
public:
    static constexpr ToolType kToolType = 93;

    ScriptTool(const std::string& typeGuid, const std::string& runTimeGuid)
        : CommonScriptTool(typeGuid, runTimeGuid, kToolType) {
        SetName("Script Tool");
        SetShowNameIdentify("Script Tool");
    }
};

}  // namespace Quorvane::tools
