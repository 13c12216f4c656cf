#pragma once

#include "Quorvane/scan/RegionInform.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace Quorvane::parameter {
class GroupParameter;
class Parameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

class CommonPointCloudTool;
class Tool;

// What the plane-fitting tools (surface plane, custom blob) lay out alike:
// up to four numbered fit boxes in their "Region" group, each with the cube
// dragger one index on; the "Region" box of their "Plane Filter"; angle
// outputs in degrees and the plane feature.
class SurfaceFitRegions {
public:
    static constexpr std::int32_t kMaxRegions = 4;
    using Box = std::array<double, 6>;
    using Rectangle = scan::RegionInform::Rectangle;
    // Ties a box just made at `index` to its dragger.
    using Bind = std::function<void(std::uint32_t index, parameter::GroupParameter& box)>;

    // The unchecked, collapsed "Region" group with its "Region Number" list
    // of one to four boxes.
    static std::shared_ptr<parameter::GroupParameter> MakeRegion(std::int32_t regionNumber);
    // The group shown while checked; boxes 1 .. regionNumber + 1, each made
    // from `boxes` and bound while used and missing, their draggers on while
    // used; the boxes past them removed and their draggers off.
    static void UpdateBoxes(CommonPointCloudTool& tool, parameter::GroupParameter& region,
                            std::int32_t regionNumber, bool used, const std::array<Box, kMaxRegions>& boxes,
                            const Bind& bind);
    // Emptied while unchecked (false); while checked expanded, its box at
    // `child` made over `box` when missing and shown while checked.
    static bool UpdateFilter(parameter::GroupParameter& filter, std::uint32_t child, const Rectangle& box);
    // The output's decision bounds in degrees.
    static void InDegrees(const std::shared_ptr<parameter::Parameter>& output);
    // The "Plane" feature as output feature 0.
    static void AddPlaneFeature(Tool& tool);
};

}  // namespace Quorvane::tools
