/*
 * Finds a round edge in a point cloud with calipers, fits a circle and publishes centre, radius
 * and errors as outputs and as two features. UpdateParams shapes the parameter tree from the
 * members, CacheParamers reads the tree back and fills the two records that the search takes. Vek
 * brings the records up to the anchored boxes and the plane's tilt and searches, and PostVek
 * copies the results into the features. Tree and members feed each other, so a new mask count or
 * fit type reshapes the tree only at the UpdateParams that follows CacheParamers.
 */
#include "Quorvane/Tools/surface/SurfaceCircleEdge.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace Quorvane::tools {

namespace {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Int32ValueParameter;
using parameter::StringListOneActiveValueParameter;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegreesPerRadian = 57.29577951308232;
// The position is the output key, and Vek lists its values in this order. A name moved without its
// value would label the wrong number.
constexpr std::array<const char*, SurfaceCircleEdge::kOutputCount> kCircleOutputs{
    "X", "Y", "Radius", "Roundness", "Min Error", "Max Error"};
constexpr std::array<std::uint64_t, 2> kCircleTags{0x1000, 0x2000};
// Indexed by the mask count from 0 to kMostMasks, so a higher kMostMasks needs more entries here
// or UpdateAdvanced reads past the end.
constexpr std::array<const char*, 5> kMaskItems{"None", "First", "Second", "Three", "Four"};
// The levelling plane's reference. UpdateAdvanced and CacheAdvanced register it under this key,
// UpdateParams removes it and ReadPlaneTilt looks it up.
constexpr std::uint32_t kPlaneReference = 0;
constexpr std::uint64_t kPlaneSubType = 1;

using ListItems = std::vector<std::pair<std::int32_t, const char*>>;

// The key, not the position, is what ReadListKey stores and FillRecords translates. That is why
// Falling with key 1 can be added before Rising with key 0.
std::shared_ptr<Int32ListOneActiveValueParameter> MakeList(const std::string& name, const ListItems& items,
                                                           std::int32_t active) {
    auto list = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>(name);
    for (const auto& [key, text] : items) {
        list->AddListValue(key, text, text);
    }
    list->ActiveListItemByKey(active);
    return list;
}

std::shared_ptr<Int32ValueParameter> MakeInt(const std::string& name, std::int32_t value,
                                             const std::string& unit) {
    auto number = ToolReferenceChoice::MakeNamed<Int32ValueParameter>(name);
    std::get<0>(number->Value()) = value;
    number->SetUnitFlag(unit);
    return number;
}

// A new group starts unticked, so the children that hang on a tick come only with a later
// UpdateParams.
std::shared_ptr<GroupParameter> MakeGroup(const std::string& name, bool checkable, bool collapsed) {
    auto group = ToolReferenceChoice::MakeNamed<GroupParameter>(name);
    group->SetCheckable(checkable);
    group->SetChecked(false);
    group->SetCollapsed(collapsed);
    return group;
}

std::shared_ptr<GroupParameter> GroupAt(const std::shared_ptr<parameter::Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<GroupParameter>(parameter);
}

// Leaves the target alone when the parameter is absent or of another type, so a setting outlives
// the child that shows it.
template <class Target>
void ReadInt(const std::shared_ptr<parameter::Parameter>& parameter, Target& target) {
    if (const auto number = ToolReferenceChoice::TypedAs<Int32ValueParameter>(parameter)) {
        target = static_cast<Target>(std::get<0>(number->Value()));
    }
}

// A missing group, or one that cannot be ticked, counts as off.
bool Switched(const std::shared_ptr<GroupParameter>& group) {
    return group && group->IsCheckable() && group->IsChecked();
}

// Decides whether a stored tree can be loaded. The region needs its seven values whether ticked or
// not, and the five lists and the advanced group must be there. The advanced children may be
// absent, because UpdateParams clears them while that group is unticked.
bool CircleTreeIsSound(const Tool::ParameterMap& inputs, std::string& why) {
    const auto region = GroupAt(ToolReferenceChoice::At(inputs, SurfaceCircleEdge::kRegionInput));
    if (!region || !SurfaceParameters::HasBoxValues(region, 7)) {
        why = "the region group or one of its values is missing";
        return false;
    }
    for (const std::uint32_t list :
         {SurfaceCircleEdge::kEdgeSourceInput, SurfaceCircleEdge::kStepDirectionInput,
          SurfaceCircleEdge::kSearchDirectionInput, SurfaceCircleEdge::kSelectionInput,
          SurfaceCircleEdge::kMeasureTypeInput}) {
        if (!ToolReferenceChoice::TypedAs<Int32ListOneActiveValueParameter>(
                ToolReferenceChoice::At(inputs, list))) {
            why = "list " + std::to_string(list) + " is missing";
            return false;
        }
    }
    const auto advanced = GroupAt(ToolReferenceChoice::At(inputs, SurfaceCircleEdge::kAdvancedInput));
    if (!advanced) {
        why = "the advanced group is missing";
        return false;
    }
    // A mask group that is there must hold its seven values, as the region.
    if (const auto masks = GroupAt(advanced->GetParameter(SurfaceCircleEdge::kMaskChild))) {
        // Child 0 of the mask group is the count list, so the boxes start at 1. A box that is
        // absent passes; only an incomplete one is refused.
        for (std::uint32_t j = 1; j <= SurfaceCircleEdge::kMostMasks; ++j) {
            const auto mask = GroupAt(masks->GetParameter(j));
            if (mask && !SurfaceParameters::HasBoxValues(mask, 7)) {
                why = "mask region " + std::to_string(j) + " lacks one of its values";
                return false;
            }
        }
    }
    return true;
}

// An empty list's key is -1, taken like any other key.
template <class Target>
void ReadListKey(const std::shared_ptr<parameter::Parameter>& parameter, Target& target) {
    if (const auto list = ToolReferenceChoice::TypedAs<Int32ListOneActiveValueParameter>(parameter)) {
        target = static_cast<Target>(list->GetActiveItemKey().second);
    }
}

// The area holds the corner x, y and z, then the three sizes and the angle.
CloudCircleEdge::Rectangle RectangleOf(const CubeDraggerLogic::Area& area) {
    return {area[0], area[1], area[2], area[3], area[4], area[5], area[6]};
}

}  // namespace

