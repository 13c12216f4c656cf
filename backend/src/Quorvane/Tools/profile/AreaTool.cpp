/*
 * Turns a frame's profile data into an area with its centroid and publishes them as three outputs,
 * a point feature and drawings. Settings travel from the input parameters into cached members, and
 * HandOverSettings then copies them into the shared AreaMath object that Vek computes with. Vek
 * keeps its results in the last_ members, which DrawResults reads without computing anything
 * again. CacheParamers has to bind the output handles before Vek can write through them, and the
 * settings must be handed over before the math runs.
 */
#include "Quorvane/Tools/profile/AreaTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr const char* kMaxGapId = "F1791660-6952-4F56-9291-83899291CAC6";
// Both arrays are indexed by AreaTool::Output, so their order has to follow that enum.
constexpr const char* kAreaOutputNames[AreaTool::OutputCount] = {"Area", "Center X", "Center Z"};
constexpr const char* kAreaLabels[AreaTool::OutputCount] = {"Area:", "X:", "Z:"};
constexpr primitive::Color4f kAreaFill{1.0F, 1.0F, 0.0F, 0.3F};

// Keys are handed out by position from 0, and the members side_, baseline_choice_ and fit_mode_
// store those keys. "X-Axis" is second in its list and so becomes 1, the value UpdateParams tests
// for; reordering items changes what a stored key means.
std::shared_ptr<parameter::Int32ListOneActiveValueParameter> MakeShownList(
    const std::string& name, std::initializer_list<std::pair<const char*, const char*>> items, int active) {
    auto list = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>(name);
    int key = 0;
    for (const auto& [itemName, shown] : items) {
        list->AddListValue(key++, itemName, shown);
    }
    list->ActiveListItemByKey(active);
    return list;
}

std::shared_ptr<parameter::GroupParameter> MakeFitRegionGroup(const std::string& name,
                                                              const MeasuringRegion::Rect& r) {
    auto group =
        edge::MakeRegionGroup(name, std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r), true);
    // The group has no check box because its existence is the switch: UpdateFitRegionGroup adds or
    // removes it with the fit mode.
    group->SetCheckable(false);
    group->SetChecked(false);
    group->SetCollapsed(false);
    return group;
}

void SetActive(const std::shared_ptr<parameter::Parameter>& parameter, bool active) {
    if (parameter) {
        parameter->SetActive(active);
    }
}

// Thousandths of the value outside the signed 32-bit range; a value that is
// no number (the centre of a zero area) has no thousandths in it either.
bool OutOfWireRange(double value) {
    // Truncating first keeps a fraction beyond the limit in range: 2147483647.9 thousandths become
    // 2147483647 and still fit, while 2147483648 do not.
    const double thousandths = std::trunc(value * 1000.0);
    // Comparisons with NaN are false, so the negated range test reports NaN as out of range. Two
    // tests for "too small or too large" would let it pass.
    return !(thousandths >= -2147483648.0 && thousandths <= 2147483647.0);
}

}  // namespace

AreaTool::AreaTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType), math_(std::make_shared<AreaMath>()) {
    SetName("Profile area tool");
    SetShowNameIdentify("Profile area tool");
    const DisplayRange r = DisplayRange::FromSettings();
    // Two squares, a quarter of the display width on each side, at one eighth and five eighths of
    // that width. For x from -40 to 40 the side is 20 and they start at x -30 and 10; with z from
    // -30 to 30 both start at z -10, half a side below the middle.
    const double side = (r.x_max - r.x_min) / 4.0;
    const double z = (r.z_min + r.z_max) / 2.0 - (r.x_max - r.x_min) / 8.0;
    fit_rects_[0] = {0.875 * r.x_min + 0.125 * r.x_max, z, side, side};
    fit_rects_[1] = {0.375 * r.x_min + 0.625 * r.x_max, z, side, side};
}

void AreaTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    inputs[RegionInput] = MeasuringRegion::MakeGroup(range, true);
    inputs[TypeInput] =
        MakeShownList("Type", {{"Above Baseline", " Object"}, {"Below Baseline", " Clearance"}}, side_);
    inputs[BaseLineInput] =
        MakeShownList("BaseLine", {{"Line", " Line"}, {"X-Axis", " X-Axis"}}, baseline_choice_);
    inputs[LineInput] = MakeShownList(
        "Line", {{"AllData", "all data"}, {"1 Region", "one region"}, {"2 Regions", "two region"}},
        fit_mode_);
    // Only the first fit region is made here, matching the initial fit_mode_ of 1.
    // UpdateFitRegionGroup creates the second one when two regions are chosen.
    inputs[FitRegion1Input] = MakeFitRegionGroup("Region 1(L)", fit_rects_[0]);
    auto maxGap = edge::MakeFloat("Max Gap", edge::DeviceDefault(kMaxGapId, 0.2F), "mm");
    edge::SetFloatRange(*maxGap, 0.0F, static_cast<float>(range.z_max - range.z_min));
    inputs[MaxGapInput] = maxGap;

    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == CenterX ? 1 : (index == CenterZ ? 64 : 0);
        outputs[index] = edge::MakeOutput(kAreaOutputNames[index], index == Area, tag, false);
    }
    SetDecisionUnit(outputs[Area], "mm²");
    auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    point->SetName("Center Point");
    point->InitFeature();
    // CacheParamers binds center_point_ by this same index 0.
    GetOutputFeatures()[0] = point;
}

void AreaTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    // With top and bottom the area lies between two profiles, so side, base line and fit mode have
    // nothing to act on and are switched off.
    const bool oneProfile = GetDataSource() != DataSourceTopAndBottom;
    for (std::uint32_t input : {TypeInput, BaseLineInput, LineInput}) {
        SetActive(GetInputParameterByIndex(input), oneProfile);
    }
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    side_ = edge::KeyOf(GetInputParameterByIndex(TypeInput), side_);
    baseline_choice_ = edge::KeyOf(GetInputParameterByIndex(BaseLineInput), baseline_choice_);
    fit_mode_ = edge::KeyOf(GetInputParameterByIndex(LineInput), fit_mode_);
    for (std::uint32_t input : {FitRegion1Input, FitRegion2Input}) {
        const auto group = GetInputParameterByIndex(input);
        // A fit region's group exists only while the fit mode wants it. Its children 0 to 3 are X,
        // Z, width and height.
        if (group) {
            AddOrUpdateRectDraggerPrimitive(input, group->GetShowName(), edge::ChildOf(group, 0),
                                            edge::ChildOf(group, 1), edge::ChildOf(group, 2),
                                            edge::ChildOf(group, 3));
            EnableRectDragger(input, true);
        }
    }
    max_gap_ = edge::FloatOf(GetInputParameterByIndex(MaxGapInput), max_gap_);
    CacheOutputViews(*this, outputs_, views_);
    center_point_ = BoundPointFeature::Of(*this, 0);
}

// Brings group and dragger in line with the wanted state and can be repeated without effect. The
// rectangle stays in fit_rects_ after removal, so a region that is switched off and on again
// returns to its old place.
void AreaTool::UpdateFitRegionGroup(std::uint32_t input, bool wanted) {
    auto& inputs = GetInputParameters();
    if (!wanted) {
        inputs.erase(input);
        RemoveRectDraggerPrimitive(input);
        return;
    }
    // An existing group is kept, since a new one would replace the parameter objects already in
    // use.
    if (inputs.count(input) == 0) {
        const std::size_t slot = input - FitRegion1Input;
        inputs[input] = MakeFitRegionGroup(slot == 0 ? "Region 1(L)" : "Region 2(L)", fit_rects_[slot]);
    }
    const auto group = inputs[input];
    AddOrUpdateRectDraggerPrimitive(input, group->GetShowName(), edge::ChildOf(group, 0),
                                    edge::ChildOf(group, 1), edge::ChildOf(group, 2),
                                    edge::ChildOf(group, 3));
    EnableRectDragger(input, true);
}

void AreaTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    region_.Refresh(*this);
    // The rectangles are saved before the calls at the end of this method can remove the draggers
    // that hold them.
    for (std::uint32_t input : {FitRegion1Input, FitRegion2Input}) {
        if (IsRectDraggerExisted(input)) {
            const auto& valid = GetRectDraggerValidRect(input);
            fit_rects_[input - FitRegion1Input] = {valid[0], valid[1], valid[2], valid[3]};
        }
    }
    // The X axis needs no fit, so the Line choice is switched off. A fitted line with top and
    // bottom enters neither branch and keeps the state CacheParamers gave it.
    if (baseline_choice_ == 1) {
        SetActive(GetInputParameterByIndex(LineInput), false);
    } else if (GetDataSource() != DataSourceTopAndBottom) {
        SetActive(GetInputParameterByIndex(LineInput), true);
    }
    const bool fitted = baseline_choice_ == 0 && GetDataSource() != DataSourceTopAndBottom;
    UpdateFitRegionGroup(FitRegion1Input, fitted && (fit_mode_ == 1 || fit_mode_ == 2));
    UpdateFitRegionGroup(FitRegion2Input, fitted && fit_mode_ == 2);
}

// Copies the cached settings into math_; a change to a member has no effect on the measurement
// until this has run.
void AreaTool::HandOverSettings() {
    region_.Refresh(*this);
    if (GetDataSource() != DataSourceTopAndBottom && baseline_choice_ == 0) {
        std::vector<FitLine::Region> regions;
        if (fit_mode_ == 1 || fit_mode_ == 2) {
            // fit_mode_ doubles as the number of regions: mode 1 visits input 5, mode 2 visits
            // inputs 5 and 6.
            for (std::uint32_t input = FitRegion1Input;
                 input < FitRegion1Input + static_cast<std::uint32_t>(fit_mode_); ++input) {
                auto& rect = fit_rects_[input - FitRegion1Input];
                if (IsRectDraggerExisted(input)) {
                    const auto& valid = GetRectDraggerValidRect(input);
                    rect = {valid[0], valid[1], valid[2], valid[3]};
                }
                regions.push_back(rect);
            }
        }
        // With "all data" the list is empty and the flag is false, which also clears regions left
        // from an earlier mode.
        math_->fit_line->SetFitRegion({!regions.empty(), regions});
    }
    AreaMath::ActiveInputParm param;
    param.max_gap = static_cast<double>(max_gap_);
    param.side = side_;
    // The math numbers the base line the other way round: the tool's 0 (fitted line) becomes 1 and
    // its 1 (X axis) becomes 0.
    param.baseline = baseline_choice_ == 0 ? 1 : 0;
    param.region_enabled = region_.enabled;
    param.region = region_.rect;
    math_->SetInputParam(param);
}

void AreaTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    HandOverSettings();
}

// Unlike notMeasured in Vek, this also wipes the last results. last_segments_ may stay, because
// DrawResults draws strips only for an output in state 0.
void AreaTool::Fail() {
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
    last_area_ = last_center_x_ = last_center_z_ = last_slope_ = last_intercept_ = kNone;
    center_point_.Invalidate();
}

