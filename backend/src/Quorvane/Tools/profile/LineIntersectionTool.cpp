/*
 * Turns the tool's parameters into fit regions for up to two line fits, meets the measured line
 * with its reference and keeps the result for outputs, features and drawing. CacheParamers copies
 * list keys and binds the handles, UpdateParams then adds or removes region groups to match those
 * keys, and ApplyFitRegions passes the rectangles to maths_. Intersect fills a record, which the
 * write methods put into outputs_ and last_. PublishFeatures and DrawSections take their numbers
 * from last_ and their state from outputs_, so a record has to be written before it is published
 * or drawn.
 */
#include "Quorvane/Tools/profile/LineIntersectionTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineDrawing.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <vector>

namespace Quorvane::tools {

namespace {

// Indexed by Output, so the order has to follow that enum: InitTool gives each output the name
// found at its own index.
constexpr const char* kIntersectionOutputs[LineIntersectionTool::OutputCount] = {"X", "Z", "Angle", "Point X",
                                                                                 "Point Z"};
// Covers X, Z and Angle alone. DrawLabel must not be called for Point X or Point Z, whose indexes
// 3 and 4 lie past the end.
constexpr const char* kIntersectionLabels[3] = {"X:", "Z:", "Angle:"};
// One billion steps still fit in a 32-bit int, whose largest value is about 2.1 billion.
constexpr double kFarthestGridSteps = 1e9;

// Gives null both for a null parameter and for one that is not a group, so a single test at the
// caller covers both cases.
std::shared_ptr<parameter::GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

// Child 0 holds the region count list; children 1 and 2 stay free for the region groups, which
// KeepRegionGroups adds later. The list keys are one less than the number of regions: key 0 stands
// for one region, key 1 for two.
std::shared_ptr<parameter::GroupParameter> MakeLineGroup(const char* name, bool active, bool collapsed) {
    auto group = MakeNamedParameter<parameter::GroupParameter>(name);
    group->SetCheckable(false);
    group->SetChecked(false);
    group->SetCollapsed(collapsed);
    group->SetActive(active);
    auto number = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Region Number");
    number->AddListValue(0, "1 Region", "OneRegion");
    number->AddListValue(1, "2 Regions", "TwoRegions");
    number->ActiveListItemByKey(0);
    group->AddParameter(number, 0);
    return group;
}

// The index is not checked here; callers keep it from 0 up to, but not including, the point count.
bool IsPresent(const scan::ProfileData& profile, int index) {
    return IsMeasured(profile.profile_data_z32[static_cast<std::size_t>(index)]);
}

}  // namespace

// Places four equal squares side by side as the starting regions. With x from -8 to 8, r is 16, so
// the X values are -7, -3, 1 and 5 and the sides are 2: as left edges they leave gaps of 2 between
// the squares and 1 at both ends. The r / 16 taken off z is half a side, which centres the squares
// on the middle of the z range.
LineIntersectionTool::LineIntersectionTool(const std::string& typeGuid, const std::string& runTimeGuid,
                                           ToolType type, std::uint8_t referenceType,
                                           bool referenceTypeActive)
    : CommonProfileTool(typeGuid, runTimeGuid, type),
      maths_{std::make_shared<IntersectMath>(), std::make_shared<IntersectMath>()},
      reference_type_(referenceType),
      reference_type_active_(referenceTypeActive) {
    const DisplayRange range = DisplayRange::FromSettings();
    const double r = range.x_max - range.x_min;
    const double z = (range.z_min + range.z_max) / 2.0 - r / 16.0;
    const double fractions[4] = {1.0 / 16.0, 5.0 / 16.0, 9.0 / 16.0, 13.0 / 16.0};
    for (std::size_t region = 0; region < regions_.size(); ++region) {
        regions_[region] = {range.x_min + fractions[region] * r, z, r / 8.0, r / 8.0};
    }
}

// The base class has to load first, because the check walks the parameters it produced. An absent
// region passes, since UpdateParams makes it. An incomplete one could not be repaired later:
// CacheRegionGroups gives it no dragger, and MakeRegionGroup does not replace a child that exists.
bool LineIntersectionTool::ConvertFromJsonValue(const Json::Value& value) {
    if (!CommonProfileTool::ConvertFromJsonValue(value)) {
        return false;
    }
    for (const std::uint32_t input : {kLineInput, kRefLineInput}) {
        const auto group = GroupOf(GetInputParameterByIndex(input));
        // Starts at 1 because child 0 is the region count, not a region. A null group ends the
        // loop at once.
        for (std::uint32_t child = 1; group && child <= 2; ++child) {
            if (group->IsParameterIndexExisted(child) &&
                !HasRegionChildren(GroupOf(group->GetParameter(child)))) {
                spdlog::error("stored {} refused: a region of input {} lacks X, Z, Width or Height",
                              GetName(), input);
                return false;
            }
        }
    }
    return true;
}

void LineIntersectionTool::InitTool() {
    CommonProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    auto type = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Reference Type");
    type->AddListValue(XAxisReference, "X-Axis", " XAxis");
    type->AddListValue(ZAxisReference, "Z-Axis", " ZAxis");
    type->AddListValue(LineReferenceType, "Line", " Line");
    type->ActiveListItemByKey(reference_type_);
    type->SetActive(reference_type_active_);
    inputs[kReferenceTypeInput] = type;
    inputs[kLineInput] = MakeLineGroup("Line(L)", true, false);
    // Starts inactive and collapsed; UpdateParams opens it once the reference type is a line.
    inputs[kRefLineInput] = MakeLineGroup("Ref Line(RL)", false, true);
    auto& outputs = GetOutputParameters();
    const std::uint64_t tags[OutputCount] = {1, 64, 0, 0, 0};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] =
            edge::MakeOutput(kIntersectionOutputs[index], index == X, tags[index], index == Angle);
        // Nothing measured yet: no value, not a measured 0.
        edge::Write(edge::ViewOf(outputs[index]).first, kNoValue, 1);
    }
    // The list hangs below the Angle output, not among the inputs, so CacheParamers has to look it
    // up there again.
    ParameterUtility::InsertParameter(outputs[Angle], MakeAngleRangeList(angle_range_), true);
    // The array position becomes the feature index, so the order has to match OwnFeature.
    // CacheParamers binds its handles by those indexes, and a swap would bind a point handle to a
    // line feature.
    const std::pair<const char*, Feature::FeatureType> features[] = {
        {"Intersect Point", PointFeature::kFeatureType},
        {"Line", LineFeature::kFeatureType},
        {"BaseLine", LineFeature::kFeatureType}};
    for (std::uint32_t index = 0; index < std::size(features); ++index) {
        auto feature = FeatureFactory::CreateFeatureFromType(features[index].second);
        feature->SetName(features[index].first);
        feature->InitFeature();
        GetOutputFeatures()[index] = feature;
    }
}

