#pragma once

namespace Quorvane::tools {

// Hands the classes of the 3-D feature tools to the tool factory; called once before
// the factory starts.
void AddPointCloudToolKinds();

}  // namespace Quorvane::tools
