/*
 * Turns the tool's parameters into search settings and measures the grooves of one profile per
 * frame. UpdateParams fits the parameter tree to the groove type, CacheParamers copies it into
 * members and par_, and PostConfluenceProcess adds the rectangles read from the draggers, so Vek
 * relies on all of this having run. Vek hands par_ and the shared fitters to Groove::execute;
 * ReportGroove then picks one groove, writes the outputs and copies its geometry into drawn_ for
 * the display. WriteFeatures reads the edge points back from the outputs, so it comes last.
 */
#include "Quorvane/Tools/profile/GrooveTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quorvane::tools {
namespace {

constexpr std::int32_t kMiddleLocation = 3;
constexpr const char* kGrooveOutputNames[GrooveTool::OutputCount] = {
    "Middle X", "Middle Z", "Left X", "Left Z",   "Right X",       "Right Z",
    "Width",    "Depth",    "Area",   "Weigth X", "Weigth X Width"};
constexpr const char* kGrooveThresholdId = "769B61E9-C9A6-4E1F-B59E-96474E6DE6C7";
constexpr const char* kGrooveMaxGapId = "32CA0C9A-D093-4A12-8EF1-C261E18C01D8";
constexpr const char* kGrooveMinWidthId = "5927BE28-6EDF-434D-A9CD-241760393144";
constexpr const char* kGrooveMinDepthId = "7D729105-DBBA-45EA-9B09-601CD2B405A3";
constexpr std::uint32_t kSearchDragger = ReferenceLineRegions::kSearchDragger;

std::shared_ptr<parameter::GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

// Key 3 is the one entry offered here, while ReportGroove also handles the keys 0, 1 and 2.
std::shared_ptr<parameter::Int32ListOneActiveValueParameter> LocationPointList(int key) {
    auto list = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Location Point");
    list->AddListValue(kMiddleLocation, "Middle", "Middle");
    list->ActiveListItemByKey(key);
    return list;
}

// The index counts from 0: ReportGroove takes 0 as the first groove from the chosen side.
std::shared_ptr<parameter::Int32ValueParameter> GrooveIndexParameter(int value) {
    auto index = MakeNamedParameter<parameter::Int32ValueParameter>("Index");
    std::get<0>(index->Value()) = value;
    std::get<1>(index->Value()) = parameter::ValueRange<int>{true, 0, 100, false};
    return index;
}

// A missing parameter, or one of another type, gives the fallback, because the cast then yields
// null.
int Int32Of(const std::shared_ptr<parameter::Parameter>& parameter, int fallback) {
    const auto value = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(parameter);
    return value ? value->GetInt32Value() : fallback;
}

// The check lets UpdateLocationChildren run again and again, whether or not the child is still
// there.
void RemoveChild(parameter::GroupParameter& group, std::uint32_t child) {
    if (group.IsParameterIndexExisted(child)) {
        group.RemoveParameter(child);
    }
}

// A measured value with state 0, or NaN with state 1.
void WriteMeasured(const DoubleValueHandle& output, double value) {
    // The test catches infinities as well as NaN, so a reader that sees state 0 has a finite
    // number. DrawResults relies on state 0 meaning measured.
    edge::Write(output, std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN(),
                std::isfinite(value) ? 0 : 1);
}

}  // namespace

// The three fitters are created once and handed to Groove::execute on each measured frame. The
// line numbers start as NaN, which keeps DrawFittedLines from drawing a line before the first fit.
GrooveTool::GrooveTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType),
      fit_regions_(DisplayRange::FromSettings()),
      base_fitter_(std::make_shared<FitLine>()),
      left_fitter_(std::make_shared<FitLine>()),
      right_fitter_(std::make_shared<FitLine>()) {
    SetName("Profile groove tool");
    SetShowNameIdentify("Profile groove tool");
    AllowDataSource(DataSourceTopAndBottom, false);
    lines_.same_plane_slope = lines_.same_plane_intercept = kNone;
    lines_.left_slope = lines_.left_intercept = lines_.right_slope = lines_.right_intercept = kNone;
}

