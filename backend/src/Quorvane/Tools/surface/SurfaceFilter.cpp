/*
 * Runs a chain of filters over a tool's input cloud and offers the result to later tools. Settings
 * live in member arrays with one slot per filter: CacheParamers reads them from the input
 * parameters, UpdateParams rebuilds the parameter tree from them, and FillFilterInput copies them
 * into the record that Vek hands to the filter routine. Boxes pass through cube draggers, so a box
 * counts only when its switch is on and its dragger exists. Vek publishes a new cloud with its
 * packed bytes, and a getter registered in UpdateToolsConfluence serves that pair until the tool
 * unregisters it.
 */
#include "Quorvane/Tools/surface/SurfaceFilter.h"

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/StreamCloudHeights.h"
#include "Quorvane/Tools/surface/SurfaceEdgeDetection.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/runtime/StringUtility.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Quorvane::tools {

namespace {

using parameter::GroupParameter;

// Tag put on the "Use Region" group, the same parameter that UpdateToolsConfluence later registers
// as the cloud offer.
constexpr std::uint64_t kFilterCloudTag = 65536;
// Child positions inside the "Use Region" group: the region type list at 0 and the box at 1.
// UpdateCropRegion and CacheCropRegion find the children by these numbers.
constexpr std::uint32_t kRegionTypeChild = 0;
constexpr std::uint32_t kRegionChild = 1;
// Position of the "Use Reference Region" group inside a RelativeThreshold filter group. It must
// equal the index ChildrenOf gives that child, or RefreshReference looks up the wrong parameter.
constexpr std::uint32_t kReferenceGroupChild = 1;

// Callers test the result for null before using it as a group.
std::shared_ptr<GroupParameter> FilterGroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(parameter);
}

std::shared_ptr<parameter::Int32ListOneActiveValueParameter> FilterTypeList(std::int32_t active) {
    // The number is the key stored in filter_types_, while the order here is the order of the list
    // items. The two are independent: "Binarize" has key 9 and stands before "Equalize" with key
    // 8, so items can be moved without changing stored settings, but keys cannot be renumbered.
    static const SurfaceEdgeDetection::Items kTypes{{1, "Mean"},
                                                    {2, "Open"},
                                                    {3, "Close"},
                                                    {4, "Erode"},
                                                    {5, "Dilate"},
                                                    {6, "MorphGradient"},
                                                    {7, "Negative"},
                                                    {9, "Binarize"},
                                                    {8, "Equalize"},
                                                    {10, "Percentile"},
                                                    {11, "RelativeThreshold"},
                                                    {12, "CropOnly"},
                                                    {13, "MaskWithInput"}};
    return SurfaceEdgeDetection::MakeList("Filter Type", kTypes, active, false);
}

std::shared_ptr<parameter::Int32ListOneActiveValueParameter> RegionTypeList(std::int32_t active) {
    return SurfaceEdgeDetection::MakeList("Region Type", {{0, "Rectangle"}}, active, false);
}

// The crop box is checked for 7 values and a reference box for 6, because the crop box carries one
// more value, at index 6.
bool HasBox(const std::shared_ptr<GroupParameter>& group, std::uint32_t values) {
    return SurfaceParameters::HasBoxValues(group, values);
}

}  // namespace

SurfaceFilter::SurfaceFilter(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Filter tool");
    SetShowNameIdentify("Surface Filter tool");
    // Each slot gets a type here, also those beyond the current filter count, so a filter added
    // later starts with a defined type.
    filter_types_.fill(CloudFilterTool::Mean);
    filtered_cloud_ = std::make_shared<scan::ScanPointCloudMesh>();
    // Crop and reference boxes start from the same middle part of the measuring area, so a region
    // switched on for the first time has a box to show.
    const auto box = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    crop_region_ = box;
    for (auto& [enabled, reference] : reference_regions_) {
        enabled = false;
        // Takes six of the box's values; the seventh is kept for the crop region alone.
        reference = {box[0], box[1], box[2], box[3], box[4], box[5]};
    }
}

SurfaceFilter::~SurfaceFilter() {
    Unregister();
}

