/*
 * Builds the inputs of the strip search, keeps them in step with the chosen strip type, runs the
 * search on one profile per frame and publishes the chosen strip. CacheParamers copies the
 * parameters into members and then into par_, the refresh methods add the current rectangles, and
 * Vek hands par_ to Strip::execute. ChooseStrip or NoFrameResult then fills outputs_ and updates
 * display_. WriteFeature reads both, so it has to come last.
 */
#include "Quorvane/Tools/profile/StripTool.h"

#include "Quorvane/Tools/framework/Feature.h"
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

constexpr const char* kOutputNames[StripTool::OutputCount] = {"X", "Z", "Width", "Height", "Area"};
constexpr const char* kThresholdId = "836FDEAA-7537-4E0D-8F15-21659CB06190";
constexpr const char* kMaxGapId = "D06D12CD-F30A-4AAA-B008-551236040B87";
constexpr const char* kMinWidthId = "8F02C90C-EF68-4777-8FF9-E91CCE854302";
constexpr const char* kMinHeightId = "4A2FED19-06F8-4BEE-9DA5-DF8EAFEE43CE";
constexpr std::uint32_t kCropDragger = ReferenceLineRegions::kSearchDragger;

std::shared_ptr<parameter::GroupParameter> AsGroup(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

// The index counts from zero, so 0 is the first strip. The limit of 100 does not depend on how
// many strips a frame yields; ChooseStrip checks the index against the real count.
std::shared_ptr<parameter::Int32ValueParameter> MakeIndex(int value) {
    auto index = MakeNamedParameter<parameter::Int32ValueParameter>("Index");
    std::get<0>(index->Value()) = value;
    std::get<1>(index->Value()) = parameter::ValueRange<int>{true, 0, 100, false};
    return index;
}

// A missing parameter, or one of another type, gives the fallback.
int IntOf(const std::shared_ptr<parameter::Parameter>& parameter, int fallback) {
    const auto value = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(parameter);
    return value ? value->GetInt32Value() : fallback;
}

}  // namespace

StripTool::StripTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType), fit_regions_(DisplayRange::FromSettings()) {
    SetName("Profile strip tool");
    SetShowNameIdentify("Profile strip tool");
    AllowDataSource(DataSourceTopAndBottom, false);
    // The search record starts with the members' defaults, so both agree before CacheParamers
    // first runs.
    par_.threshold = threshold_;
    par_.region_enabled = 1.0;
    par_.min_width = min_width_;
    par_.min_height = min_height_;
    par_.max_gap = max_gap_;
    for (auto& fit : fits_) {
        fit = std::make_shared<FitLine>();
    }
}

bool StripTool::ConvertFromJsonValue(const Json::Value& value) {
    // Checked before the base class reads anything, so a refused tool is left as it was.
    if (!StoredRegionGroupIsWhole(value, RegionInput)) {
        return false;
    }
    return CommonProfileTool::ConvertFromJsonValue(value);
}

std::shared_ptr<parameter::GroupParameter> StripTool::Group(std::uint32_t input) const {
    return AsGroup(GetInputParameterByIndex(input));
}

void StripTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    const double zSpan = range.z_max - range.z_min;
    auto& inputs = GetInputParameters();
    const auto append = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        // The next key is the present number of inputs. Input starts at RegionInput = 1, so
        // exactly one entry must exist before the first append, and the appends below must keep
        // the order of the enum.
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    // Half the display height in both directions, centred in x and starting a quarter up in z:
    // with z from -10 to 10 and the centre at x = 0, both axes run from -5 to 5.
    append(edge::MakeRegionGroup("Region", range.Centre()[0] - zSpan / 4.0, range.z_min + zSpan / 4.0,
                                 zSpan / 2.0, zSpan / 2.0, true));
    auto reference = MakeNamedParameter<parameter::GroupParameter>("Reference Line");
    reference->SetCollapsed(false);
    reference->AddParameter(edge::MakeList("Strip Type", {"Same Plane", "Difference Planes"}, strip_type_),
                            0);
    append(reference);
    auto location = MakeNamedParameter<parameter::GroupParameter>("Strip Location");
    location->SetCheckable(false);
    location->SetChecked(false);
    location->SetCollapsed(false);
    location->AddParameter(edge::MakeList("Select Type", {"Index Left", "Index Right"}, select_type_), 0);
    append(location);
    append(edge::MakeFloat("Strip Threshold", edge::DeviceDefault(kThresholdId, 0.2F), "mm"));
    auto maxGap = edge::MakeFloat("Max Gap", edge::DeviceDefault(kMaxGapId, 0.2F), "mm");
    edge::SetFloatRange(*maxGap, 0.0F, static_cast<float>(zSpan));
    append(maxGap);
    append(edge::MakeFloat("Min Width", edge::DeviceDefault(kMinWidthId, 1.0F), "mm"));
    append(edge::MakeFloat("Min Height", edge::DeviceDefault(kMinHeightId, 1.0F), "mm"));
    auto nullFill = MakeNamedParameter<parameter::GroupParameter>("Null Fill");
    nullFill->SetCheckable(true);
    nullFill->SetChecked(false);
    nullFill->SetCollapsed(true);
    append(nullFill);

    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == X ? 1 : (index == Z ? 64 : 0);
        outputs[index] = edge::MakeOutput(kOutputNames[index], index == X, tag, false);
    }
    SetDecisionUnit(outputs[Area], "mm²");
    auto feature = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    feature->SetName("Point");
    feature->InitFeature();
    GetOutputFeatures()[0] = feature;
}

// Child keys are fixed: 0 select type, 1 index, 2 location point, 3 base type. One plane uses 0, 1
// and 2; two planes drop 0 and 1 and gain 3, while 2 is not touched. Existence is tested before
// each change, so repeated calls add nothing twice.
void StripTool::UpdateLocationChildren() {
    const auto location = Group(StripLocationInput);
    if (!location) {
        return;
    }
    if (strip_type_ != 0) {
        // Two planes work with index 0, but remembered_index_ keeps the user's number. With index
        // 3, switching to two planes gives 0, and switching back makes the child anew with 3.
        index_ = 0;
        if (!location->IsParameterIndexExisted(3)) {
            location->AddParameter(
                edge::MakeList("Base Type", {"Left Line", "Right Line", "Left And Right"}, base_type_), 3);
        }
        for (std::uint32_t child : {1U, 0U}) {
            if (location->IsParameterIndexExisted(child)) {
                location->RemoveParameter(child);
            }
        }
        return;
    }
    if (!location->IsParameterIndexExisted(0)) {
        location->AddParameter(edge::MakeList("Select Type", {"Index Left", "Index Right"}, select_type_), 0);
    }
    if (!location->IsParameterIndexExisted(1)) {
        location->AddParameter(MakeIndex(remembered_index_), 1);
        index_ = remembered_index_;
    }
    if (!location->IsParameterIndexExisted(2)) {
        location->AddParameter(edge::MakeList("Location Point", {"Top", "Left", "Right"}, location_point_),
                               2);
    }
    if (location->IsParameterIndexExisted(3)) {
        location->RemoveParameter(3);
    }
}

void StripTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    if (const auto reference = Group(ReferenceLineInput)) {
        // strip_type_ is the value CacheReferenceLine last stored, not a fresh reading of the
        // list, so the children follow a new type once it has been cached.
        fit_regions_.Update(*this, *reference, strip_type_);
    }
    UpdateLocationChildren();
    edge::FollowNullFillGroup(Group(NullFillInput), null_fill_value_);
}

void StripTool::CacheReferenceLine() {
    if (const auto reference = Group(ReferenceLineInput)) {
        // The type is read first because the caching of the fit regions depends on it.
        strip_type_ = edge::KeyOf(reference->GetParameter(0), strip_type_);
        fit_regions_.Cache(*this, *reference, strip_type_);
    }
}

void StripTool::CacheOutputs() {
    // When no output is active, Vek skips the search altogether.
    any_output_active_ = CacheOutputViews(*this, outputs_, views_);
    feature_ = PointFeatureViewOf(*this);
}

void StripTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    const auto region = Group(RegionInput);
    region_enabled_ = edge::IsSwitchedOn(region);
    if (region_enabled_) {
        ReferenceLineRegions::BindRegion(*this, kCropDragger, region);
    }
    // A dragger may remain from a time when the region was on; it is then disabled rather than
    // left active.
    if (IsRectDraggerExisted(kCropDragger)) {
        EnableRectDragger(kCropDragger, region_enabled_);
    }
    CacheReferenceLine();
    if (const auto location = Group(StripLocationInput)) {
        select_type_ = edge::KeyOf(location->GetParameter(0), select_type_);
        // Two planes have no index child. Without this test the fallback index_, which is 0 in
        // that mode, could overwrite remembered_index_ and lose the user's number.
        if (location->IsParameterIndexExisted(1)) {
            index_ = remembered_index_ = IntOf(location->GetParameter(1), index_);
        }
        location_point_ = edge::KeyOf(location->GetParameter(2), location_point_);
        base_type_ = edge::KeyOf(location->GetParameter(3), base_type_);
    }
    threshold_ = edge::FloatOf(GetInputParameterByIndex(ThresholdInput), threshold_);
    max_gap_ = edge::FloatOf(GetInputParameterByIndex(MaxGapInput), max_gap_);
    min_width_ = edge::FloatOf(GetInputParameterByIndex(MinWidthInput), min_width_);
    min_height_ = edge::FloatOf(GetInputParameterByIndex(MinHeightInput), min_height_);
    const auto nullFill = Group(NullFillInput);
    null_fill_ = edge::IsSwitchedOn(nullFill);
    null_fill_value_ = edge::FloatOf(edge::ChildOf(nullFill, 0), null_fill_value_);

    par_.threshold = threshold_;
    par_.min_width = min_width_;
    par_.min_height = min_height_;
    par_.max_gap = max_gap_;
    par_.null_fill_value = null_fill_value_;
    par_.region_enabled = region_enabled_ ? 1.0 : 0.0;
    par_.null_fill = null_fill_;
    // This is the rectangle of the last refresh; RefreshCropRegion replaces it before a search.
    par_.region = crop_region_;
    // A key outside the known choices leaves the earlier setting in par_. A location point of 3,
    // for example, stays in location_point_ but does not reach the search, and base_type_ is
    // checked before its cast to area_type.
    if (strip_type_ == 0 || strip_type_ == 1) {
        par_.strip_type = strip_type_;
    }
    if (location_point_ >= 0 && location_point_ <= 2) {
        par_.location_point = location_point_;
    }
    if (base_type_ >= 0 && base_type_ <= 2) {
        par_.base_type = static_cast<area_type>(base_type_);
    }
    CacheOutputs();
}

// Starts the completeness check anew for the frame. A region that is switched on but has no
// dragger keeps its old rectangle and makes regions_complete_ false, which stops the search in
// Vek.
void StripTool::RefreshCropRegion() {
    if (region_enabled_ && IsRectDraggerExisted(kCropDragger)) {
        crop_region_ = ToRect(GetRectDraggerValidRect(kCropDragger));
    }
    regions_complete_ = !region_enabled_ || IsRectDraggerExisted(kCropDragger);
    par_.region_enabled = region_enabled_ ? 1.0 : 0.0;
    par_.region = crop_region_;
}

void StripTool::RefreshFitRegions() {
    // Must follow RefreshCropRegion, which assigns regions_complete_ while this line narrows it.
    // Refresh stands on the left of && so that it runs even when the crop region is already
    // incomplete.
    regions_complete_ = fit_regions_.Refresh(*this, strip_type_, par_) && regions_complete_;
}

void StripTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    RefreshCropRegion();
    RefreshFitRegions();
}

// Gives every output NaN and state 1. keepLines is for a frame whose lines were fitted but which
// has no strip at the wanted index; otherwise the lines are cleared too.
void StripTool::NoFrameResult(bool keepLines) {
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
    // The last strip and its point stay for the display and the feature;
    // the outputs' state says they are not this frame's.
    if (!keepLines) {
        display_.lines.same_plane_valid = display_.lines.left_valid = display_.lines.right_valid = false;
        display_.lines.same_plane_slope = display_.lines.same_plane_intercept = kNone;
        display_.lines.left_slope = display_.lines.left_intercept = kNone;
        display_.lines.right_slope = display_.lines.right_intercept = kNone;
    }
}

