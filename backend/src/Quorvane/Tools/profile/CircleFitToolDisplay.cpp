/*
 * Draws the circle fit tool's results, one set of shapes and one text per output, and after them
 * the white shapes of the two bound features. DrawResults picks the outputs that belong to the
 * current pass and hands those with a result to DrawCircleOutput, which draws from the kept fit
 * values, not from the output values. That helper reports through its return value and textAt
 * whether anything was drawn and where the text goes. The text is written in either case, so an
 * output without a result still shows its label.
 */
#include "Quorvane/Tools/profile/CircleFitTool.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr primitive::Color4f kErrorCircleYellow{1.0F, 1.0F, 0.0F, 0.5F};
constexpr std::int32_t kCircleSegments = 100;
// Indexed by output number in DrawResults, so the order must match the order of the output keys.
constexpr const char* kCircleLabels[CircleFitTool::OutputCount] = {
    "X:", "Z:", "Radius:", "StdDev:", "Min:", "Max:", "MinX:", "MinZ:", "MaxX:", "MaxZ:"};

// Unit direction from the centre toward a point; straight up or down when
// the point stands over the centre.
primitive::Point2d DirectionFromCentre(double cx, double cz, double px, double pz) {
    // Handled apart because the quotient below would divide by almost zero. A point that coincides
    // with the centre also lands here and gives straight down.
    if (std::fabs(cx - px) < 1e-6) {
        return {0.0, pz > cz ? 1.0 : -1.0};
    }
    // atan only covers the right half, -90 to 90 degrees, so points left of the centre are turned
    // by half a circle. From centre (0, 0) to (-1, 1) atan gives -45 degrees, and adding 180 gives
    // 135, the direction (-0.71, 0.71).
    double theta = std::atan((pz - cz) / (px - cx));
    if (px < cx) {
        theta += M_PI;
    }
    return {std::cos(theta), std::sin(theta)};
}

