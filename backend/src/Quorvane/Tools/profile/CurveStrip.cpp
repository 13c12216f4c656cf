/*
 * Finds a strip in one uniformly sampled profile and publishes its ends, their midpoint, the width
 * and the angle. The search itself is left to fitter_; the code here caches the settings, keeps
 * the fitter's region in step with region_ and turns the result into outputs. Vek first marks the
 * outputs as no result and overwrites them only after a successful search. It also stores the
 * three points that DrawResults uses together with each output's valid flag.
 */
#include "Quorvane/Tools/profile/CurveStrip.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/LinePolyGet.h"
#include "Quorvane/Tools/profile/algorithms/ProfileGaps.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr double kCurveStripDegreesPerRadian = 57.29577951308232;
constexpr double kCurveStripPi = 3.141592653589793;
// Indexed by the output number, so the order must match that of the outputs and of the values
// array in Vek.
constexpr const char* kCurveStripOutputNames[CurveStrip::OutputCount] = {
    "Middle X", "Middle Z", "Left X", "Left Z", "Right X", "Right Z", "Width", "Angle"};

std::shared_ptr<parameter::Int32ValueParameter> MakeCount(const std::string& name, int value) {
    auto parameter = MakeNamedParameter<parameter::Int32ValueParameter>(name);
    std::get<0>(parameter->Value()) = value;
    return parameter;
}

// Gives the fallback when the parameter is null or of another type. Callers pass the current
// member, which thus keeps its value.
int CountOf(const std::shared_ptr<parameter::Parameter>& parameter, int fallback) {
    const auto value = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(parameter);
    return value ? value->GetInt32Value() : fallback;
}

}  // namespace

CurveStrip::CurveStrip(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType), fitter_(std::make_shared<LinePolyGet>()) {
    SetName("Profile Curve Strip tool");
    SetShowNameIdentify("Profile Curve Strip tool");
    // Vek measures only when it gets exactly one profile, so both sides at once are not offered as
    // a source.
    AllowDataSource(DataSourceTopAndBottom, false);
}

bool CurveStrip::ConvertFromJsonValue(const Json::Value& value) {
    // The group is checked first: when it is not whole, && stops before the base class reads
    // anything from the value.
    return StoredRegionGroupIsWhole(value, RegionInput) && FeatureProfileTool::ConvertFromJsonValue(value);
}

void CurveStrip::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    // Each parameter takes the current size as its index, so the order of the calls below must
    // match the input numbers. With one entry already in the map, the next one goes to index 1.
    const auto append = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    append(MeasuringRegion::MakeGroup(DisplayRange::FromSettings(), false));
    append(MakeCount("Order Num", order_));
    append(edge::MakeFloat("Width", width_, "mm"));
    append(edge::MakeFloat("Height Threshold", height_threshold_, "mm"));
    append(edge::MakeFloat("Outlier", outlier_, "%"));
    append(edge::MakeFloat("Gap Threshold", gap_threshold_, "mm"));
    append(MakeCount("Iter Num", iterations_));
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == MiddleX ? 1 : (index == MiddleZ ? 64 : 0);
        outputs[index] = edge::MakeOutput(kCurveStripOutputNames[index], index == MiddleX, tag, false);
    }
}

void CurveStrip::UpdateParams() {
    FeatureProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
}

// The fitter has its own region fields, so this must follow each change of region_, or the search
// would run in the old place.
void CurveStrip::HandRegionToFitter() {
    fitter_->region = region_.rect;
    fitter_->use_region = region_.enabled;
}

void CurveStrip::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    order_ = CountOf(GetInputParameterByIndex(OrderInput), order_);
    width_ = edge::FloatOf(GetInputParameterByIndex(WidthInput), width_);
    height_threshold_ = edge::FloatOf(GetInputParameterByIndex(HeightThresholdInput), height_threshold_);
    outlier_ = edge::FloatOf(GetInputParameterByIndex(OutlierInput), outlier_);
    gap_threshold_ = edge::FloatOf(GetInputParameterByIndex(GapThresholdInput), gap_threshold_);
    iterations_ = CountOf(GetInputParameterByIndex(IterationsInput), iterations_);
    // Order and region are set on the fitter itself, while the other settings are passed with each
    // search in Vek.
    fitter_->order = order_;
    HandRegionToFitter();
    CacheOutputViews(*this, outputs_, views_);
}

void CurveStrip::PostConfluenceProcess() {
    FeatureProfileTool::PostConfluenceProcess();
    if (region_.enabled) {
        region_.Refresh(*this);
        HandRegionToFitter();
    }
}

