/*
 * Measures region heights on a single profile and keeps the tool's parameter tree in step with the
 * switches the user sets. CacheParamers reads the tree into plain members, and UpdateParams then
 * adds or removes child parameters and draggers to match them. For a frame, Vek rebuilds the
 * process parameters from the draggers, runs the height process and passes the result to
 * KeepResults, which fills outputs and display points. A save chosen in UpdateMaster is carried
 * out later, in Vek, because it needs a measured profile. The corrected and difference profiles
 * stay in the tool and are offered to others through ProvideProfile.
 */
#include "Quorvane/Tools/profile/AdvancedHeightTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/profile/AdvancedHeightMasters.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr const char* g_difference_str = "Difference";
constexpr const char* g_aligned_str = "Aligned";
// 180 / pi, for turning the atan difference in KeepResults into degrees.
constexpr double kHeightDegreesPerRadian = 57.29577951308232;
constexpr std::uint64_t kHeightCrossProfileTag = 2048;
// Names of the outputs from BaseHeight on, in the order of the Output enum, because OutputName
// subtracts BaseHeight to find the entry: index 19 gives entry 3, "Master Correction Y Angle". A
// new output needs its name at the matching place.
constexpr const char* kHeightOutputNames[] = {
    "Base Height", "Master Correction X", "Master Correction Z", "Master Correction Y Angle",
    "Max Height Difference", "Max Difference Position X", "Max Difference Position Z"};

using parameter::GroupParameter;
using ListParameter = parameter::Int32ListOneActiveValueParameter;

std::shared_ptr<GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<GroupParameter>(parameter);
}

std::shared_ptr<GroupParameter> SwitchGroup(const std::string& name, bool collapsed) {
    auto group = MakeNamedParameter<GroupParameter>(name);
    group->SetCheckable(true);
    group->SetChecked(false);
    group->SetCollapsed(collapsed);
    return group;
}

// The region itself cannot be switched off; it exists or is absent as a whole, and the switch sits
// on the group above it.
std::shared_ptr<GroupParameter> RegionGroup(const std::string& name, const AdvancedHeightTool::Rect& rect,
                                            bool collapsed) {
    auto group = edge::MakeRegionGroup(name, std::get<0>(rect), std::get<1>(rect), std::get<2>(rect),
                                       std::get<3>(rect), true);
    group->SetCheckable(false);
    group->SetChecked(false);
    group->SetCollapsed(collapsed);
    return group;
}

std::shared_ptr<ListParameter> ModeList(const std::string& name, int active) {
    return edge::MakeList(name, {"Max", "Min", "Median", "Average"}, active);
}

// The list offers Median before Average; the height process counts the other way.
std::uint32_t ModeCode(std::int32_t key) {
    switch (key) {
        case 1:
            return AdvancedHeightProcess::kMinimum;
        case 2:
            return AdvancedHeightProcess::kMedian;
        case 3:
            return AdvancedHeightProcess::kAverage;
        // Key 0 is "Max"; an unknown key is measured as a maximum too.
        default:
            return AdvancedHeightProcess::kMaximum;
    }
}

// The fallback covers both a null parameter and one of another type, because the cast gives null
// for either.
bool BoolOf(const std::shared_ptr<parameter::Parameter>& parameter, bool fallback) {
    const auto value = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(parameter);
    return value ? value->Value() : fallback;
}

std::shared_ptr<parameter::BooleanValueParameter> MakeBool(const std::string& name, bool value) {
    auto parameter = MakeNamedParameter<parameter::BooleanValueParameter>(name);
    parameter->Value() = value;
    return parameter;
}

AdvancedHeightTool::Rect RectOf(const RectDraggerLogic::Rect& rect) {
    return {rect[0], rect[1], rect[2], rect[3]};
}

void SetActive(const std::shared_ptr<parameter::Parameter>& parameter, bool active) {
    if (parameter) {
        parameter->SetActive(active);
    }
}

std::string OutputName(std::uint32_t index) {
    // Indices 0 to 15 become "Height 1" to "Height 16".
    if (index < AdvancedHeightTool::BaseHeight) {
        return "Height " + std::to_string(index + 1);
    }
    return kHeightOutputNames[index - AdvancedHeightTool::BaseHeight];
}

}  // namespace

