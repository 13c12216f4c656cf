/*
 * Measures a profile against a straight line, either one the tool fits itself or one chosen from
 * another tool, and publishes the errors, the line and the two points of extreme error.
 * CacheParamers reads settings and binds handles, UpdateParams matches the region groups to the
 * chosen mode, and HandOverRegions gives the placed rectangles to straight_line_. Vek then clears
 * the outputs, calls Measure and stores the result or its absence. last_ keeps the latest result,
 * so that a run whose anchoring fails can still publish the earlier line as invalid.
 */
#include "Quorvane/Tools/profile/LineTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

// The names share their index with the values array in WriteResult, so the two lists have to be
// changed together.
constexpr const char* kOutputNames[LineTool::OutputCount] = {
    "Standard Deviation", "Min Error",   "Max Error",   "Percentile", "Offset", "Angle",
    "Min Error X",        "Min Error Z", "Max Error X", "Max Error Z"};
// Entry 0 is a filler that lets the child number, 1 or 2, serve directly as index.
constexpr const char* kFitRegionNames[3] = {"", "Region 1(L)", "Region 2(L)"};

std::shared_ptr<parameter::GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

// Binds a region group to its rect dragger; a group without its four values is left alone.
void FollowRegionGroup(CommonProfileTool& tool, std::uint32_t dragger,
                       const std::shared_ptr<parameter::GroupParameter>& group, bool enable) {
    if (!HasRegionChildren(group)) {
        return;
    }
    tool.AddOrUpdateRectDraggerPrimitive(dragger, group->GetShowName(), group->GetParameter(0),
                                         group->GetParameter(1), group->GetParameter(2),
                                         group->GetParameter(3));
    tool.EnableRectDragger(dragger, enable);
}

}  // namespace

// Sets where the two fit regions first appear. With x from -8 to 8, w is 16, so their X values are
// -6 and 2 with sides of 4, which lies evenly about the middle when X is the left edge. Taking w /
// 8, half a side, off z centres them in height.
LineTool::LineTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType), straight_line_(std::make_shared<StraightLine>()) {
    SetName("Profile line tool");
    SetShowNameIdentify("Profile line tool");
    const DisplayRange range = DisplayRange::FromSettings();
    const double w = range.x_max - range.x_min;
    const double z = (range.z_min + range.z_max) / 2.0 - w / 8.0;
    fit_regions_[0] = {range.x_min + w / 8.0, z, w / 4.0, w / 4.0};
    fit_regions_[1] = {range.x_min + 5.0 * w / 8.0, z, w / 4.0, w / 4.0};
}

// The measuring region is checked in the JSON itself, before anything is loaded. The fit regions
// are checked on the loaded parameters, and one that is absent passes, since UpdateParams can make
// it.
bool LineTool::ConvertFromJsonValue(const Json::Value& value) {
    if (!StoredRegionGroupIsWhole(value, kRegionInput)) {
        return false;
    }
    if (!FeatureProfileTool::ConvertFromJsonValue(value)) {
        return false;
    }
    const auto fit = GroupOf(GetInputParameterByIndex(kFitRegionInput));
    for (std::uint32_t child = 1; fit && child <= 2; ++child) {
        if (fit->IsParameterIndexExisted(child) && !HasRegionChildren(GroupOf(fit->GetParameter(child)))) {
            spdlog::error("stored line tool refused: its fit region {} lacks X, Z, Width or Height", child);
            return false;
        }
    }
    return true;
}

