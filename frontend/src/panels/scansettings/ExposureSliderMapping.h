#pragma once

// The exposure sliders: integer positions from 0 to 1000 x the maximum
// exposure, the first 1000 us above the minimum on the lower half so that
// short exposures can be set finely. Plain C++.

#include <cstdint>

namespace Quorvane::ui {

class ExposureSliderMapping {
public:
    ExposureSliderMapping(double minimum, double maximum) : min_(minimum), max_(maximum) {}

    // The slider's last position: 1000 x maximum, held within an int.
    int SliderMaximum() const;
    int ExposureToSlider(double exposure) const;
    std::int32_t SliderToExposure(int position) const;

private:
    double min_;
    double max_;
};

}  // namespace Quorvane::ui
