/*
 * Keeps one "Detection Mode" parameter group, the fields cached from it and the edge search's
 * input in step with each other. MakeGroup creates the mode list alone, Update builds or swaps the
 * children below it, Cache copies their values into the fields, and Fill translates those fields
 * for the search. mode_ is the mode last read and built_mode_ the mode whose children stand in the
 * group. A changed mode therefore needs Cache first and Update after it. A new object has mode_ 0
 * and built_mode_ 1, which makes the first Update build the step children.
 */
#include "Quorvane/Tools/surface/SurfaceEdgeDetection.h"

#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <array>

namespace Quorvane::tools {

namespace {

using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;

constexpr std::array<const char*, 4> kDirectionItems{"0 degrees", "90 degrees", "180 degrees", "270 degrees"};
// A corner's key is its position plus one: "Best" is 1 and "Rightbottom" is 9. Update derives the
// keys from this order and Fill hands them to the search, so moving an item changes what a stored
// key selects.
constexpr std::array<const char*, 9> kCornerItems{"Best",    "First",      "Last",     "Top",        "Bottom",
                                                  "Lefttop", "Leftbottom", "Righttop", "Rightbottom"};

std::shared_ptr<GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(parameter);
}

// Starts unchecked and without a value child. HoldValueWhileChecked adds that child once the user
// has checked the group.
std::shared_ptr<GroupParameter> SwitchGroup(const std::string& name) {
    auto group = ToolReferenceChoice::MakeNamed<GroupParameter>(name);
    group->SetCheckable(true);
    group->SetChecked(false);
    group->SetCollapsed(true);
    return group;
}

}  // namespace

std::shared_ptr<Int32ListOneActiveValueParameter> SurfaceEdgeDetection::MakeList(const std::string& name,
                                                                                 const Items& items,
                                                                                 std::int32_t active,
                                                                                 bool blank) {
    auto list = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>(name);
    for (const auto& [key, text] : items) {
        list->AddListValue(key, text, blank ? " " + text : text);
    }
    // The items go in first, so that the key has an item to select.
    list->ActiveListItemByKey(active);
    return list;
}

std::shared_ptr<Int32ListOneActiveValueParameter> SurfaceEdgeDetection::DirectionList(const std::string& name,
                                                                                      std::int32_t active) {
    Items items;
    for (std::int32_t key = 0; key < 4; ++key) {
        items.emplace_back(key, kDirectionItems[key]);
    }
    return MakeList(name, items, active, false);
}

void SurfaceEdgeDetection::HoldValueWhileChecked(GroupParameter& group, const std::string& child, float value,
                                                 const std::string& unit, float limit) {
    // Unchecking drops the value child from the tree. When the group is checked again the child is
    // made anew from the value passed in, which Update takes from the cached field.
    if (!(group.IsCheckable() && group.IsChecked())) {
        group.ClearAllParameters();
        return;
    }
    group.SetCollapsed(false);
    // A child that is already there is left alone, otherwise each update would put the cached
    // value over one the user has just typed.
    if (!group.IsParameterIndexExisted(0)) {
        auto number = SurfaceParameters::MakeFloat(child, value, unit);
        // With a limit of 1000 the value may run from -1000 to 1000.
        number->Value().second = {true, -limit, limit, false};
        group.AddParameter(number, 0);
    }
}

void SurfaceEdgeDetection::SetStepDefaults(ToolEdge::edge& edge) {
    // Both spans are symmetric about zero: -8 plus 16 gives 8, and -6.25 plus 12.5 gives 6.25.
    edge.region_x = -8.0, edge.region_width = 16.0, edge.region_z = -6.25, edge.region_height = 12.5;
    edge.region_enabled = edge.null_fill = edge.caller_flag = true;
    edge.max_gap = 1.0;
    edge.selection = 0;
    // 3 is the number that Fill writes for "Rising or Falling", key 2 plus one.
    edge.direction = 3;
}

std::shared_ptr<GroupParameter> SurfaceEdgeDetection::MakeGroup() const {
    auto detection = ToolReferenceChoice::MakeNamed<GroupParameter>("Detection Mode");
    detection->SetCollapsed(false);
    detection->AddParameter(MakeList("Edge Detection Mode", {{0, "Step"}, {1, "Corner"}}, mode_, false), 0);
    return detection;
}