// False as soon as one value is NaN or infinite; an empty list counts as finite.
bool AllFinite(std::initializer_list<double> values) {
    for (double value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

void DashedCircle(primitive::PrimitiveBatch& batch, const OutputView& view, const primitive::Point2d& centre,
                  double radius) {
    // The primitive is added to the batch directly, not through BoundDrawing, so the output's guid
    // and pin have to be set here by hand.
    auto circle = batch.AddPrimitive<primitive::CirclePrimitive>(primitive::Primitive::Circle, 2);
    circle->SetTargetRunTimeGuid(view.guid);
    circle->SetPin(view.pin);
    circle->center = centre;
    circle->radius = static_cast<float>(radius);
    circle->num_segments = kCircleSegments;
    circle->color = kErrorCircleYellow;
    circle->dashed = true;
}

// The line from the circle to an extreme point, its arrow at the point.
void ArrowTo(BoundDrawing& drawing, const CircleFitTool::Kept& kept, const primitive::Point2d& point) {
    const auto direction = DirectionFromCentre(kept.center_x, kept.center_z, point[0], point[1]);
    const primitive::Point2d onCircle{kept.center_x + kept.radius * direction[0],
                                      kept.center_z + kept.radius * direction[1]};
    // The end with the smaller Z is passed first, and the arrow flag moves with the point. With
    // the circle at Z 5 and the point at Z 4, the line starts at the point and its first flag is
    // set.
    if (onCircle[1] > point[1]) {
        drawing.Line(point, onCircle, kResultYellow, true, false);
    } else {
        drawing.Line(onCircle, point, kResultYellow, false, true);
    }
}

// Geometry of one output with a result; false when its kept values are not
// all numbers (nothing drawn then).
bool DrawCircleOutput(primitive::PrimitiveBatch& batch, BoundDrawing& drawing, const OutputView& view,
                      std::uint32_t index, const CircleFitTool::Kept& kept, bool errorsOutward,
                      const DisplayRange& range, primitive::Point2d& textAt) {
    const primitive::Point2d centre{kept.center_x, kept.center_z};
    const double r = kept.radius;
    // Checked before textAt is written, so a fit without numbers leaves the caller's default
    // position in place.
    if (!AllFinite({kept.center_x, kept.center_z, r})) {
        return false;
    }
    textAt = {centre[0] + 0.1, centre[1] - 0.1};
    switch (index) {
        case CircleFitTool::X:
            drawing.Circle(centre, r, kCircleSegments, kGeometryCyan);
            drawing.Line({centre[0], range.z_min}, {centre[0], range.z_max}, kResultYellow);
            drawing.Marker(centre, kResultYellow);
            return true;
        case CircleFitTool::Z:
            drawing.Circle(centre, r, kCircleSegments, kGeometryCyan);
            drawing.Line({range.x_min, centre[1]}, {range.x_max, centre[1]}, kResultYellow);
            drawing.Marker(centre, kResultYellow);
            return true;
        case CircleFitTool::Radius: {
            drawing.Circle(centre, r, kCircleSegments, kGeometryCyan);
            drawing.Marker(centre, kResultYellow);
            // Equal steps in X and Z put the arrow's end on the circle at 45 degrees: a radius of
            // 10 gives about 7.07 for each.
            const double t = static_cast<float>(r * 0.7071067932881648);
            drawing.Line(centre, {centre[0] + t, centre[1] + t}, kResultYellow, false, true);
            return true;
        }
        // Shows the deviation as a band of two dashed circles, r - s and r + s, with an arrow
        // across its outer half in the direction of the kept end point.
        case CircleFitTool::StandardDeviation: {
            const double s = kept.std_dev;
            if (!AllFinite({s, kept.end_x, kept.end_z})) {
                return false;
            }
            textAt = centre;
            drawing.Circle(centre, r, kCircleSegments, kGeometryCyan);
            DashedCircle(batch, view, centre, r - s);
            DashedCircle(batch, view, centre, r + s);
            const auto direction = DirectionFromCentre(centre[0], centre[1], kept.end_x, kept.end_z);
            const primitive::Point2d inner{centre[0] + r * direction[0], centre[1] + r * direction[1]};
            const primitive::Point2d outer{centre[0] + (r + s) * direction[0],
                                           centre[1] + (r + s) * direction[1]};
            // Same order as in ArrowTo: below the centre the outer end has the smaller Z, so it
            // goes first and carries the arrow flag.
            if (kept.end_z < centre[1]) {
                drawing.Line(outer, inner, kResultYellow, true, false);
            } else {
                drawing.Line(inner, outer, kResultYellow, false, true);
            }
            drawing.Marker(outer, kResultYellow);
            return true;
        }
        default:
            break;
    }
    // Reached by the minimum and maximum outputs only, which share one drawing and differ in the
    // extreme point they use.
    const bool minimum = index == CircleFitTool::MinError || index == CircleFitTool::MinErrorX ||
                         index == CircleFitTool::MinErrorZ;
    const double error = minimum ? kept.min_error : kept.max_error;
    const primitive::Point2d point = minimum ? primitive::Point2d{kept.min_error_x, kept.min_error_z}
                                             : primitive::Point2d{kept.max_error_x, kept.max_error_z};
    if (!AllFinite({error, point[0], point[1]})) {
        return false;
    }
    textAt = {point[0], point[1] - 0.1};
    drawing.Circle(centre, r, kCircleSegments, kGeometryCyan);
    // The error circle runs through the extreme point.
    DashedCircle(batch, view, centre, errorsOutward ? r + error : r - error);
    drawing.Marker(point, kResultYellow);
    // The coordinate outputs add a line across the whole display range at the coordinate they
    // report; the plain minimum and maximum errors add none.
    if (index == CircleFitTool::MinErrorX || index == CircleFitTool::MaxErrorX) {
        drawing.Line({point[0], range.z_min}, {point[0], range.z_max}, kResultYellow);
    } else if (index == CircleFitTool::MinErrorZ || index == CircleFitTool::MaxErrorZ) {
        drawing.Line({range.x_min, point[1]}, {range.x_max, point[1]}, kResultYellow);
    }
    ArrowTo(drawing, kept, point);
    return true;
}

}  // namespace

void CircleFitTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        // The pinned pass takes pinned outputs and the other pass active ones, so an output that
        // is both is drawn in both passes.
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        primitive::Point2d textAt = range.Centre();
        // Validity 0 means the output has a result. For another validity the helper is not called
        // and textAt stays at the centre of the range.
        const bool drawn = valid == 0 && DrawCircleOutput(batch, drawing, view, index, kept_, ErrorsOutward(),
                                                          range, textAt);
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        // ValueText puts the text 0.1 right of and below the point it is given.
        drawing.ValueText(kCircleLabels[index], edge::ValueOf(outputs_[index]), quality,
                          {textAt[0] - 0.1, textAt[1] + 0.1}, !drawn, range);
    }
    // The feature shapes below belong to the unpinned pass and need a finite centre; the radius is
    // tested separately, so a centre without a usable radius still gets its marker.
    if (pinned || !std::isfinite(kept_.center_x) || !std::isfinite(kept_.center_z)) {
        return;
    }
    const primitive::Point2d centre{kept_.center_x, kept_.center_z};
    if (circle_x_.IsBound()) {
        BoundDrawing drawing(batch, circle_guid_, false, 1);
        drawing.Marker(centre, kFeatureWhite);
        if (std::isfinite(kept_.radius)) {
            drawing.Circle(centre, kept_.radius, kCircleSegments, kFeatureWhite);
        }
    }
    if (point_x_.IsBound()) {
        BoundDrawing drawing(batch, point_guid_, false, 1);
        drawing.Marker(centre, kFeatureWhite);
    }
}

}  // namespace Quorvane::tools