SurfaceCircleEdge::SurfaceCircleEdge(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Surface Circle Edge tool");
    SetShowNameIdentify("Surface Circle Edge tool");
    // Until CacheParamers has read real boxes, the ring and all masks share the middle half of the
    // measuring area, and a mask added for the first time opens there.
    ring_region_ = CloudToolDrawing::ReadMeasureArea().MiddleHalf();
    mask_regions_.fill(ring_region_);
}

SurfaceCircleEdge::~SurfaceCircleEdge() = default;

bool SurfaceCircleEdge::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface circle edge tool", CircleTreeIsSound);
}

void SurfaceCircleEdge::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto area = CloudToolDrawing::ReadMeasureArea();
    // Each input takes the next free index, so the order of the calls below has to agree with the
    // input constants. One put in the middle would also shift the indexes that stored trees use.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    // In x and y the ring starts a quarter into the measuring area and spans half of it: for an
    // area from 0 to 40 it starts at 10 and is 20 wide.
    add(PointCloudParameterUtility::CreateAreaParameter(
            false, false, true, 0.75 * area.x_from + 0.25 * area.x_to, 0.75 * area.y_from + 0.25 * area.y_to,
            0.75 * area.z_from + 0.25 * area.z_to, (area.x_to - area.x_from) / 2.0,
            (area.y_to - area.y_from) / 2.0, area.z_to - area.z_from, 0.0)
            ->group);
    // This count, like the outlier fraction below, is given as a number and not taken from its
    // member; CacheParamers carries it over.
    add(MakeInt("Caliper Count", 6, ""));
    add(SurfaceParameters::MakeFloat("Caliper Length", caliper_length_, "mm"));
    add(SurfaceParameters::MakeFloat("Caliper Width", caliper_width_, "mm"));
    add(MakeList("Edge Source", {{0, "Height"}, {1, "Intensity"}}, edge_source_));
    add(MakeList("Step Direction", {{1, "Falling"}, {0, "Rising"}, {2, "RisingOrFalling"}}, step_direction_));
    add(MakeList("Edge Search Direction", {{1, "InWard"}, {0, "OutWard"}}, search_direction_));
    add(MakeList("Selection Type", {{0, "Best"}, {1, "First"}, {2, "Last"}}, selection_));
    add(SurfaceParameters::MakeFloat("Outlier Fraction", 0.0F, "%"));
    // Starts without children. UpdateParams fills the group once it is ticked.
    auto advanced = MakeGroup("Show Advanced Parameters", true, true);
    add(advanced);
    add(MakeList("Circle Measure Type", {{1, "InCircle"}, {0, "OutCircle"}}, measure_type_));
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        // Of the outputs only X starts active.
        const auto value = ResultValues::AddOutput(*this, key, kCircleOutputs[key], key == X);
        if (value && key < kCircleTags.size()) {
            value->SetTag(kCircleTags[key]);
        }
    }
    // The circle has to be feature 0 and the point feature 1, since CacheParamers fetches their
    // values by these indexes for PostVek to fill.
    auto circle = FeatureFactory::CreateFeatureFromType(Circle3DFeature::kFeatureType);
    circle->SetName("Circle_3D");
    circle->InitFeature();
    GetOutputFeatures()[0] = circle;
    auto point = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
    point->SetName("Point");
    point->InitFeature();
    GetOutputFeatures()[1] = point;
}

void SurfaceCircleEdge::UpdateParams() {
    FeaturePointCloudTool::UpdateParams();
    const auto& inputs = GetInputParameters();
    if (const auto region = GroupAt(ToolReferenceChoice::At(inputs, kRegionInput));
        region && region->IsCheckable()) {
        region->SetCollapsed(!region->IsChecked());
        for (const auto& [index, child] : region->GetParameters()) {
            if (child) {
                // The values of an unticked region stay in the tree and are only switched
                // inactive, unlike the advanced children, which are removed.
                child->SetActive(region->IsChecked());
            }
        }
    }
    const auto advanced = GroupAt(ToolReferenceChoice::At(inputs, kAdvancedInput));
    if (!advanced) {
        return;
    }
    // Unticking drops the children but not the members behind them, so the next tick rebuilds the
    // children with the last values. The plane reference goes too, because the list it was
    // registered with has just been cleared.
    if (!advanced->IsChecked()) {
        advanced->ClearAllParameters();
        if (IsFeatureReferenceExisted(kPlaneReference)) {
            RemoveFeatureReference(kPlaneReference);
        }
        // No list, no plane: the tilt ends with its reference.
        BindPlane(nullptr);
        return;
    }
    UpdateAdvanced(*advanced);
}