// Takes the coordinates from display_ and the two flags from the X and Z outputs, so the outputs
// must be written first. After a frame without a strip the feature thus holds the earlier point
// with the flags of the present frame. An axis without a record is skipped.
void StripTool::WriteFeature() {
    const DoubleValueHandle* targets[2] = {&feature_.x, &feature_.z};
    for (std::uint32_t axis = 0; axis < 2; ++axis) {
        if (auto* record = targets[axis]->Get()) {
            const auto& source = outputs_[axis == 0 ? X : Z];
            std::get<1>(*record) = display_.reported[axis];
            *std::get<0>(*record) = edge::ValidOf(source);
            *std::get<2>(*record) = edge::QualifiedOf(source);
        }
    }
}

void StripTool::ChooseStrip(const std::vector<tool_result>& results, const line_result& lines) {
    const std::size_t count = results.size();
    // Also catches an empty result list, since any index is then at or above a count of 0. The new
    // lines are still shown.
    if (index_ < 0 || static_cast<std::size_t>(index_) >= count) {
        display_.lines = lines;
        NoFrameResult(true);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(index_);
    // Index Right counts from the end: of 5 strips, index 1 takes results[3], while Index Left
    // takes results[1]. The range check above keeps the unsigned subtraction from wrapping.
    const tool_result& strip = select_type_ == 1 ? results[count - 1 - index] : results[index];
    display_.lines = lines;
    display_.left_point = strip.left_point, display_.left_foot = strip.left_foot;
    display_.centre_point = strip.centre_point, display_.centre_foot = strip.centre_foot;
    display_.right_point = strip.right_point, display_.right_foot = strip.right_foot;
    display_.points = strip.points;
    // Uses the copy in par_, which CacheParamers changes just for keys 0 to 2. Key 0, listed as
    // "Top", reports the centre point.
    switch (par_.location_point) {
        case 1:
            display_.reported = strip.left_point, display_.reported_foot = strip.left_foot;
            break;
        case 2:
            display_.reported = strip.right_point, display_.reported_foot = strip.right_foot;
            break;
        default:
            display_.reported = strip.centre_point, display_.reported_foot = strip.centre_foot;
            break;
    }
    const double values[OutputCount] = {display_.reported[0], display_.reported[1], strip.width, strip.height,
                                        strip.area};
    for (std::uint32_t output = 0; output < OutputCount; ++output) {
        // The state is set per output: a strip with a NaN area still gives a good width.
        edge::Write(outputs_[output], values[output], std::isfinite(values[output]) ? 0 : 1);
    }
}

// Every way out first settles the outputs and then calls WriteFeature, so the feature does not
// keep the flags of an earlier frame. A new early return has to do the same.
std::int32_t StripTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    std::int32_t status = CommonProfileTool::Vek(top, bottom);
    if (status == kStatusAnchoringFailed) {
        // The regions keep their last place; the last strip stays, but no
        // value of an earlier frame stays good.
        edge::MarkAllInvalid(outputs_);
        WriteFeature();
        return status;
    }
    RefreshCropRegion();
    RefreshFitRegions();
    // The search takes exactly one profile. None, several or a null one gives invalid outputs, but
    // the status stays that of the base class.
    if (profiles.size() != 1 || !profiles.front()) {
        NoFrameResult(false);
        WriteFeature();
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!IsUniformGrid(profile)) {
        NoFrameResult(false);
        WriteFeature();
        // Replaces the status of the base class, unlike the other exits.
        return kStatusNotUniform;
    }
    if (!any_output_active_ || !regions_complete_) {
        NoFrameResult(false);
        WriteFeature();
        return status;
    }
    std::vector<tool_result> results;
    line_result lines;
    // The fitters go in as same plane, left and right. results and lines are new for each frame,
    // so nothing carries over from the last search.
    Strip::execute(fits_[0], fits_[1], fits_[2], profile, par_, results, lines);
    ChooseStrip(results, lines);
    // The step stays NaN until a strip with a finite X has been reported.
    if (std::isfinite(display_.reported[0])) {
        display_.x_step = static_cast<float>(profile.resolution);
    }
    WriteFeature();
    return status;
}

}  // namespace Quorvane::tools