// With keepValues the last numbers stay and are only marked as no result; otherwise kNone replaces
// them.
void CurveStrip::MarkAll(bool keepValues) {
    for (const auto& output : outputs_) {
        if (keepValues) {
            edge::MarkInvalid(output);
        } else {
            edge::Write(output, kNone, 1);
        }
    }
}

// Returns the status of the base class in every case. That no strip was found can be seen only
// from the valid flags of the outputs.
std::int32_t CurveStrip::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Without a valid anchor the region keeps its last position.
    if (region_.enabled && IsAnchoringValid()) {
        region_.Refresh(*this);
        HandRegionToFitter();
    }
    if (status == kStatusAnchoringFailed) {
        // A failed anchor keeps the last numbers visible, marked as invalid.
        MarkAll(true);
        return status;
    }
    // Done before the checks, so that each early return leaves no number of an earlier frame.
    MarkAll(false);
    // The grid check has to come before the division by the resolution below.
    if (profiles.size() != 1 || !profiles.front() || !IsUniformGrid(*profiles.front())) {
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    // Turns the gap from millimetres into columns, limited to one more than the number of points.
    // With 300 points 0.1 mm apart, 2 mm gives 20 columns, while 50 mm would give 500 and is cut
    // to 301.
    const int gapColumns = ClampedCount(std::round(gap_threshold_ / profile.resolution), 0,
                                        static_cast<int>(PointCount(profile)) + 1);
    LinePolyGet::Result result{};
    if (!fitter_->compute_new(profile, width_, height_threshold_, outlier_, gapColumns, iterations_,
                              result)) {
        return status;
    }
    const auto& [leftX, leftZ, rightX, rightZ, width, meanHeight, normal] = result;
    (void)meanHeight;
    // Moves a negative angle up by half a turn, which leaves the direction of a line unchanged:
    // -0.5 rad becomes about 2.64 rad or 151.4 degrees, while 0.5 rad stays and gives about 28.6
    // degrees.
    const double angle =
        (normal < 0.0 ? kCurveStripPi - std::fabs(normal) : normal) * kCurveStripDegreesPerRadian;
    const double values[OutputCount] = {
        (leftX + rightX) * 0.5, (leftZ + rightZ) * 0.5, leftX, leftZ, rightX, rightZ, width, angle};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        // Judged for each output by itself, so one value that is not finite does not invalidate
        // the others.
        const bool finite = std::isfinite(values[index]);
        edge::Write(outputs_[index], finite ? values[index] : kNone, finite ? 0 : 1);
    }
    // Reached only after a successful search, so a later frame without a strip keeps the points of
    // the last one.
    middle_point_ = {values[MiddleX], values[MiddleZ]};
    left_point_ = {leftX, leftZ};
    right_point_ = {rightX, rightZ};
    return status;
}

void CurveStrip::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    // Of all the outputs only these three are drawn, each under its own view settings.
    for (const std::uint32_t index : {MiddleX, MiddleZ, Width}) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        // Before the first strip there is no point to stand beside.
        const bool measured = std::isfinite(middle_point_[0]) && std::isfinite(middle_point_[1]);
        if (index != Width) {
            // The text comes before the validity check: an invalid coordinate is still labelled,
            // at the midpoint of the last strip if there was one.
            drawing.ValueText(index == MiddleX ? "X:" : "Z:", edge::ValueOf(outputs_[index]),
                              Qualitifiled(valid, edge::QualifiedOf(outputs_[index])), middle_point_,
                              !measured, range);
        }
        // The points may belong to an earlier frame, so markers and lines need a valid output as
        // well.
        if (valid != 0 || !measured) {
            continue;
        }
        if (index == Width) {
            drawing.Marker(left_point_, kResultYellow);
            drawing.Marker(right_point_, kResultYellow);
            drawing.Line(left_point_, right_point_, kResultYellow, true, true);
            continue;
        }
        if (index == MiddleX) {
            // A coordinate is drawn as a line across the whole display range, vertical for Middle
            // X and horizontal for Middle Z.
            drawing.Line({middle_point_[0], range.z_min}, {middle_point_[0], range.z_max}, kResultYellow);
        } else {
            drawing.Line({range.x_min, middle_point_[1]}, {range.x_max, middle_point_[1]}, kResultYellow);
        }
        drawing.Marker(middle_point_, kResultYellow);
        drawing.Marker(left_point_, kResultYellow);
        drawing.Marker(right_point_, kResultYellow);
    }
}

}  // namespace Quorvane::tools
