/*
 * Fits one line to each of three neighbouring faces of a height profile and derives widths and
 * bend angles from where the outer lines cross the middle one. InitTool creates the parameters and
 * CacheParamers copies or binds them into members, so both come before Vek, and a changed
 * threshold takes effect at the next CacheParamers. Vek marks the outputs invalid and Measure
 * fills them again: it turns the two referenced X values into grid indices, picks the unbroken
 * stretch around them with FindBreaks and fits the faces with fitline2. The four points Measure
 * stores are what UpdatePrimitiveBatch draws later, without measuring anything itself.
 */
#include "Quorvane/Tools/profile/MachineSteelPlateCustom.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/NamedParameter.h"
#include "Quorvane/Tools/profile/algorithms/FitLine.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/records/ProfileData.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::FloatValueParameter;
using parameter::ParameterFactory;
using parameter::StringListOneActiveValueParameter;

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegreesPerRadian = 57.29577951308232;
// Indexed by the Output enum, so the order here must follow the enum. "Distance" is the width of
// the middle face and "Angle" its own inclination.
constexpr const char* kOutputNames[MachineSteelPlateCustom::OutputCount] = {
    "Left Distance", "Right Distance", "Distance", "Left Angle", "Right Angle", "Angle"};
const primitive::Color4f kYellow{1.0F, 1.0F, 0.0F, 1.0F};

bool IsFinite(const MachineSteelPlateCustom::Point& point) {
    return std::isfinite(point.first) && std::isfinite(point.second);
}

}  // namespace

MachineSteelPlateCustom::MachineSteelPlateCustom(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType),
      fit_points_(std::make_shared<scan::ProfileData>()) {
    SetName("Machine Steel Plate Custom");
    SetShowNameIdentify("Machine Steel Plate Custom");
    // A default Point is (0, 0), which would pass IsFinite as a real position. InitTool gives the
    // outputs state 0, so the NaN set here is what tells the drawing that nothing has been
    // measured yet.
    ClearResults();
}

void MachineSteelPlateCustom::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    for (const char* name : {"Filter Threshold", "Gap Threshold"}) {
        auto threshold = MakeNamedParameter<FloatValueParameter>(name);
        std::get<1>(threshold->Value().first) = 1.0F;
        threshold->SetUnitFlag("mm");
        // The key is the map's current size, while CacheParamers reads the thresholds at keys 1
        // and 2. That fits only if the base InitTool leaves exactly one input, so a further input
        // added before this loop would shift both thresholds.
        inputs[static_cast<std::uint32_t>(inputs.size())] = threshold;
    }
    inputs[g_point_feature_ref_input_param_index1_] =
        MakeNamedParameter<StringListOneActiveValueParameter>("Point 1");
    inputs[g_point_feature_ref_input_param_index2_] =
        MakeNamedParameter<StringListOneActiveValueParameter>("Point 2");
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        auto output = ParameterUtility::MakeOutputParameter(kOutputNames[index]);
        auto value = ParameterUtility::GetOutputValueParameter(output);
        // Of the six outputs, the left distance alone starts active.
        value->SetActive(index == LeftDistance);
        value->SetValid(0);
        GetOutputParameters()[index] = output;
    }
}

