/*
 * Manages the squares that mark the regions of a reference line, as child groups of a parameter
 * and as draggers on the tool. Type 0 has one list with up to four squares; type 1 has two planes
 * with up to two squares each. Update builds or rebuilds the children for a type, Cache rereads
 * the counts and binds the draggers again, and Refresh copies the dragger positions into the
 * settings. The stored rectangles link these steps: Refresh updates them, and a square added later
 * starts from them.
 */
#include "Quorvane/Tools/profile/ReferenceLineRegions.h"

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"

#include <algorithm>

namespace Quorvane::tools {
namespace {

// Where each square stands across the field at first (draggers 2 .. 9).
constexpr double kSquarePlaces[8] = {0.0625, 0.3125, 0.5625, 0.8125, 0.0625, 0.3125, 0.5625, 0.8125};

// The key is zero-based, so key 0 means one region. The stored plane numbers are therefore one
// less than the number of squares.
std::shared_ptr<parameter::Int32ListOneActiveValueParameter> SquareCountList(const std::string& name, int key,
                                                                             bool fourSquares) {
    if (fourSquares) {
        return edge::MakeList(name, {"1 Region", "2 Regions", "3 Regions", "4 Regions"}, key);
    }
    return edge::MakeList(name, {"1 Region", "2 Regions"}, key);
}

void RemoveIfPresent(parameter::GroupParameter& group, std::uint32_t child) {
    if (group.IsParameterIndexExisted(child)) {
        group.RemoveParameter(child);
    }
}

void RemoveDragger(CommonProfileTool& tool, std::uint32_t dragger) {
    if (tool.IsRectDraggerExisted(dragger)) {
        tool.RemoveRectDraggerPrimitive(dragger);
    }
}

std::shared_ptr<parameter::GroupParameter> ChildGroup(const parameter::GroupParameter& group,
                                                      std::uint32_t child) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(group.GetParameter(child));
}

}  // namespace

// Each square's side is an eighth of the field's width. For X from -10 to 10 the side is 2.5 and
// the first four squares start at -8.75, -3.75, 1.25 and 6.25. Z starts half a side below the
// middle, so the square is centred in height.
ReferenceLineRegions::ReferenceLineRegions(const DisplayRange& range) {
    const double side = (range.x_max - range.x_min) * 0.125;
    for (std::size_t slot = 0; slot < rects_.size(); ++slot) {
        const double f = kSquarePlaces[slot];
        rects_[slot] = {range.x_max * f + range.x_min * (1.0 - f),
                        (range.x_min - range.x_max) * 0.0625 + (range.z_min + range.z_max) * 0.5, side, side};
    }
}

// A group without the region children gets no dragger. The four children passed on tie the dragger
// to the group's parameters.
void ReferenceLineRegions::BindRegion(CommonProfileTool& tool, std::uint32_t dragger,
                                      const std::shared_ptr<parameter::GroupParameter>& group) {
    if (!HasRegionChildren(group)) {
        return;
    }
    tool.AddOrUpdateRectDraggerPrimitive(dragger, group->GetShowName(), group->GetParameter(0),
                                         group->GetParameter(1), group->GetParameter(2),
                                         group->GetParameter(3));
    tool.EnableRectDragger(dragger, true);
}

// An existing child is left as it is, so repeated updates do not move a square that is already
// placed.
void ReferenceLineRegions::AddSquare(CommonProfileTool& tool, parameter::GroupParameter& reference,
                                     std::uint32_t child, const std::string& name, std::uint32_t dragger) {
    if (reference.IsParameterIndexExisted(child)) {
        return;
    }
    // Dragger 2 uses slot 0 and dragger 9 slot 7. After a Refresh the slot holds the last dragged
    // position, so a square that was dropped and added again returns there.
    const auto& [x, z, width, height] = rects_[dragger - kBaseDragger];
    auto group = edge::MakeRegionGroup(name, x, z, width, height, true);
    group->SetCheckable(false);
    group->SetChecked(false);
    reference.AddParameter(group, child);
    BindRegion(tool, dragger, group);
}

void ReferenceLineRegions::DropSquare(CommonProfileTool& tool, parameter::GroupParameter& reference,
                                      std::uint32_t child, std::uint32_t dragger) {
    RemoveIfPresent(reference, child);
    RemoveDragger(tool, dragger);
}

// Layout of this mode: child 1 is the list, children 2 to 5 are the squares, and each square's
// dragger has the same number as its child.
void ReferenceLineRegions::UpdateSamePlane(CommonProfileTool& tool, parameter::GroupParameter& reference) {
    if (built_type_ == 0) {
        same_plane_num_ = std::clamp(edge::KeyOf(reference.GetParameter(1), same_plane_num_), 0, 3);
    } else {
        // Clears the children of the two-plane layout, which reaches up to index 6 and reuses
        // indices 1 to 5 with another meaning. The list is recreated from the remembered count, so
        // switching back restores the choice.
        for (std::uint32_t child = 1; child <= 6; ++child) {
            RemoveIfPresent(reference, child);
        }
        for (std::uint32_t dragger = kLeftPlaneDragger; dragger <= kRightPlaneDragger + 1; ++dragger) {
            RemoveDragger(tool, dragger);
        }
        reference.AddParameter(SquareCountList("Same Plane Num", same_plane_num_, true), 1);
        built_type_ = 0;
    }
    // The highest child in use. Two regions have key 1, so used is 3: children 2 and 3 are kept or
    // added, 5 and 4 are dropped.
    const auto used = static_cast<std::uint32_t>(same_plane_num_) + 2;
    for (std::uint32_t child = 2; child <= used; ++child) {
        AddSquare(tool, reference, child, "Region " + std::to_string(child - 1), child);
    }
    for (std::uint32_t child = 5; child > used; --child) {
        DropSquare(tool, reference, child, child);
    }
}

