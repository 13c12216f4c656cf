/*
 * Converts exposures to integer slider positions and back over one range. Both directions work on
 * the offset from the minimum: spans up to 1000 are linear, longer ones follow a halving curve up
 * to 1000 and a parabola from there to the end. Results are rounded and held within an int by
 * ToInt.
 */
#include "panels/scansettings/ExposureSliderMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::ui {

namespace {

constexpr double kScale = 1000.0;
// Below this span the two curves cannot meet: the slider is linear.
constexpr double kCurveSpan = 1000.0;

std::int32_t ToInt(double value) {
    const double rounded = std::round(value);
    // The negated comparison is also true for NaN, which would otherwise reach the cast.
    if (!(rounded > std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (rounded >= std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

int ExposureSliderMapping::SliderMaximum() const {
    if (!(max_ > 0.0)) {
        return 0;
    }
    return ToInt(kScale * max_);
}

int ExposureSliderMapping::ExposureToSlider(double exposure) const {
    const double span = max_ - min_;
    const int full = SliderMaximum();
    if (!(span > 0.0) || full <= 0) {
        return 0;
    }
    const double t = std::clamp(exposure - min_, 0.0, span);
    double fraction = 0.0;
    if (span <= kCurveSpan) {
        fraction = t / span;
    } else if (t <= 1000.0) {
        fraction = 1.0 - std::pow(0.5, t / 1000.0);
    } else {
        // q and q - 1 in single precision, as the sliders have always placed them.
        const float q = static_cast<float>(span / kScale);
        const float qLess1 = q - 1.0F;
        const double p = t / 1000.0;
        // For a range of 0 to 5000, exposure 3000 gives q = 5, p = 3 and 1 - 0.5 * 4 / 16 = 0.875,
        // so position 4375000. At t = 1000 this yields 0.5, where the first curve ends.
        fraction = 1.0 - 0.5 * (q - p) * (q - p) / (static_cast<double>(qLess1) * qLess1);
    }
    return ToInt(fraction * full);
}

std::int32_t ExposureSliderMapping::SliderToExposure(int position) const {
    const double span = max_ - min_;
    const int full = SliderMaximum();
    if (!(span > 0.0) || full <= 0) {
        return ToInt(std::isfinite(min_) ? min_ : 0.0);
    }
    const double fraction = std::clamp(static_cast<double>(position) / full, 0.0, 1.0);
    // r = v / S in single precision picks the half and feeds the logarithm.
    const double rFraction = std::clamp(static_cast<float>(position / kScale) / (full / kScale), 0.0, 1.0);
    double t = 0.0;
    if (span <= kCurveSpan) {
        t = fraction * span;
    } else if (rFraction <= 0.5) {
        t = std::log(1.0 - rFraction) / std::log(0.5) * 1000.0;
    } else {
        const float q = static_cast<float>(span / kScale);
        const float qLess1 = q - 1.0F;
        // The parabola solved for t: fraction 0.875 with q = 5 gives g = 16 * 0.125 * 2 = 4 and t
        // = (5 - 2) * 1000 = 3000.
        const double g = static_cast<double>(qLess1) * qLess1 * (1.0 - fraction) * 2.0;
        t = (q - std::sqrt(g)) * kScale;
    }
    return ToInt(std::clamp(t, 0.0, span) + min_);
}

}  // namespace Quorvane::ui