std::shared_ptr<parameter::Int32ListOneActiveValueParameter> LineIntersectionTool::MakeAngleRangeList(
    int active) {
    return edge::MakeList("Angle Range", {"-90°- 90°", "0°- 180°"}, active);
}

// Reads one line group: its region count goes into count, and the complete regions it already has
// are tied to draggers. Child 1 gets firstDragger and child 2 the next one, so the reference line,
// starting at 6, uses 6 and 7. Regions beyond the count are tied as well; KeepRegionGroups removes
// them afterwards.
void LineIntersectionTool::CacheRegionGroups(std::uint32_t input, std::uint32_t firstDragger,
                                             std::uint8_t& count) {
    const auto group = GroupOf(GetInputParameterByIndex(input));
    if (!group) {
        return;
    }
    const int key = edge::KeyOf(group->GetParameter(0), count);
    // count holds the list key, not the number of regions. A key other than 0 or 1 leaves the
    // earlier count in force.
    count = key == 0 || key == 1 ? static_cast<std::uint8_t>(key) : count;
    for (std::uint32_t child = 1; child <= 2; ++child) {
        const auto region = GroupOf(group->GetParameter(child));
        if (HasRegionChildren(region)) {
            const std::uint32_t dragger = firstDragger + child - 1;
            AddOrUpdateRectDraggerPrimitive(dragger, region->GetShowName(), region->GetParameter(0),
                                            region->GetParameter(1), region->GetParameter(2),
                                            region->GetParameter(3));
            EnableRectDragger(dragger, true);
        }
    }
}

