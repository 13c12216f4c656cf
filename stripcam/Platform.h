#pragma once

namespace QuorvaneSDK {

// Whether this process drives the simulated head (STRIPCAM_PLATFORM unset or
// "sim") or the real hardware ("hardware"). Chosen once, at first use.
bool IsSimulatedPlatform();

}  // namespace QuorvaneSDK