// Returns the status of the base class, or kStatusNotUniform for an uneven grid. A computation
// that finds no area shows in the output states, not in the return value.
std::int32_t AreaTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Starting from "no value" means that every early return below leaves NaN with state 1 instead
    // of the previous frame's numbers.
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
    // Nothing measured: the last results stay for the display, and the
    // centre point keeps its numbers, no longer as valid.
    const auto notMeasured = [this](std::int32_t code) {
        center_point_.MarkInvalid();
        return code;
    };
    // Without an anchor the settings came with the last confluence.
    if (IsAnchoringValid()) {
        HandOverSettings();
    }
    if (status == kStatusAnchoringFailed) {
        return notMeasured(status);
    }
    // The checks for null and for an empty list must come before the grid check and the math,
    // which dereference the profiles.
    for (const auto& profile : profiles) {
        if (!profile) {
            return notMeasured(status);
        }
    }
    if (profiles.empty()) {
        return notMeasured(status);
    }
    if (!IsUniformGrid(*profiles.front())) {
        return notMeasured(kStatusNotUniform);
    }
    if (GetDataSource() == DataSourceTopAndBottom && profiles.size() < 2) {
        return notMeasured(status);
    }
    const bool bothSources = GetDataSource() == DataSourceTopAndBottom;
    AreaMath::GetArea result;
    // A strip list a profile long is too large a block to allocate and free
    // for every frame: the list of an earlier frame is filled again.
    result.segments.swap(spare_segments_);
    result.segments.clear();
    bool found = false;
    if (profiles.size() == 1 && !bothSources) {
        found = math_->Compute1(*profiles.front(), result);
    } else if (profiles.size() == 2) {
        // The raw pointers are borrowed for this call; profiles keeps the data alive. Any other
        // combination of count and source leaves found false and ends in Fail.
        found = math_->Compute1(std::vector<const scan::ProfileData*>{profiles[0].get(), profiles[1].get()},
                                result);
    }
    if (!found) {
        // Gives the buffer back before leaving, otherwise result would free it and the next frame
        // would allocate again.
        spare_segments_.swap(result.segments);
        Fail();
        return status;
    }
    last_area_ = result.area;
    last_center_x_ = result.center_x;
    last_center_z_ = result.center_z;
    last_slope_ = result.slope;
    last_intercept_ = result.intercept;
    // The two swaps rotate the buffers: the new strips go to last_segments_, and the strips shown
    // until now pass through result into spare_segments_ for the next frame.
    last_segments_.swap(result.segments);
    spare_segments_.swap(result.segments);
    last_step_ = profiles.front()->resolution;
    const double values[OutputCount] = {last_area_, last_center_x_, last_center_z_};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        // State 0 is a usable value, 1 no value, 2 a value out of range. An area of 2500000 gives
        // 2500000000 thousandths and so state 2; a zero area keeps state 0 while its NaN centre
        // gets 2.
        edge::Write(outputs_[index], values[index], OutOfWireRange(values[index]) ? 2 : 0);
    }
    center_point_.Write(last_center_x_, last_center_z_, outputs_[CenterX], outputs_[CenterZ]);
    return status;
}

void AreaTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const primitive::Point2d centre{last_center_x_, last_center_z_};
    const bool centreKnown = std::isfinite(last_center_x_) && std::isfinite(last_center_z_);
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        // The area is drawn even without a centre, since a zero area has no centroid but is still
        // a result.
        if (valid == 0 && (centreKnown || index == Area)) {
            if (GetDataSource() != DataSourceTopAndBottom) {
                const bool fitted =
                    baseline_choice_ == 0 && std::isfinite(last_slope_) && std::isfinite(last_intercept_);
                // Without a usable fit the line falls back to z = 0, the X axis. With slope 0.5
                // and intercept 2, x from -40 to 40 gives a line from z -18 to 22.
                const double k = fitted ? last_slope_ : 0.0;
                const double b = fitted ? last_intercept_ : 0.0;
                drawing.Line({range.x_min, b + k * range.x_min}, {range.x_max, b + k * range.x_max},
                             kGeometryCyan);
            }
            if (index == Area) {
                auto area = batch.AddPrimitive<primitive::RectCombinationAreaPrimitive>(
                    primitive::Primitive::RectCombinationArea, 2);
                area->SetTargetRunTimeGuid(view.guid);
                area->SetPin(view.pin);
                area->points.assign(last_segments_.begin(), last_segments_.end());
                area->sample_resolution = static_cast<float>(last_step_);
                area->color = kAreaFill;
            } else if (index == CenterX) {
                drawing.Line({last_center_x_, range.z_min}, {last_center_x_, range.z_max}, kResultYellow);
                drawing.Marker(centre, kResultYellow);
            } else {
                drawing.Line({range.x_min, last_center_z_}, {range.x_max, last_center_z_}, kResultYellow);
                drawing.Marker(centre, kResultYellow);
            }
        }
        // The text is outside the validity check, so an output without a value still shows its
        // label and state.
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        drawing.ValueText(kAreaLabels[index], edge::ValueOf(outputs_[index]), quality, centre, !centreKnown,
                          range);
    }
    // The point feature belongs to the normal view only; the pinned batch ends with the outputs.
    if (pinned) {
        return;
    }
    if (center_point_.IsBound() && std::isfinite(last_center_x_) && std::isfinite(last_center_z_)) {
        BoundDrawing drawing(batch, center_point_.guid, false, 1);
        drawing.Marker({last_center_x_, last_center_z_}, kFeatureWhite);
    }
}

}  // namespace Quorvane::tools