// Copies parameters into members, which the rest of the class works from. The reference type has
// to be settled before the groups are read, because the reference group is looked at just for a
// line reference; otherwise region_counts_[1] keeps its last value.
void LineIntersectionTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    const auto angleOutput = GetOutputParameters().find(Angle);
    if (angleOutput != GetOutputParameters().end()) {
        angle_range_ = edge::KeyOf(
            edge::ChildOf(angleOutput->second, ParameterUtility::GetUpExtParameterIndex()), angle_range_);
    }
    const int type = edge::KeyOf(GetInputParameterByIndex(kReferenceTypeInput), reference_type_);
    // A key outside the three reference types is ignored and the earlier type stays.
    reference_type_ = type >= XAxisReference && type <= LineReferenceType ? static_cast<std::uint8_t>(type)
                                                                          : reference_type_;
    CacheRegionGroups(kLineInput, kFirstDragger, region_counts_[0]);
    if (reference_type_ == LineReferenceType) {
        CacheRegionGroups(kRefLineInput, kFirstDragger + 2, region_counts_[1]);
    }
    // angle_range_ may hold any key read from the list, while angle_mode_ changes for 0 and 1
    // alone. The maths thus go on with the last usable mode.
    if (angle_range_ == 0 || angle_range_ == 1) {
        angle_mode_ = angle_range_;
    }
    // Both fits get the same mode, so that the measured and the reference angle are counted in the
    // same range.
    maths_[0]->SetAngle(angle_mode_);
    maths_[1]->SetAngle(angle_mode_);
    // Outputs and features are written through the handles bound here, so this has to run before a
    // result is written or drawn.
    CacheOutputViews(*this, outputs_, views_);
    intersect_point_ = BoundPointFeature::Of(*this, IntersectPointIndex);
    line_feature_ = BoundLineFeature::Of(*this, LineFeatureIndex);
    base_line_ = BoundLineFeature::Of(*this, BaseLineIndex);
}

// Adds a missing region group together with its dragger. An existing child is left untouched, so
// repeated calls neither reset the values a user entered nor add a second group.
void LineIntersectionTool::MakeRegionGroup(std::uint32_t input, std::uint32_t child, std::uint32_t dragger,
                                           const char* suffix) {
    const auto group = GroupOf(GetInputParameterByIndex(input));
    if (!group || group->IsParameterIndexExisted(child)) {
        return;
    }
    // Dragger numbers start at kFirstDragger: dragger 6 gives index 2, the first reference region.
    // ApplyFitRegions stores placed rectangles in regions_, so a region that was removed and is
    // made again returns to its last place rather than to the starting square.
    const auto [x, z, width, height] = regions_[dragger - kFirstDragger];
    auto region = MakeNamedParameter<parameter::GroupParameter>("Region " + std::to_string(child) + suffix);
    region->SetCheckable(false);
    region->SetChecked(false);
    region->SetCollapsed(false);
    // Indexes 0 to 3 have to stay X, Z, Width, Height, since the dragger is given its four
    // parameters by these positions, here and in CacheRegionGroups.
    region->AddParameter(edge::MakeDouble("X", x, true), 0);
    region->AddParameter(edge::MakeDouble("Z", z, true), 1);
    region->AddParameter(edge::MakeDouble("Width", width, true), 2);
    region->AddParameter(edge::MakeDouble("Height", height, true), 3);
    group->AddParameter(region, child);
    AddOrUpdateRectDraggerPrimitive(dragger, region->GetShowName(), region->GetParameter(0),
                                    region->GetParameter(1), region->GetParameter(2),
                                    region->GetParameter(3));
    EnableRectDragger(dragger, true);
}

// Group and dragger are tested separately, so one left without the other is still removed, and a
// call with neither present does nothing.
void LineIntersectionTool::RemoveRegionGroup(std::uint32_t input, std::uint32_t child,
                                             std::uint32_t dragger) {
    const auto group = GroupOf(GetInputParameterByIndex(input));
    if (group && group->IsParameterIndexExisted(child)) {
        group->RemoveParameter(child);
    }
    if (IsRectDraggerExisted(dragger)) {
        RemoveRectDraggerPrimitive(dragger);
    }
}