// Compares the chosen mode with the built one. If both are the step mode, only the value children
// of the two switched groups are brought up to date. If they differ, the old mode's children make
// way for the new ones. If both are the corner mode, nothing needs doing.
void SurfaceEdgeDetection::Update(GroupParameter& detection) {
    if (mode_ == 0 && built_mode_ == 0) {
        if (const auto relative = GroupOf(detection.GetParameter(kRelativeGroup))) {
            HoldValueWhileChecked(*relative, "Relative Threshold Value", relative_threshold_, "mm", 1000.0F);
        }
        if (const auto null = GroupOf(detection.GetParameter(kNullGroup))) {
            HoldValueWhileChecked(*null, "Null Fill Value", null_fill_value_, "mm", 1000.0F);
        }
    } else if (mode_ == 0) {
        detection.RemoveParameter(1);
        detection.AddParameter(
            MakeList("Selection Type", {{0, "Best"}, {1, "First"}, {2, "Last"}}, selection_type_, true), 1);
        // The list shows "Falling" first although its key is 1. Cache stores the key and not the
        // position, so the order shown can differ from the numbering.
        detection.AddParameter(
            MakeList("Step Direction", {{1, "Falling"}, {0, "Rising"}, {2, "Rising or Falling"}},
                     step_direction_, false),
            2);
        detection.AddParameter(SurfaceParameters::MakeFloat("Absolute Threshold", 0.0F, "mm"), 3);
        detection.AddParameter(SwitchGroup("Relative Threshold"), kRelativeGroup);
        detection.AddParameter(SurfaceParameters::MakeFloat("Step Smoothing", 0.0F, "mm"), 5);
        detection.AddParameter(SurfaceParameters::MakeFloat("Step Width", 0.0F, "mm"), 6);
        detection.AddParameter(SurfaceParameters::MakeFloat("Max Gap", 0.0F, "mm"), 7);
        detection.AddParameter(SwitchGroup("Include Null Edges"), kNullGroup);
        built_mode_ = 0;
    } else if (mode_ == 1 && built_mode_ == 0) {
        // Clears the step children only. Index 0 holds the mode list, which has to survive the
        // swap.
        for (std::uint32_t child = 1; child <= 8; ++child) {
            if (detection.IsParameterIndexExisted(child)) {
                detection.RemoveParameter(child);
            }
        }
        Items items;
        for (std::int32_t key = 1; key <= 9; ++key) {
            items.emplace_back(key, kCornerItems[key - 1]);
        }
        detection.AddParameter(MakeList("Corner Type", items, corner_type_, true), 1);
        built_mode_ = 1;
    }
}

void SurfaceEdgeDetection::Cache(const GroupParameter& detection) {
    // The mode is read first because it decides how the children at index 1 and above are to be
    // understood.
    SurfaceParameters::ReadKey(detection.GetParameter(0), mode_);
    if (mode_ == 0) {
        SurfaceParameters::ReadKey(detection.GetParameter(1), selection_type_);
        // Only the step mode has a child at index 2, so finding one shows that the step children
        // are already built, as in a tree that was loaded. Recording it here keeps Update from
        // building them a second time.
        if (detection.GetParameter(2)) {
            SurfaceParameters::ReadKey(detection.GetParameter(2), step_direction_);
            built_mode_ = 0;
        }
        SurfaceParameters::ReadFloat(detection.GetParameter(3), absolute_threshold_);
        if (const auto relative = GroupOf(detection.GetParameter(kRelativeGroup))) {
            relative_on_ = relative->IsCheckable() && relative->IsChecked();
            SurfaceParameters::ReadFloat(relative->GetParameter(0), relative_threshold_);
        }
        SurfaceParameters::ReadFloat(detection.GetParameter(5), step_smoothing_);
        SurfaceParameters::ReadFloat(detection.GetParameter(6), step_width_);
        SurfaceParameters::ReadFloat(detection.GetParameter(7), max_gap_);
        if (const auto null = GroupOf(detection.GetParameter(kNullGroup))) {
            include_null_ = null->IsCheckable() && null->IsChecked();
            SurfaceParameters::ReadFloat(null->GetParameter(0), null_fill_value_);
        }
    } else if (mode_ == 1 && built_mode_ == 1) {
        SurfaceParameters::ReadKey(detection.GetParameter(1), corner_type_);
    }
}

void SurfaceEdgeDetection::Fill(CloudEdge::MyStruct& input) const {
    if (mode_ == 0) {
        // The search numbers its modes from 1: key 0, step, becomes 1 and key 1, corner, becomes
        // 2.
        input.detection_mode = 1;
        auto& edge = input.edge_par;
        // A key above 2 names no item of the list, and the input then keeps the selection it came
        // with. The direction below is guarded in the same way.
        if (selection_type_ <= 2) {
            edge.selection = selection_type_;
        }
        if (step_direction_ <= 2) {
            // The search counts directions from 1: "Rising" 0 becomes 1, "Falling" 1 becomes 2 and
            // "Rising or Falling" 2 becomes 3.
            edge.direction = step_direction_ + 1;
        }
        // Switches off the region that SetStepDefaults enables.
        edge.region_enabled = false;
        edge.null_fill = include_null_;
        edge.step_threshold = absolute_threshold_;
        edge.step_smoothing = step_smoothing_;
        edge.step_width = step_width_;
        edge.max_gap = max_gap_;
        edge.null_fill_value = null_fill_value_;
        input.relative_threshold = relative_on_;
        input.absolute_threshold = absolute_threshold_;
        input.relative_threshold_value = relative_threshold_;
    } else if (mode_ == 1) {
        input.detection_mode = 2;
        input.corner = corner_type_;
        input.corner_choice = corner_type_;
    }
}

}  // namespace Quorvane::tools
