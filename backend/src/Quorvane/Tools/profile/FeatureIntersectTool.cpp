/*
 * Computes where two referenced lines meet and at what angle, then publishes the point and draws
 * the result. CacheParamers binds the two line inputs and the output handles; Vek then asks Meet
 * for the geometry, writes the outputs and keeps a copy in display_, which DrawResults reads later
 * without computing the meeting again. Outputs are first marked invalid in each run and become
 * valid only on success, so old numbers survive but are not offered as results. Lines without
 * slope are placed at the middle of the displayed X range, so results there depend on the display
 * settings.
 */
#include "Quorvane/Tools/profile/FeatureIntersectTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineDrawing.h"
#include "Quorvane/Tools/profile/LineIntersectionTool.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
// Directions closer than this count as parallel, which also keeps the division by k2 - k1 in Meet
// away from zero.
constexpr double kParallelDegrees = 0.001;
// Indexed by Output, as are the labels below; the order must stay that of the enum.
constexpr const char* kIntersectOutputs[FeatureIntersectTool::OutputCount] = {"X", "Y", "Z", "Angle"};
constexpr const char* kIntersectLabels[FeatureIntersectTool::OutputCount] = {"X:", "Y:", "Z:", "Angle:"};
// Positions in display_. The first four match Output, and the fifth, the direction where the angle
// arc starts or ends, has no output of its own.
enum DisplayField : std::size_t { ShownX = 0, ShownY, ShownZ, ShownAngle, ArcReference };

// Lies between -90 and 90 degrees; a slope of 2 gives about 63.43.
double Direction(double k) {
    return std::atan(k) * kDegreesPerRadian;
}

// Angle with one line upright: from the direction of line 1 to that of
// line 2, an upright line having direction 90.
double UprightAngle(bool firstUpright, double otherSlope, int range) {
    // The angle is direction 1 minus direction 2, brought into -90 .. 90 for range 0 or 0 .. 180
    // for range 1; another range value yields 0.
    if (std::isnan(otherSlope) || (range != 0 && range != 1)) {
        return 0.0;
    }
    const double theta = Direction(otherSlope);
    if (firstUpright) {
        return otherSlope > 0.0 ? 90.0 - theta
                                : (range == 0 ? std::fabs(theta) - 90.0 : std::fabs(theta) + 90.0);
    }
    return otherSlope > 0.0 ? (range == 0 ? theta - 90.0 : theta + 90.0) : 90.0 - std::fabs(theta);
}

// The input line across the range: a line without slope stands at the middle of the x range.
Segment InputLine(const LineReference& line, const DisplayRange& range) {
    const ReadValue b = Read(line.b);
    if (!line.HasSlope()) {
        // Must stay the same X as in Meet, or the drawn line would miss the reported meeting.
        return VerticalAt((range.x_min + range.x_max) / 2.0, range);
    }
    return RangeLine(Read(line.k).value, b.value, range);
}

}  // namespace

FeatureIntersectTool::FeatureIntersectTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Intersect");
    SetShowNameIdentify("Feature Intersect");
}

void FeatureIntersectTool::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[g_line_input_param_index_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Line");
    inputs[g_line_ref_input_param_index_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Reference Line");
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] = edge::MakeOutput(kIntersectOutputs[index], index != Angle, 0, index == Angle);
        // Nothing measured yet: no value, not a measured 0.
        edge::Write(edge::ViewOf(outputs[index]).first, kNoValue, 1);
    }
    // Hung below the Angle output, where CacheParamers looks up the chosen range again.
    ParameterUtility::InsertParameter(outputs[Angle], LineIntersectionTool::MakeAngleRangeList(angle_range_),
                                      true);
    // Stored as output feature 0, the index CacheParamers uses to bind point_.
    auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    point->SetName("Intersect Point");
    point->InitFeature();
    GetOutputFeatures()[0] = point;
}

