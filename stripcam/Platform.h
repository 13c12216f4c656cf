#pragma once

#include <string>

namespace QuorvaneSDK {

// Whether this process drives the simulated head (STRIPCAM_PLATFORM unset or
// "sim") or the real hardware ("hardware"). Chosen once, at first use.
bool IsSimulatedPlatform();

// The serial number the host selected: the simulated head becomes a head of
// that series; real hardware is what it is.
void UseModelOnPlatform(const std::string& model);

}  // namespace QuorvaneSDK
