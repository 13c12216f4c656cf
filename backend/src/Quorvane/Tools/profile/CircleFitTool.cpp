/*
 * Runs the part of a circle measurement that doesn't depend on how the circle is fitted: it keeps
 * the region parameters, draggers and fit intervals in step and spreads a result over outputs,
 * features and kept display values. CacheParamers reads the region count and output handles,
 * UpdateParams then adds or removes regions to match, and Vek hands the rectangles to the fitter,
 * calls the derived class's Fit and writes the result. The rectangles in rects_ outlive the
 * parameter groups made from them. A validity of 0 marks a result and 1 marks none.
 */
#include "Quorvane/Tools/profile/CircleFitTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/records/ProfileData.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kCircleNone = std::numeric_limits<double>::quiet_NaN();
// Indexed by the Output enum, so the order must match it. A new enum value without a name here
// would compile and leave a null pointer at the end.
constexpr const char* kCircleOutputNames[CircleFitTool::OutputCount] = {
    "X",         "Z",           "Radius",      "Standard Deviation", "Min Error",
    "Max Error", "Min Error X", "Min Error Z", "Max Error X",        "Max Error Z"};
// The region dragger of region k (1-based) is number k + 2.
constexpr std::uint32_t kCircleFirstDragger = 3;

std::shared_ptr<parameter::GroupParameter> MakePlainGroup(const std::string& name) {
    auto group = MakeNamedParameter<parameter::GroupParameter>(name);
    group->SetCheckable(false);
    group->SetChecked(false);
    group->SetCollapsed(false);
    return group;
}

// Builds the group for one region, numbered from 1. The children must stay in the order X, Z,
// Width, Height, since BindRegion fetches them by position and rects_ stores them the same way.
std::shared_ptr<parameter::GroupParameter> MakeCircleRegion(std::uint32_t region,
                                                            const std::array<double, 4>& rect) {
    auto group = MakePlainGroup("Region " + std::to_string(region));
    const char* names[4] = {"X", "Z", "Width", "Height"};
    for (std::uint32_t child = 0; child < 4; ++child) {
        auto value = MakeNamedParameter<parameter::DoubleValueParameter>(names[child]);
        std::get<1>(std::get<0>(value->Value())) = rect[child];
        value->SetActive(true);
        group->AddParameter(value, child);
    }
    return group;
}

bool RectIsFinite(const std::array<double, 4>& rect) {
    return std::all_of(rect.begin(), rect.end(), [](double value) { return std::isfinite(value); });
}

}  // namespace

CircleFitTool::CircleFitTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType toolType,
                             const std::string& name)
    : CommonProfileTool(typeGuid, runTimeGuid, toolType), circle_(std::make_shared<Circle>()) {
    SetName(name);
    SetShowNameIdentify(name);
    const DisplayRange range = DisplayRange::FromSettings();
    const Rect start{
        static_cast<float>((range.x_min + range.x_max) * 0.5 + (range.z_min - range.z_max) * 0.25),
        static_cast<float>(range.z_min * 0.75 + range.z_max * 0.25),
        static_cast<float>((range.x_max - range.x_min) * 0.5),
        static_cast<float>((range.x_max - range.x_min) * 0.5)};
    // All sixteen slots start as the same square, so a region has a usable size when UpdateParams
    // first creates it.
    rects_.fill(start);
}

// The base call comes first because it loads the parameters checked here. A missing region number
// reads as -1 and is refused like 17 would be. A region group that is absent altogether passes, as
// UpdateParams creates it from rects_; one that exists but is incomplete is refused.
bool CircleFitTool::ConvertFromJsonValue(const Json::Value& value) {
    if (!CommonProfileTool::ConvertFromJsonValue(value)) {
        return false;
    }
    // A hand-edited job must not make a run index past the sixteen slots or
    // read a region without its four values.
    const auto regions = RegionGroup();
    const int count = regions ? edge::KeyOf(regions->GetParameter(0), -1) : -1;
    if (count < 0 || count > kMaxRegions) {
        spdlog::error("stored circle tool refused: its region number is missing or above {}", kMaxRegions);
        return false;
    }
    for (std::uint32_t region = 1; region <= static_cast<std::uint32_t>(count); ++region) {
        const auto child =
            std::dynamic_pointer_cast<parameter::GroupParameter>(regions->GetParameter(region));
        if (child && !HasRegionChildren(child)) {
            spdlog::error("stored circle tool refused: region {} lacks X, Z, Width or Height", region);
            return false;
        }
    }
    return true;
}

// Null when the input is absent or isn't a group, so callers test the result before using it.
std::shared_ptr<parameter::GroupParameter> CircleFitTool::RegionGroup() const {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(GetInputParameterByIndex(RegionInput));
}

