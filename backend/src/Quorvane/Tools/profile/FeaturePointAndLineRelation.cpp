/*
 * Measures how far a published point lies from a published line, or searches a region of the
 * profile for the point farthest from, or nearest to, that line or point. CacheParamers copies the
 * inputs into members and binds the point and line references, while UpdateParams adds or erases
 * the region, filter and direction inputs as the type demands. Vek first marks the outputs as
 * without value, then runs one of two measuring paths, which write only on success. DrawResults
 * reads the same references and outputs, so it shows what the last Vek left.
 */
#include "Quorvane/Tools/profile/FeaturePointAndLineRelation.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineDrawing.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

// Both arrays are indexed by Output. An output added to the enum without an entry here still
// compiles and gets a null name and tag 0.
constexpr const char* kRelationOutputs[FeaturePointAndLineRelation::OutputCount] = {"Distance", "X", "Z"};
constexpr std::uint64_t kRelationTags[FeaturePointAndLineRelation::OutputCount] = {0, 1, 64};
// Below this filter each point keeps its own height.
constexpr std::int32_t kSmallestSmoothing = 4;

}  // namespace

FeaturePointAndLineRelation::FeaturePointAndLineRelation(const std::string& typeGuid,
                                                         const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Point And Line Relation");
    SetShowNameIdentify("Feature Point And Line Relation");
}

// The order of the && matters: a value with an incomplete region never reaches the base class, so
// none of it is loaded.
bool FeaturePointAndLineRelation::ConvertFromJsonValue(const Json::Value& value) {
    return StoredRegionGroupIsWhole(value, kRegionInput) && FeatureProfileTool::ConvertFromJsonValue(value);
}

// The region, filter and direction inputs are not made here; UpdateParams adds them once the type
// needs them.
void FeaturePointAndLineRelation::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    auto type = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Type");
    type->AddListValue(PointToLine, "Point To Line", " PointToLine");
    type->AddListValue(PointsToLine, "Points To Line", " PointsToLine");
    type->AddListValue(PointToPoints, "Point To Points", " PointToPoints");
    type->ActiveListItemByKey(type_);
    inputs[kTypeInput] = type;
    inputs[g_point_feature_ref_input_param_index_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Point");
    inputs[g_line_ref_input_param_index_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Reference Line");
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] =
            edge::MakeOutput(kRelationOutputs[index], index == Distance, kRelationTags[index], false);
        // Nothing measured yet: no value, not a measured 0.
        edge::Write(edge::ViewOf(outputs[index]).first, kNoValue, 1);
    }
}

// An input that is absent leaves its member unchanged, so filter_ and direction_ outlive the
// inputs that UpdateParams erases.
void FeaturePointAndLineRelation::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    const int type = edge::KeyOf(GetInputParameterByIndex(kTypeInput), type_);
    // The range is tested on the int, since narrowing first would turn 256 into 0. A key outside 0
    // .. 2 keeps the old type.
    type_ = type >= PointToLine && type <= PointToPoints ? static_cast<std::uint8_t>(type) : type_;
    const std::uint32_t inputs[2] = {g_point_feature_ref_input_param_index_, g_line_ref_input_param_index_};
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            GetInputParameterByIndex(inputs[slot]));
        if (!list) {
            continue;
        }
        // A list read again from JSON is a new object and needs its slot again.
        if (!IsFeatureReferenceExisted(slot) || lists_[slot].lock() != list) {
            // Held weakly, so this record does not keep a replaced list alive. An expired entry
            // locks to null and also counts as changed.
            lists_[slot] = list;
            if (slot == 0) {
                // The old binding is dropped before the slot is registered, so nothing chosen
                // through the previous list is read any longer.
                point_ = PointReference{};
                AddFeatureReference(0, list, {{PointFeature::kFeatureType, 1}},
                                    [this](Feature* feature) { point_.Bind(feature); });
            } else {
                line_ = LineReference{};
                AddFeatureReference(1, list, {{LineFeature::kFeatureType, 1}},
                                    [this](Feature* feature) { line_.Bind(feature); });
            }
        }
        // The point list is inactive for PointsToLine and the line list for PointToPoints;
        // PointToLine keeps both active.
        list->SetActive(type_ != (slot == 0 ? PointsToLine : PointToPoints));
    }
    const auto region =
        std::dynamic_pointer_cast<parameter::GroupParameter>(GetInputParameterByIndex(kRegionInput));
    if (HasRegionChildren(region)) {
        AddOrUpdateRectDraggerPrimitive(kRegionDragger, region->GetShowName(), region->GetParameter(0),
                                        region->GetParameter(1), region->GetParameter(2),
                                        region->GetParameter(3));
        EnableRectDragger(kRegionDragger, true);
    }
    if (const auto filter = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
            GetInputParameterByIndex(kFilterInput))) {
        filter_ = filter->GetInt32Value();
    }
    const int direction = edge::KeyOf(GetInputParameterByIndex(kSearchDirectionInput), direction_);
    direction_ = direction == MaxDistance || direction == MinDistance ? static_cast<std::uint8_t>(direction)
                                                                      : direction_;
    CacheOutputViews(*this, outputs_, views_);
}

