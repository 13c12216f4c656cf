/*
 * Reads the calibration's resolution and turns encoder counts into a saturated position, for
 * example 10 counts at resolution 3 give 40 / 3, reported as 13.
 */
#include "CommonLib/protocol/ReportedFrameKey.h"

#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/parameter/CoreSettingManager.h"

#include <cmath>
#include <limits>

namespace Quorvane::outpro {

double ResolutionInUse() {
    if (!setting::CoreSettingManager::IsStartedUp() || setting::CoreSettingManager::IsDestroyed()) {
        return 0.0;
    }
    return CameraUtility::GetCurUsedMotionCalibrationParam().resolution.value;
}

std::int64_t ReportedPosition(std::int64_t encoder, double resolution) {
    if (resolution == 0.0 || !std::isfinite(resolution)) {
        return 0;
    }
    // The product is taken unsigned because signed overflow would be undefined.
    const auto scaled = static_cast<std::int64_t>(static_cast<std::uint64_t>(encoder) * 4U);
    const double position = std::trunc(static_cast<double>(scaled) / resolution);
    if (std::isnan(position)) {
        return 0;
    }
    // Both limits are tested before the cast, which is undefined for a double outside the 64-bit
    // range; infinities end here too.
    if (position >= 9.223372036854775807e18) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (position <= -9.223372036854775808e18) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(position);
}

}  // namespace Quorvane::outpro