// Declares inputs, outputs and features. "Region" is appended at the next free index, yet
// RegionGroup looks for it at RegionInput, which is 1, so the base class must have declared
// exactly one input by then. The derived tool's inputs follow it.
void CircleFitTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    auto regions = MakePlainGroup("Region");
    auto count = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Region Num");
    // Key 0 stands for no region, which makes the fit use the whole profile; keys 1 to 16 are the
    // region counts themselves, so the active key can be used directly as a number.
    count->AddListValue(0, "AllData", "0 Region");
    for (int region = 1; region <= kMaxRegions; ++region) {
        count->AddListValue(region, std::to_string(region), std::to_string(region) + " Region");
    }
    count->ActiveListItemByKey(region_count_);
    regions->AddParameter(count, 0);
    inputs[static_cast<std::uint32_t>(inputs.size())] = regions;
    DeclareFitInputs();

    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        auto output = ParameterUtility::MakeOutputParameter(kCircleOutputNames[index]);
        auto value = ParameterUtility::GetOutputValueParameter(output);
        value->SetActive(index == X);
        value->SetValid(0);
        if (index == X) {
            value->SetTag(1);
        } else if (index == Z) {
            value->SetTag(64);
        }
        outputs[index] = output;
    }
    // CacheParamers finds the circle at index 0 and the point at index 1, so these positions must
    // not be swapped.
    auto circle = FeatureFactory::CreateFeatureFromType(CircleFeature::kFeatureType);
    circle->SetName("Circle");
    circle->InitFeature();
    GetOutputFeatures()[0] = circle;
    auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    point->SetName("Point");
    point->InitFeature();
    GetOutputFeatures()[1] = point;
}

// Ties a region's four values to its rectangle dragger. Region 1 gets dragger 3 and region 16 gets
// dragger 18. A group without its four children gets no dragger here, and HandRegionsToFitter
// leaves the stored rectangle as it is when no dragger exists.
void CircleFitTool::BindRegion(std::uint32_t region,
                               const std::shared_ptr<parameter::GroupParameter>& group) {
    if (!HasRegionChildren(group)) {
        return;
    }
    const std::uint32_t dragger = region + kCircleFirstDragger - 1;
    AddOrUpdateRectDraggerPrimitive(dragger, group->GetShowName(), group->GetParameter(0),
                                    group->GetParameter(1), group->GetParameter(2), group->GetParameter(3));
    EnableRectDragger(dragger, true);
}

void CircleFitTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    const auto regions = RegionGroup();
    // A missing number keeps the current count. The clamp holds it between 0 and 16, for example
    // 20 becomes 16, because the count later indexes rects_.
    region_count_ =
        std::clamp(edge::KeyOf(regions ? regions->GetParameter(0) : nullptr, region_count_), 0, kMaxRegions);
    for (std::uint32_t region = 1; regions && region <= static_cast<std::uint32_t>(region_count_); ++region) {
        BindRegion(region,
                   std::dynamic_pointer_cast<parameter::GroupParameter>(regions->GetParameter(region)));
    }
    CacheFitInputs();

    // Has to run before compute_errors is worked out at the end, which reads the active flags in
    // views_.
    CacheOutputViews(*this, outputs_, views_);
    const auto features = GetOutputFeatures();
    const auto circle =
        std::dynamic_pointer_cast<CircleFeature>(features.count(0) ? features.at(0) : nullptr);
    // For an absent or inactive feature the handles are reset, so a handle from an earlier call
    // can't go on writing to a feature that has since been switched off.
    const bool circleOn = circle && circle->IsActive();
    circle_x_ = circleOn ? circle->GetCenterxValue() : DoubleValueHandle{};
    circle_z_ = circleOn ? circle->GetCenterzValue() : DoubleValueHandle{};
    circle_radius_ = circleOn ? circle->GetRadiusValue() : DoubleValueHandle{};
    circle_guid_ = circleOn ? circle->GetRunTimeGuid() : std::string{};
    const auto point = std::dynamic_pointer_cast<PointFeature>(features.count(1) ? features.at(1) : nullptr);
    const bool pointOn = point && point->IsActive();
    point_x_ = pointOn ? point->GetPointXValue() : DoubleValueHandle{};
    point_z_ = pointOn ? point->GetPointZValue() : DoubleValueHandle{};
    point_guid_ = pointOn ? point->GetRunTimeGuid() : std::string{};

    // Everything from StandardDeviation to the end of the enum is an error statistic, so the
    // fitter computes them only if one of those is active. An output of another kind placed after
    // it would switch the computation on as well.
    circle_->compute_errors = std::any_of(views_.begin() + StandardDeviation, views_.end(),
                                          [](const OutputView& view) { return view.active; });
}