// Relies on type_ from CacheParamers. The region input stands for all three search inputs, which
// are added and erased together, so a change between the two searching types leaves them and their
// values alone.
void FeaturePointAndLineRelation::UpdateParams() {
    FeatureProfileTool::UpdateParams();
    auto& inputs = GetInputParameters();
    const bool hasRegion = inputs.count(kRegionInput) != 0;
    if (type_ == PointToLine && hasRegion) {
        // Runs 6, 5, 4 and stops at 3. The unsigned counter would wrap and never end if
        // kRegionInput were 0.
        for (std::uint32_t index = kSearchDirectionInput; index >= kRegionInput; --index) {
            inputs.erase(index);
        }
        if (IsRectDraggerExisted(kRegionDragger)) {
            RemoveRectDraggerPrimitive(kRegionDragger);
        }
        return;
    }
    if (type_ == PointToLine || hasRegion) {
        return;
    }
    const DisplayRange range = DisplayRange::FromSettings();
    // The default region is a square of half the Z range, centred in the display. For X -10 .. 30
    // and Z 0 .. 50 the side is 25 and the corner is X 10 - 12.5 = -2.5, Z 12.5.
    const double side = (range.z_max - range.z_min) / 2.0;
    auto region =
        edge::MakeRegionGroup("Region", (range.x_min + range.x_max) / 2.0 + (range.z_min - range.z_max) / 4.0,
                              0.75 * range.z_min + 0.25 * range.z_max, side, side, true);
    region->SetCollapsed(true);
    region->SetCheckable(false);
    region->SetChecked(false);
    inputs[kRegionInput] = region;
    AddOrUpdateRectDraggerPrimitive(kRegionDragger, region->GetShowName(), region->GetParameter(0),
                                    region->GetParameter(1), region->GetParameter(2),
                                    region->GetParameter(3));
    EnableRectDragger(kRegionDragger, true);
    auto filter = MakeNamedParameter<parameter::Int32ValueParameter>("Filter");
    // Filter and direction start from the cached members, so a detour through Point To Line brings
    // back their last values, while the region starts again as the default square.
    std::get<0>(filter->Value()) = filter_;
    filter->SetUnitFlag("p");
    inputs[kFilterInput] = filter;
    inputs[kSearchDirectionInput] =
        edge::MakeList("Search Direction", {"Max Distance", "Min Distance"}, direction_);
}

void FeaturePointAndLineRelation::PostConfluenceProcess() {
    FeatureProfileTool::PostConfluenceProcess();
    if (IsRectDraggerExisted(kRegionDragger)) {
        region_ = GetRectDraggerValidRect(kRegionDragger);
    }
}

// Perpendicular distance, not the height difference. For k = 2, b = 4 and the point (10, 5) it is
// |20 - 5 + 4| / sqrt(5), about 8.5.
double FeaturePointAndLineRelation::LineDistance(double k, double b, double x, double z) {
    return std::fabs(k * x - z + b) / std::sqrt(1.0 + k * k);
}