AdvancedHeightTool::AdvancedHeightTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType),
      process_(std::make_shared<AdvancedHeightProcess>()),
      difference_(std::make_shared<std::pair<bool, scan::ProfileData>>()),
      corrected_(std::make_shared<scan::ProfileData>()) {
    // Vek measures a frame only when it yields exactly one profile, so the combined source is not
    // offered.
    AllowDataSource(DataSourceTopAndBottom, false);
    SetName("Profile height tool");
    SetShowNameIdentify("Profile height tool");
    // A square of half the x range, about the middle of the field.
    const DisplayRange r = DisplayRange::FromSettings();
    const double side = (r.x_max - r.x_min) * 0.5;
    // The first two values are the lower corner, the last two the width and height. With both
    // ranges from -10 to 10 the corner is (-5, -5) and the side 10, which covers -5 to 5 in x and
    // z.
    const Rect rect{(r.x_min + r.x_max) * 0.5 + (r.z_min - r.z_max) * 0.25, r.z_min * 0.75 + r.z_max * 0.25,
                    side, side};
    edge_region_ = rect;
    line_regions_.fill(rect);
    height_regions_.fill(rect);
    base_region_ = rect;
    // NaN is the mark KeepResults also uses for a region without a result.
    height_points_.fill({kNone, kNone});
    foot_points_.fill({kNone, kNone});
}

// Lays down the fixed top level only. The switch groups start unchecked and without children; the
// Update methods fill them once they are switched on, and the difference and correction groups are
// made later by UpdateProfileGroups.
void AdvancedHeightTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[MasterInput] = SwitchGroup("Master", true);
    inputs[ReferenceLineInput] = SwitchGroup("Reference Line", true);
    auto position = MakeNamedParameter<GroupParameter>("Height Position");
    position->SetCheckable(false);
    position->SetChecked(false);
    position->SetCollapsed(false);
    auto count = MakeNamedParameter<ListParameter>("Region Num");
    // The key equals the number of regions, so CacheParamers can use it directly as a count; 0 is
    // a valid choice.
    for (int key = 0; key <= static_cast<int>(kRegionCount); ++key) {
        count->AddListValue(key, std::to_string(key), std::to_string(key) + " Region");
    }
    count->ActiveListItemByKey(region_count_);
    position->AddParameter(count, 0);
    inputs[HeightPositionInput] = position;
    inputs[BaseHeightInput] = SwitchGroup("Base Height", true);
    const std::pair<const char*, const char*> shared[2] = {{" Difference Profile", g_difference_str},
                                                           {" Correction Profile", g_aligned_str}};
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto text = MakeNamedParameter<parameter::StringValueParameter>(GetName() + shared[i].first);
        // This text is the key under which the provider in UpdateToolsConfluence recognises the
        // wanted profile, so it must stay equal to the constant compared there.
        text->Value() = shared[i].second;
        // The share entries stay inactive until CacheParamers finds their profile group switched
        // on.
        text->SetActive(false);
        text->SetTag(kHeightCrossProfileTag);
        inputs[DifferenceShareInput + i] = text;
    }
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(OutputName(index), index == Height1, 0, index == CorrectionAngle);
        ParameterUtility::GetOutputValueParameter(outputs[index])->SetValid(1);
    }
}

