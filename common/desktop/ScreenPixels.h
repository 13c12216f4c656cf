#pragma once

// Design sizes to screen pixels. The desktop program only truncates; the
// accelerator manager and the emulator launcher follow the display scaling.

#include <cstdint>

namespace Quorvane::utility {

std::uint64_t ToScreenPixels(float value);

// On: value x logical dpi of the primary screen / 96, to the nearest pixel.
void SetScreenPixelsScaled(bool scaled);

}  // namespace Quorvane::utility