// Only Distance is written. No profile point is searched here, so X and Z keep the no-value state
// Vek gave them.
void FeaturePointAndLineRelation::MeasurePointToLine() {
    const ReadValue x = Read(point_.x);
    const ReadValue z = Read(point_.z);
    const ReadValue k = Read(line_.k);
    const ReadValue b = Read(line_.b);
    if (!x.good || !z.good || !k.good || !b.good) {
        return;
    }
    // A value that is no number, marked measured by its tool, gives none.
    const double distance = LineDistance(k.value, b.value, x.value, z.value);
    if (std::isfinite(distance)) {
        edge::Write(outputs_[Distance], distance, 0);
    }
}

template <class DistanceOf>
void FeaturePointAndLineRelation::SearchRegion(const scan::ProfileData& profile, DistanceOf&& distance) {
    const std::size_t n = PointCount(profile);
    const auto [xr, zr, wr, hr] = region_;
    if (n == 0 || !IsUsableGridPitch(profile.resolution) || !std::isfinite(profile.x_begin)) {
        return;
    }
    // Candidates [i0, i1) of the region on the grid, clipped to the profile.
    const int i0 = ProfileIndexWindow(profile.x_begin, profile.resolution, n, xr, xr).first;
    // Both ends go through the same conversion. With start 0 and pitch 1, X 10 and width 10 give
    // i0 = 10 and i1 = 20, ten candidates.
    const int i1 = ProfileIndexWindow(profile.x_begin, profile.resolution, n, xr + wr, xr + wr).first;
    // The region must span at least filter_ grid steps. i1 <= i0 needs its own test, because a
    // negative filter would let a reversed span through: -10 < -20 is false.
    if (!std::isfinite(xr) || !std::isfinite(wr) || i1 <= i0 || i1 - i0 < filter_) {
        return;
    }
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    // Filter 4 gives h = 2 and up to five points, filter 10 gives h = 5 and up to eleven.
    const int h = filter_ < kSmallestSmoothing ? 0 : filter_ / 2;
    // Running sum and count of the present heights in [i - h, min(i1 - 1, i + h)].
    double sum = 0.0;
    int count = 0;
    // The window may reach back before i0 but not past i1 - 1. high starts one below low, an empty
    // window that the first pass fills.
    int low = std::max(0, i0 - h);
    int high = low - 1;
    int best[2] = {-1, -1};
    double extreme[2] = {0.0, 0.0};
    for (int i = i0; i < i1; ++i) {
        const int wantLow = std::max(0, i - h);
        const int wantHigh = std::min(i1 - 1, i + h);
        // Both ends only move forward, so a height enters the sum once and leaves at most once,
        // however large the filter.
        while (high < wantHigh) {
            ++high;
            if (IsMeasured(zs[static_cast<std::size_t>(high)])) {
                sum += zs[static_cast<std::size_t>(high)];
                ++count;
            }
        }
        while (low < wantLow) {
            if (IsMeasured(zs[static_cast<std::size_t>(low)])) {
                sum -= zs[static_cast<std::size_t>(low)];
                --count;
            }
            ++low;
        }
        const double own = zs[static_cast<std::size_t>(i)];
        // A missing point is no candidate, even where its neighbours would give an average.
        if (!IsMeasured(own) || count == 0) {
            continue;
        }
        const double smoothed = h == 0 ? own : sum / count;
        // Both bounds are exclusive. The negated form also skips the point when a bound or the
        // height is NaN.
        if (!(zr < smoothed && smoothed < zr + hr)) {
            continue;
        }
        const double d = distance(xs[static_cast<std::size_t>(i)], smoothed);
        // An infinite k or b passes Vek's NaN test and is dropped here.
        if (!std::isfinite(d)) {
            continue;
        }
        // Strict comparisons keep the first of equal distances, and the -1 test admits the first
        // candidate whatever its distance.
        if (best[MaxDistance] < 0 || d > extreme[MaxDistance]) {
            best[MaxDistance] = i;
            extreme[MaxDistance] = d;
        }
        if (best[MinDistance] < 0 || d < extreme[MinDistance]) {
            best[MinDistance] = i;
            extreme[MinDistance] = d;
        }
    }
    // direction_ serves as an index and must stay 0 or 1, which CacheParamers ensures.
    const int chosen = best[direction_];
    if (chosen < 0) {
        return;
    }
    // X and Z give the chosen point with its own height, while Distance comes from the averaged
    // one, so with smoothing they need not agree.
    edge::Write(outputs_[Distance], extreme[direction_], 0);
    edge::Write(outputs_[X], xs[static_cast<std::size_t>(chosen)], 0);
    edge::Write(outputs_[Z], zs[static_cast<std::size_t>(chosen)], 0);
}