void MachineSteelPlateCustom::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    const std::uint32_t inputs[2] = {g_point_feature_ref_input_param_index1_,
                                     g_point_feature_ref_input_param_index2_};
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        const auto list = std::dynamic_pointer_cast<StringListOneActiveValueParameter>(
            GetInputParameterByIndex(inputs[slot]));
        // A list read again from JSON is a new object: the slot follows it.
        if (!list || (IsFeatureReferenceExisted(slot) && point_lists_[slot].lock() == list)) {
            // The slot is already declared with this very list object. Going on would reset
            // points_[slot] and declare the reference a second time.
            continue;
        }
        point_lists_[slot] = list;
        // The old handles belong to the previous list's choice, so they are dropped before the new
        // reference is declared.
        points_[slot] = PointReference{};
        // The callback binds the slot to the X and Z values of the feature it is given. A null
        // pointer or a feature of another type makes the cast yield null, which leaves the slot
        // unbound, and Vek then measures nothing.
        AddFeatureReference(slot, list, {{PointFeature::kFeatureType, 1}}, [this, slot](Feature* feature) {
            const auto* point = dynamic_cast<PointFeature*>(feature);
            points_[slot] =
                point ? PointReference{point->GetPointXValue(), point->GetPointZValue()} : PointReference{};
        });
    }
    float* thresholds[2] = {&filter_threshold_, &gap_threshold_};
    for (std::uint32_t index = 0; index < 2; ++index) {
        if (const auto threshold =
                std::dynamic_pointer_cast<FloatValueParameter>(GetInputParameterByIndex(index + 1))) {
            *thresholds[index] = std::get<1>(threshold->Value().first);
        }
    }
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const auto output = GetOutputParameters().find(index);
        // An output missing from the map gets an empty handle. Measure and the drawing test Get()
        // for null before they use a record.
        outputs_[index] = output == GetOutputParameters().end()
                              ? DoubleValueHandle()
                              : DoubleValueHandle(std::dynamic_pointer_cast<DoubleValueParameter>(
                                    ParameterUtility::GetOutputValueParameter(output->second)));
    }
}

void MachineSteelPlateCustom::ClearResults() {
    // NaN stands for "no result" in all four points; the drawing needs every one of them finite.
    segment_start_ = left_intersection_ = right_intersection_ = segment_end_ = {kNotANumber, kNotANumber};
}

std::int32_t MachineSteelPlateCustom::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Until this run measures, no output holds a result of its own.
    edge::MarkAllInvalid(outputs_);
    // This return comes before ClearResults, so the four points keep the values of the last run.
    // The drawing therefore also tests the state of the left distance and not just the points.
    if (status == kStatusAnchoringFailed) {
        return status;
    }
    ClearResults();
    const auto profiles = GetVekProfileData(top, bottom);
    if (profiles.empty() || !profiles.front() || !points_[0].x.IsBound() || !points_[1].x.IsBound()) {
        return status;
    }
    const auto& profile = *profiles.front();
    // Indices come from the grid's start and pitch; a pitch that rounds to
    // nothing gives none.
    if (!IsUsableGridPitch(profile.resolution) || !std::isfinite(profile.x_begin)) {
        return status;
    }
    // The result of Measure is not passed on: the status is that of the base class even when no
    // measurement was possible. A failed measurement shows only in the outputs, which stay as they
    // were marked above.
    Measure(profile);
    return status;
}

// Gives -1 for an unbound handle, a state other than 0, a value that is not finite, an empty
// profile or an X beyond the grid ends by more than the tolerance. With x_begin 0, pitch 0.5 and
// 11 points the grid ends at 5, and X 1.2 gives index 3, the position 1.5.
int MachineSteelPlateCustom::GridIndexOf(const scan::ProfileData& profile, const DoubleValueHandle& x) {
    const auto* record = x.Get();
    const std::size_t count = PointCount(profile);
    if (record == nullptr || *std::get<0>(*record) != 0 || !std::isfinite(std::get<1>(*record)) ||
        count == 0) {
        return -1;
    }
    const double position = std::get<1>(*record);
    const double lastX = profile.x_begin + static_cast<double>(count - 1) * profile.resolution;
    if (position < profile.x_begin - kWindowEdgeTolerance || position > lastX + kWindowEdgeTolerance) {
        return -1;
    }
    // The first grid position at or right of the point.
    const IndexWindow window =
        ProfileIndexWindow(profile.x_begin, profile.resolution, count, position, lastX);
    return window.Misses(count) ? -1 : window.first;
}