// Copies the tree into members without changing its structure. Reads pass the member's present
// value along as the fallback, so a child that does not exist at the moment leaves the last choice
// in place, ready for when the child is built again.
void AdvancedHeightTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    AdvancedHeightMasters::Scan();
    // Ties a dragger to a region group that is already in the tree, such as one from a restored
    // job. A group without region children is passed over; EnsureRegion binds the dragger when it
    // creates them.
    const auto bindDragger = [this](std::uint32_t dragger, const std::shared_ptr<parameter::Parameter>& group) {
        if (!HasRegionChildren(GroupOf(group))) {
            return;
        }
        AddOrUpdateRectDraggerPrimitive(dragger, group->GetShowName(), edge::ChildOf(group, 0),
                                        edge::ChildOf(group, 1), edge::ChildOf(group, 2), edge::ChildOf(group, 3));
        EnableRectDragger(dragger, true);
    };

    const auto master = GroupOf(GetInputParameterByIndex(MasterInput));
    master_enabled_ = edge::IsSwitchedOn(master);
    operation_ = edge::KeyOf(edge::ChildOf(master, 1), operation_);
    if (const auto file = std::dynamic_pointer_cast<ListParameter>(edge::ChildOf(master, 0));
        file && file->GetListCount() > 0) {
        // The key is the slot number itself. The "None" entry yields -1, which SelectMaster
        // resolves to a named slot or to no master.
        current_slot_ = edge::KeyOf(file, current_slot_);
    }
    display_master_ = BoolOf(edge::ChildOf(master, 2), display_master_);
    if (const auto xCorrection = GroupOf(edge::ChildOf(master, 3))) {
        x_correction_ = edge::IsSwitchedOn(xCorrection);
        // The settings are read only while the correction is on. Switched off, they keep their
        // last values, which UpdateXCorrection uses when it builds the children anew.
        if (x_correction_) {
            bindDragger(EdgeDragger, xCorrection->GetParameter(0));
            edge_direction_ = edge::KeyOf(xCorrection->GetParameter(1), edge_direction_);
            count_direction_ = edge::KeyOf(xCorrection->GetParameter(2), count_direction_);
            if (const auto index =
                    std::dynamic_pointer_cast<parameter::Int32ValueParameter>(xCorrection->GetParameter(3))) {
                edge_index_ = std::get<0>(index->Value());
            }
        }
    }
    // UpdateMaster clears the children of a disabled master, so the reads above may find nothing
    // and leave these flags as they were; they have to be reset here.
    if (!master_enabled_) {
        x_correction_ = false;
        display_master_ = false;
    }

    const auto line = GetInputParameterByIndex(ReferenceLineInput);
    reference_line_ = edge::IsSwitchedOn(line);
    line_region_count_ = edge::KeyOf(edge::ChildOf(line, 0), line_region_count_);
    bindDragger(Line1Dragger, edge::ChildOf(line, 1));
    bindDragger(Line2Dragger, edge::ChildOf(line, 2));

    const auto position = GetInputParameterByIndex(HeightPositionInput);
    // The count is used as the bound for indexing the per-region arrays, so it must stay within 0
    // and kRegionCount whatever key the tree holds.
    region_count_ = std::clamp(edge::KeyOf(edge::ChildOf(position, 0), region_count_), 0,
                               static_cast<int>(kRegionCount));
    for (std::size_t j = 0; j < static_cast<std::size_t>(region_count_); ++j) {
        // Child 0 is the region count, then each region takes two children: its group at 2j + 1
        // and its feature list at 2j + 2. Region j = 2 is found at 5 and 6.
        const auto k = static_cast<std::uint32_t>(2 * j + 1);
        bindDragger(HeightDragger(j), edge::ChildOf(position, k));
        height_modes_[j] = edge::KeyOf(edge::ChildOf(position, k + 1), height_modes_[j]);
    }

    const auto base = GetInputParameterByIndex(BaseHeightInput);
    base_height_ = edge::IsSwitchedOn(base);
    bindDragger(BaseDragger, edge::ChildOf(base, 0));
    base_mode_ = edge::KeyOf(edge::ChildOf(base, 1), base_mode_);

    // Only a group this instance made counts: a restored tool gets fresh groups
    // on its first update with the master on.
    const auto readProfileGroup = [this](std::uint32_t input, std::uint32_t share, bool made, bool& enabled,
                                         bool& display) {
        if (!made) {
            enabled = false;
            display = false;
            return;
        }
        const auto group = GroupOf(GetInputParameterByIndex(input));
        enabled = edge::IsSwitchedOn(group);
        SetActive(GetInputParameterByIndex(share), enabled);
        display = BoolOf(edge::ChildOf(group, 0), display);
    };
    if (master_enabled_) {
        readProfileGroup(DifferenceInput, DifferenceShareInput, difference_made_, difference_enabled_,
                         display_difference_);
        readProfileGroup(CorrectionInput, CorrectionShareInput, correction_made_, correction_enabled_,
                         display_correction_);
    }
    if (difference_enabled_) {
        SetActive(GetInputParameterByIndex(DifferenceShareInput), true);
    }
    if (correction_enabled_) {
        SetActive(GetInputParameterByIndex(CorrectionShareInput), true);
    }

    // Brings the switches in param_ up to date at once. The regions and modes are not set here;
    // they come with BuildParam, which replaces the whole struct.
    param_.edge_rising = edge_direction_ == 0;
    param_.left_to_right = count_direction_ == 0;
    param_.z_correction = master_enabled_;
    param_.line_regions_enabled = reference_line_;
    param_.base_enabled = base_height_;
    param_.x_correction = x_correction_;
    param_.edge_index = edge_index_;
    param_.line_region_count = line_region_count_;
    CacheOutputViews(*this, outputs_, views_);
}

// Brings the tree in line with the members, so it expects CacheParamers to have read the current
// choices first. The steps add a child only where it is absent, which lets the method run
// repeatedly without resetting what the user has entered.
void AdvancedHeightTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    AdvancedHeightMasters::Scan();
    UpdateMaster();
    UpdateReferenceLine();
    UpdateHeightPosition();
    UpdateBaseHeight();
    UpdateProfileGroups();
}

// Makes a region group and its dragger together. An existing child is left alone, so rect only
// seeds a new group and never overwrites a region the user has moved. Since BuildParam writes
// dragger positions back to the cached rectangles, a region removed and made again starts where it
// was last read.
void AdvancedHeightTool::EnsureRegion(const std::shared_ptr<GroupParameter>& parent, std::uint32_t child,
                                      const std::string& name, const Rect& rect, std::uint32_t dragger) {
    if (parent->IsParameterIndexExisted(child)) {
        return;
    }
    auto group = RegionGroup(name, rect, dragger == EdgeDragger);
    parent->AddParameter(group, child);
    AddOrUpdateRectDraggerPrimitive(dragger, group->GetShowName(), group->GetParameter(0), group->GetParameter(1),
                                    group->GetParameter(2), group->GetParameter(3));
    EnableRectDragger(dragger, true);
}

