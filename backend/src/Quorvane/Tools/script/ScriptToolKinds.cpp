/*
 * Lets `ToolFactory` create a `ScriptTool` from its GUID once the function has run.
 */
#include "Quorvane/Tools/script/ScriptToolKinds.h"

#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/Tools/script/ScriptTool.h"

namespace Quorvane::tools {

void AddScriptToolKinds() { ToolFactory::AddToolKind<ScriptTool>(); }

}  // namespace Quorvane::tools
