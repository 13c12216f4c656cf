#pragma once

namespace Quorvane {

// Plugs the accelerator link into the areas that sit below it or beside it:
// the camera manager's remote camera, data channel and camera procedures, the
// remote reboot of the system commands, the head's figures for the status
// line and the way the link ends the backend when its sensor head is lost.
// Runs where the logic module starts the link.
void WireAcceleratorLink();

}  // namespace Quorvane