// A break is a height step above filterThreshold between neighbours, or a run of unmeasured points
// whose two sides differ by more than gapThreshold. With both thresholds 1, heights 5, 5, 8, 8
// give (1, 2). Heights 5, 5, none, 9, 9, 9 give (1, 3), while 5.5 in place of 9 gives no break, as
// the gap is bridged.
std::vector<std::pair<int, int>> MachineSteelPlateCustom::FindBreaks(const std::vector<double>& z,
                                                                     double filterThreshold,
                                                                     double gapThreshold) {
    std::vector<std::pair<int, int>> breaks;
    const int n = static_cast<int>(z.size());
    const auto valid = [&z](int i) { return IsMeasured(z[static_cast<std::size_t>(i)]); };
    const auto step = [&z](int i, int j) {
        return std::fabs(z[static_cast<std::size_t>(j)] - z[static_cast<std::size_t>(i)]);
    };
    // The loop below starts at index 1, so the step between the first two points is tested here.
    if (n >= 2 && valid(0) && valid(1) && step(0, 1) > filterThreshold) {
        breaks.emplace_back(0, 1);
    }
    // Index of the last measured point before the gap being crossed, or -1 while there is none.
    int gapStart = -1;
    for (int i = 1; i + 1 < n;) {
        if (!valid(i)) {
            ++i;
            continue;
        }
        const bool nextValid = valid(i + 1);
        if (nextValid && step(i, i + 1) > filterThreshold) {
            breaks.emplace_back(i, i + 1);
        }
        if (gapStart >= 0) {
            // i is the first valid point after the gap.
            if (step(gapStart, i) > gapThreshold || !nextValid || step(i, i + 1) > filterThreshold) {
                breaks.emplace_back(gapStart, i);
            }
            gapStart = -1;
            // The second visit matters for a point standing alone between two gaps: only with
            // gapStart back at -1 does it reach the code below and become the start of the next
            // gap.
            continue;  // the same point once more, now without a pending gap
        }
        if (!nextValid) {
            gapStart = i;
        }
        ++i;
    }
    return breaks;
}

// Writes k and b only on success. The range is clamped to the profile and excludes end, so Measure
// can pass one index as the end of one face and the start of the next without using a point twice.
// The buffers are members, so two fits on one object must not overlap.
bool MachineSteelPlateCustom::fitline2(const scan::ProfileData& profile, double& k, double& b, int start,
                                       int end) {
    const int count = static_cast<int>(PointCount(profile));
    start = std::max(start, 0);
    end = std::min(end, count);
    auto& points = *fit_points_;
    points.profile_data_x32.clear();
    points.profile_data_z32.clear();
    for (int i = start; i < end; ++i) {
        const double z = profile.profile_data_z32[static_cast<std::size_t>(i)];
        const double x = profile.profile_data_x32[static_cast<std::size_t>(i)];
        if (IsMeasured(z) && std::isfinite(x)) {
            points.profile_data_x32.push_back(x);
            points.profile_data_z32.push_back(z);
        }
    }
    if (points.profile_data_z32.size() < 3) {
        return false;
    }
    const FitLine fitter;
    FitLine::LineParam first;
    if (!fitter.GetFitLineResult2(points, first) || !std::isfinite(first.k) || !std::isfinite(first.b)) {
        return false;
    }
    // Leave out the tenth lying farthest on the side of larger Z (spatter,
    // burrs) and fit again.
    const double norm = std::sqrt(1.0 + first.k * first.k);
    fit_distances_.clear();
    for (std::size_t i = 0; i < points.profile_data_z32.size(); ++i) {
        const double distance =
            (points.profile_data_z32[i] - first.b - first.k * points.profile_data_x32[i]) / norm;
        fit_distances_.emplace_back(distance, i);
    }
    // Distances keep their sign, so the points farthest towards larger Z come last and are the
    // ones cut off; points far below the line stay in the fit.
    std::sort(fit_distances_.begin(), fit_distances_.end());
    // Integer division: 25 points lose 2 and keep 23, and fewer than 10 points lose none.
    const std::size_t kept = fit_distances_.size() - fit_distances_.size() / 10;
    std::vector<double> keptX, keptZ;
    keptX.reserve(kept), keptZ.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        keptX.push_back(points.profile_data_x32[fit_distances_[i].second]);
        keptZ.push_back(points.profile_data_z32[fit_distances_[i].second]);
    }
    points.profile_data_x32.swap(keptX);
    points.profile_data_z32.swap(keptZ);
    FitLine::LineParam second;
    if (!fitter.GetFitLineResult2(points, second) || !std::isfinite(second.k) || !std::isfinite(second.b)) {
        return false;
    }
    k = second.k;
    b = second.b;
    return true;
}