// Can be called repeatedly: the GUID is emptied at the end, so a second call, such as the
// destructor's after PreToolDestory, does nothing.
void SurfaceFilter::Unregister() {
    // The getter reads this tool: it never outlives it.
    if (!registered_guid_.empty() && ToolParameterShareManager::IsStartedUp() &&
        !ToolParameterShareManager::IsDestroyed()) {
        ToolParameterShareManager::Instance().UnRegisterParameter(registered_guid_);
    }
    // Cleared even when the share manager is not running, since there is then no registration left
    // to remove.
    registered_guid_.clear();
}

void SurfaceFilter::PreToolDestory() {
    // The getter goes first, so it can no longer be called on this tool while the base class tears
    // down.
    Unregister();
    CommonPointCloudTool::PreToolDestory();
}

void SurfaceFilter::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    // The new key is the number of inputs so far. The base class must therefore leave exactly one
    // entry, at key 0, for the four adds to land on 1, 2, 3 and 4 as kUseRegionInput through
    // kFirstFilterInput expect. Reordering the adds breaks those constants.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    auto region = surface_parameters::MakeGroup("Use Region", true, false, false);
    region->SetTag(kFilterCloudTag);
    region->AddParameter(RegionTypeList(region_type_), kRegionTypeChild);
    add(region);
    add(SurfaceEdgeDetection::MakeList("Kernel Units", {{0, "mm"}, {1, "Pts"}}, kernel_unit_, false));
    SurfaceEdgeDetection::Items counts;
    // Offers 1 to kMostFilters as choices; key and label are the same number, so the key read back
    // is the count itself.
    for (std::uint32_t n = 1; n <= kMostFilters; ++n) {
        counts.emplace_back(static_cast<std::int32_t>(n), utility::Convert::ConvertIntToString(n));
    }
    add(SurfaceEdgeDetection::MakeList("Filter Num", counts, filter_count_, false));
    auto first = MakeFilterGroup(0);
    // The first group starts as a median filter's; the first UpdateParams
    // gives it the children of its type.
    first->AddParameter(
        SurfaceEdgeDetection::MakeList("Level Type", {{1, "High"}, {0, "Low"}}, level_types_[0], false), 1);
    // The constructor set the wanted type to Mean, so this record differs from it. The mismatch
    // makes UpdateParams replace the children, and until then keeps CacheParamers from reading the
    // level list as a kernel size.
    built_filter_types_[0] = CloudFilterTool::Median;
    add(first);
    processing_time_ = ResultValues::AddOutput(*this, 0, "Processing Time", true);
}

// Names count from one, so slot 0 becomes "Filter 1". Only the type list is added, at child 0; the
// caller adds the type's own settings from child 1 on.
std::shared_ptr<GroupParameter> SurfaceFilter::MakeFilterGroup(std::size_t i) {
    auto group = ToolReferenceChoice::MakeNamed<GroupParameter>(
        "Filter " + utility::Convert::ConvertIntToString(static_cast<std::uint32_t>(i + 1)));
    group->AddParameter(FilterTypeList(filter_types_[i]), 0);
    return group;
}