// Adds what is missing and leaves existing children as they are, so it can run again and again
// without losing entered values. CacheAdvanced reads the children by the same indexes, so both
// have to change together.
void SurfaceCircleEdge::UpdateAdvanced(GroupParameter& advanced) {
    advanced.SetCollapsed(false);
    // Takes a function that makes the parameter, so nothing is built for a child that already
    // exists.
    const auto addMissing = [&advanced](std::uint32_t index, const auto& make) {
        if (!advanced.IsParameterIndexExisted(index)) {
            advanced.AddParameter(make(), index);
        }
    };
    addMissing(0, [this] { return MakeInt("Angle Start", angle_start_, "°"); });
    addMissing(1, [this] { return MakeInt("Angle Span", angle_span_, "°"); });
    addMissing(2, [this] { return SurfaceParameters::MakeFloat("Path Spacing", path_spacing_, "mm"); });
    addMissing(3, [this] { return SurfaceParameters::MakeFloat("Path Width", path_width_, "mm"); });
    addMissing(
        4, [this] { return SurfaceParameters::MakeFloat("Absolute Threshold", absolute_threshold_, "mm"); });
    // A ticked value group shows its value; unticked it holds nothing.
    const auto valueGroup = [&advanced](std::uint32_t index, const std::string& name, float value) {
        const auto group = GroupAt(advanced.GetParameter(index));
        if (!advanced.IsParameterIndexExisted(index)) {
            advanced.AddParameter(MakeGroup(name, true, true), index);
            return;
        }
        if (!group) {
            return;
        }
        if (!Switched(group)) {
            group->ClearAllParameters();
            return;
        }
        group->SetCollapsed(false);
        if (!group->IsParameterIndexExisted(0)) {
            auto child = SurfaceParameters::MakeFloat(name, value, "mm");
            child->Value().second = {true, -1000.0F, 1000.0F, false};
            group->AddParameter(child, 0);
        }
    };
    valueGroup(kRelativeChild, "Relative Threshold", relative_threshold_);
    addMissing(6, [this] { return SurfaceParameters::MakeFloat("Step Smoothing", step_smoothing_, "mm"); });
    addMissing(7, [this] { return SurfaceParameters::MakeFloat("Step Width", step_width_, "mm"); });
    addMissing(8, [this] { return SurfaceParameters::MakeFloat("Max Gap", max_gap_, "mm"); });
    valueGroup(kNullFillChild, "Null Fill Value", null_fill_value_);

    // The pass that creates the group adds only the count list. The boxes come from UpdateMasks on
    // a later pass, when the group is found to exist.
    if (!advanced.IsParameterIndexExisted(kMaskChild)) {
        auto masks = MakeGroup("Mask Region", false, true);
        auto list = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>("Mask Region Num");
        for (std::int32_t key = 0; key <= static_cast<std::int32_t>(kMostMasks); ++key) {
            list->AddListValue(key, kMaskItems[key], std::string(" ") + kMaskItems[key]);
        }
        list->ActiveListItemByKey(mask_num_);
        masks->AddParameter(list, 0);
        advanced.AddParameter(masks, kMaskChild);
    } else if (const auto masks = GroupAt(advanced.GetParameter(kMaskChild))) {
        UpdateMasks(*masks);
    }

    if (!advanced.IsParameterIndexExisted(kFitChild)) {
        auto fit = MakeGroup("Fit Circle Type", false, true);
        fit->AddParameter(MakeList("Type", {{FitLsc, "LSC"}, {FitMcc, "MCC"}, {FitMzc, "MZC"}}, fit_type_),
                          0);
        advanced.AddParameter(fit, kFitChild);
    }
    // Runs also for a group made just above, so that a remembered MZC gets its second list in the
    // same pass.
    if (const auto fit = GroupAt(advanced.GetParameter(kFitChild))) {
        UpdateFitType(*fit);
    }

    if (const auto plane = advanced.GetParameter(kPlaneChild)) {
        plane->SetActive(true);
    } else {
        advanced.AddParameter(
            ToolReferenceChoice::MakeNamed<StringListOneActiveValueParameter>("Referance Plane"),
            kPlaneChild);
    }
    const auto list =
        ToolReferenceChoice::TypedAs<StringListOneActiveValueParameter>(advanced.GetParameter(kPlaneChild));
    // Registered once, on the list in the tree. The callback then rebinds the plane through
    // BindPlane when the reference reports a feature.
    if (list && !IsFeatureReferenceExisted(kPlaneReference)) {
        AddFeatureReference(kPlaneReference, list, {{PlaneFeature::kFeatureType, kPlaneSubType}},
                            [this](Feature* feature) { BindPlane(feature); });
    }
}