// Writes either all results or none: every check comes before the first output is stored. Point 1
// must lie at a smaller grid index than point 2, otherwise nothing is measured.
bool MachineSteelPlateCustom::Measure(const scan::ProfileData& profile) {
    const std::size_t count = PointCount(profile);
    if (count < 2) {
        return false;
    }
    const int first = GridIndexOf(profile, points_[0].x);
    const int second = GridIndexOf(profile, points_[1].x);
    if (first < 0 || second < 0 || first >= second) {
        return false;
    }
    const auto& z = profile.profile_data_z32;
    const auto firstValid =
        std::find_if(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(count), IsMeasured);
    if (firstValid == z.begin() + static_cast<std::ptrdiff_t>(count)) {
        return false;
    }
    const int f = static_cast<int>(firstValid - z.begin());
    int e = static_cast<int>(count) - 1;
    // Ends at f at the latest, since a measured point was found above.
    while (!IsMeasured(z[static_cast<std::size_t>(e)])) {
        --e;
    }
    const std::vector<double> zs(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(count));
    const auto breaks = FindBreaks(zs, filter_threshold_, gap_threshold_);
    // The last stretch holding both points strictly inside.
    int start = -1, end = -1;
    int stretchStart = f;
    // One pass more than there are breaks, because the last stretch ends at e. With f 0, e 99, one
    // break (30, 32) and the points at 50 and 70, the stretch 0 to 30 fails and 32 to 99 is taken.
    for (std::size_t i = 0; i <= breaks.size(); ++i) {
        const int stretchEnd = i < breaks.size() ? breaks[i].first : e;
        if (stretchStart < first && second < stretchEnd) {
            start = stretchStart, end = stretchEnd;
        }
        if (i < breaks.size()) {
            stretchStart = breaks[i].second;
        }
    }
    if (start < 0) {
        return false;
    }
    double kL, bL, kM, bM, kR, bR;
    // Left, middle and right face in turn. The first failure returns, so no slope or offset is
    // read below without having been set.
    if (!fitline2(profile, kL, bL, start, first) || !fitline2(profile, kM, bM, first, second) ||
        !fitline2(profile, kR, bR, second, end)) {
        return false;
    }
    const double thetaL = std::atan(kL) * kDegreesPerRadian;
    const double thetaM = std::atan(kM) * kDegreesPerRadian;
    const double thetaR = std::atan(kR) * kDegreesPerRadian;
    // Slopes equal up to rounding meet nowhere: no bend to measure from.
    const auto parallel = [](double k1, double k2) {
        // The tolerance grows with the slopes, and the negated comparison also counts a NaN as
        // parallel.
        return !(std::fabs(k1 - k2) > 1e-9 * (1.0 + std::fabs(k1) + std::fabs(k2)));
    };
    if (parallel(kL, kM) || parallel(kR, kM)) {
        return false;
    }
    // Setting kL x + bL equal to kM x + bM gives this X. With left z = x, middle z = 10 and right
    // z = 30 - x, xL is 10 and xR is 20.
    const double xL = (bM - bL) / (kL - kM);
    const double xR = (bM - bR) / (kR - kM);
    const auto& x = profile.profile_data_x32;
    // In the order of the Output enum. For the example lines, with the stretch running from X 4 to
    // 27, this gives 6, 7, 10, 45, 45 and 0. The right angle is middle minus right, so a plate
    // falling away on both sides gets two positive angles.
    const double values[OutputCount] = {xL - x[static_cast<std::size_t>(start)],
                                        x[static_cast<std::size_t>(end)] - xR,
                                        xR - xL,
                                        thetaL - thetaM,
                                        thetaM - thetaR,
                                        thetaM};
    if (!std::all_of(values, values + OutputCount, [](double v) { return std::isfinite(v); })) {
        return false;
    }
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        if (auto* record = outputs_[index].Get()) {
            std::get<1>(*record) = values[index];
            *std::get<0>(*record) = 0;
        }
    }
    left_intersection_ = {xL, bM + kM * xL};
    right_intersection_ = {xR, bM + kM * xR};
    segment_start_ = {x[static_cast<std::size_t>(start)], z[static_cast<std::size_t>(start)]};
    segment_end_ = {x[static_cast<std::size_t>(end)], z[static_cast<std::size_t>(end)]};
    return true;
}

