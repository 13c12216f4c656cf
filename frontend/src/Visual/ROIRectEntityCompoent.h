#pragma once

// The sensor's active area as an editable rectangle in millimetres (x
// across, z up) with nine handles, its limits, and the geometry and clamp
// rules that keep it inside the measuring range while a handle is dragged.

#include <array>
#include <cstdint>
#include <tuple>

namespace Quorvane::visual {

struct RoiPoint {
    double x = 0.0;
    double z = 0.0;
};

enum RoiHandle : std::uint8_t {
    kRoiCentre = 1,
    kRoiLeftBottom = 2,
    kRoiLeftTop = 3,
    kRoiRightBottom = 4,
    kRoiRightTop = 5,
    kRoiLeftLine = 6,
    kRoiRightLine = 7,
    kRoiTopLine = 8,
    kRoiBottomLine = 9,
};

struct ROIRectEntityCompoent {
    RoiPoint centre;
    double width = 5.0;
    double height = 5.0;
    double z_max = 0.0, x_max = 0.0, z_min = 0.0, x_min = 0.0;
    std::array<float, 4> colour{{1.0f, 1.0f, 1.0f, 1.0f}};
    RoiPoint left_bottom, left_top, right_bottom, right_top;
    RoiPoint top_line, bottom_line, left_line, right_line;
    std::array<bool, 9> held{};  // by handle code - 1
    bool released = false;
    std::uint8_t active = 0;
};

// The twelve active-area values: z start, x start, z size, x size, each
// (bound, lowest, current) for the starts and (largest, -, current) for the sizes.
using ActiveAreaValues = std::array<float, 12>;
inline constexpr ActiveAreaValues kFallbackActiveArea = {-12.5f, -12.5f, -12.5f, -19.2f, -19.2f, -19.2f,
                                                         25.0f,  25.0f,  25.0f,  38.4f,  38.4f,  38.4f};

void BuildFromActiveArea(ROIRectEntityCompoent& rect, const ActiveAreaValues& values);
// Corners and side middles from the handle dragged last, then size, centre and middles.
void UpdateRoiGeometry(ROIRectEntityCompoent& rect);
// Minimum size, centre and handles inside the limits; true when something changed.
bool ClampRoi(ROIRectEntityCompoent& rect);

using RoiTriple = std::tuple<float, float, float>;
struct RoiTriples {
    RoiTriple width, height, x_start, z_start;
};
RoiTriples RoiChangeTriples(const ROIRectEntityCompoent& rect);

}  // namespace Quorvane::visual