// Layout of this mode: list 1 with squares 2 and 3 for the first plane, list 4 with squares 5 and
// 6 for the second. Their draggers are 6, 7 and 8, 9.
void ReferenceLineRegions::UpdateDifference(CommonProfileTool& tool, parameter::GroupParameter& reference) {
    if (built_type_ == 1) {
        first_plane_num_ = std::clamp(edge::KeyOf(reference.GetParameter(1), first_plane_num_), 0, 1);
        second_plane_num_ = std::clamp(edge::KeyOf(reference.GetParameter(4), second_plane_num_), 0, 1);
    } else {
        // The single-list layout ends at child 5 with draggers 2 to 5; these must go first,
        // because AddSquare skips a child index that is taken.
        for (std::uint32_t child = 1; child <= 5; ++child) {
            RemoveIfPresent(reference, child);
        }
        for (std::uint32_t dragger = kBaseDragger; dragger < kLeftPlaneDragger; ++dragger) {
            RemoveDragger(tool, dragger);
        }
        reference.AddParameter(SquareCountList("First Plane Num", first_plane_num_, false), 1);
        reference.AddParameter(SquareCountList("Second Plane Num", second_plane_num_, false), 4);
        built_type_ = 1;
    }
    for (int k = 1; k <= first_plane_num_ + 1; ++k) {
        const auto child = static_cast<std::uint32_t>(k + 1);
        // Children 2 and 3 go to draggers 6 and 7. The second plane uses an offset of 3 instead,
        // taking children 5 and 6 to draggers 8 and 9.
        AddSquare(tool, reference, child, "Region " + std::to_string(k) + "(P1)", child + 4);
    }
    // Only the second square of a plane can disappear, since a plane has at least one.
    if (first_plane_num_ == 0) {
        DropSquare(tool, reference, 3, kLeftPlaneDragger + 1);
    }
    for (int k = 1; k <= second_plane_num_ + 1; ++k) {
        const auto child = static_cast<std::uint32_t>(k + 4);
        AddSquare(tool, reference, child, "Region " + std::to_string(k) + "(P2)", child + 3);
    }
    if (second_plane_num_ == 0) {
        DropSquare(tool, reference, 6, kRightPlaneDragger + 1);
    }
}

// Any type other than 0 and 1 leaves children and draggers unchanged.
void ReferenceLineRegions::Update(CommonProfileTool& tool, parameter::GroupParameter& reference, int type) {
    if (type == 0) {
        UpdateSamePlane(tool, reference);
    } else if (type == 1) {
        UpdateDifference(tool, reference);
    }
}

// Binds draggers to groups that already exist and creates no children. For type 1 it acts only
// after the two-plane layout has been built.
void ReferenceLineRegions::Cache(CommonProfileTool& tool, const parameter::GroupParameter& reference,
                                 int type) {
    if (type == 0) {
        const auto count = reference.GetParameter(1);
        // Child 1 is a list in both layouts, so its name tells which one is in place. Reading on
        // with the wrong layout would take the first plane's count for the shared one.
        if (count && count->GetName() != "Same Plane Num") {
            return;  // the other mode's children are still in place
        }
        if (count) {
            same_plane_num_ = std::clamp(edge::KeyOf(count, same_plane_num_), 0, 3);
            built_type_ = 0;
        }
        // Tries all four squares whatever the count; ChildGroup gives null for a child that is not
        // a group.
        for (std::uint32_t child = kBaseDragger; child < kLeftPlaneDragger; ++child) {
            BindRegion(tool, child, ChildGroup(reference, child));
        }
    } else if (type == 1 && built_type_ == 1) {
        first_plane_num_ = std::clamp(edge::KeyOf(reference.GetParameter(1), first_plane_num_), 0, 1);
        second_plane_num_ = std::clamp(edge::KeyOf(reference.GetParameter(4), second_plane_num_), 0, 1);
        BindRegion(tool, kLeftPlaneDragger, ChildGroup(reference, 2));
        BindRegion(tool, kLeftPlaneDragger + 1, ChildGroup(reference, 3));
        BindRegion(tool, kRightPlaneDragger, ChildGroup(reference, 5));
        BindRegion(tool, kRightPlaneDragger + 1, ChildGroup(reference, 6));
    }
}

// Returns false if an expected dragger is missing, but the region lists are still filled
// completely, using the last known rectangle for the gap.
bool ReferenceLineRegions::Refresh(const CommonProfileTool& tool, int type, Par& settings) {
    bool complete = true;
    const auto take = [&](std::uint32_t firstDragger, int count, Par::RegionList& regions) {
        regions = {true, {}};
        // The bound is inclusive because count is zero-based. For the second plane with count 1
        // this reads draggers 8 and 9 into slots 6 and 7.
        for (int k = 0; k <= count; ++k) {
            const std::uint32_t dragger = firstDragger + static_cast<std::uint32_t>(k);
            Rect& slot = rects_[dragger - kBaseDragger];
            if (tool.IsRectDraggerExisted(dragger)) {
                slot = ToRect(tool.GetRectDraggerValidRect(dragger));
            } else {
                complete = false;
            }
            regions.second.push_back(slot);
        }
    };
    if (type == 0) {
        take(kBaseDragger, same_plane_num_, settings.same_plane_regions);
    } else if (type == 1) {
        take(kLeftPlaneDragger, first_plane_num_, settings.left_line_regions);
        take(kRightPlaneDragger, second_plane_num_, settings.right_line_regions);
    }
    return complete;
}

}  // namespace Quorvane::tools