// Returns false only when the base class does; having no result to draw still counts as success.
bool MachineSteelPlateCustom::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!FeatureProfileTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    const auto* left = outputs_[LeftDistance].Get();
    if (left == nullptr || *std::get<0>(*left) != 0 || !points_[0].x.IsBound() || !points_[1].x.IsBound() ||
        !IsFinite(segment_start_) || !IsFinite(left_intersection_) || !IsFinite(right_intersection_) ||
        !IsFinite(segment_end_)) {
        return true;
    }
    std::array<double, 4> range;
    {
        auto& settings = utility::Module<setting::CoreSettingManager>::Instance();
        // The range is copied inside this block so that the lock is released before the primitives
        // are built.
        const auto lock = settings.Lock();
        const auto& dimension = settings.GetDataDimension();
        range = {dimension[0], dimension[1], dimension[2], dimension[3]};
    }
    for (const Point* marker : {&left_intersection_, &right_intersection_}) {
        auto circle =
            batch->AddPrimitive<primitive::CircleMakerPrimitive>(primitive::Primitive::CircleMaker, 0);
        circle->position = {marker->first, marker->second};
        circle->outline_color = kYellow;
        circle->marker_size = 3;
        circle->fill_alpha = 1.0F;
    }
    for (const Point* edge : {&segment_start_, &left_intersection_, &right_intersection_, &segment_end_}) {
        auto line = batch->AddPrimitive<primitive::LineDashedPrimitive>(primitive::Primitive::LineDashed, 0);
        line->start_point = {edge->first, range[2]};
        // The third and fourth values are the Z limits, so each dashed line crosses the whole data
        // range at its X.
        line->end_point = {edge->first, range[3]};
        line->color = kYellow;
        line->line_width = 1;
    }
    const double zL = left_intersection_.second;
    const double zR = right_intersection_.second;
    // Both ends of an arrow share one Z, which keeps it horizontal on a tilted face: the left and
    // middle arrows use the height of the left bend, the right arrow that of the right bend.
    const std::pair<primitive::Point2d, primitive::Point2d> dimensions[3] = {
        {{segment_start_.first, zL}, {left_intersection_.first, zL}},
        {{left_intersection_.first, zL}, {right_intersection_.first, zL}},
        {{right_intersection_.first, zR}, {segment_end_.first, zR}}};
    // Pairs with the arrows from left to right, which is not the order of the enum.
    const Output labelled[3] = {LeftDistance, Distance, RightDistance};
    for (int i = 0; i < 3; ++i) {
        auto line = batch->AddPrimitive<primitive::LinePrimitive>(primitive::Primitive::Line, 0);
        line->start_point = dimensions[i].first;
        line->end_point = dimensions[i].second;
        line->color = kYellow;
        line->line_width = 1;
        line->start_arrow_visible = true;
        line->end_arrow_visible = true;
    }
    for (int i = 0; i < 3; ++i) {
        const auto* record = outputs_[labelled[i]].Get();
        auto text = batch->AddPrimitive<primitive::FloatValueTextWithChecked>(
            primitive::Primitive::FloatValueWithChecked, 0);
        text->value_tag = "Width:";
        const std::uint8_t state = record ? *std::get<0>(*record) : 1;
        const double value = record ? std::get<1>(*record) : kNotANumber;
        const bool invalid = state == 1 || state == 2 || !std::isfinite(value);
        // 2 means there is no usable value; otherwise the record's own flag chooses 1 or 0.
        text->qualitifiled = invalid ? 2 : (*std::get<2>(*record) ? 1 : 0);
        text->float_value = std::isfinite(value) ? value : 0.0;
        const auto& [from, to] = dimensions[i];
        // A label without a value goes to the centre of the data range. Otherwise it sits just off
        // the arrow's middle: from (4, 10) to (10, 10) gives (6.9, 9.9).
        text->text_center_position =
            invalid ? primitive::Point2d{(range[0] + range[1]) / 2.0, (range[2] + range[3]) / 2.0}
                    : primitive::Point2d{(from[0] + to[0]) / 2.0 - 0.1, from[1] - 0.1};
    }
    return true;
}

}  // namespace Quorvane::tools
