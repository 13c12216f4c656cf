#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Quorvane::route {

// The texts an assist sensor sends its main sensor during job
// synchronisation, written on the assist sensor and read on the main
// sensor. Reading takes outside bytes: every key is optional and checked, a
// text that is not a JSON object gives nothing.
class AssistInfoText {
public:
    using Area = std::array<double, 8>;

    // Its factory measuring area and initial image size, answering the main
    // sensor's request for initial data.
    struct Initial {
        std::optional<std::pair<std::string, Area>> base_area;  // device id, values
        std::optional<std::pair<std::int32_t, std::int32_t>> image_size;
    };
    // Its measuring area, image size and y offset after taking the main
    // sensor's scan settings.
    struct Current {
        std::optional<Area> measure;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> image_size;
        std::optional<double> y_offset;
    };

    static std::string WriteInitial(const std::string& deviceId, const Area& baseArea, std::uint32_t width,
                                    std::uint32_t height);
    // The area is read at single precision (as the assist sensor keeps it),
    // its first eight values, missing ones 0, none when a value is not finite
    // there; the image size only after an area, and only when both extents
    // are whole numbers in range.
    static Initial ReadInitial(const std::string& text);

    static std::string WriteCurrent(const Area& measure, std::uint32_t width, std::uint32_t height,
                                    double yOffset);
    static Current ReadCurrent(const std::string& text);
};

}  // namespace Quorvane::route
