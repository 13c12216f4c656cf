/*
 * Measures how far a referenced point lies from a second point or a line, and draws the result.
 * CacheParamers binds the two references and caches the output views, so it has to run before Vek
 * can write anything useful. Vek clears the outputs and the drawing points, then Measure fills
 * those that the kind of reference allows. DrawResults later reads the same outputs and points_,
 * so the meaning of each point slot must agree between Measure and DrawGeometry.
 */
#include "Quorvane/Tools/profile/FeatureDimensionTool.h"

#include "Quorvane/Tools/framework/ParameterProcess.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/AbsoluteOutputCallback.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineDrawing.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

// The order must follow the output indexes, because InitTool looks names and tags up by index.
constexpr const char* kDimensionOutputs[FeatureDimensionTool::OutputCount] = {
    "Width", "Length", "Height", "Distance", "Plane Distance", "Center X", "Center Z"};
// Only outputs before CenterX have a label; the two centre coordinates are written but not drawn.
constexpr const char* kDimensionLabels[FeatureDimensionTool::CenterX] = {
    "Width:", "Length:", "Height:", "Distance:", "PlaneDistance:"};
constexpr std::uint64_t kDimensionTags[FeatureDimensionTool::OutputCount] = {0, 0, 0, 0, 0, 1, 64};
// Marks a point slot that the current measurement has not filled.
const primitive::Point2d kNoPoint{kNoValue, kNoValue};

}  // namespace

FeatureDimensionTool::FeatureDimensionTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeatureProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Dimension");
    SetShowNameIdentify("Feature Dimension");
    points_.fill(kNoPoint);
}

FeatureDimensionTool::~FeatureDimensionTool() = default;

void FeatureDimensionTool::InitTool() {
    FeatureProfileTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[g_point_feature_ref_input_param_index_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Point");
    inputs[g_reference_feature_ref_input_param_index_] =
        MakeNamedParameter<parameter::StringListOneActiveValueParameter>("Reference Feature");
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        outputs[index] =
            edge::MakeOutput(kDimensionOutputs[index], index < CenterX, kDimensionTags[index], false);
        // State 0 means good, so an output starts without a value and as failed until Measure
        // writes it.
        edge::Write(edge::ViewOf(outputs[index]).first, kNoValue, 1);
        // Covers Width, Length and Height, the same three for which CacheParamers installs the
        // callback. The two ranges must be changed together.
        if (index <= Height) {
            ParameterUtility::InsertParameter(
                outputs[index], MakeNamedParameter<parameter::BooleanValueParameter>("Absolute"), true);
        }
    }
}

void FeatureDimensionTool::InstallAbsolute(std::uint32_t output) {
    AbsoluteOutputCallback::InstallOn(OutputProcesses(), GetOutputParameters(), output, absolute_[output],
                                      absolute_process_[output]);
}

void FeatureDimensionTool::CacheParamers() {
    FeatureProfileTool::CacheParamers();
    InstallAbsolute(Width);
    InstallAbsolute(Length);
    InstallAbsolute(Height);
    // The cast gives null when the parameter is missing or of another type; the slot is then left
    // as it was.
    const auto pointList = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        GetInputParameterByIndex(g_point_feature_ref_input_param_index_));
    // A list read again from JSON is a new object and needs its slot again.
    if (pointList && (!IsFeatureReferenceExisted(0) || lists_[0].lock() != pointList)) {
        lists_[0] = pointList;
        // Drops the binding to the old list's feature, so that Measure returns early until the
        // callback binds a new one.
        point_ = PointReference{};
        // The callback keeps this, so the tool has to outlive the registered reference.
        AddFeatureReference(0, pointList, {{PointFeature::kFeatureType, 1}},
                            [this](Feature* feature) { point_.Bind(feature); });
    }
    const auto referenceList = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        GetInputParameterByIndex(g_reference_feature_ref_input_param_index_));
    if (referenceList && (!IsFeatureReferenceExisted(1) || lists_[1].lock() != referenceList)) {
        lists_[1] = referenceList;
        // Without a kind, Measure writes nothing and DrawGeometry draws nothing until the callback
        // has run.
        reference_kind_ = NoKind;
        AddFeatureReference(1, referenceList,
                            {{PointFeature::kFeatureType, 1}, {LineFeature::kFeatureType, 1}},
                            [this](Feature* feature) {
                                // The feature is offered to both holders, and the kind follows
                                // from which one is bound afterwards. The point is asked first.
                                reference_point_.Bind(feature);
                                reference_line_.Bind(feature);
                                reference_kind_ = reference_point_.IsBound()  ? PointKind
                                                  : reference_line_.IsBound() ? LineKind
                                                                              : NoKind;
                            });
    }
    CacheOutputViews(*this, outputs_, views_);
}