bool GrooveTool::ConvertFromJsonValue(const Json::Value& value) {
    // Checked before the base class loads anything, so a refused value does not reach the base
    // loader at all.
    if (!StoredRegionGroupIsWhole(value, RegionInput)) {
        return false;
    }
    return CommonProfileTool::ConvertFromJsonValue(value);
}

std::shared_ptr<parameter::GroupParameter> GrooveTool::Group(std::uint32_t input) const {
    return GroupOf(GetInputParameterByIndex(input));
}

// Builds the inputs and outputs in the order of the Input and Output enums, since the rest of the
// class finds them by those numbers. A new parameter has to be added at the same place in both.
void GrooveTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    const double zSpan = range.z_max - range.z_min;
    auto& inputs = GetInputParameters();
    const auto append = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        // The next key is the current size. The enum starts with RegionInput = 1, so the numbering
        // fits when the base class has left exactly one input, at key 0.
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    // The start region is a square with sides of half the z span, centred in the field. With x
    // from -20 to 20 and z from -10 to 10, the span is 20 and the arguments are -5, -5, 10 and 10.
    append(edge::MakeRegionGroup("Region", (range.x_min + range.x_max) * 0.5 - zSpan * 0.25,
                                 range.z_max * 0.25 + range.z_min * 0.75, zSpan * 0.5, zSpan * 0.5, true));
    auto reference = MakeNamedParameter<parameter::GroupParameter>("Reference Line");
    reference->SetCollapsed(false);
    reference->AddParameter(edge::MakeList("Groove Type", {"Same Plane", "Difference Planes"}, groove_type_),
                            0);
    append(reference);
    auto location = MakeNamedParameter<parameter::GroupParameter>("Groove Location");
    location->SetCollapsed(false);
    location->AddParameter(edge::MakeList("Select Type", {"Index Left", "Index Right"}, select_type_), 0);
    append(location);
    append(edge::MakeFloat("Groove Threshold", edge::DeviceDefault(kGrooveThresholdId, 0.2F), "mm"));
    auto maxGap = edge::MakeFloat("Max Gap", edge::DeviceDefault(kGrooveMaxGapId, 0.2F), "mm");
    // A gap longer than the z span of the display field cannot be entered, nor a negative one.
    edge::SetFloatRange(*maxGap, 0.0F, static_cast<float>(zSpan));
    append(maxGap);
    append(edge::MakeFloat("Min Width", edge::DeviceDefault(kGrooveMinWidthId, 1.0F), "mm"));
    append(edge::MakeFloat("Min Depth", edge::DeviceDefault(kGrooveMinDepthId, 1.0F), "mm"));
    auto nullFill = MakeNamedParameter<parameter::GroupParameter>("Null Fill");
    nullFill->SetCheckable(true);
    nullFill->SetChecked(false);
    nullFill->SetCollapsed(true);
    append(nullFill);

    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == MiddleX ? 1 : (index == MiddleZ ? 64 : 0);
        outputs[index] = edge::MakeOutput(kGrooveOutputNames[index], index == MiddleX, tag, false);
    }
    SetDecisionUnit(outputs[Area], "mm²");
    const char* featureNames[2] = {"Left Point", "Right Point"};
    // Keys 0 and 1 are the ones CacheParamers binds as the left and the right feature, so the
    // order of the names matters.
    for (std::uint32_t key = 0; key < 2; ++key) {
        auto feature = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
        feature->SetName(featureNames[key]);
        feature->InitFeature();
        GetOutputFeatures()[key] = feature;
    }
}

// Keeps the children of "Groove Location" in step with the groove type. Type 0 has the side (0),
// the index (1) and the location point (2); the other type has the base type (3) in place of 0 and
// 1. Child 2 is not removed on a switch.
void GrooveTool::UpdateLocationChildren() {
    const auto location = Group(GrooveLocationInput);
    if (!location) {
        return;
    }
    if (groove_type_ != 0) {
        // With two planes there is no index to choose, so the working index goes to 0 while
        // remembered_index_ keeps the user's number.
        groove_index_ = 0;
        if (!location->IsParameterIndexExisted(3)) {
            location->AddParameter(
                edge::MakeList("Base Type", {"Left Line", "Right Line", "Left And Right"}, base_type_), 3);
        }
        RemoveChild(*location, 1);
        RemoveChild(*location, 0);
        return;
    }
    if (!location->IsParameterIndexExisted(0)) {
        location->AddParameter(edge::MakeList("Select Type", {"Index Left", "Index Right"}, select_type_), 0);
    }
    if (!location->IsParameterIndexExisted(1)) {
        location->AddParameter(GrooveIndexParameter(remembered_index_), 1);
        // Coming back to one plane restores the index. If it was 4, the switch to two planes made
        // groove_index_ 0, and here both the new child and groove_index_ get 4 again.
        groove_index_ = remembered_index_;
    }
    if (!location->IsParameterIndexExisted(2)) {
        location->AddParameter(LocationPointList(location_point_), 2);
    }
    RemoveChild(*location, 3);
}