void LineTool::InitTool() {
    FeatureProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    const double side = (range.z_max - range.z_min) * 0.5;
    // Centres a square whose side is half the z range. With z from -20 to 20 and x from -30 to 30,
    // side is 20 and both X and Z come to -10, so the square reaches from -10 to 10 in both
    // directions.
    auto region = edge::MakeRegionGroup(
        "Region", (range.z_min - range.z_max) * 0.25 + (range.x_min + range.x_max) * 0.5,
        range.z_max * 0.25 + range.z_min * 0.75, side, side, false);
    region->SetCollapsed(true);
    inputs[kRegionInput] = region;
    auto fit = MakeNamedParameter<parameter::GroupParameter>("FitRegion");
    // Unlike the two region groups inside it, this group can be switched, and it starts switched
    // off. Its list therefore has no effect until the user checks it.
    fit->SetCheckable(true);
    fit->SetChecked(false);
    fit->SetCollapsed(true);
    auto number = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Region Number");
    number->AddListValue(AllData, "AllData", "all data");
    number->AddListValue(OneRegion, "1 Region", "one region");
    number->AddListValue(TwoRegions, "2 Regions", "two region");
    number->ActiveListItemByKey(fit_mode_);
    fit->AddParameter(number, 0);
    inputs[kFitRegionInput] = fit;
    inputs[g_line_ref_input_param_index_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Input Line");
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(kOutputNames[index], index == StandardDeviation, 0, index == Angle);
        // Nothing measured yet: no value, not a measured 0.
        edge::Write(edge::ViewOf(outputs[index]).first, kNoValue, 1);
    }
    // InsertParameter puts the percentage below the Percentile output, where CacheParamers reads
    // it back and limits it once more.
    auto percent = edge::MakeFloat("Percent", 100.0F, "%");
    percent->Value().second = parameter::ValueRange<float>{true, 0.0F, 100.0F, true};
    ParameterUtility::InsertParameter(outputs[Percentile], percent, true);
    // The array position becomes the feature index, so the order has to agree with the indexes
    // CacheParamers binds by.
    const std::pair<const char*, Feature::FeatureType> features[] = {
        {"Line", LineFeature::kFeatureType},
        {"Error Min Point", PointFeature::kFeatureType},
        {"Error Max Point", PointFeature::kFeatureType}};
    for (std::uint32_t index = 0; index < std::size(features); ++index) {
        auto feature = FeatureFactory::CreateFeatureFromType(features[index].second);
        feature->SetName(features[index].first);
        feature->InitFeature();
        GetOutputFeatures()[index] = feature;
    }
    // Uses a temporary handle, because line_feature_ is not bound until CacheParamers runs.
    BoundLineFeature::Of(*this, LineFeatureIndex).Invalidate();
}

void LineTool::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    const auto percentOutput = GetOutputParameters().find(Percentile);
    if (percentOutput != GetOutputParameters().end()) {
        // Falls back to 100 for a value that is not finite, which clamping alone would let through
        // as NaN. Thus 150 becomes 100, -5 becomes 0 and NaN becomes 100.
        const float percent = edge::FloatOf(
            edge::ChildOf(percentOutput->second, ParameterUtility::GetUpExtParameterIndex()), 100.0F);
        // Outside 0 .. 100 the percentile rank is not defined.
        percentile_ = std::isfinite(percent) ? std::clamp(static_cast<double>(percent), 0.0, 100.0) : 100.0;
    }
    const auto region = GroupOf(GetInputParameterByIndex(kRegionInput));
    region_enabled_ = edge::IsSwitchedOn(region);
    if (region_enabled_) {
        FollowRegionGroup(*this, kRegionDragger, region, true);
    }
    // Switching the region off disables its dragger but does not remove it, unlike the fit region
    // draggers, which UpdateParams removes.
    if (IsRectDraggerExisted(kRegionDragger)) {
        EnableRectDragger(kRegionDragger, region_enabled_);
    }
    const auto fit = GroupOf(GetInputParameterByIndex(kFitRegionInput));
    fit_regions_enabled_ = edge::IsSwitchedOn(fit);
    if (fit) {
        // Another key fits all points and changes no group, as "AllData" would not.
        fit_mode_ = static_cast<std::uint8_t>(edge::KeyOf(fit->GetParameter(0), fit_mode_));
        for (std::uint32_t child = 1; child <= 2; ++child) {
            FollowRegionGroup(*this, kFitRegionInput + child, GroupOf(fit->GetParameter(child)), true);
        }
    }
    straight_line_->percentile = percentile_;
    const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        GetInputParameterByIndex(g_line_ref_input_param_index_));
    // A list read again from JSON is a new object and needs the slot again.
    if (list && (!IsFeatureReferenceExisted(0) || input_list_.lock() != list)) {
        input_list_ = list;
        // The old link is dropped before the new list is registered, so the tool does not go on
        // measuring against a line chosen through the former list. Clearing it afterwards could
        // undo a link made during the registration.
        input_line_ = LineReference{};
        AddFeatureReference(0, list, {{LineFeature::kFeatureType, 1}},
                            [this](Feature* feature) { input_line_.Bind(feature); });
    }
    CacheOutputViews(*this, outputs_, views_);
    line_feature_ = BoundLineFeature::Of(*this, LineFeatureIndex);
    min_point_ = BoundPointFeature::Of(*this, MinPointIndex);
    max_point_ = BoundPointFeature::Of(*this, MaxPointIndex);
}