// The one table that ties a filter type to its parameters: AddChildren builds from it and
// ReadChildren reads back through it, so the two cannot disagree on positions. The setting is an
// untyped pointer into this tool's arrays and must match the kind: float for Float, std::uint8_t
// for Level and Symmetry, bool for Bool and ReferenceGroup. Indexes start at 1, as child 0 is the
// type list, and must not pass 3, the last child UpdateParams removes.
std::vector<SurfaceFilter::Child> SurfaceFilter::ChildrenOf(std::uint8_t type, std::size_t i) {
    using Kind = Child::Kind;
    switch (type) {
        case CloudFilterTool::Median:
            return {{Kind::Level, 1, "Level Type", &level_types_[i]}};
        case CloudFilterTool::Mean:
            return {{Kind::Float, 1, "Kernel Size", &mean_kernel_[i]}};
        case CloudFilterTool::Open:
            return {{Kind::Float, 1, "Kernel Size", &open_kernel_[i]}};
        case CloudFilterTool::Close:
            return {{Kind::Float, 1, "Kernel Size", &close_kernel_[i]}};
        case CloudFilterTool::Erode:
            return {{Kind::Symmetry, 1, "Symmetry", &erode_symmetry_[i]},
                    {Kind::Float, 2, "Kernel Size", &erode_kernel_[i]}};
        case CloudFilterTool::Dilate:
            return {{Kind::Symmetry, 1, "Symmetry", &dilate_symmetry_[i]},
                    {Kind::Float, 2, "Kernel Size", &dilate_kernel_[i]}};
        case CloudFilterTool::MorphGradient:
            return {{Kind::Symmetry, 1, "Symmetry", &gradient_symmetry_[i]},
                    {Kind::Float, 2, "Kernel Size", &gradient_kernel_[i]}};
        case CloudFilterTool::Negative:
            return {{Kind::Bool, 1, "Use Nulls", &use_nulls_[i]}};
        case CloudFilterTool::Binarize:
            return {{Kind::Float, 1, "Binarize Threshold", &binarize_threshold_[i]}};
        case CloudFilterTool::Percentile:
            return {{Kind::Float, 1, "High Percentile", &high_percentile_[i]},
                    {Kind::Float, 2, "Low Percentile", &low_percentile_[i]}};
        case CloudFilterTool::RelativeThreshold:
            return {{Kind::ReferenceGroup, 1, "Use Reference Region", &reference_regions_[i].first},
                    {Kind::Float, 2, "High Percentile", &relative_high_[i]},
                    {Kind::Float, 3, "Low Percentile", &relative_low_[i]}};
        // Types without a case here have no settings, so their group holds just the type list.
        default:
            return {};
    }
}

// Expects the group to hold no children of another type; UpdateParams removes those before calling
// this for an existing group.
void SurfaceFilter::AddChildren(GroupParameter& group, std::size_t i) {
    using Kind = Child::Kind;
    for (const Child& child : ChildrenOf(filter_types_[i], i)) {
        switch (child.kind) {
            case Kind::Level:
                group.AddParameter(
                    SurfaceEdgeDetection::MakeList("Level Type", {{1, "High"}, {0, "Low"}},
                                                   *static_cast<std::uint8_t*>(child.setting), false),
                    child.index);
                break;
            case Kind::Float:
                group.AddParameter(
                    SurfaceParameters::MakeFloat(child.name, *static_cast<float*>(child.setting), ""),
                    child.index);
                break;
            case Kind::Symmetry:
                group.AddParameter(SurfaceEdgeDetection::MakeList(
                                       child.name, {{2, "Symmetrical"}, {0, "Horizontal"}, {1, "Vertical"}},
                                       *static_cast<std::uint8_t*>(child.setting), false),
                                   child.index);
                break;
            case Kind::Bool: {
                auto flag = ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>(child.name);
                flag->Value() = false;
                group.AddParameter(flag, child.index);
                break;
            }
            case Kind::ReferenceGroup:
                group.AddParameter(surface_parameters::MakeGroup(child.name, true, false, false),
                                   child.index);
                // Must follow the AddParameter above, because RefreshReference finds the reference
                // group by its position in this filter group. It puts the box back when the switch
                // was already on.
                RefreshReference(group, i);
                break;
        }
    }
}