std::int32_t FeatureDimensionTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const std::int32_t status = FeatureProfileTool::Vek(top, bottom);
    // Clearing comes before measuring because Measure returns early in several cases and writes
    // only some outputs in others. Without it, values of an earlier call would remain.
    for (const auto& output : outputs_) {
        edge::Write(output, kNoValue, 1);
    }
    points_.fill(kNoPoint);
    // Only a failed anchoring skips the measurement; any other status still measures and is
    // returned unchanged.
    if (status != kStatusAnchoringFailed) {
        Measure();
    }
    return status;
}

// Handles four cases: a point, a line without slope, a flat line and a sloped line. An output that
// has no meaning for a case is left as Vek cleared it.
void FeatureDimensionTool::Measure() {
    if (!point_.IsBound()) {
        return;
    }
    const ReadValue px = Read(point_.x);
    const ReadValue pz = Read(point_.z);
    if (!px.good || !pz.good) {
        return;
    }
    const auto set = [this](std::uint32_t output, double value) { edge::Write(outputs_[output], value, 0); };
    if (reference_kind_ == PointKind) {
        const ReadValue rx = Read(reference_point_.x);
        const ReadValue rz = Read(reference_point_.z);
        if (!rx.good || !rz.good) {
            return;
        }
        // Width and height are signed, measured point minus reference. For (5, 3) against (2, 7)
        // they are 3 and -4, the distance is 5 and the centre is (3.5, 5).
        const double width = px.value - rx.value;
        const double height = pz.value - rz.value;
        const double distance = std::sqrt(height * height + width * width);
        // Listed in the order of the output indexes; Length is 0 because a profile has only x and
        // z here.
        const double values[OutputCount] = {
            width, 0.0, height, distance, distance, (px.value + rx.value) / 2.0, (pz.value + rz.value) / 2.0};
        for (std::uint32_t output = 0; output < OutputCount; ++output) {
            set(output, values[output]);
        }
        points_[A] = {px.value, pz.value};
        points_[B] = {rx.value, rz.value};
        return;
    }
    if (reference_kind_ != LineKind) {
        return;
    }
    const ReadValue b = Read(reference_line_.b);
    if (!reference_line_.HasSlope()) {
        // A line without slope is taken to stand at the middle of the x
        // range, whatever its k and b hold.
        const DisplayRange range = DisplayRange::FromSettings();
        const double middle = (range.x_min + range.x_max) / 2.0;
        const double width = px.value - middle;
        // Height is not written, since an upright line has no single z to compare with. With a
        // range of -10 to 10 and a point at x 3, the three outputs are 3.
        for (const std::uint32_t output : {Width, Distance, PlaneDistance}) {
            set(output, width);
        }
        set(Length, 0.0);
        points_[A] = {px.value, pz.value};
        // B shares the point's z, so the drawn segment is horizontal.
        points_[B] = {middle, pz.value};
        return;
    }
    const ReadValue k = Read(reference_line_.k);
    if (!k.good || !b.good) {
        return;
    }
    set(Length, 0.0);
    // Handled apart because the sloped case divides by k. Width stays without a value, as a flat
    // line is not met at the point's height.
    if (k.value == 0.0) {
        const double offset = pz.value - b.value;
        for (const std::uint32_t output : {Height, Distance, PlaneDistance}) {
            set(output, offset);
        }
        // Here A is the foot on the line and B the measured point, the reverse of the other cases.
        // C and F stay unset, so drawing a flat line must use B.
        points_[A] = {px.value, b.value};
        points_[B] = {px.value, pz.value};
        return;
    }
    set(Width, px.value + (b.value - pz.value) / k.value);
    set(Height, pz.value - b.value - k.value * px.value);
    // For the point (0, 5) and z = x, the line is at x 5 at the point's height, so Width is -5.
    // Height is 5, and the distance is 5 / sqrt(2), about 3.54.
    const double distance =
        std::fabs(k.value * px.value - pz.value + b.value) / std::sqrt(1.0 + k.value * k.value);
    set(Distance, distance);
    set(PlaneDistance, distance);
    // The x of the perpendicular's foot. In the same example it is (0 + 5) / 2 = 2.5, which puts F
    // at (2.5, 2.5), B at (5, 5) and C at (0, 0).
    const double footX = (px.value + (pz.value - b.value) * k.value) / (1.0 + k.value * k.value);
    points_[A] = {px.value, pz.value};
    points_[B] = {(pz.value - b.value) / k.value, pz.value};
    points_[C] = {px.value, b.value + k.value * px.value};
    points_[F] = {footX, b.value + k.value * footX};
}