// Makes the boxes match mask_count_, which the last CacheMasks read from the list. Existing boxes
// are skipped so that their values stay, and a box that was removed and comes back starts from the
// values kept in mask_regions_.
void SurfaceCircleEdge::UpdateMasks(GroupParameter& masks) {
    for (std::uint32_t j = 1; j <= mask_count_; ++j) {
        if (masks.IsParameterIndexExisted(j)) {
            continue;
        }
        const auto& box = mask_regions_[j - 1];
        auto group = PointCloudParameterUtility::CreateInteractionAreaParameter(
            false, false, false, box[0], box[1], box[2], box[3], box[4], box[5], box[6]);
        const std::string name = "Mask Region" + std::to_string(j);
        group->SetName(name);
        group->SetShowNameIdentify(name);
        masks.AddParameter(group, j);
        // Mask j owns dragger j + 1, so the first mask has 2 and the fourth 5. CacheMasks and
        // RefreshRegions count on the same offset.
        AddOrUpdateCubeDraggerPrimitive(j + 1, SurfaceParameters::ShownName(*group), group->GetParameter(0),
                                        group->GetParameter(1), group->GetParameter(2),
                                        group->GetParameter(3), group->GetParameter(4),
                                        group->GetParameter(5), group->GetParameter(6));
        EnableCubeDragger(j + 1, true);
    }
    // Boxes past the count are taken out of the tree, while their last place stays in
    // mask_regions_.
    for (std::uint32_t j = kMostMasks; j > mask_count_; --j) {
        if (masks.IsParameterIndexExisted(j)) {
            masks.RemoveParameter(j);
        }
    }
}

// The choice between inner and outer circle exists only for MZC, the one fit here that has two
// circles. Its list is removed for the other types, but zone_circle_ remembers the choice.
void SurfaceCircleEdge::UpdateFitType(GroupParameter& fit) {
    if (fit_type_ == FitMzc) {
        if (!fit.IsParameterIndexExisted(1)) {
            fit.AddParameter(MakeList("Witch Circle", {{0, "inner"}, {1, "outer"}}, zone_circle_), 1);
        }
    } else if (fit.IsParameterIndexExisted(1)) {
        fit.RemoveParameter(1);
    }
}

// Copies the whole tree into members, so that Vek does not have to search it for settings.
void SurfaceCircleEdge::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    if (const auto region = GroupAt(ToolReferenceChoice::At(inputs, kRegionInput))) {
        AddOrUpdateCubeDraggerPrimitive(
            kRingDragger, SurfaceParameters::ShownName(*region), region->GetParameter(0),
            region->GetParameter(1), region->GetParameter(2), region->GetParameter(3),
            region->GetParameter(4), region->GetParameter(5), region->GetParameter(6));
    }
    // The ring is read back from the dragger and not from the children. If the region makes no
    // box, the ring stays where it last was and the tool goes on with a warning.
    if (IsCubeDraggerExisted(kRingDragger)) {
        ring_region_ = GetCubeDraggerValidRect(kRingDragger);
        EnableCubeDragger(kRingDragger, true);
    } else {
        spdlog::warn("surface circle edge tool {}: its region makes no box", GetRunTimeGuid());
    }
    ReadInt(ToolReferenceChoice::At(inputs, kCaliperCountInput), caliper_count_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kCaliperLengthInput), caliper_length_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kCaliperWidthInput), caliper_width_);
    ReadListKey(ToolReferenceChoice::At(inputs, kEdgeSourceInput), edge_source_);
    ReadListKey(ToolReferenceChoice::At(inputs, kStepDirectionInput), step_direction_);
    ReadListKey(ToolReferenceChoice::At(inputs, kSearchDirectionInput), search_direction_);
    ReadListKey(ToolReferenceChoice::At(inputs, kSelectionInput), selection_);
    SurfaceParameters::ReadFloat(ToolReferenceChoice::At(inputs, kOutlierInput), outlier_fraction_);
    const auto advanced = GroupAt(ToolReferenceChoice::At(inputs, kAdvancedInput));
    show_advanced_ = Switched(advanced);
    // Called for an unticked group as well. Its children are gone then, so the members simply keep
    // what they had.
    if (advanced) {
        CacheAdvanced(*advanced);
    }
    ReadListKey(ToolReferenceChoice::At(inputs, kMeasureTypeInput), measure_type_);
    // Has to follow the reads above, because the records are copies: a member read after this
    // point would reach the search only with the next CacheParamers.
    FillRecords();
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
    // The circle has four values, x, y, height and radius, and the point has the first three.
    // PostVek addresses them by these slots.
    circle_feature_ = ResultValues::ActiveFeatureValues(*this, 0, 4);
    point_feature_ = ResultValues::ActiveFeatureValues(*this, 1, 3);
}