// Reads by the type in filter_types_, so the group must have been built for that same type.
// CacheParamers checks this before calling.
void SurfaceFilter::ReadChildren(const GroupParameter& group, std::size_t i) {
    using Kind = Child::Kind;
    for (const Child& child : ChildrenOf(filter_types_[i], i)) {
        const auto parameter = group.GetParameter(child.index);
        switch (child.kind) {
            case Kind::Level:
            case Kind::Symmetry:
                SurfaceParameters::ReadKey(parameter, *static_cast<std::uint8_t*>(child.setting));
                break;
            case Kind::Float:
                SurfaceParameters::ReadFloat(parameter, *static_cast<float*>(child.setting));
                break;
            case Kind::Bool:
                surface_parameters::ReadBool(parameter, *static_cast<bool*>(child.setting));
                break;
            case Kind::ReferenceGroup: {
                const auto reference = FilterGroupOf(parameter);
                if (!reference) {
                    break;
                }
                // The switch is read before the box. Just after it is turned on, the group may
                // hold no box yet; RefreshReference adds one from the stored values.
                reference_regions_[i].first = surface_parameters::Checked(reference);
                const auto region = FilterGroupOf(reference->GetParameter(0));
                // Dragger 1 belongs to the crop region, so the filters' draggers start at 2: the
                // third filter, i = 2, uses dragger 4. The same formula appears in
                // RefreshReference and ReadBoxes and has to stay equal in all three.
                const auto dragger = static_cast<std::uint32_t>(i + 2);
                if (HasBox(region, 6)) {
                    AddOrUpdateCubeDraggerPrimitive(
                        dragger, SurfaceParameters::ShownName(*region), region->GetParameter(0),
                        region->GetParameter(1), region->GetParameter(2), region->GetParameter(3),
                        region->GetParameter(4), region->GetParameter(5), nullptr);
                }
                if (IsCubeDraggerExisted(dragger)) {
                    EnableCubeDragger(dragger, true);
                }
                break;
            }
        }
    }
}

// Brings the reference group in line with its switch. Off empties it, on with a box leaves it
// alone, and on without a box creates one from the stored values and binds a dragger to it.
void SurfaceFilter::RefreshReference(GroupParameter& filter, std::size_t i) {
    const auto reference = FilterGroupOf(filter.GetParameter(kReferenceGroupChild));
    if (!reference) {
        return;
    }
    if (!reference_regions_[i].first) {
        // Only the parameters go; the box values stay in reference_regions_, so switching on again
        // brings back the last box.
        reference->ClearAllParameters();
        return;
    }
    // An existing box is kept, as building it anew would replace the parameters the dragger is
    // bound to.
    if (reference->IsParameterIndexExisted(0)) {
        return;
    }
    const auto& box = reference_regions_[i].second;
    auto region = PointCloudParameterUtility::CreateInteractionAreaParameter(
        false, false, true, std::get<0>(box), std::get<1>(box), std::get<2>(box), std::get<3>(box),
        std::get<4>(box), std::get<5>(box));
    reference->AddParameter(region, 0);
    const auto dragger = static_cast<std::uint32_t>(i + 2);
    AddOrUpdateCubeDraggerPrimitive(dragger, SurfaceParameters::ShownName(*region), region->GetParameter(0),
                                    region->GetParameter(1), region->GetParameter(2), region->GetParameter(3),
                                    region->GetParameter(4), region->GetParameter(5), nullptr);
    if (IsCubeDraggerExisted(dragger)) {
        // Takes the box back from the dragger, so the stored values match what the dragger reports
        // rather than what was asked for.
        const auto stored = GetCubeDraggerValidRectWithoutAngle(dragger);
        reference_regions_[i].second = {stored[0], stored[1], stored[2], stored[3], stored[4], stored[5]};
        EnableCubeDragger(dragger, true);
    }
}

// Makes the input map match the settings: a missing filter group is built, one with a changed type
// gets new children, and surplus groups are removed. The values sit in the member arrays, so a
// group that is removed and later built again shows its former numeric settings.
void SurfaceFilter::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    UpdateCropRegion();
    auto& inputs = GetInputParameters();
    for (std::size_t i = 0; i < static_cast<std::size_t>(filter_count_); ++i) {
        const auto index = static_cast<std::uint32_t>(i) + kFirstFilterInput;
        const auto existing = FilterGroupOf(ToolReferenceChoice::At(inputs, index));
        if (!existing) {
            auto group = MakeFilterGroup(i);
            built_filter_types_[i] = filter_types_[i];
            AddChildren(*group, i);
            inputs[index] = group;
        } else if (filter_types_[i] != built_filter_types_[i]) {
            // Child 0, the type list the user has just changed, is kept. Children 1 to 3 cover the
            // largest set, that of RelativeThreshold.
            for (std::uint32_t child = 1; child <= 3; ++child) {
                existing->RemoveParameter(child);
            }
            built_filter_types_[i] = filter_types_[i];
            AddChildren(*existing, i);
        } else if (filter_types_[i] == CloudFilterTool::RelativeThreshold) {
            // The type is unchanged here, but the reference switch may have been flipped, which
            // adds or removes the box.
            RefreshReference(*existing, i);
        }
    }
    // Removes every input from the first unused filter on. With 2 filters the bound is 2 + 4 = 6,
    // so keys 4 and 5 stay and 6 upward go. Nothing but filter groups may therefore be stored at
    // or above kFirstFilterInput.
    for (auto it = inputs.lower_bound(static_cast<std::uint32_t>(filter_count_) + kFirstFilterInput);
         it != inputs.end();) {
        it = inputs.erase(it);
    }
}