// Brings the groups in line with the count key: 0 keeps region 1 and drops region 2, 1 keeps both.
// Any other value changes nothing.
void LineIntersectionTool::KeepRegionGroups(std::uint32_t input, std::uint32_t firstDragger,
                                            std::uint8_t count, const char* suffix) {
    if (count == 0) {
        MakeRegionGroup(input, 1, firstDragger, suffix);
        RemoveRegionGroup(input, 2, firstDragger + 1);
    } else if (count == 1) {
        MakeRegionGroup(input, 1, firstDragger, suffix);
        MakeRegionGroup(input, 2, firstDragger + 1, suffix);
    }
}

// Works from region_counts_ and reference_type_, so CacheParamers has to run first for a changed
// list to take effect here.
void LineIntersectionTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    KeepRegionGroups(kLineInput, kFirstDragger, region_counts_[0], "(L)");
    const auto reference = GroupOf(GetInputParameterByIndex(kRefLineInput));
    if (!reference) {
        return;
    }
    const auto number = reference->GetParameter(0);
    if (reference_type_ == LineReferenceType) {
        reference->SetActive(true);
        reference->SetCollapsed(false);
        if (number) {
            number->SetActive(true);
        }
        KeepRegionGroups(kRefLineInput, kFirstDragger + 2, region_counts_[1], "(RL)");
    } else {
        // An axis reference needs no second fit, so the reference regions and draggers 6 and 7 go
        // away. Their rectangles stay in regions_ for a later return to the line reference.
        reference->SetActive(false);
        if (number) {
            number->SetActive(false);
        }
        RemoveRegionGroup(kRefLineInput, 1, kFirstDragger + 2);
        RemoveRegionGroup(kRefLineInput, 2, kFirstDragger + 3);
    }
}

void LineIntersectionTool::ApplyFitRegions() {
    // A dragger that is missing leaves its region where it was last placed.
    const auto fitRegions = [this](std::uint8_t count, std::size_t first) {
        std::vector<FitLine::Region> list;
        // An empty list makes the flag passed to SetFitRegion false, so a count other than 0 or 1
        // leaves that fit without regions.
        if (count > 1) {
            return list;
        }
        // The upper bound is inclusive because count is the list key. For the reference line with
        // count 1, first is 2 and the loop takes regions 2 and 3; with count 0 it takes region 2
        // alone.
        for (std::size_t region = first; region <= first + count; ++region) {
            const auto dragger = static_cast<std::uint32_t>(kFirstDragger + region);
            if (IsRectDraggerExisted(dragger)) {
                regions_[region] = ToRect(GetRectDraggerValidRect(dragger));
            }
            list.push_back(regions_[region]);
        }
        return list;
    };
    const auto line = fitRegions(region_counts_[0], 0);
    maths_[0]->fit_line->SetFitRegion({!line.empty(), line});
    // With an axis reference maths_[1] takes no part in Intersect, so its regions are left as they
    // are.
    if (reference_type_ == LineReferenceType) {
        const auto reference = fitRegions(region_counts_[1], 2);
        maths_[1]->fit_line->SetFitRegion({!reference.empty(), reference});
    }
}

void LineIntersectionTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    ApplyFitRegions();
}

// Clears the record, so nothing from an earlier call remains in it. When the result is false the
// record may be partly filled and is not meant to be written.
bool LineIntersectionTool::Intersect(const FitLine::ProfileList& profiles, intersectPamResult& record) const {
    record = intersectPamResult{};
    switch (reference_type_) {
        case XAxisReference:
            return maths_[0]->GetXAxisResult(profiles, record);
        case ZAxisReference:
            return maths_[0]->GetZAxisResult(profiles, record);
        case LineReferenceType:
            // Both steps share one record: the measured line goes in first, then the reference fit
            // completes it. The order matters, and a failed first fit skips the second.
            return maths_[0]->GetLineResult(profiles, record) &&
                   maths_[1]->GetLineResultRef(profiles, record);
        default:
            return false;
    }
}