// Brings parameter groups and draggers in line with region_count_, so CacheParamers must have read
// the count first. This is also where regions_in_use_ is set.
void CircleFitTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    regions_in_use_ = region_count_ > 0;
    if (const auto regions = RegionGroup()) {
        // Goes through all sixteen numbers, not just those in use, so that lowering the count
        // removes the surplus. From 3 to 1, regions 2 and 3 lose their group and dragger but keep
        // rects_[1] and rects_[2]; raising the count again puts them back where they were.
        for (std::uint32_t region = 1; region <= static_cast<std::uint32_t>(kMaxRegions); ++region) {
            const std::uint32_t dragger = region + kCircleFirstDragger - 1;
            if (region > static_cast<std::uint32_t>(region_count_)) {
                if (regions->IsParameterIndexExisted(region)) {
                    regions->RemoveParameter(region);
                }
                if (IsRectDraggerExisted(dragger)) {
                    RemoveRectDraggerPrimitive(dragger);
                }
                continue;
            }
            if (!regions->IsParameterIndexExisted(region)) {
                regions->AddParameter(MakeCircleRegion(region, rects_[region - 1]), region);
            }
            BindRegion(region,
                       std::dynamic_pointer_cast<parameter::GroupParameter>(regions->GetParameter(region)));
        }
    }
    UpdateFitInputs();
}

// Passes the regions to the fitter, first refreshing rects_ from the draggers if asked. Slots
// count from 0 and regions from 1, so slot 0 is region 1 and dragger 3.
void CircleFitTool::HandRegionsToFitter(bool takeDraggers) {
    for (std::uint32_t slot = 0; takeDraggers && slot < static_cast<std::uint32_t>(region_count_); ++slot) {
        const std::uint32_t dragger = slot + kCircleFirstDragger;
        if (IsRectDraggerExisted(dragger)) {
            const auto& valid = GetRectDraggerValidRect(dragger);
            const Rect rect{valid[0], valid[1], valid[2], valid[3]};
            // A rectangle with a NaN or infinite value is ignored and the last good one for that
            // slot stays in use.
            if (RectIsFinite(rect)) {
                rects_[slot] = rect;
            }
        }
    }
    // Set before the early return, so the fitter also learns when regions have been switched off.
    circle_->region_enabled = regions_in_use_;
    circle_->fit_regions.resize(static_cast<std::size_t>(region_count_));
    if (!regions_in_use_) {
        return;
    }
    for (std::size_t slot = 0; slot < circle_->fit_regions.size(); ++slot) {
        const Rect& rect = rects_[slot];
        // Turns position and size into begin and end: x 2, z 1, width 4, height 3 becomes X 2 to 6
        // and Z 1 to 4.
        circle_->fit_regions[slot] = {rect[0], rect[0] + rect[2], rect[1], rect[1] + rect[3]};
    }
    // Only the fitter's copy is sorted. Its positions no longer match the region numbers, whereas
    // rects_ must keep slot order for the draggers and UpdateParams.
    std::sort(circle_->fit_regions.begin(), circle_->fit_regions.end(), Circle::BeginXScend);
}

void CircleFitTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    // Called even without regions, so that region_enabled is cleared in the fitter.
    HandRegionsToFitter(regions_in_use_);
}

// An error and the X and Z of its point are written as one group if any of the three is active, so
// they come from the same result.
bool CircleFitTool::GroupWanted(std::uint32_t first, std::uint32_t second, std::uint32_t third) const {
    return views_[first].active || views_[second].active || views_[third].active;
}

// Sends NaN through WriteResult with validity 1, so success and failure choose their outputs by
// the same rules. The list is positional and fills twelve fields; a field added to the result
// needs its entry here.
void CircleFitTool::WriteFailure() {
    // The outputs a result would have written, and the kept values with them.
    const Circle::CircleResult none{kCircleNone, kCircleNone, kCircleNone, kCircleNone,
                                    kCircleNone, kCircleNone, kCircleNone, kCircleNone,
                                    kCircleNone, kCircleNone, kCircleNone, kCircleNone};
    WriteResult(none, 1);
}