void SurfaceFilter::UpdateCropRegion() {
    const auto group = FilterGroupOf(ToolReferenceChoice::At(GetInputParameters(), kUseRegionInput));
    if (!group) {
        return;
    }
    if (!use_region_) {
        // Drops the region type list along with the box, which is why both are checked and added
        // again below. The box values remain in crop_region_.
        group->ClearAllParameters();
        return;
    }
    group->SetCollapsed(false);
    if (!group->IsParameterIndexExisted(kRegionTypeChild)) {
        group->AddParameter(RegionTypeList(region_type_), kRegionTypeChild);
    }
    if (!group->IsParameterIndexExisted(kRegionChild)) {
        const auto& box = crop_region_;
        auto region = PointCloudParameterUtility::CreateInteractionAreaParameter(
            false, false, true, box[0], box[1], box[2], box[3], box[4], box[5], box[6]);
        group->AddParameter(region, kRegionChild);
        // Runs after the box is in the group, since it looks the box up there to bind the dragger.
        CacheCropRegion();
    }
}

// Binds the crop dragger to the seven box parameters, then reads the box back from it, so
// crop_region_ holds the dragger's values.
void SurfaceFilter::CacheCropRegion() {
    const auto group = FilterGroupOf(ToolReferenceChoice::At(GetInputParameters(), kUseRegionInput));
    const auto region = group ? FilterGroupOf(group->GetParameter(kRegionChild)) : nullptr;
    if (HasBox(region, 7)) {
        AddOrUpdateCubeDraggerPrimitive(
            kCropDragger, SurfaceParameters::ShownName(*region), region->GetParameter(0),
            region->GetParameter(1), region->GetParameter(2), region->GetParameter(3),
            region->GetParameter(4), region->GetParameter(5), region->GetParameter(6));
    } else if (region || (group && group->IsParameterIndexExisted(kRegionChild))) {
        // Reached when the region child is present but is not a group with seven values; no
        // dragger is then created or updated from it.
        spdlog::warn("surface filter tool {}: its crop region makes no box", GetRunTimeGuid());
    }
    if (IsCubeDraggerExisted(kCropDragger)) {
        crop_region_ = GetCubeDraggerValidRect(kCropDragger);
        EnableCubeDragger(kCropDragger, true);
    }
}

void SurfaceFilter::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    if (const auto group = FilterGroupOf(ToolReferenceChoice::At(inputs, kUseRegionInput))) {
        use_region_ = surface_parameters::Checked(group);
        SurfaceParameters::ReadKey(group->GetParameter(kRegionTypeChild), region_type_);
        CacheCropRegion();
    }
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kKernelUnitsInput), kernel_unit_);
    // Read into a wider local first, so an out-of-range number can be seen and reported before it
    // is used. The upper limit matters because the count bounds loops over arrays of kMostFilters
    // entries.
    std::int32_t count = filter_count_;
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, kFilterNumInput), count);
    // 0 runs no filter; below 0 the rebuild would remove "Filter Num" itself.
    filter_count_ = std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(kMostFilters));
    if (count != filter_count_) {
        spdlog::warn("surface filter tool {}: {} filters taken as {}", GetRunTimeGuid(), count,
                     filter_count_);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(filter_count_); ++i) {
        const auto group =
            FilterGroupOf(ToolReferenceChoice::At(inputs, static_cast<std::uint32_t>(i) + kFirstFilterInput));
        if (!group || !group->GetParameter(0)) {
            continue;
        }
        // The type comes first because it decides how the other children are read. After a change
        // from Mean to Erode, child 1 is still a kernel size where Erode expects a symmetry, so
        // the children are skipped until UpdateParams has rebuilt them.
        SurfaceParameters::ReadKey(group->GetParameter(0), filter_types_[i]);
        // A group still holding another type's children is read at its next rebuild.
        if (built_filter_types_[i] == filter_types_[i]) {
            ReadChildren(*group, i);
        }
    }
    // Comes after all settings are read, since it copies them into the record.
    FillFilterInput();
    // Fetched again from output 0, so Vek writes to the parameter the tool holds now.
    processing_time_ = ResultValues::OutputValue(*this, 0);
}

