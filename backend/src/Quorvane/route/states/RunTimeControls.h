#pragma once

namespace Quorvane::route {

// Makes the run-time controls of the desktop requests known to the request
// dispatch (play state, exposure, job management); called once at start.
void RegisterRunTimeControls();
void UnregisterRunTimeControls();

}  // namespace Quorvane::route
