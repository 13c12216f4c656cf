#pragma once

namespace Quorvane::tools {

// Hands the script tool's constructor to the tool factory.
void AddScriptToolKinds();

}  // namespace Quorvane::tools