void SurfaceCircleEdge::CacheAdvanced(const GroupParameter& advanced) {
    // Missing children keep their settings: unticking the group keeps them.
    ReadInt(advanced.GetParameter(0), angle_start_);
    ReadInt(advanced.GetParameter(1), angle_span_);
    SurfaceParameters::ReadFloat(advanced.GetParameter(2), path_spacing_);
    SurfaceParameters::ReadFloat(advanced.GetParameter(3), path_width_);
    SurfaceParameters::ReadFloat(advanced.GetParameter(4), absolute_threshold_);
    // Switch and number are read separately. When the group is unticked its child is gone, so the
    // threshold keeps its number while the switch turns off. The null fill group below works
    // alike.
    if (const auto relative = GroupAt(advanced.GetParameter(kRelativeChild))) {
        relative_on_ = Switched(relative);
        SurfaceParameters::ReadFloat(relative->GetParameter(0), relative_threshold_);
    }
    SurfaceParameters::ReadFloat(advanced.GetParameter(6), step_smoothing_);
    SurfaceParameters::ReadFloat(advanced.GetParameter(7), step_width_);
    SurfaceParameters::ReadFloat(advanced.GetParameter(8), max_gap_);
    if (const auto nullFill = GroupAt(advanced.GetParameter(kNullFillChild))) {
        null_fill_on_ = Switched(nullFill);
        SurfaceParameters::ReadFloat(nullFill->GetParameter(0), null_fill_value_);
    }
    if (const auto masks = GroupAt(advanced.GetParameter(kMaskChild))) {
        CacheMasks(*masks);
    }
    if (const auto fit = GroupAt(advanced.GetParameter(kFitChild))) {
        ReadListKey(fit->GetParameter(0), fit_type_);
        ReadListKey(fit->GetParameter(1), zone_circle_);
    }
    const auto list =
        ToolReferenceChoice::TypedAs<StringListOneActiveValueParameter>(advanced.GetParameter(kPlaneChild));
    // Covers a tree that already holds the list before UpdateAdvanced has registered the
    // reference. The test keeps the two places from registering it twice.
    if (list && !IsFeatureReferenceExisted(kPlaneReference)) {
        AddFeatureReference(kPlaneReference, list, {{PlaneFeature::kFeatureType, kPlaneSubType}},
                            [this](Feature* feature) { BindPlane(feature); });
    }
}

void SurfaceCircleEdge::CacheMasks(const GroupParameter& masks) {
    if (const auto list =
            ToolReferenceChoice::TypedAs<Int32ListOneActiveValueParameter>(masks.GetParameter(0))) {
        // A stored count past the four boxes is taken as four.
        const std::int32_t count = std::clamp<std::int32_t>(list->GetActiveItemKey().second, 0,
                                                            static_cast<std::int32_t>(kMostMasks));
        // The clamp also turns the -1 of an empty list into no masks. Both members hold the same
        // count: one preselects the list when it is built again, the other bounds the loops over
        // the boxes.
        mask_num_ = static_cast<std::uint8_t>(count);
        mask_count_ = static_cast<std::uint32_t>(count);
    }
    // Has to come after the count above. A box that the count asks for but that is not in the tree
    // yet is passed over until UpdateMasks has added it.
    for (std::uint32_t j = 1; j <= mask_count_; ++j) {
        const auto group = GroupAt(masks.GetParameter(j));
        if (!group) {
            continue;
        }
        if (!SurfaceParameters::HasBoxValues(group, 7)) {
            spdlog::warn("surface circle edge tool {}: mask region {} lacks a value", GetRunTimeGuid(), j);
            continue;
        }
        AddOrUpdateCubeDraggerPrimitive(j + 1, SurfaceParameters::ShownName(*group), group->GetParameter(0),
                                        group->GetParameter(1), group->GetParameter(2),
                                        group->GetParameter(3), group->GetParameter(4),
                                        group->GetParameter(5), group->GetParameter(6));
        if (IsCubeDraggerExisted(j + 1)) {
            mask_regions_[j - 1] = GetCubeDraggerValidRect(j + 1);
            EnableCubeDragger(j + 1, true);
        }
    }
}

// Translates the members into the numbers that the search's records use, which often differ from
// the list keys. Both records start anew, so a key without a case below leaves the record's own
// default in place.
void SurfaceCircleEdge::FillRecords() {
    edge_record_ = CloudEdge::MyStruct();
    edge_record_.regions = {RectangleOf(ring_region_)};
    // OutWard with key 0 becomes 2, and InWard with key 1 becomes 1.
    if (search_direction_ == 0) {
        edge_record_.direction = 2;
    } else if (search_direction_ == 1) {
        edge_record_.direction = 1;
    }
    edge_record_.path_spacing = path_spacing_;
    edge_record_.path_width = path_width_;
    edge_record_.relative_threshold_value = relative_threshold_;
    edge_record_.absolute_threshold = absolute_threshold_;
    edge_record_.outlier_fraction = outlier_fraction_;
    edge_record_.relative_threshold = relative_on_;
    auto& edge = edge_record_.edge_par;
    edge.region_enabled = false;
    edge.null_fill = null_fill_on_;
    // The absolute threshold goes into the edge settings as the step threshold too, so both places
    // have to be kept equal.
    edge.step_threshold = absolute_threshold_;
    edge.step_smoothing = step_smoothing_;
    edge.step_width = step_width_;
    edge.max_gap = max_gap_;
    edge.null_fill_value = null_fill_value_;
    if (selection_ <= 2) {
        edge.selection = selection_;
    }
    // Shifted by one: Rising 0 becomes 1, Falling 1 becomes 2 and RisingOrFalling 2 becomes 3. The
    // selection above goes in unshifted.
    if (step_direction_ <= 2) {
        edge.direction = step_direction_ + 1;
    }
    // OutCircle with key 0 becomes 2; InCircle, like any other key, becomes 1.
    edge_record_.circle_side = measure_type_ == 0 ? 2 : 1;

    caliper_record_ = CloudCircleEdge::CaliperPar();
    caliper_record_.caliper_count = caliper_count_;
    caliper_record_.caliper_length = caliper_length_;
    caliper_record_.caliper_width = caliper_width_;
    caliper_record_.angle_start = angle_start_;
    caliper_record_.angle_span = angle_span_;
    caliper_record_.mask_count = mask_count_;
    // Only the first mask_count_ boxes are handed over, though mask_regions_ remembers all of
    // them.
    caliper_record_.masks.clear();
    for (std::uint32_t j = 0; j < mask_count_; ++j) {
        caliper_record_.masks.push_back(RectangleOf(mask_regions_[j]));
    }
    switch (fit_type_) {
        case FitLsc:
            caliper_record_.fit_type = 1;
            break;
        case FitMic:
            caliper_record_.fit_type = 4;
            break;
        case FitMzc:
            caliper_record_.fit_type = 3;
            // Inner becomes 1 and outer 2. Vek compares with this 2, and with the fit type 3
            // above, to pick the radius.
            caliper_record_.zone_circle = zone_circle_ == 0 ? 1 : 2;
            break;
        case FitMcc:
            caliper_record_.fit_type = 2;
            break;
        default:
            break;
    }
    if (edge_source_ <= 1) {
        caliper_record_.edge_source = edge_source_;
    }
}