// Uses groove_type_ as CacheParamers last read it, so a changed type shows in the children after
// the next caching.
void GrooveTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    if (const auto reference = Group(ReferenceLineInput)) {
        fit_regions_.Update(*this, *reference, groove_type_);
    }
    UpdateLocationChildren();
    edge::FollowNullFillGroup(Group(NullFillInput), null_fill_value_);
}

void GrooveTool::CacheLocation() {
    const auto location = Group(GrooveLocationInput);
    if (!location) {
        return;
    }
    select_type_ = edge::KeyOf(location->GetParameter(0), select_type_);
    // Child 1 is missing while the tool works with two planes. Without this check the fallback,
    // groove_index_ at 0, could overwrite the remembered index and it would be lost on switching
    // back.
    if (location->IsParameterIndexExisted(1)) {
        groove_index_ = remembered_index_ = Int32Of(location->GetParameter(1), groove_index_);
    }
    location_point_ = edge::KeyOf(location->GetParameter(2), location_point_);
    base_type_ = edge::KeyOf(location->GetParameter(3), base_type_);
}

// Copies the cached members into par_, the one settings object the search receives. It has to run
// after the members are read; the region copied here is the last known one and is replaced by
// RefreshSearchRegion.
void GrooveTool::FillSearchSettings() {
    par_.threshold = groove_threshold_;
    par_.min_width = min_width_;
    par_.min_height = min_depth_;
    par_.max_gap = max_gap_;
    par_.null_fill_value = null_fill_value_;
    par_.region_enabled = region_enabled_ ? 1.0 : 0.0;
    par_.null_fill = null_fill_;
    par_.region = region_;
    // The range check comes before the cast to the enum. A key outside 0 to 2 leaves the earlier
    // base type in place.
    if (base_type_ >= 0 && base_type_ <= 2) {
        par_.base_type = static_cast<area_type>(base_type_);
    }
    if (groove_type_ == 0 || groove_type_ == 1) {
        par_.strip_type = groove_type_;
    }
    par_.location_point = location_point_;
}

// Reads the parameter tree once so that Vek can work from plain members. The order counts: the
// groove type is read before the fit regions that depend on it, and FillSearchSettings follows
// once the members it copies are current.
void GrooveTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    const auto region = Group(RegionInput);
    region_enabled_ = edge::IsSwitchedOn(region);
    if (region_enabled_) {
        ReferenceLineRegions::BindRegion(*this, kSearchDragger, region);
    }
    // The dragger follows the switch of the region group, so a region that is turned off has no
    // active rectangle.
    if (IsRectDraggerExisted(kSearchDragger)) {
        EnableRectDragger(kSearchDragger, region_enabled_);
    }
    if (const auto reference = Group(ReferenceLineInput)) {
        groove_type_ = edge::KeyOf(reference->GetParameter(0), groove_type_);
        // Takes the type read on the line before, not the one from the previous caching.
        fit_regions_.Cache(*this, *reference, groove_type_);
    }
    CacheLocation();
    groove_threshold_ = edge::FloatOf(GetInputParameterByIndex(ThresholdInput), groove_threshold_);
    max_gap_ = edge::FloatOf(GetInputParameterByIndex(MaxGapInput), max_gap_);
    min_width_ = edge::FloatOf(GetInputParameterByIndex(MinWidthInput), min_width_);
    min_depth_ = edge::FloatOf(GetInputParameterByIndex(MinDepthInput), min_depth_);
    const auto nullFill = Group(NullFillInput);
    null_fill_ = edge::IsSwitchedOn(nullFill);
    null_fill_value_ = edge::FloatOf(edge::ChildOf(nullFill, 0), null_fill_value_);
    FillSearchSettings();
    // Binds the output handles that ReportGroove writes through. The returned flag lets Vek skip
    // the search when no output is in use.
    any_output_active_ = CacheOutputViews(*this, outputs_, views_);
    left_feature_ = BoundPointFeature::Of(*this, 0);
    right_feature_ = BoundPointFeature::Of(*this, 1);
}

