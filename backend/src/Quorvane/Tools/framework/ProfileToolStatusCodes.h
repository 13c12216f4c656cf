#pragma once

#include <cstdint>

namespace Quorvane::tools {

// The run status a profile tool's Vek returns. Machine controllers and
// stored results read these numbers, so they are declared once here and
// never renumbered.

// Nothing stopped the run; each output still says whether it was measured.
constexpr std::int32_t kStatusOk = 0;
// An anchor source had no usable value (set by CommonProfileTool::Vek).
constexpr std::int32_t kStatusAnchoringFailed = 4;
// The profile is not on a usable uniform x grid.
constexpr std::int32_t kStatusNotUniform = 8;
// For the tools that measure only profiles off a uniform grid.
constexpr std::int32_t kStatusOnUniformGrid = 16;

}  // namespace Quorvane::tools
