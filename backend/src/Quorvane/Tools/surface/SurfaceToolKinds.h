#pragma once

namespace Quorvane::tools {

// Hands the classes of the surface tools to the tool factory; called once before
// the factory starts.
void AddSurfaceToolKinds();

}  // namespace Quorvane::tools
