#pragma once

namespace Quorvane::tools {

// Hands the classes of the profile tools to the tool factory; called once before
// the factory starts.
void AddProfileToolKinds();

}  // namespace Quorvane::tools