// Count, x, pitch and origin are tested before the division, so the step count is built from
// finite numbers and a usable pitch. index is left untouched when the result is false.
bool LineIntersectionTool::GridIndex(const scan::ProfileData& profile, double x, int& index) {
    const std::size_t count = PointCount(profile);
    if (count == 0 || !std::isfinite(x) || !IsUsableGridPitch(profile.resolution) ||
        !std::isfinite(profile.x_begin)) {
        return false;
    }
    // A place this far off the grid (lines meeting nearly parallel) is no
    // place on the profile.
    if (!(std::fabs((x - profile.x_begin) / profile.resolution) < kFarthestGridSteps)) {
        // The comparison is negated so that NaN is refused too. With a pitch of 0.01 and an origin
        // of 0, an x of 20,000,000 is 2 billion steps away and ends here.
        return false;
    }
    // A window whose two ends are both x has its first index at x.
    index = ProfileIndexWindow(profile.x_begin, profile.resolution, count, x, x).first;
    return true;
}

// Indexes at or before the start scan upwards, those at or past n scan downwards, and those
// between scan both ways. An empty profile runs no loop and gives false, with x and z unchanged.
bool LineIntersectionTool::NearestPresentPoint(const scan::ProfileData& profile, int index, double& x,
                                               double& z) {
    const int n = static_cast<int>(PointCount(profile));
    int taken = -1;
    if (index <= 0) {
        for (int i = 0; i < n && taken < 0; ++i) {
            taken = IsPresent(profile, i) ? i : -1;
        }
    } else if (index >= n) {
        // Index 0 is not examined on the way down.
        for (int i = n - 1; i >= 1 && taken < 0; --i) {
            taken = IsPresent(profile, i) ? i : -1;
        }
    } else {
        int below = -1;
        int above = -1;
        // Both scans begin at the index itself. If that point is present, below and above are
        // equal, s and t are 0, and the first branch takes the point.
        for (int i = index; i >= 1 && below < 0; --i) {
            below = IsPresent(profile, i) ? i : -1;
        }
        for (int i = index; i < n && above < 0; ++i) {
            above = IsPresent(profile, i) ? i : -1;
        }
        if (below >= 0 && above >= 0) {
            // With present points at 10 and 19, s is 9. Index 12 gives t = 2, not above 3, and
            // takes point 10; index 17 gives t = 7, at least 6, and takes point 19; index 14 gives
            // t = 4 and takes the midpoint of the two.
            const double s = above - below;
            const double t = index - below;
            if (t <= s * 0.3333333333333333) {
                taken = below;
            } else if (t >= s * 0.6666666666666666) {
                taken = above;
            } else {
                const auto b = static_cast<std::size_t>(below);
                const auto f = static_cast<std::size_t>(above);
                x = (profile.profile_data_x32[b] + profile.profile_data_x32[f]) / 2.0;
                z = (profile.profile_data_z32[b] + profile.profile_data_z32[f]) / 2.0;
                return true;
            }
        } else {
            // With a point on one side only, that point is taken however far away it is. With
            // none, taken stays -1.
            taken = below >= 0 ? below : above;
        }
    }
    if (taken < 0) {
        return false;
    }
    x = profile.profile_data_x32[static_cast<std::size_t>(taken)];
    z = profile.profile_data_z32[static_cast<std::size_t>(taken)];
    return true;
}

void LineIntersectionTool::WriteIntersection(const intersectPamResult& record) {
    // Parallel lines leave the intersection without a place.
    const std::uint8_t valid = std::isnan(record.x) ? 1 : 0;
    // State 0 means valid and 1 invalid. x alone decides for all three outputs, so Angle is marked
    // invalid too when the lines do not meet.
    edge::Write(outputs_[X], record.x, valid);
    edge::Write(outputs_[Z], record.z, valid);
    edge::Write(outputs_[Angle], record.angle, valid);
    // Stored even without a meeting, because the features and the drawing read their numbers from
    // here.
    last_ = record;
}