// Takes over boxes that have moved since CacheParamers without touching the other settings in the
// records. Without a ring dragger the ring stays as it was.
void SurfaceCircleEdge::RefreshRegions() {
    if (IsCubeDraggerExisted(kRingDragger)) {
        ring_region_ = GetCubeDraggerValidRect(kRingDragger);
        edge_record_.regions = {RectangleOf(ring_region_)};
    }
    // The masks follow their anchored boxes into the list the search reads.
    caliper_record_.mask_count = mask_count_;
    caliper_record_.masks.resize(mask_count_);
    for (std::uint32_t j = 0; j < mask_count_; ++j) {
        // Here j counts from 0, so j + 2 is the same dragger that UpdateMasks calls j + 1. A mask
        // without a dragger keeps its last box.
        if (IsCubeDraggerExisted(j + 2)) {
            mask_regions_[j] = GetCubeDraggerValidRect(j + 2);
        }
        caliper_record_.masks[j] = RectangleOf(mask_regions_[j]);
    }
}

// Puts the plane's tilt into the caliper record. False means that a chosen plane can no longer be
// had, and Vek then gives no result. True covers a tilt as well as a search without one: no
// reference, nothing chosen, or a plane that has no reading.
bool SurfaceCircleEdge::ReadPlaneTilt() {
    // Reset first, so that no early return leaves the tilt of an earlier run; NaN angles stand for
    // no tilt.
    caliper_record_.plane_angle_x = kNaN;
    caliper_record_.plane_angle_y = kNaN;
    levelled_ = false;
    if (!IsFeatureReferenceExisted(kPlaneReference)) {
        BindPlane(nullptr);
        return true;
    }
    // Bound again every run: a plane whose tool is gone gives no tilt.
    const auto feature = GetBoundFeature(kPlaneReference);
    plane_.Bind(feature.get());
    // The owner was noted in BindPlane when the plane was chosen and is not renewed here, so this
    // can tell that its tool has gone although a feature is still found.
    if (feature && FeatureOwner::IsGone(plane_owner_)) {
        return false;
    }
    if (!feature) {
        const auto advanced = GroupAt(ToolReferenceChoice::At(GetInputParameters(), kAdvancedInput));
        const auto choice = advanced ? ToolReferenceChoice::TypedAs<StringListOneActiveValueParameter>(
                                           advanced->GetParameter(kPlaneChild))
                                     : nullptr;
        // Without a feature the list tells two cases apart: an empty choice means that no plane is
        // wanted, a key that is still set means that the wanted one is missing.
        const auto [has, key] = choice ? choice->GetActiveItemKey() : std::make_pair(false, std::string());
        // A chosen plane that is gone is no plane to measure in.
        return !(has && !key.empty());
    }
    if (!plane_.IsGood()) {
        return true;
    }
    const auto reading = plane_.ReadStored();
    if (!reading) {
        return true;
    }
    // The turns that bring the plane's normal onto z: about x first, then y.
    const auto& n = reading->normal;
    // A normal of (0.6, 0, 0.8) gives 0 about x and atan2(-0.6, 0.8), about -36.87 degrees, about
    // y. An upright normal (0, 0, 1) gives 0 for both.
    level_x_ = std::atan2(n[1], n[2]) * kDegreesPerRadian;
    level_y_ = std::atan2(-n[0], std::hypot(n[1], n[2])) * kDegreesPerRadian;
    caliper_record_.plane_angle_x = level_x_;
    caliper_record_.plane_angle_y = level_y_;
    levelled_ = true;
    return true;
}

// Feature and owner are noted together, so that the check in ReadPlaneTilt asks about the right
// tool. Null clears the plane.
void SurfaceCircleEdge::BindPlane(Feature* feature) {
    plane_.Bind(feature);
    plane_owner_ = FeatureOwner::Of(feature);
}

void SurfaceCircleEdge::InvalidateOutputs() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
}