// Takes the rectangle from the dragger, which may have moved since the parameters were cached.
// With the region off or no dragger, region_ keeps its last rectangle and par_.region_enabled
// tells the search whether it counts.
void GrooveTool::RefreshSearchRegion() {
    if (region_enabled_ && IsRectDraggerExisted(kSearchDragger)) {
        region_ = ToRect(GetRectDraggerValidRect(kSearchDragger));
    }
    par_.region_enabled = region_enabled_ ? 1.0 : 0.0;
    par_.region = region_;
}

// Brings the fit regions in par_ up to date. The result is kept because Vek must not fit lines
// while a needed region is missing.
void GrooveTool::RefreshFitRegions() {
    regions_complete_ = fit_regions_.Refresh(*this, groove_type_, par_);
}

void GrooveTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    RefreshSearchRegion();
    RefreshFitRegions();
}

// Overwrites the outputs, so that numbers of an earlier frame do not remain. drawn_ is left as it
// was; DrawResults draws lines and markers for an output only at state 0.
void GrooveTool::NoResult() {
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
}

// Called when a frame has no fit, so that FittedLines does not return the lines of an earlier
// profile.
void GrooveTool::InvalidateLines() {
    lines_ = line_result{};
    lines_.same_plane_slope = lines_.same_plane_intercept = kNone;
    lines_.left_slope = lines_.left_intercept = lines_.right_slope = lines_.right_intercept = kNone;
}

// For frames whose profile cannot be used. Unlike WriteFeatures, which passes on what the outputs
// hold, this leaves the edge point numbers alone and just marks them.
void GrooveTool::FailFrame() {
    NoResult();
    InvalidateLines();
    KeepFeaturesInvalid();
}

void GrooveTool::KeepFeaturesInvalid() {
    // No later tool takes an edge point of an earlier frame for this one's.
    left_feature_.MarkInvalid();
    right_feature_.MarkInvalid();
}

// Reads back what was just written to the outputs, so ReportGroove or NoResult has to run first.
void GrooveTool::WriteFeatures() {
    left_feature_.Write(edge::ValueOf(outputs_[LeftX]), edge::ValueOf(outputs_[LeftZ]), outputs_[LeftX],
                        outputs_[LeftZ]);
    right_feature_.Write(edge::ValueOf(outputs_[RightX]), edge::ValueOf(outputs_[RightZ]), outputs_[RightX],
                         outputs_[RightZ]);
}