void LineIntersectionTool::WritePoint(bool found, double x, double z) {
    if (!found) {
        // The point keeps its number, but not as this frame's.
        edge::MarkInvalid(outputs_[PointX]);
        edge::MarkInvalid(outputs_[PointZ]);
        return;
    }
    edge::Write(outputs_[PointX], x, 0);
    edge::Write(outputs_[PointZ], z, 0);
}

void LineIntersectionTool::WriteNoMeeting() {
    for (const std::uint32_t output : {X, Z, Angle}) {
        edge::Write(outputs_[output], kNoValue, 1);
    }
    WritePoint(false, kNoValue, kNoValue);
    // With NaN in all fields, the finite tests in DrawFeatures and the range test in DrawAngleArc
    // keep an earlier result from being drawn.
    last_ = {kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
}

void LineIntersectionTool::WriteFailure() {
    WriteNoMeeting();
    intersect_point_.Invalidate();
    line_feature_.Invalidate();
    base_line_.Invalidate();
}

void LineIntersectionTool::WriteAnchoringFailure() {
    // Every value stays where the last run left it, none of them as valid:
    // later tools must not take an earlier frame's meeting for this one's.
    edge::MarkAllInvalid(outputs_);
    // Has to follow the marking above: the features take their state from the outputs and their
    // numbers from last_, which still holds the earlier run.
    PublishFeatures();
}

// Pairs the numbers in last_ with the state of outputs X and Z, so both have to be written first.
void LineIntersectionTool::PublishFeatures() {
    intersect_point_.Write(last_.x, last_.z, outputs_[X], outputs_[Z]);
    if (line_feature_.IsBound()) {
        // A measured line without a numeric slope, such as a vertical one, is published as having
        // none.
        line_feature_.SetHasSlope(!std::isnan(last_.line_slope));
        PublishAs(line_feature_.k, last_.line_slope, outputs_[X]);
        PublishAs(line_feature_.b, last_.line_intercept, outputs_[X]);
    }
    if (!base_line_.IsBound()) {
        return;
    }
    if (reference_type_ == ZAxisReference) {
        // The Z axis has no slope; it stands at X 0.
        base_line_.SetHasSlope(false);
        Publish(base_line_.k, kNoValue, 1, false);
        Publish(base_line_.b, kNoValue, 1, false);
        return;
    }
    // Set again on each publish, because an earlier run against the Z axis left it false.
    base_line_.SetHasSlope(true);
    PublishAs(base_line_.k, last_.ref_line_slope, outputs_[X]);
    PublishAs(base_line_.b, last_.ref_line_intercept, outputs_[X]);
}

void LineIntersectionTool::DrawMeasuredAndReference(SafeDrawing& drawing, const DisplayRange& range) const {
    drawing.Line(RangeLine(last_.line_slope, last_.line_intercept, range), kGeometryCyan);
    switch (reference_type_) {
        case XAxisReference:
            drawing.Line(HorizontalAt(0.0, range), kGeometryCyan);
            break;
        case ZAxisReference:
            drawing.Line(VerticalAt(0.0, range), kGeometryCyan);
            break;
        case LineReferenceType:
            drawing.Line(RangeLine(last_.ref_line_slope, last_.ref_line_intercept, range), kGeometryCyan);
            break;
        default:
            break;
    }
}

void LineIntersectionTool::DrawLabel(SafeDrawing& drawing, std::uint32_t output,
                                     const DisplayRange& range) const {
    const std::int32_t quality =
        Qualitifiled(edge::ValidOf(outputs_[output]), edge::QualifiedOf(outputs_[output]));
    // Quality 2 goes to the centre of the display, which does not depend on last_, where the place
    // may be NaN. Otherwise the label stands just beside the meeting: for (3, 5) at (3.1, 4.9).
    const primitive::Point2d at =
        quality == 2 ? range.Centre() : primitive::Point2d{last_.x + 0.1, last_.z - 0.1};
    drawing.Label(kIntersectionLabels[output], edge::ValueOf(outputs_[output]), quality, at, range);
}

// The two angles passed to Arc differ by last_.angle in all three cases. For an angle of 30 they
// are 0 and 30 at the X axis, 120 and 90 at the Z axis, and 50 and 20 for a reference line at 20.
// A meeting outside the display, or at NaN, fails the range test and draws nothing.
void LineIntersectionTool::DrawAngleArc(SafeDrawing& drawing, const DisplayRange& range) const {
    if (!(range.x_min < last_.x && last_.x < range.x_max && range.z_min < last_.z && last_.z < range.z_max)) {
        return;
    }
    switch (reference_type_) {
        case XAxisReference:
            drawing.Arc({last_.x, last_.z}, 0.0, last_.angle);
            break;
        case ZAxisReference:
            drawing.Arc({last_.x, last_.z}, last_.angle + 90.0, 90.0);
            break;
        case LineReferenceType:
            drawing.Arc({last_.x, last_.z}, last_.angle + last_.ref_line_angle, last_.ref_line_angle);
            break;
        default:
            break;
    }
}

void LineIntersectionTool::DrawFeatures(primitive::PrimitiveBatch& batch, const DisplayRange& range) const {
    if (intersect_point_.IsBound() && std::isfinite(last_.x)) {
        SafeDrawing(batch, intersect_point_.guid, false, 1).Marker({last_.x, last_.z}, kFeatureWhite);
    }
    if (line_feature_.IsBound() && std::isfinite(last_.line_slope) && std::isfinite(last_.line_intercept)) {
        SafeDrawing(batch, line_feature_.guid, false, 1)
            .Line(RangeLine(last_.line_slope, last_.line_intercept, range), kFeatureWhite);
    }
    if (!base_line_.IsBound()) {
        return;
    }
    SafeDrawing drawing(batch, base_line_.guid, false, 1);
    const bool* hasSlope = base_line_.has_slope.Get();
    // The stored flag is asked as well as the type. After a switch to the Z axis it still
    // describes the last published run, so that run's line is drawn until a new result is
    // published.
    if (reference_type_ == ZAxisReference && hasSlope != nullptr && !*hasSlope) {
        drawing.Line(VerticalAt(0.0, range), kFeatureWhite);
    } else if (std::isfinite(last_.ref_line_slope) && std::isfinite(last_.ref_line_intercept)) {
        drawing.Line(RangeLine(last_.ref_line_slope, last_.ref_line_intercept, range), kFeatureWhite);
    }
}

void LineIntersectionTool::DrawSections(primitive::PrimitiveBatch& batch, bool pinned, bool markMeeting,
                                        bool pinnedArc) const {
    const DisplayRange range = DisplayRange::FromSettings();
    // The pinned display goes by the pin flag, the normal one by the active flag.
    const auto shown = [&](std::uint32_t output) {
        return pinned ? views_[output].pin : views_[output].active;
    };
    const auto valid = [&](std::uint32_t output) { return edge::ValidOf(outputs_[output]) == 0; };
    for (const std::uint32_t output : {X, Z}) {
        if (!shown(output)) {
            continue;
        }
        SafeDrawing drawing(batch, views_[output].guid, views_[output].pin);
        if (valid(output)) {
            DrawMeasuredAndReference(drawing, range);
            // An X result is a constant x and so a vertical line; a Z result is a horizontal one.
            drawing.Line(output == X ? VerticalAt(last_.x, range) : HorizontalAt(last_.z, range),
                         kResultYellow);
            if (markMeeting) {
                drawing.Marker({last_.x, last_.z}, kResultYellow);
            }
        }
        // Drawn for invalid outputs as well, which then show a label but no lines.
        DrawLabel(drawing, output, range);
    }
    if (shown(Angle)) {
        SafeDrawing drawing(batch, views_[Angle].guid, views_[Angle].pin);
        DrawLabel(drawing, Angle, range);
        if (valid(Angle)) {
            DrawMeasuredAndReference(drawing, range);
            if (pinnedArc) {
                DrawAngleArc(drawing, range);
            } else if (!pinned) {
                SafeDrawing arc(batch, views_[Angle].guid, false);
                DrawAngleArc(arc, range);
            }
        }
    }
    if (!pinned) {
        DrawFeatures(batch, range);
    }
}

}  // namespace Quorvane::tools