// Runs one frame: input check, base run, boxes, tilt, search, turning back, outputs. The returned
// status is that of the base run and does not tell whether a circle was found; the outputs'
// validity does.
std::int32_t SurfaceCircleEdge::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    found_ = false;
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // The last run's points and calipers stay drawn.
        InvalidateOutputs();
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    // Cleared only once there is a cloud, so a frame that fails after this point shows no points
    // or calipers of an earlier one.
    edge_points_.clear();
    caliper_boxes_.clear();
    outlier_flags_.clear();
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    // Has to follow the base run, whose status also reports the anchoring, because only then do
    // the draggers stand where this frame's search should look.
    RefreshRegions();
    if (!ReadPlaneTilt()) {
        InvalidateOutputs();
        return status;
    }
    CloudCircleEdge::Centre centre{0.0, 0.0};
    // The first radius starts as NaN and marks a search without result, since the centre and the
    // second radius start with finite zeros.
    CloudCircleEdge::Radii radii{kNaN, 0.0};
    double height = kNaN;
    CloudCircleEdge::Deviation lowest{}, highest{};
    CloudEdge::Points points;
    std::vector<CloudCircleEdge::Rectangle> boxes;
    std::vector<bool> flags;
    CloudCircleEdge().getCloudEdgeCircle(*clouds.front(), edge_record_, caliper_record_, centre, radii,
                                         height, flags, lowest, highest, points, boxes);
    caliper_boxes_ = std::move(boxes);
    outlier_flags_ = std::move(flags);
    centre_height_ = height;
    double x = std::get<0>(centre);
    double y = std::get<1>(centre);
    if (levelled_) {
        // Points and centre go back from the plane's frame to the cloud's.
        const double a = level_x_ / kDegreesPerRadian, b = level_y_ / kDegreesPerRadian;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        // Undoes the levelling in reverse order, first the turn about y, then the one about x.
        // With -36.87 degrees about y, the point (0, 0, 1) goes back to (0.6, 0, 0.8), the plane's
        // normal. The results are kept apart until the end because each line still needs the old
        // coordinates.
        const auto back = [&](double& px, double& py, double& pz) {
            const double x1 = cb * px - sb * pz, z1 = sb * px + cb * pz;
            const double y0 = ca * py + sa * z1, z0 = -sa * py + ca * z1;
            px = x1, py = y0, pz = z0;
        };
        for (auto& p : points) {
            back(p.x, p.y, p.z);
        }
        // The height serves as the centre's z. If it is NaN, x and y become NaN as well, and the
        // frame then counts as having no circle.
        back(x, y, height);
        centre_height_ = height;
    }
    edge_points_ = std::move(points);
    // Only MZC with the outer circle uses the second radius; everything else reports the first.
    const double radius = caliper_record_.fit_type == 3 && caliper_record_.zone_circle == 2
                              ? std::get<1>(radii)
                              : std::get<0>(radii);
    // The first radius is tested even when the second is reported, since the second would be
    // finite without any result.
    found_ =
        std::isfinite(std::get<0>(radii)) && std::isfinite(x) && std::isfinite(y) && std::isfinite(radius);
    // After failed anchoring the region was not where it should be.
    if (!found_ || status == kPointCloudStatusAnchoringFailed) {
        InvalidateOutputs();
        return status;
    }
    // Kept only for a circle that is also published, so PostVek can still give the features the
    // last good centre after a frame without one.
    last_centre_ = {x, y};
    // Roundness is the spread of the errors: from -0.02 to 0.03 it is 0.05.
    const std::array<double, kOutputCount> values{
        x, y, radius, std::get<0>(highest) - std::get<0>(lowest), std::get<0>(lowest), std::get<0>(highest)};
    for (std::uint32_t key = 0; key < kOutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    return status;
}

// Fills the features from the outputs, so it has to run after Vek has written or invalidated them.
// Slots that a feature does not have are skipped.
void SurfaceCircleEdge::PostVek() {
    FeaturePointCloudTool::PostVek();
    const auto copy = [](const std::vector<DoubleValueHandle>& feature, std::size_t slot,
                         const std::shared_ptr<DoubleValueParameter>& output) {
        if (slot < feature.size()) {
            ResultValues::CopyOutput(feature[slot], output.get());
        }
    };
    // The centre of the last circle found, with this frame's state and decision.
    const auto centre = [&copy](const std::vector<DoubleValueHandle>& feature, std::size_t slot,
                                const std::shared_ptr<DoubleValueParameter>& output, double value) {
        // The copy brings state and decision along, and only then is the value replaced. The other
        // way round the copy would overwrite the kept centre.
        copy(feature, slot, output);
        auto* record = slot < feature.size() ? feature[slot].Get() : nullptr;
        if (record != nullptr) {
            std::get<1>(*record) = value;
        }
    };
    // A height goes with the Y output's state and decision.
    const auto height = [this](const std::vector<DoubleValueHandle>& feature, std::size_t slot,
                               double value) {
        if (slot >= feature.size()) {
            return;
        }
        ResultValues::CopyOutput(feature[slot], outputs_[Y].get());
        auto* record = feature[slot].Get();
        if (record == nullptr) {
            return;
        }
        // A state of 0 means valid, and a valid record must not hold a height that is not finite,
        // so that one case is invalidated. A record that is already not valid may take any value.
        if (std::isfinite(value) || *std::get<0>(*record) != 0) {
            std::get<1>(*record) = value;
        } else {
            ResultValues::Invalidate(*record);
        }
    };
    centre(circle_feature_, 0, outputs_[X], last_centre_[0]);
    centre(circle_feature_, 1, outputs_[Y], last_centre_[1]);
    height(circle_feature_, 2, centre_height_);
    copy(circle_feature_, 3, outputs_[Radius]);
    centre(point_feature_, 0, outputs_[X], last_centre_[0]);
    centre(point_feature_, 1, outputs_[Y], last_centre_[1]);
    // The point always lies at height 0, while the circle carries the height that the search
    // found.
    height(point_feature_, 2, 0.0);
}