// Expects a good output and bound references, which DrawResults checks first. What goes to pinned
// carries the view's pin state; what goes to plain never does.
void FeatureDimensionTool::DrawGeometry(std::uint32_t output, SafeDrawing& pinned, SafeDrawing& plain,
                                        const DisplayRange& range) const {
    const auto& a = points_[A];
    const auto& b = points_[B];
    if (reference_kind_ == PointKind) {
        pinned.Marker(a, kResultYellow);
        pinned.Marker(b, kResultYellow);
        if (output == Width) {
            // The corner takes B's x and A's z, so the width is drawn level with the measured
            // point and a dashed guide leads to the reference.
            const primitive::Point2d corner{b[0], a[1]};
            pinned.Dashed({b, corner}, kGuideYellow);
            pinned.Ticks(corner, {0.0, -1.0});
            pinned.Ticks(a, {0.0, -1.0});
            pinned.Line({a, corner}, kResultYellow, true, true);
        } else if (output == Height) {
            const primitive::Point2d corner{a[0], b[1]};
            pinned.Dashed({b, corner}, kGuideYellow);
            pinned.Ticks(corner, {-1.0, 0.0});
            pinned.Ticks(a, {-1.0, 0.0});
            // Ordered by z, so the line runs from the lower to the higher end whichever point is
            // on top.
            pinned.Line({{a[0], std::min(a[1], b[1])}, {a[0], std::max(a[1], b[1])}}, kResultYellow, true,
                        true);
        } else {
            // Length, Distance and PlaneDistance share the direct line between the points.
            pinned.Line({a, b}, kResultYellow);
        }
        return;
    }
    if (reference_kind_ != LineKind) {
        return;
    }
    const bool slope = reference_line_.HasSlope();
    // Read without checking the state: Measure gives a sloped line good outputs only when k and b
    // are good, and below k is tested only once slope is known to be true.
    const double k = Read(reference_line_.k).value;
    const double intercept = Read(reference_line_.b).value;
    // A line without slope is drawn through the middle of the x range, where it was measured.
    const Segment reference =
        slope ? RangeLine(k, intercept, range) : VerticalAt((range.x_min + range.x_max) / 2.0, range);
    if (output == Width) {
        pinned.Marker(a, kResultYellow);
        pinned.Marker(b, kResultYellow);
        pinned.Line({a, b}, kResultYellow);
        plain.Line(reference, kGeometryCyan);
        return;
    }
    pinned.Marker(a, kResultYellow);
    // To B across to the reference first, or along the perpendicular (F) or the upright (C) after.
    const auto toB = [&](bool referenceFirst) {
        if (referenceFirst) {
            plain.Line(reference, kGeometryCyan);
        }
        plain.Marker(b, kResultYellow);
        plain.Line({a, b}, kResultYellow);
        if (!referenceFirst) {
            plain.Line(reference, kGeometryCyan);
        }
    };
    const auto toPoint = [&](const primitive::Point2d& to) {
        plain.Marker(to, kResultYellow);
        plain.Line({a, to}, kResultYellow);
        plain.Line(reference, kGeometryCyan);
    };
    if (output == Height) {
        if (slope && k == 0.0) {
            toB(false);
        } else {
            // C lies on the line at the point's own x, so the segment is upright.
            toPoint(points_[C]);
        }
    } else if (output == PlaneDistance) {
        if (!slope || std::fabs(k) < 1.0) {
            toB(true);
        } else {
            toPoint(points_[F]);
        }
    } else if (!slope) {
        toB(true);
    } else if (k == 0.0) {
        // Measure sets no F for a flat line; A to B already is the perpendicular.
        toB(false);
    } else {
        toPoint(points_[F]);
    }
}

void FeatureDimensionTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    // Checked again at drawing time, since the outputs may still hold a result of a reference that
    // is no longer bound.
    const bool bound = point_.IsBound() && (reference_point_.IsBound() || reference_line_.IsBound());
    for (std::uint32_t output = 0; output < CenterX; ++output) {
        const OutputView& view = views_[output];
        // One call draws either the pinned or the active outputs, as its argument selects.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        SafeDrawing withPin(batch, view.guid, view.pin);
        SafeDrawing withoutPin(batch, view.guid, false);
        const std::uint8_t valid = edge::ValidOf(outputs_[output]);
        if (valid == 0 && bound) {
            DrawGeometry(output, withPin, withoutPin, range);
        }
        // The label is drawn even when the output failed or nothing is bound; only the geometry is
        // left out then.
        withPin.Label(kDimensionLabels[output], edge::ValueOf(outputs_[output]),
                      Qualitifiled(valid, edge::QualifiedOf(outputs_[output])), range.Centre(), range);
    }
}

}  // namespace Quorvane::tools