// Refreshes the stored boxes from the draggers and notes which are usable. Without its dragger a
// box keeps its last values but is marked not ready.
void SurfaceFilter::ReadBoxes() {
    crop_ready_ = use_region_ && IsCubeDraggerExisted(kCropDragger);
    if (crop_ready_) {
        crop_region_ = GetCubeDraggerValidRect(kCropDragger);
    }
    // Covers all slots, not just the active filters, because FillFilterInput copies whole arrays.
    for (std::size_t i = 0; i < kMostFilters; ++i) {
        const auto dragger = static_cast<std::uint32_t>(i + 2);
        reference_ready_[i] = reference_regions_[i].first && IsCubeDraggerExisted(dragger);
        if (reference_ready_[i]) {
            const auto box = GetCubeDraggerValidRectWithoutAngle(dragger);
            reference_regions_[i].second = {box[0], box[1], box[2], box[3], box[4], box[5]};
        }
    }
}

// The filter routine gets its settings from this record alone, so a member change has no effect on
// a run until it is copied here. Vek and PostConfluenceProcess pass false to keep the measuring
// area from the last settings read.
void SurfaceFilter::FillFilterInput(bool readArea) {
    ReadBoxes();
    auto& record = filter_input_;
    record.stepCount = filter_count_;
    // The list key is translated: 0 ("mm") becomes 2 and 1 ("Pts") becomes 1. Another key leaves
    // the record's previous unit in place.
    if (kernel_unit_ <= 1) {
        record.kernelUnits = kernel_unit_ == 0 ? 2 : 1;
    }
    // Uses the ready flag instead of the user's switch, so a region without a dragger does not
    // crop.
    record.useRegion = crop_ready_;
    record.region = {crop_region_[0], crop_region_[1], crop_region_[2], crop_region_[3],
                     crop_region_[4], crop_region_[5], crop_region_[6]};
    record.kind = filter_types_;
    record.medianLevel = level_types_;
    record.meanSize = mean_kernel_;
    record.erodeSymmetry = erode_symmetry_;
    record.dilateSymmetry = dilate_symmetry_;
    record.gradientSymmetry = gradient_symmetry_;
    record.openSize = open_kernel_;
    record.closeSize = close_kernel_;
    record.erodeSize = erode_kernel_;
    record.dilateSize = dilate_kernel_;
    record.gradientSize = gradient_kernel_;
    record.binarizeThreshold = binarize_threshold_;
    record.highPercentile = high_percentile_;
    record.lowPercentile = low_percentile_;
    for (std::size_t i = 0; i < kMostFilters; ++i) {
        record.referenceRegion[i] = {reference_ready_[i], reference_regions_[i].second};
    }
    record.relativeUpper = relative_high_;
    record.relativeLower = relative_low_;
    // The measuring area as it stood when the settings were read; the
    // equalisation starts at its third value and spans its sixth.
    if (readArea) {
        const auto area = CloudToolDrawing::ReadMeasureArea();
        record.outputRange = {area.x_from, area.x_to, area.y_from, area.y_to, area.z_from, area.z_to};
    }
}

void SurfaceFilter::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    // The boxes after a load; the measuring area stays as the settings read it.
    FillFilterInput(false);
}

