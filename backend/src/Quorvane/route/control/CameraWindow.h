#pragma once

// The camera window the reconstruction takes (x start, z start, x extent,
// z range, in millimetres) of a region or of a measuring area.

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

namespace Quorvane::route {

using CameraWindow = ReConstructionLightLineModule::Rectangle;

// The current values of a region.
CameraWindow CameraWindowOf(const setting::ActiveAreaSetting& region);
// The window that covers a measuring area.
CameraWindow CameraWindowOf(const setting::MeasurementAreaSetting& area);
// The window of the head's whole measuring area (the reconstruction's
// factory area); the reconstruction manager must run.
CameraWindow FullRangeCameraWindow();

}  // namespace Quorvane::route