// Picks one groove from the search result, writes its values and copies its geometry for drawing.
// The grooves are expected in order from left to right, because both the index and "Weigth X
// Width" count by position.
void GrooveTool::ReportGroove(const std::vector<tool_result>& grooves, double xStep) {
    const auto count = static_cast<std::int64_t>(grooves.size());
    // An empty list fails here too, since index 0 is not below a count of 0. The fitted lines
    // stay, as the fit does not depend on the chosen index.
    if (groove_index_ < 0 || groove_index_ >= count) {
        NoResult();
        return;
    }
    // Counting from the right mirrors the index. With three grooves, index 0 gives 3 - 1 - 0 = 2,
    // the rightmost, and index 2 gives 0. The range check above keeps the result inside the list.
    const auto chosen =
        static_cast<std::size_t>(select_type_ == 0 ? groove_index_ : count - 1 - groove_index_);
    const tool_result& groove = grooves[chosen];
    // Point outputs the location does not fill stay without a value.
    for (std::uint32_t output = MiddleX; output <= RightZ; ++output) {
        edge::Write(outputs_[output], kNone, 1);
    }
    // Sets the reported point and the drawn one together, so marker and number agree.
    const auto locate = [this](const Point& point, const Point& foot) {
        WriteMeasured(outputs_[MiddleX], point[0]);
        WriteMeasured(outputs_[MiddleZ], point[1]);
        drawn_.located_point = point;
        drawn_.located_foot = foot;
    };
    switch (location_point_) {
        // The middle location also fills the left and right outputs. The other locations write
        // just Middle X and Middle Z, so the edge outputs keep the NaN set above, and
        // WriteFeatures passes that on.
        case kMiddleLocation:
            locate(groove.middle_point, groove.middle_foot);
            WriteMeasured(outputs_[LeftX], groove.left_point[0]);
            WriteMeasured(outputs_[LeftZ], groove.left_point[1]);
            WriteMeasured(outputs_[RightX], groove.right_point[0]);
            WriteMeasured(outputs_[RightZ], groove.right_point[1]);
            drawn_.located_left_point = groove.left_point;
            drawn_.located_left_foot = groove.left_foot;
            drawn_.located_right_point = groove.right_point;
            drawn_.located_right_foot = groove.right_foot;
            break;
        case 0:
            locate(groove.centre_point, groove.centre_foot);
            break;
        case 1:
            locate(groove.left_point, groove.left_foot);
            break;
        case 2:
            locate(groove.right_point, groove.right_foot);
            break;
        default:
            break;
    }
    // These describe the whole groove and do not depend on the location point.
    WriteMeasured(outputs_[Width], groove.width);
    WriteMeasured(outputs_[Depth], groove.height);
    WriteMeasured(outputs_[Area], groove.area);
    WriteMeasured(outputs_[WeigthX], groove.weighted_x);
    // Always the first two grooves from the left, whichever was chosen.
    WriteMeasured(outputs_[WeigthXWidth], count >= 2 ? grooves[1].weighted_x - grooves[0].weighted_x : kNone);
    // The list of grooves lives for one call of Vek, so the display needs its own copy.
    drawn_.groove_points = groove.points;
    drawn_.left_point = groove.left_point;
    drawn_.left_foot = groove.left_foot;
    drawn_.bottom_point = groove.centre_point;
    drawn_.bottom_foot = groove.centre_foot;
    drawn_.right_point = groove.right_point;
    drawn_.right_foot = groove.right_foot;
    drawn_.x_step = static_cast<float>(xStep);
}

// Runs one frame: base class first, then the regions, the checks on the profile, the search and
// the report. Each early return first deals with outputs and features, so that a later tool does
// not take old values for new ones.
std::int32_t GrooveTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    if (IsAnchoringValid()) {
        // The regions may have moved with their anchors.
        if (region_enabled_) {
            RefreshSearchRegion();
        }
        // Must come before the checks below, because it also renews regions_complete_.
        RefreshFitRegions();
    }
    // Without a valid anchor the regions may lie in the wrong place, so nothing is measured and
    // the base status is passed on.
    if (status == kStatusAnchoringFailed) {
        edge::MarkAllInvalid(outputs_);
        KeepFeaturesInvalid();
        return status;
    }
    // The search works on exactly one profile; none, several or a null entry ends the frame
    // without a result.
    if (profiles.size() != 1 || !profiles.front()) {
        FailFrame();
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    // The search result is drawn with a single x step, profile.resolution, which describes the
    // samples only if they are evenly spaced.
    if (!IsUniformGrid(profile)) {
        FailFrame();
        return kStatusNotUniform;
    }
    // The profile is usable here, but nothing is asked for or a fit region is missing. The status
    // stays that of the base class, and the features receive the NaN just written.
    if (!any_output_active_ || !regions_complete_) {
        NoResult();
        InvalidateLines();
        WriteFeatures();
        return status;
    }
    std::vector<tool_result> grooves;
    line_result lines;
    Groove::execute(base_fitter_, left_fitter_, right_fitter_, profile, par_, grooves, lines);
    // Stored before the report, so the fitted lines are available even if the index finds no
    // groove.
    lines_ = lines;
    ReportGroove(grooves, profile.resolution);
    WriteFeatures();
    return status;
}

}  // namespace Quorvane::tools