void FeatureIntersectTool::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    const auto angle = GetOutputParameters().find(Angle);
    // Looked up with find, since operator[] would insert an empty entry if Angle were absent.
    if (angle != GetOutputParameters().end()) {
        angle_range_ = edge::KeyOf(edge::ChildOf(angle->second, ParameterUtility::GetUpExtParameterIndex()),
                                   angle_range_);
    }
    // Slot 0 is the line and slot 1 the reference; the same slot number indexes lists_, lines_ and
    // the feature references.
    const std::uint32_t inputs[2] = {g_line_input_param_index_, g_line_ref_input_param_index_};
    for (std::uint32_t slot = 0; slot < 2; ++slot) {
        const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            GetInputParameterByIndex(inputs[slot]));
        // A list read again from JSON is a new object and needs the slot again.
        if (list && (!IsFeatureReferenceExisted(slot) || lists_[slot].lock() != list)) {
            lists_[slot] = list;
            // Cleared before registering, so that a binding made by the callback is not wiped
            // again. The callback captures slot by value because it outlives the loop, and it
            // holds a plain this pointer.
            lines_[slot] = LineReference{};
            AddFeatureReference(slot, list, {{LineFeature::kFeatureType, 1}},
                                [this, slot](Feature* feature) { lines_[slot].Bind(feature); });
        }
    }
    CacheOutputViews(*this, outputs_, views_);
    point_ = BoundPointFeature::Of(*this, 0);
}

// Writes its four results only when it returns Met; for Invalid and Parallel the caller's values
// stay as they were.
FeatureIntersectTool::Outcome FeatureIntersectTool::Meet(double& x, double& z, double& angle,
                                                         double& reference) const {
    if (!lines_[0].IsBound() || !lines_[1].IsBound()) {
        return Outcome::Invalid;
    }
    const ReadValue k1 = Read(lines_[0].k);
    const ReadValue b1 = Read(lines_[0].b);
    const ReadValue k2 = Read(lines_[1].k);
    const ReadValue b2 = Read(lines_[1].b);
    const bool e1 = lines_[0].HasSlope();
    const bool e2 = lines_[1].HasSlope();
    if (e1 && e2) {
        if (!k1.good || !b1.good || !k2.good || !b2.good) {
            return Outcome::Invalid;
        }
        // Compares directions, not slopes: slopes 1000 and 1001 are about 0.00006 degrees apart
        // and count as parallel, while 0 and 0.001 are about 0.057 apart and do not.
        if (std::fabs(std::atan(k1.value) - std::atan(k2.value)) * kDegreesPerRadian <= kParallelDegrees) {
            return Outcome::Parallel;
        }
        // Solves k1 x + b1 = k2 x + b2. For z = 0.5x and z = 2x + 1 this gives x = -1 / 1.5 = -2/3
        // and z = -1/3.
        x = (b1.value - b2.value) / (k2.value - k1.value);
        z = (b1.value - b2.value) * k1.value / (k2.value - k1.value) + b1.value;
        // Tangent of the difference of directions. For square lines the divisor is 0 and the
        // quotient infinite, which atan turns into 90 or -90.
        angle = std::atan((k1.value - k2.value) / (1.0 + k1.value * k2.value)) * kDegreesPerRadian;
        // Range 1 moves the angle into 0 .. 180: -36.87 becomes 143.13.
        if (angle_range_ == 1 && angle <= 0.0) {
            angle += 180.0;
        }
        reference = Direction(k2.value);
        return Outcome::Met;
    }
    // Both with slope has returned above, so equal flags mean two upright lines; they have no
    // single meeting and are not reported as parallel.
    if (e1 == e2) {
        return Outcome::Invalid;
    }
    // A line without slope is taken at the middle of the x range; no state of
    // either line is asked.
    const ReadValue& k = e1 ? k1 : k2;
    const ReadValue& b = e1 ? b1 : b2;
    const DisplayRange range = DisplayRange::FromSettings();
    x = (range.x_min + range.x_max) / 2.0;
    // A NaN in k or b carries through to z, and Vek then rejects the meeting.
    z = b.value + k.value * x;
    angle = UprightAngle(!e1, k.value, angle_range_);
    reference = 90.0;
    return Outcome::Met;
}