// Dereferences master, so callers come here only after the slot table has reported a successful
// load or write. The profile and its flag are in place before UpdateCornerParam runs.
void AdvancedHeightTool::InstallMaster(const std::shared_ptr<scan::ProfileData>& master) {
    process_->master_profile = *master;
    process_->master_valid = true;
    process_->UpdateCornerParam();
}

// Handles the chosen operation first and then rebuilds the lists, so that the file and operation
// choices already reflect a slot just reserved or removed.
void AdvancedHeightTool::UpdateMaster() {
    const auto master = GroupOf(GetInputParameterByIndex(MasterInput));
    if (!master) {
        return;
    }
    if (!master_enabled_) {
        // Without this the process would go on comparing against the master that was installed
        // last.
        process_->master_valid = false;
        master->ClearAllParameters();
        return;
    }
    master->SetCollapsed(false);
    // Entries of an earlier pass are dropped, so the list holds one only if this pass handles a
    // save or a delete.
    ConfluenceToolTypes().clear();
    // The first pass after switching on just creates the two lists; there is no choice to act on
    // yet. Later passes handle at most one operation. A save needs a usable profile seen before
    // and no other save still waiting, otherwise the choice falls back to Normal.
    if (!master->IsParameterIndexExisted(0) && !master->IsParameterIndexExisted(1)) {
        master->AddParameter(MakeNamedParameter<ListParameter>("File"), 0);
        master->AddParameter(MakeNamedParameter<ListParameter>("Operation"), 1);
        operation_ = Normal;
    } else if (operation_ == Save && !save_requested_ && profile_available_) {
        // The next measured frame writes the file.
        if (const auto slot = AdvancedHeightMasters::Reserve()) {
            // The reserved slot becomes the current one right away, because Vek writes the file to
            // current_slot_ when it finds the request.
            current_slot_ = *slot;
            save_requested_ = true;
        }
        ConfluenceToolTypes().emplace_back(kToolType, true, true);
    } else if (operation_ == Delete && AdvancedHeightMasters::Get(current_slot_) != nullptr) {
        // SelectMaster runs later in this pass and moves on to the highest named slot if this one
        // has no name any more.
        AdvancedHeightMasters::Remove(current_slot_);
        ConfluenceToolTypes().emplace_back(kToolType, true, true);
    }
    if (const auto operation = std::dynamic_pointer_cast<ListParameter>(master->GetParameter(1))) {
        // Built afresh on each pass because the offer depends on the table: Save needs a free slot
        // and Delete a named one.
        operation->RemoveAllItems();
        operation->AddListValue(Normal, "Normal", "Normal");
        if (AdvancedHeightMasters::HasFreeSlot()) {
            operation->AddListValue(Save, "Save", "Save");
        }
        if (AdvancedHeightMasters::HasNamedSlot()) {
            operation->AddListValue(Delete, "Delete", "Delete");
        }
        // Back to Normal here and in operation_, so that one choice leads to one operation and is
        // not repeated by the next update.
        operation->ActiveListItemByKey(Normal);
    }
    operation_ = Normal;
    SelectMaster();
    if (!master->IsParameterIndexExisted(2)) {
        master->AddParameter(MakeBool("Display Master", false), 2);
    }
    UpdateXCorrection(master);
}

// Refills the file list, settles which slot is current and loads it. The list has to be filled
// before an entry can be made active, which is why activation comes last.
void AdvancedHeightTool::SelectMaster() {
    const auto file = std::dynamic_pointer_cast<ListParameter>(
        edge::ChildOf(GetInputParameterByIndex(MasterInput), 0));
    if (file) {
        file->RemoveAllItems();
        for (int slot = 0; slot < AdvancedHeightMasters::kSlotCount; ++slot) {
            const auto* entry = AdvancedHeightMasters::Get(slot);
            // Slots without a name are skipped, so list positions and slot numbers may differ:
            // with slots 0 and 3 named, the second entry has key 3.
            if (!entry->name.empty()) {
                file->AddListValue(slot, entry->name, "");
            }
        }
    }
    const auto* current = AdvancedHeightMasters::Get(current_slot_);
    // Catches a slot outside the table as well as one without a name. If there is no named slot at
    // all, the result is negative and the branch below applies.
    if (current == nullptr || current->name.empty()) {
        current_slot_ = AdvancedHeightMasters::HighestNamedSlot();
    }
    if (current_slot_ < 0) {
        if (file) {
            file->AddListValue(-1, "None", "None");
            file->ActiveListItemByKey(-1);
        }
        // All three flags go together: an edge or line found on a former master must not be used
        // once no master is selected.
        process_->master_valid = false;
        process_->master_line_valid = false;
        process_->master_edge_valid = false;
        return;
    }
    if (AdvancedHeightMasters::Load(current_slot_)) {
        InstallMaster(AdvancedHeightMasters::Get(current_slot_)->profile);
    }
    if (file) {
        file->ActiveListItemByKey(current_slot_);
    }
}

