#pragma once

#include "Quorvane/Tools/profile/algorithms/FindRoundCorner.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Quorvane::parameter {
class GroupParameter;
class Parameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

struct DisplayRange;

// The inputs of one rounded edge, as the round corner and panel tools show
// them: a group whose children 0 to 5 are the search's numbers (max void
// width and depth, surface width and offset, nominal radius, edge angle),
// 6 the edge type and 7 the tool's search region.
struct RoundEdgeInputs {
    static constexpr std::uint32_t kEdgeTypeChild = 6;
    static constexpr std::uint32_t kRegionChild = 7;
    // Device-default keys of the surface width, surface offset and nominal
    // radius; each tool has its own.
    struct DefaultKeys {
        const char* surface_width;
        const char* surface_offset;
        const char* nominal_radius;
    };

    // Children 0 to 6 of a new group; the caller adds its region.
    std::shared_ptr<parameter::GroupParameter> MakeGroup(const char* name, const DefaultKeys& keys,
                                                         const DisplayRange& range) const;
    // Takes the group's values, edge type and region switch; returns the
    // region child (empty when the group has none).
    std::shared_ptr<parameter::Parameter> Read(const std::shared_ptr<parameter::Parameter>& group);
    // The numbers and the edge type into a search's parameters.
    void ApplyTo(FindRoundCorner::RoundCornerParam& param) const;

    std::array<float, 6> values{0.0F, 0.0F, 5.0F, 2.0F, 2.0F, 90.0F};
    std::int32_t edge_type = 0;
    bool region_in_use = false;
};

}  // namespace Quorvane::tools