// The outputs are cleared before the first return, so a failed or empty frame cannot show the
// previous result. The status is the base class's throughout; a missing measurement shows only in
// the outputs.
std::int32_t FeaturePointAndLineRelation::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    for (const auto& output : outputs_) {
        edge::Write(output, kNoValue, 1);
    }
    if (status == kStatusAnchoringFailed) {
        return status;
    }
    // Read after the base call, so the search uses the rectangle as that call left it. Without a
    // dragger region_ keeps its last value.
    if (IsRectDraggerExisted(kRegionDragger)) {
        region_ = GetRectDraggerValidRect(kRegionDragger);
    }
    const auto profiles = GetVekProfileData(top, bottom);
    // This applies to Point To Line too, although it uses no heights: a frame without a profile
    // gives no distance.
    if (profiles.empty() || !profiles.front()) {
        return status;
    }
    if (type_ == PointToLine) {
        MeasurePointToLine();
    } else if (type_ == PointsToLine) {
        // The line's states are not asked, only that k and b are numbers.
        const ReadValue k = Read(line_.k);
        const ReadValue b = Read(line_.b);
        if (k.bound && b.bound && !std::isnan(k.value) && !std::isnan(b.value)) {
            SearchRegion(*profiles.front(),
                         [&](double x, double z) { return LineDistance(k.value, b.value, x, z); });
        }
    } else {
        const ReadValue px = Read(point_.x);
        const ReadValue pz = Read(point_.z);
        if (px.good && pz.good) {
            SearchRegion(*profiles.front(),
                         [&](double x, double z) { return std::hypot(x - px.value, z - pz.value); });
        }
    }
    return status;
}

void FeaturePointAndLineRelation::DrawResults(primitive::PrimitiveBatch& batch, bool /*pinned*/) const {
    const OutputView& view = views_[Distance];
    // Both displays draw the distance while it is active.
    if (!view.active) {
        return;
    }
    const DisplayRange range = DisplayRange::FromSettings();
    SafeDrawing drawing(batch, view.guid, view.pin);
    const std::uint8_t valid = edge::ValidOf(outputs_[Distance]);
    const ReadValue k = Read(line_.k);
    const ReadValue b = Read(line_.b);
    // k and b may still hold numbers when the line has no slope, so HasSlope decides, not their
    // values.
    const Segment reference = line_.HasSlope() ? RangeLine(k.value, b.value, range)
                                               : VerticalAt((range.x_min + range.x_max) / 2.0, range);
    const primitive::Point2d point{Read(point_.x).value, Read(point_.z).value};
    const primitive::Point2d found{edge::ValueOf(outputs_[X]), edge::ValueOf(outputs_[Z])};
    // The bindings are asked again because CacheParamers can reset a reference after the result
    // was written.
    if (valid == 0) {
        if (type_ == PointToLine && point_.IsBound() && line_.IsBound()) {
            drawing.Marker(point, kResultYellow);
            drawing.Line(reference, kGeometryCyan);
        } else if (type_ == PointsToLine && line_.IsBound()) {
            drawing.Marker(found, kResultYellow);
            drawing.Line(reference, kGeometryCyan);
        } else if (type_ == PointToPoints && point_.IsBound()) {
            drawing.Marker(point, kResultYellow);
            drawing.Marker(found, kResultYellow);
        }
    }
    // Drawn without a result as well; its state then marks the value.
    drawing.Label("X:", edge::ValueOf(outputs_[Distance]),
                  Qualitifiled(valid, edge::QualifiedOf(outputs_[Distance])), range.Centre(), range);
}

}  // namespace Quorvane::tools