std::int32_t FeatureIntersectTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Without a meeting the outputs keep their numbers, none of them as valid.
    edge::MarkAllInvalid(outputs_);
    // Nothing is computed: display_ keeps the last meeting, and the point is written again from it
    // with outputs that are now invalid.
    if (status == kStatusAnchoringFailed) {
        point_.Write(display_[ShownX], display_[ShownZ], outputs_[X], outputs_[Z]);
        return status;
    }
    double x = kNoValue;
    double z = kNoValue;
    double angle = kNoValue;
    double reference = kNoValue;
    const Outcome outcome = Meet(x, z, angle, reference);
    // Clears the last meeting, so that a run without one leaves no old position to draw.
    display_ = {kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
    if (outcome == Outcome::Parallel) {
        // Parallel lines have a valid angle of 0 but no point; X, Y and Z stay invalid.
        edge::Write(outputs_[Angle], 0.0, 0);
        display_[ShownAngle] = 0.0;
        display_[ArcReference] = 0.0;
    } else if (outcome == Outcome::Met && std::isfinite(x) && std::isfinite(z)) {
        edge::Write(outputs_[X], x, 0);
        edge::Write(outputs_[Y], 0.0, 0);
        edge::Write(outputs_[Z], z, 0);
        edge::Write(outputs_[Angle], angle, 0);
        display_ = {x, 0.0, z, angle, reference};
    }
    // Comes after the outputs are written, because it is handed the X and Z outputs along with the
    // position.
    point_.Write(display_[ShownX], display_[ShownZ], outputs_[X], outputs_[Z]);
    return status;
}

void FeatureIntersectTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const double x = display_[ShownX];
    const double z = display_[ShownZ];
    const bool bound = lines_[0].IsBound() && lines_[1].IsBound();
    for (std::uint32_t output = 0; output < OutputCount; ++output) {
        const OutputView& view = views_[output];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        SafeDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[output]);
        // An output without a valid value gets its label only. The bound check matters when a line
        // is released after the last run, since the outputs stay valid until the next one.
        if (valid == 0 && bound) {
            if (output == X) {
                drawing.Line(VerticalAt(x, range), kResultYellow);
            } else if (output == Z) {
                drawing.Line(HorizontalAt(z, range), kResultYellow);
            }
            if (output != Angle) {
                drawing.Marker({x, z}, kResultYellow);
            }
            drawing.Line(InputLine(lines_[0], range), kGeometryCyan);
            drawing.Line(InputLine(lines_[1], range), kGeometryCyan);
            // For parallel lines x and z are NaN, every comparison is false and no arc is drawn.
            if (output == Angle && range.x_min < x && x < range.x_max && range.z_min < z && z < range.z_max) {
                const double a = display_[ShownAngle];
                const double r = display_[ArcReference];
                const bool firstUpright = !lines_[0].HasSlope() && lines_[1].HasSlope();
                drawing.Arc({x, z}, firstUpright ? r - a : a + r, r);
            }
        }
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[output]));
        const primitive::Point2d at = quality == 2 ? range.Centre() : primitive::Point2d{x - 0.1, z - 0.1};
        drawing.Label(kIntersectLabels[output], edge::ValueOf(outputs_[output]), quality, at, range);
    }
    // Drawn once in the unpinned pass, and still at the last place after failed anchoring, as
    // display_ is kept then.
    if (!pinned && point_.IsBound() && std::isfinite(x)) {
        SafeDrawing(batch, point_.guid, false, 1).Marker({x, z}, kFeatureWhite);
    }
}

}  // namespace Quorvane::tools