// Stores the result for the display and writes it to the outputs. Centre and radius are written
// whatever is active. The statistics are skipped when not wanted, since the fitter may not have
// computed them, and their kept values then stay as they were.
void CircleFitTool::WriteResult(const Circle::CircleResult& result, std::uint8_t valid) {
    kept_.center_x = result.center_x;
    kept_.center_z = result.center_z;
    kept_.radius = result.radius;
    kept_.end_x = result.end_x;
    kept_.end_z = result.end_z;
    edge::Write(outputs_[X], result.center_x, valid);
    edge::Write(outputs_[Z], result.center_z, valid);
    edge::Write(outputs_[Radius], result.radius, valid);
    if (views_[StandardDeviation].active) {
        kept_.std_dev = result.std_dev;
        edge::Write(outputs_[StandardDeviation], result.std_dev, valid);
    }
    if (GroupWanted(MinError, MinErrorX, MinErrorZ)) {
        kept_.min_error = result.min_error;
        kept_.min_error_x = result.min_error_x;
        kept_.min_error_z = result.min_error_z;
        edge::Write(outputs_[MinError], result.min_error, valid);
        edge::Write(outputs_[MinErrorX], result.min_error_x, valid);
        edge::Write(outputs_[MinErrorZ], result.min_error_z, valid);
    }
    // With only Max Error X active, all three maximum outputs are written and the minimum group
    // above is left alone.
    if (GroupWanted(MaxError, MaxErrorX, MaxErrorZ)) {
        kept_.max_error = result.max_error;
        kept_.max_error_x = result.max_error_x;
        kept_.max_error_z = result.max_error_z;
        edge::Write(outputs_[MaxError], result.max_error, valid);
        edge::Write(outputs_[MaxErrorX], result.max_error_x, valid);
        edge::Write(outputs_[MaxErrorZ], result.max_error_z, valid);
    }
}

// Copies the kept circle into the features, with the centre going to both the circle and the
// point. The value comes from kept_ but the valid and qualified flags come from the outputs, so
// WriteResult or WriteFailure must have run first.
void CircleFitTool::WriteFeatures() {
    const auto copy = [](const DoubleValueHandle& target, double value, const DoubleValueHandle& source) {
        auto* record = target.Get();
        if (record == nullptr) {
            return;
        }
        std::get<1>(*record) = value;
        *std::get<0>(*record) = edge::ValidOf(source);
        *std::get<2>(*record) = edge::QualifiedOf(source);
    };
    copy(circle_x_, kept_.center_x, outputs_[X]);
    copy(circle_z_, kept_.center_z, outputs_[Z]);
    copy(circle_radius_, kept_.radius, outputs_[Radius]);
    copy(point_x_, kept_.center_x, outputs_[X]);
    copy(point_z_, kept_.center_z, outputs_[Z]);
}

// Takes the values from the outputs too, unlike WriteFeatures. After a failed anchoring kept_
// still holds the previous circle, which would otherwise be passed on as a new one.
void CircleFitTool::WriteFeaturesFromOutputs() {
    const auto copy = [](const DoubleValueHandle& target, const DoubleValueHandle& source) {
        auto* record = target.Get();
        if (record == nullptr) {
            return;
        }
        std::get<1>(*record) = edge::ValueOf(source);
        *std::get<0>(*record) = edge::ValidOf(source);
        *std::get<2>(*record) = edge::QualifiedOf(source);
    };
    copy(circle_x_, outputs_[X]);
    copy(circle_z_, outputs_[Z]);
    copy(circle_radius_, outputs_[Radius]);
    copy(point_x_, outputs_[X]);
    copy(point_z_, outputs_[Z]);
}

// One measurement. The returned status is the base class's even when no circle is found; a failed
// fit shows only in the validity of the outputs and features.
std::int32_t CircleFitTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // Clears every output, including those WriteResult skips as inactive, but not kept_. It comes
    // before the anchoring check, so a tool that clears ends a failed frame with NaN, and one that
    // doesn't ends it with the old values marked invalid.
    if (ClearsOutputsEachRun()) {
        for (const auto& output : outputs_) {
            edge::Write(output, kCircleNone, 1);
        }
    }
    // Draggers are read only while the anchoring is valid; otherwise the fitter keeps the regions
    // it was last given.
    if (region_count_ != 0 && regions_in_use_ && IsAnchoringValid()) {
        HandRegionsToFitter(true);
    }
    if (status == kStatusAnchoringFailed) {
        for (const auto& output : outputs_) {
            edge::MarkInvalid(output);
        }
        // The display keeps the last circle; later tools must not take it
        // for this frame's, so the features carry the outputs' state.
        WriteFeaturesFromOutputs();
        return status;
    }
    // Keeps the promise made to Fit that the list holds no null entry. The list may still be
    // empty, and Fit is called all the same.
    profiles.erase(std::remove(profiles.begin(), profiles.end(), nullptr), profiles.end());
    Circle::CircleResult result;
    bool fitted = Fit(profiles, result);
    // A fit that reports success with a NaN or infinite centre or radius counts as a failure. The
    // result is looked at only if Fit returned true.
    fitted = fitted && std::isfinite(result.center_x) && std::isfinite(result.center_z) &&
             std::isfinite(result.radius);
    if (fitted) {
        WriteResult(result, 0);
    } else {
        WriteFailure();
    }
    WriteFeatures();
    return status;
}

}  // namespace Quorvane::tools