// child has to be 1 or 2, since it selects the name, the stored rectangle at child - 1 and the
// dragger. An existing group is kept with its values.
void LineTool::MakeFitRegionGroup(std::uint32_t child) {
    const auto fit = GroupOf(GetInputParameterByIndex(kFitRegionInput));
    if (!fit || fit->IsParameterIndexExisted(child)) {
        return;
    }
    // HandOverRegions updates these rectangles, so a region made again returns to where it was
    // last placed.
    const auto [x, z, width, height] = fit_regions_[child - 1];
    auto group = MakeNamedParameter<parameter::GroupParameter>(kFitRegionNames[child]);
    group->SetCheckable(false);
    group->SetChecked(false);
    group->SetCollapsed(false);
    group->AddParameter(edge::MakeDouble("X", x, true), 0);
    group->AddParameter(edge::MakeDouble("Z", z, true), 1);
    group->AddParameter(edge::MakeDouble("Width", width, true), 2);
    group->AddParameter(edge::MakeDouble("Height", height, true), 3);
    fit->AddParameter(group, child);
    FollowRegionGroup(*this, kFitRegionInput + child, group, true);
}

// Group and dragger are tested separately, so either can be missing, and a second call does
// nothing.
void LineTool::RemoveFitRegionGroup(std::uint32_t child) {
    const auto fit = GroupOf(GetInputParameterByIndex(kFitRegionInput));
    if (fit && fit->IsParameterIndexExisted(child)) {
        fit->RemoveParameter(child);
    }
    if (IsRectDraggerExisted(kFitRegionInput + child)) {
        RemoveRectDraggerPrimitive(kFitRegionInput + child);
    }
}

void LineTool::UpdateParams() {
    FeatureProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(kRegionInput));
    edge::FollowCheck(GetInputParameterByIndex(kFitRegionInput));
    // The switch counts as well as the mode: unchecking the group removes both regions whatever
    // the list says, and checking it again builds them from the stored rectangles.
    if (fit_regions_enabled_ && fit_mode_ == OneRegion) {
        MakeFitRegionGroup(1);
        RemoveFitRegionGroup(2);
    } else if (fit_regions_enabled_ && fit_mode_ == TwoRegions) {
        MakeFitRegionGroup(1);
        MakeFitRegionGroup(2);
    } else if (!fit_regions_enabled_ || fit_mode_ == AllData) {
        RemoveFitRegionGroup(1);
        RemoveFitRegionGroup(2);
    }
}

// Collects the rectangles that limit the fit, and passes the measuring region separately. Fit
// regions take precedence for the fit: with both groups on and two fit regions, the line is fitted
// in those two while region_ still goes to straight_line_.
void LineTool::HandOverRegions() {
    std::vector<FitLine::Region> list;
    // A dragger that is missing leaves its region where it was last placed.
    const auto place = [this](std::uint32_t dragger, FitLine::Region& region) {
        if (IsRectDraggerExisted(dragger)) {
            region = ToRect(GetRectDraggerValidRect(dragger));
        }
    };
    if (fit_regions_enabled_ && (fit_mode_ == OneRegion || fit_mode_ == TwoRegions)) {
        place(kFitRegionInput + 1, fit_regions_[0]);
        list.push_back(fit_regions_[0]);
        if (fit_mode_ == TwoRegions) {
            place(kFitRegionInput + 2, fit_regions_[1]);
            list.push_back(fit_regions_[1]);
        }
    }
    if (region_enabled_) {
        place(kRegionDragger, region_);
        // With no fit group in use, the measuring region also limits the fit. If the group is on
        // with all data, the list stays empty and the fit is not limited, even though the region
        // is on.
        if (!fit_regions_enabled_) {
            list = {region_};
        }
    }
    straight_line_->SetRegion({region_enabled_, region_});
    straight_line_->fit_line->SetFitRegion({!list.empty(), list});
}