void SurfaceFilter::Withdraw() {
    // Empties both the cloud and its packed form. The registration stays, so the getter still
    // answers, with null pointers.
    published_ = {};
}

// Needs a non-null cloud whose z_offset_ and z_pitch_ are already set, because the 16-bit heights
// are rebuilt here before the cloud is serialized.
void SurfaceFilter::Publish(const std::shared_ptr<scan::ScanPointCloudMesh>& cloud) {
    published_.first = cloud;
    StreamCloudHeights::Rebuild16Bit(*cloud);
    // A new string each time: a consumer holding the previous one keeps its bytes.
    published_.second = std::make_shared<std::string>();
    event::EventManager::Instance().mesh_serializer_callbacks(cloud.get(), published_.second);
}

// Filters the first input cloud and publishes the result. Without an input it leaves before the
// base class run; otherwise it filters whatever status the base returns and passes that status on.
std::int32_t SurfaceFilter::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // Last frame's time stays, but never as this frame's.
        ResultValues::NotValid(processing_time_.get());
        // Without this, later tools would go on reading the previous run's cloud.
        Withdraw();
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    // A failed anchoring is the run's status; the cloud is filtered and
    // offered all the same, as the cut and raise tools do.
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        ResultValues::NotValid(processing_time_.get());
    }
    const scan::ScanPointCloudMesh& input = *clouds.front();
    // The boxes follow anchoring and any edit since the last cache.
    FillFilterInput(false);
    const auto started = std::chrono::steady_clock::now();
    // A new cloud for each run, so a consumer still holding the last one does not see it change.
    auto filtered = std::make_shared<scan::ScanPointCloudMesh>();
    CloudFilterTool::VekFilter(input, filter_input_, *filtered);
    // Covers the filtering alone, without anchoring or publishing. The value is fractional
    // milliseconds and is rounded down when written: 12.9 is shown as 12.
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    // Whole milliseconds, as the output has always been read.
    ResultValues::Write(processing_time_.get(), std::floor(took.count()));
    // The source's height coding, so the 16-bit copy keeps every height.
    filtered->z_offset_ = input.z_offset_;
    // Offset and pitch must both be in place before Publish, which rebuilds the 16-bit heights.
    filtered->z_pitch_ = input.z_pitch_;
    filtered_cloud_ = filtered;
    Publish(filtered);
    return status;
}

void SurfaceFilter::UpdateToolsConfluence() {
    const auto region = ToolReferenceChoice::At(GetInputParameters(), kUseRegionInput);
    if (!region) {
        return;
    }
    auto& shares = ToolParameterShareManager::Instance();
    // Later tools see the offer under this name.
    region->SetName("Filter Cloud");
    region->SetShowNameIdentify("Filter Cloud");
    const std::string display = GetShowNameIdentify().empty() ? GetName() : GetShowName();
    // A different GUID means the group was replaced since the last call, so the offer under the
    // old one is removed before the new one is registered.
    if (registered_guid_ != region->GetRunTimeGuid()) {
        Unregister();
    }
    // The getter captures this tool and reads published_ when it is called, so each run's cloud is
    // seen without registering again. The result argument points to a pointer, and a null at
    // either level leaves the call without effect.
    if (shares.RegisterParameter(GetRunTimeGuid(), display, region, [this](void*, void* result) {
            if (result == nullptr) {
                return;
            }
            if (auto* out = *static_cast<PointCloudStreamResult**>(result)) {
                out->cloud = published_.first;
                out->packed = published_.second;
            }
        })) {
        // Recorded only when registration succeeds, so Unregister later names the parameter that
        // was really registered.
        registered_guid_ = region->GetRunTimeGuid();
    }
    // Gives the group its own name back whether or not registration succeeded, as it is still this
    // tool's region input.
    region->SetName("Use Region");
    region->SetShowNameIdentify("Use Region");
}

void SurfaceFilter::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    // Drops this tool's working reference only. After a run published_ shares the same cloud, so
    // later tools can still read it and its memory stays until that is replaced or withdrawn too.
    filtered_cloud_.reset();
}

}  // namespace Quorvane::tools