// Needs the master group to exist and be switched on. The first call adds just the unchecked
// switch; the settings appear on a later update, after the user has checked it.
void AdvancedHeightTool::UpdateXCorrection(const std::shared_ptr<GroupParameter>& master) {
    const auto xCorrection = GroupOf(master->GetParameter(3));
    if (!xCorrection) {
        master->AddParameter(SwitchGroup("X Correction", false), 3);
        return;
    }
    xCorrection->SetCollapsed(false);
    if (!xCorrection->IsChecked()) {
        xCorrection->ClearAllParameters();
        // The dragger is kept apart from the group, so clearing the children alone would leave its
        // frame without parameters behind it.
        RemoveRectDraggerPrimitive(EdgeDragger);
        return;
    }
    EnsureRegion(xCorrection, 0, "Edge Region", edge_region_, EdgeDragger);
    if (!xCorrection->IsParameterIndexExisted(1)) {
        xCorrection->AddParameter(edge::MakeList("Edge Direction", {"Rising", "Falling"}, edge_direction_), 1);
    }
    if (!xCorrection->IsParameterIndexExisted(2)) {
        auto direction = MakeNamedParameter<ListParameter>("Count Direction");
        direction->AddListValue(0, "Left To Right", "left to right");
        direction->AddListValue(1, "Right To Left", "right to left");
        direction->ActiveListItemByKey(count_direction_);
        xCorrection->AddParameter(direction, 2);
    }
    if (!xCorrection->IsParameterIndexExisted(3)) {
        auto index = MakeNamedParameter<parameter::Int32ValueParameter>("Edge Index");
        index->Value() = {edge_index_, parameter::ValueRange<int>{true, 1, 100, false}};
        xCorrection->AddParameter(index, 3);
    }
}

// A switched-off group loses its children and both draggers, while line_regions_ and
// line_region_count_ keep their values for the next time.
void AdvancedHeightTool::UpdateReferenceLine() {
    const auto line = GroupOf(GetInputParameterByIndex(ReferenceLineInput));
    if (!line) {
        return;
    }
    if (!line->IsChecked()) {
        line->ClearAllParameters();
        RemoveRectDraggerPrimitive(Line1Dragger);
        RemoveRectDraggerPrimitive(Line2Dragger);
        return;
    }
    line->SetCollapsed(false);
    if (!line->IsParameterIndexExisted(0)) {
        auto count = MakeNamedParameter<ListParameter>("Line Region");
        count->AddListValue(1, "1 Region", "one region");
        count->AddListValue(2, "2 Regions", "two regions");
        count->ActiveListItemByKey(line_region_count_);
        line->AddParameter(count, 0);
    }
    // For any other key the regions in the tree are left as they are.
    if (line_region_count_ != 1 && line_region_count_ != 2) {
        return;
    }
    EnsureRegion(line, 1, "Region 1(RL)", line_regions_[0], Line1Dragger);
    if (line_region_count_ == 2) {
        EnsureRegion(line, 2, "Region 2(RL)", line_regions_[1], Line2Dragger);
    } else if (line->IsParameterIndexExisted(2)) {
        // Only the second region goes. Its rectangle stays in line_regions_[1], so a change back
        // to two regions brings it up again in the same place.
        line->RemoveParameter(2);
        RemoveRectDraggerPrimitive(Line2Dragger);
    }
}

void AdvancedHeightTool::UpdateHeightPosition() {
    const auto position = GroupOf(GetInputParameterByIndex(HeightPositionInput));
    if (!position) {
        return;
    }
    const auto children = static_cast<std::uint32_t>(2 * region_count_);
    // Runs over all possible children, not just the wanted ones, so that those of a reduced count
    // are removed. With three regions, children is 6: indices 1 to 6 are kept or made, and 7
    // onwards are removed.
    for (std::uint32_t k = 1; k <= 2 * kRegionCount; ++k) {
        // Maps both children of a region to its array index: k = 5 and k = 6 both give 2, by
        // integer division.
        const std::size_t region = (k + 1) / 2 - 1;
        if (k > children) {
            position->RemoveParameter(k);
            // Odd indices hold the region groups; the feature lists at even ones have no dragger
            // to remove.
            if (k % 2 == 1) {
                RemoveRectDraggerPrimitive(HeightDragger(region));
            }
        } else if (k % 2 == 1) {
            EnsureRegion(position, k, "Height" + std::to_string(region + 1) + " Region", height_regions_[region],
                         HeightDragger(region));
        } else if (!position->IsParameterIndexExisted(k)) {
            position->AddParameter(ModeList("Height" + std::to_string(region + 1) + " Feature", height_modes_[region]),
                                   k);
        }
    }
}