void LineTool::PostConfluenceProcess() {
    FeatureProfileTool::PostConfluenceProcess();
    HandOverRegions();
}

// Without a chosen line the tool fits its own. With one, a vertical or invalid line makes the
// measurement fail; it does not fall back to a fit, which would report errors against a line the
// user did not choose.
bool LineTool::Measure(const FitLine::ProfileList& profiles, StraightLine::StraightLineResult& result) const {
    if (!input_line_.IsBound()) {
        return straight_line_->GetLineMeasurement(profiles, result);
    }
    // A chosen line is measured against only while it has a slope and both values are measured.
    const ReadValue k = Read(input_line_.k);
    const ReadValue b = Read(input_line_.b);
    if (!input_line_.HasSlope() || !k.good || !b.good) {
        return false;
    }
    FitLine::LineParam line;
    line.k = k.value;
    line.b = b.value;
    return straight_line_->GetResult(profiles, line, result);
}

void LineTool::WriteResult(const StraightLine::StraightLineResult& result) {
    // Kept so that Vek can publish these numbers again, as invalid, when a later anchoring fails.
    last_ = result;
    const double values[OutputCount] = {
        result.std_dev, result.min_error,   result.max_error,   result.percentile_error, result.offset,
        result.angle,   result.min_error_x, result.min_error_z, result.max_error_x,      result.max_error_z};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        edge::Write(outputs_[index], values[index], 0);
    }
    if (line_feature_.IsBound()) {
        line_feature_.SetHasSlope(true);
        // The slope has no output of its own, so it is published along with the Angle output, and
        // the intercept with Offset. Both have to be written before this.
        PublishAs(line_feature_.k, result.slope, outputs_[Angle]);
        PublishAs(line_feature_.b, result.offset, outputs_[Offset]);
    }
    min_point_.Write(result.min_error_x, result.min_error_z, outputs_[MinErrorX], outputs_[MinErrorZ]);
    max_point_.Write(result.max_error_x, result.max_error_z, outputs_[MaxErrorX], outputs_[MaxErrorZ]);
}

// Leaves the outputs alone and relies on Vek having already set them to no value with state 1.
void LineTool::WriteNoResult() {
    last_ = {kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue,
             kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
    line_feature_.Invalidate();
    min_point_.Invalidate();
    max_point_.Invalidate();
}

std::int32_t LineTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Clearing comes before all branches, so no path leaves an earlier frame's number in an
    // output, and the features published below find state 1 there.
    for (const auto& output : outputs_) {
        edge::Write(output, kNoValue, 1);
    }
    // Anchoring may have moved the draggers, so the rectangles are read again before measuring.
    if (IsAnchoringValid()) {
        HandOverRegions();
    }
    if (status == kStatusAnchoringFailed) {
        // The last line stays published, but no longer as valid.
        if (line_feature_.IsBound()) {
            PublishAs(line_feature_.k, last_.slope, outputs_[Angle]);
            PublishAs(line_feature_.b, last_.offset, outputs_[Offset]);
        }
        min_point_.Write(last_.min_error_x, last_.min_error_z, outputs_[MinErrorX], outputs_[MinErrorZ]);
        max_point_.Write(last_.max_error_x, last_.max_error_z, outputs_[MaxErrorX], outputs_[MaxErrorZ]);
        return status;
    }
    // Any other status goes on to the measurement. A failed measurement does not change the
    // returned status; it shows in the invalid outputs and features.
    StraightLine::StraightLineResult result;
    if (Measure(profiles, result)) {
        WriteResult(result);
    } else {
        WriteNoResult();
    }
    return status;
}

}  // namespace Quorvane::tools
