#pragma once

// One interactive box of a point-cloud tool: its parameter parameter_slots, what the
// 3-D view shows (parameter_slots plus anchor offsets) and what a finished drag of its
// box widget writes back into the tool.

#include "Visual/RectEntityCompoent.h"

#include <array>
#include <string>

namespace Quorvane::visual {

// The anchor that the point-cloud view shows for x, y, z and the z angle.
struct CloudAnchor {
    std::array<bool, 4> shown{};
    std::array<float, 4> value{};
};

struct CubeEntityCompoent {
    // centre x, y, z, size x, y, z, z angle
    std::array<ParameterSlot, 7> parameter_slots{
        {{"", 0.0}, {"", 0.0}, {"", 0.0}, {"", 5.0}, {"", 5.0}, {"", 5.0}, {"", 0.0}}};
    std::string owner;
    std::string widget_id;
    std::string name;
    std::array<float, 4> colour{{1.0f, 1.0f, 1.0f, 1.0f}};
    // shown centre x, y, z and angle
    std::array<double, 4> shown{};
    std::array<bool, 4> anchored{};
    std::array<double, 4> offset{};
    bool moved_by_user = false;
};

// What the scene manager is given: its axes are the tool's (x, z, y).
struct BoxWidgetPlacement {
    std::array<double, 3> centre{};
    double angle = 0.0;
    std::array<double, 3> sizes{};
};

// The tool's minimum corner and sizes, without the anchor's offsets.
struct BoxParameters {
    std::array<double, 3> minimum{};
    std::array<double, 3> sizes{};
};

void DeriveShownBox(CubeEntityCompoent& box, const CloudAnchor& anchor);
BoxWidgetPlacement PlacementOf(const CubeEntityCompoent& box);
// Takes a dragged widget's translation and scale (scene axes) into the parameter_slots.
void TakeWidgetPlace(CubeEntityCompoent& box, const std::array<double, 3>& translation,
                     const std::array<double, 3>& scale);
BoxParameters WrittenParameters(const CubeEntityCompoent& box);

}  // namespace Quorvane::visual
