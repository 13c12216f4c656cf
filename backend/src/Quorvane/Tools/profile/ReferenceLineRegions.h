#pragma once

// The fit squares of the "Reference Line" group that the strip and groove
// tools share: one to four squares of the base line (rect draggers 2 to 5)
// in "Same Plane" mode, one or two per plane (draggers 6, 7 and 8, 9) in
// "Difference Planes" mode. A mode change rebuilds the group's children; a
// square made again takes its dragger's last rectangle.

#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/algorithms/Strip.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

class CommonProfileTool;

class ReferenceLineRegions {
public:
    using Rect = Par::Rect;

    // Squares of an eighth of the X range spread across the field.
    explicit ReferenceLineRegions(const DisplayRange& range);

    // UpdateParams: the children of the mode `type` (0 same plane, 1 difference planes).
    void Update(CommonProfileTool& tool, parameter::GroupParameter& reference, int type);
    // CacheParamers: the counts and the draggers of the children present;
    // `type` is the group's child 0 key.
    void Cache(CommonProfileTool& tool, const parameter::GroupParameter& reference, int type);
    // The mode's rectangles from their draggers into the settings; false
    // when a counted square has no dragger (a stored tool lacking its group).
    bool Refresh(const CommonProfileTool& tool, int type, Par& settings);

    int SamePlaneCount() const { return same_plane_num_; }

    // The tools' rect draggers of the region and the lines.
    static constexpr std::uint32_t kSearchDragger = 1;
    static constexpr std::uint32_t kBaseDragger = 2;
    static constexpr std::uint32_t kLeftPlaneDragger = 6;
    static constexpr std::uint32_t kRightPlaneDragger = 8;

    // Binds a group holding X, Z, Width and Height to the dragger and enables it.
    static void BindRegion(CommonProfileTool& tool, std::uint32_t dragger,
                           const std::shared_ptr<parameter::GroupParameter>& group);

private:
    void UpdateSamePlane(CommonProfileTool& tool, parameter::GroupParameter& reference);
    void UpdateDifference(CommonProfileTool& tool, parameter::GroupParameter& reference);
    void AddSquare(CommonProfileTool& tool, parameter::GroupParameter& reference, std::uint32_t child,
                   const std::string& name, std::uint32_t dragger);
    static void DropSquare(CommonProfileTool& tool, parameter::GroupParameter& reference, std::uint32_t child,
                           std::uint32_t dragger);

    int same_plane_num_ = 1;  // list keys: one square more than the key
    int first_plane_num_ = 0;
    int second_plane_num_ = 0;
    int built_type_ = 1;           // the first update builds the same-plane children
    std::array<Rect, 8> rects_{};  // draggers 2 .. 9
};

}  // namespace Quorvane::tools