// Brings boxes and tilt up to date after the base step. The answer about the plane is not needed
// here, since Vek asks again before it searches.
void SurfaceCircleEdge::PostConfluenceProcess() {
    FeaturePointCloudTool::PostConfluenceProcess();
    RefreshRegions();
    ReadPlaneTilt();
}

// Gives NaN for an output that is not valid, so the drawing can test a single number for both
// conditions.
double SurfaceCircleEdge::OutputValueOf(std::uint32_t key) const {
    const auto& output = outputs_[key];
    return output && output->GetValid() == 0 ? std::get<1>(std::get<0>(output->Value())) : kNaN;
}

// Serves both batches: the pinned one shows the outputs that are pinned, the normal one those that
// are active. Outputs that are not valid get no label, so the text is not placed at a NaN centre.
void SurfaceCircleEdge::AddLabels(primitive::PrimitiveBatch& batch, bool pinned) const {
    const CloudToolDrawing::Point centre{static_cast<float>(OutputValueOf(X)),
                                         static_cast<float>(OutputValueOf(Y)), 0.0F};
    for (const auto& output : outputs_) {
        if (!output || output->GetValid() != 0 || !(pinned ? output->IsPin() : output->IsActive())) {
            continue;
        }
        CloudToolDrawing::AddValueText(batch, *output, "X:", centre, output->GetRunTimeGuid(),
                                       output->IsPin());
    }
}

bool SurfaceCircleEdge::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch) || !batch) {
        return false;
    }
    // The flags run parallel to the points. No wish, nullopt, draws every finite point, while true
    // or false picks the outliers or the rest.
    const auto pointSet = [&](const primitive::Color4f& colour, std::optional<bool> flagged) {
        auto set = batch->AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 0);
        if (!set) {
            return;
        }
        set->SetTargetRunTimeGuid(GetRunTimeGuid());
        set->color = colour;
        for (std::size_t i = 0; i < edge_points_.size(); ++i) {
            const auto& p = edge_points_[i];
            if (flagged && i < outlier_flags_.size() && outlier_flags_[i] != *flagged) {
                continue;
            }
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
                set->points.push_back(
                    {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
            }
        }
    };
    if (outlier_flags_.empty()) {
        pointSet({1.0F, 1.0F, 0.0F, 1.0F}, std::nullopt);
    } else {
        // Two sets are needed because a set has one colour: yellow for the points kept, red for
        // the outliers.
        pointSet({1.0F, 1.0F, 0.0F, 1.0F}, false);
        pointSet({1.0F, 0.0F, 0.0F, 1.0F}, true);
    }
    for (const auto& box : caliper_boxes_) {
        const std::array<double, 7> values{box.x_,      box.y_,      box.z_,    box.size_x_,
                                           box.size_y_, box.size_z_, box.angle_};
        // One value that is not finite drops only this caliper; the others are still drawn.
        if (!std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) {
            continue;
        }
        auto cube = batch->AddPrimitive<primitive::Cube3DPrimitive>(primitive::Primitive::Cube3D, 0);
        if (!cube) {
            continue;
        }
        cube->SetTargetRunTimeGuid(GetRunTimeGuid());
        // The box gives its corner but the cube is placed by its middle, so half of each size is
        // added: a corner at 10 with size 4 gives 12.
        cube->base_point = {static_cast<float>(box.x_ + box.size_x_ / 2.0),
                            static_cast<float>(box.y_ + box.size_y_ / 2.0),
                            static_cast<float>(box.z_ + box.size_z_ / 2.0)};
        cube->cube_size = {static_cast<float>(box.size_x_), static_cast<float>(box.size_y_),
                           static_cast<float>(box.size_z_)};
        cube->z_angle = static_cast<float>(box.angle_);
        cube->color = {1.0F, 0.0F, 1.0F, 1.0F};
        cube->is_filled = false;
    }
    const double x = OutputValueOf(X), y = OutputValueOf(Y), r = OutputValueOf(Radius);
    // Without a circle there is nothing to draw where it would be.
    if (std::isfinite(x) && std::isfinite(y) && std::isfinite(r)) {
        if (auto circle =
                batch->AddPrimitive<primitive::Circle3DPrimitive>(primitive::Primitive::Circle3D, 0)) {
            circle->SetTargetRunTimeGuid(GetRunTimeGuid());
            circle->center = {static_cast<float>(x), static_cast<float>(y)};
            circle->radius = static_cast<float>(r);
            circle->plane_value = 0.0F;
            circle->color = {1.0F, 1.0F, 0.0F, 1.0F};
        }
    }
    AddLabels(*batch, false);
    return true;
}

// Pinned labels are the only thing added here; points, calipers and circle belong to the normal
// batch.
bool SurfaceCircleEdge::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePinPrimitiveBatch(batch) || !batch) {
        return false;
    }
    AddLabels(*batch, true);
    return true;
}

}  // namespace Quorvane::tools