// Works from the group's own check mark and keeps base_region_ and base_mode_ while the group is
// empty, so switching it on again restores both.
void AdvancedHeightTool::UpdateBaseHeight() {
    const auto base = GroupOf(GetInputParameterByIndex(BaseHeightInput));
    if (!base) {
        return;
    }
    if (!base->IsChecked()) {
        base->ClearAllParameters();
        RemoveRectDraggerPrimitive(BaseDragger);
        return;
    }
    base->SetCollapsed(false);
    EnsureRegion(base, 0, "Base Height Region", base_region_, BaseDragger);
    if (!base->IsParameterIndexExisted(1)) {
        base->AddParameter(ModeList("Base Height Feature", base_mode_), 1);
    }
}

// The two groups exist as inputs only while the master is on. They go through three stages on
// separate updates: the unchecked switch is made, the user checks it, and the display option is
// added.
void AdvancedHeightTool::UpdateProfileGroups() {
    auto& inputs = GetInputParameters();
    struct ProfileGroupEntry {
        std::uint32_t input;
        // A reference to the member flag, so setting it on the entry changes difference_made_ or
        // correction_made_ itself.
        bool& made;
        const char* name;
        const char* display;
        bool shown;
    };
    ProfileGroupEntry entries[2] = {
        {DifferenceInput, difference_made_, "Difference Profile", "Display Difference Profile", display_difference_},
        {CorrectionInput, correction_made_, "Correction Profile", "Display Correction Profile", display_correction_}};
    for (auto& entry : entries) {
        if (!master_enabled_) {
            if (entry.made) {
                // Only a group made by this instance is erased. One that came with a restored job
                // stays until the master is switched on and replaces it.
                inputs.erase(entry.input);
                entry.made = false;
            }
            continue;
        }
        if (!entry.made) {
            // Whatever a restored job held under the index gives way.
            inputs[entry.input] = SwitchGroup(entry.name, false);
            entry.made = true;
            // The new switch is unchecked, so there is nothing to fill before the next update.
            continue;
        }
        const auto group = GroupOf(GetInputParameterByIndex(entry.input));
        if (!group) {
            continue;
        }
        if (!group->IsChecked()) {
            group->ClearAllParameters();
            continue;
        }
        group->SetCollapsed(false);
        if (!group->IsParameterIndexExisted(0)) {
            group->AddParameter(MakeBool(entry.display, entry.shown), 0);
        }
    }
}

// Assembles the parameters from the current dragger positions and the cached choices. As a side
// effect it refreshes the cached rectangles, which later seed regions that are made again.
AdvancedHeightProcess::AdvanceHeightParam AdvancedHeightTool::BuildParam() {
    // A region whose dragger is missing gives no result; it never throws on
    // the job's thread.
    const auto regionOf = [this](std::uint32_t dragger, Rect& cached) {
        if (!IsRectDraggerExisted(dragger)) {
            return false;
        }
        // Reached only when the dragger exists, so a missing one leaves the last known rectangle
        // untouched.
        cached = RectOf(GetRectDraggerValidRect(dragger));
        return true;
    };
    AdvancedHeightProcess::AdvanceHeightParam param;
    param.z_correction = master_enabled_;
    // The switch is tested first, so a correction that is off neither needs its dragger nor
    // changes the cached region.
    param.x_correction = x_correction_ && regionOf(EdgeDragger, edge_region_);
    param.edge_region = edge_region_;
    param.edge_rising = edge_direction_ == 0;
    param.left_to_right = count_direction_ == 0;
    param.edge_index = edge_index_;
    param.line_region_count = line_region_count_;
    if (reference_line_) {
        const std::size_t count = line_region_count_ == 2 ? 2 : 1;
        bool whole = true;
        for (std::size_t i = 0; i < count; ++i) {
            // regionOf stands on the left of the && so that it runs for the second region even
            // when the first has failed; the other way round its rectangle would not be refreshed.
            whole = regionOf(Line1Dragger + static_cast<std::uint32_t>(i), line_regions_[i]) && whole;
            param.line_regions.push_back(line_regions_[i]);
        }
        // All or nothing: with two regions chosen, a line through just one of them would be a
        // different reference, so one missing dragger disables the line.
        param.line_regions_enabled = whole;
        if (!whole) {
            param.line_regions.clear();
        }
    }
    param.base_enabled = base_height_ && regionOf(BaseDragger, base_region_);
    param.base_mode = static_cast<std::int32_t>(ModeCode(base_mode_));
    param.base_region = base_region_;
    for (std::size_t j = 0; j < static_cast<std::size_t>(region_count_); ++j) {
        auto& entry = param.height_regions[j];
        entry.enabled = regionOf(HeightDragger(j), height_regions_[j]);
        // The members hold list keys, the process expects its own codes; the conversion happens
        // here and for the base mode above.
        entry.mode = ModeCode(height_modes_[j]);
        entry.region = height_regions_[j];
    }
    return param;
}

void AdvancedHeightTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    param_ = BuildParam();
    process_->SetAdvancedHeightParam(param_);
}

void AdvancedHeightTool::UpdateToolsConfluence() {
    auto& manager = utility::Module<ToolParameterShareManager>::Instance();
    // The key must point to a std::string and the slot to a ProfileData pointer, because both are
    // cast without a check. For an unknown text the slot is left unwritten. The lambda holds a
    // plain pointer to the tool and must not be called after the tool is gone.
    auto provider = [this](void* key, void* slot) {
        if (key == nullptr || slot == nullptr) {
            return;
        }
        const auto& text = *static_cast<const std::string*>(key);
        if (text == g_aligned_str || text == g_difference_str) {
            *static_cast<scan::ProfileData**>(slot) = ProvideProfile(text);
        }
    };
    const std::string name = GetShowName().empty() ? GetName() : GetShowName();
    manager.RegisterParameter(GetRunTimeGuid(), name + localization::HString("/Aligned Profile").GetValue(),
                              GetInputParameterByIndex(CorrectionShareInput), provider);
    manager.RegisterParameter(GetRunTimeGuid(), name + localization::HString("/Difference Profile").GetValue(),
                              GetInputParameterByIndex(DifferenceShareInput), provider);
}

// The pointer refers to storage the tool owns and overwrites with the next measurement, so a
// caller must not free it or rely on its contents beyond the current frame.
scan::ProfileData* AdvancedHeightTool::ProvideProfile(const std::string& key) const {
    if (!profile_available_ || !frame_measured_) {
        return nullptr;
    }
    if (key == g_aligned_str) {
        return corrected_.get();
    }
    if (key == g_difference_str) {
        // The corrected profile may exist without a difference, so the flag of the pair decides
        // here.
        return difference_->first ? &difference_->second : nullptr;
    }
    return nullptr;
}

void AdvancedHeightTool::WriteOutput(std::uint32_t index, double value) {
    // A value that is no number is no measurement; one too large for the
    // outputs is marked by the post-processing.
    if (!std::isfinite(value)) {
        edge::Write(outputs_[index], kNone, 1);
        return;
    }
    edge::Write(outputs_[index], value, 0);
}

std::int32_t AdvancedHeightTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Outputs are invalidated before any of the early returns below, so a frame that is not
    // measured cannot show the values of the one before.
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
    // Withdraws the offered profiles for the same reason; ProvideProfile answers null until this
    // frame has been measured.
    frame_measured_ = false;
    // A failed anchoring leaves the process with the regions it had.
    if (status != kStatusAnchoringFailed && IsAnchoringValid()) {
        param_ = BuildParam();
        process_->SetAdvancedHeightParam(param_);
    }
    if (status == kStatusAnchoringFailed || profiles.size() != 1 || !profiles.front() ||
        GetDataSource() == DataSourceTopAndBottom) {
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!IsUniformGrid(profile)) {
        // Also blocks a new save in UpdateMaster until a uniform profile arrives. A request
        // already pending is kept and served by that later frame.
        profile_available_ = false;
        return kStatusNotUniform;
    }
    resolution_ = profile.resolution;
    profile_available_ = true;
    // Done before the measurement, so this same frame is already compared with the master it has
    // just taught. The request is cleared before writing: a failed write is not tried again on the
    // next frame.
    if (save_requested_) {
        save_requested_ = false;
        // Only a master that reached the disk is taught.
        if (AdvancedHeightMasters::Write(current_slot_, profile)) {
            InstallMaster(AdvancedHeightMasters::Get(current_slot_)->profile);
        }
    }
    AdvancedHeightProcess::AdvanceHeightResult result;
    // The pair outlives the frame, so its flag must not carry over from the last one; after a
    // failed measurement it is cleared once more.
    difference_->first = false;
    frame_measured_ = process_->Compute1(profile, result, *difference_, *corrected_);
    if (!frame_measured_) {
        difference_->first = false;
    }
    // Runs after a failed measurement too, so the points for the display follow the flags of this
    // result.
    KeepResults(result);
    return status;
}

// Relies on Vek having invalidated the outputs beforehand: most branches write just the values
// that are present and leave the others as they are.
void AdvancedHeightTool::KeepResults(const AdvancedHeightProcess::AdvanceHeightResult& result) {
    master_used_ = result.master_present;
    const bool edgeValid = result.x_correction_used && result.edge_found;
    if (edgeValid) {
        // Measured edge minus master edge: an edge at 12.5 against 12.0 in the master gives a
        // correction of 0.5.
        WriteOutput(CorrectionX, result.edge_x - result.master_edge_x);
    } else {
        // No shift was applied: the correction reads 0, not valid.
        edge::Write(outputs_[CorrectionX], 0.0, 1);
    }
    edge_point_ = edgeValid ? Point{result.edge_x, result.edge_z} : Point{kNone, kNone};
    master_edge_x_ = result.x_correction_used ? result.master_edge_x : kNone;
    const double line1X = std::get<0>(line_regions_[0]);
    const double halfWidth = std::get<2>(line_regions_[0]) / 2.0;
    // Follows the measured profile by the edge shift, or stays put when no edge was found.
    const double shiftedX = line1X + (edgeValid ? result.edge_x - result.master_edge_x : 0.0);
    if (result.master_line_used && result.line_valid) {
        // Difference of the two intercepts, thus the offset of the lines at x = 0. The angle below
        // is taken from the slopes separately: 0.1 against 0 gives about 5.71 degrees.
        WriteOutput(CorrectionZ, result.line_b - result.master_b);
        WriteOutput(CorrectionAngle,
                    (std::atan(result.line_k) - std::atan(result.master_k)) * kHeightDegreesPerRadian);
        // One point on each line at the middle of the first region, shifted for the measured line
        // and unshifted for the master. With x = 10, width 4 and a shift of 0.5, ax is 12.5 and bx
        // is 12.
        const double ax = shiftedX + halfWidth;
        const double bx = line1X + halfWidth;
        line_a_ = {ax, result.line_k * ax + result.line_b};
        line_b_point_ = {bx, result.master_k * bx + result.master_b};
    } else {
        line_a_ = line_b_point_ = {kNone, kNone};
    }
    line_k_ = result.line_valid ? result.line_k : kNone;
    line_b_ = result.line_valid ? result.line_b : kNone;
    if (result.max_difference_valid) {
        WriteOutput(MaxDifference, result.max_height_difference);
        WriteOutput(MaxDifferenceX, result.max_difference_x);
        WriteOutput(MaxDifferenceZ, result.max_difference_z);
        difference_point_ = {result.max_difference_x, result.max_difference_z};
    } else {
        difference_point_ = {kNone, kNone};
    }
    if (result.base_outline_transformed) {
        base_outline_ = {true, true, result.base_outline};
    }
    if (result.base_valid) {
        WriteOutput(BaseHeight, result.base_height);
        base_point_ = {result.base_x, result.base_z};
    } else {
        base_point_ = {kNone, kNone};
    }
    if (result.transform_valid) {
        // Matches the outlines to the current number of regions; added entries start as not known.
        region_outlines_.resize(static_cast<std::size_t>(region_count_));
        for (std::size_t j = 0; j < region_outlines_.size() && j < result.region_outlines.size(); ++j) {
            if (result.region_outlines[j].transformed) {
                region_outlines_[j] = {true, true, result.region_outlines[j].region};
            } else {
                // The last corners are kept, but marked as not belonging to a moved region.
                region_outlines_[j].moved = false;
            }
        }
    }
    const double k = line_k_;
    for (std::size_t i = 0; i < kRegionCount; ++i) {
        // The size is checked first because the result may hold fewer heights than there are
        // region slots.
        const bool found = i < result.heights.size() && result.heights[i].valid;
        if (!found) {
            height_points_[i] = foot_points_[i] = {kNone, kNone};
            continue;
        }
        const auto& height = result.heights[i];
        WriteOutput(static_cast<std::uint32_t>(Height1 + i), height.height);
        height_points_[i] = {height.x, height.z};
        const auto [xb, zb] = base_point_;
        if (std::isfinite(k)) {
            // Foot of the perpendicular from the height point to the line through the base point
            // that runs parallel to the reference line. With k = 1, the base at (0, 0) and the
            // height at (0, 2), xf is (0 + 2) / 2 = 1 and the foot is (1, 1). Without a base point
            // the NaN carries through to the foot.
            const double xf = (height.x + (k * xb - zb + height.z) * k) / (k * k + 1.0);
            foot_points_[i] = {xf, (zb - k * xb) + k * xf};
        } else {
            // Without a reference line the base is level, so the foot lies straight below or above
            // the height point, as the formula gives for k = 0.
            foot_points_[i] = {height.x, zb};
        }
    }
}

}  // namespace Quorvane::tools
