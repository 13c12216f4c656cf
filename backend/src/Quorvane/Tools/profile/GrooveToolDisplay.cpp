// What the groove tool draws from its last frame: value texts, fitted
// lines, guide lines, width and depth dimensions and the shaded groove.

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/GrooveTool.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

// The alpha of 0.3 lets the profile show through the shaded area.
constexpr primitive::Color4f kGrooveShade{1.0F, 1.0F, 0.0F, 0.3F};
constexpr float kGrooveTickPixels = 30.0F;
// Differences in x or z below this count as zero, which avoids dividing by almost nothing when a
// chord is nearly upright or level.
constexpr double kGrooveLevelTolerance = 1e-6;

using GroovePoint2d = primitive::Point2d;

// The blocks in drawing order; "Weigth X Width" draws nothing.
constexpr GrooveTool::Output kGrooveBlockOrder[] = {
    GrooveTool::MiddleX, GrooveTool::WeigthX, GrooveTool::LeftX, GrooveTool::RightX, GrooveTool::MiddleZ,
    GrooveTool::LeftZ,   GrooveTool::RightZ,  GrooveTool::Width, GrooveTool::Depth,  GrooveTool::Area};

// The depth output is labelled "Height:". The default serves Area; "Weigth X" does not get here,
// because DrawResults handles it without a label.
const char* BlockLabel(std::uint32_t index) {
    switch (index) {
        case GrooveTool::MiddleX:
        case GrooveTool::LeftX:
        case GrooveTool::RightX:
            return "X:";
        case GrooveTool::MiddleZ:
        case GrooveTool::LeftZ:
        case GrooveTool::RightZ:
            return "Z:";
        case GrooveTool::Width:
            return "Width:";
        case GrooveTool::Depth:
            return "Height:";
        default:
            return "Area:";
    }
}

bool FinitePoint(const GroovePoint2d& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

GroovePoint2d Midpoint(const GroovePoint2d& a, const GroovePoint2d& b) {
    return {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0};
}

// A dimension line with arrows at both ends, from `first` when it comes first.
void GrooveDimension(BoundDrawing& drawing, const GroovePoint2d& from, const GroovePoint2d& to,
                     bool fromFirst) {
    // The two branches draw the same dimension and differ just in which end is passed first.
    if (fromFirst) {
        drawing.Line(from, to, kResultYellow, true, true);
    } else {
        drawing.Line(to, from, kResultYellow, true, true);
    }
}

}  // namespace

// Base types 0 and 2 both give the left slope. For 2, where the base joins both planes, DrawWidth
// and DrawDepth use the chord between the feet instead.
double GrooveTool::BaseSlope() const {
    if (groove_type_ == 0) {
        return lines_.same_plane_slope;
    }
    return base_type_ == 1 ? lines_.right_slope : lines_.left_slope;
}

void GrooveTool::DrawFittedLines(BoundDrawing& drawing, const DisplayRange& range) const {
    const auto draw = [&](bool valid, double slope, double intercept) {
        // The slope and intercept are tested as well as the flag, since InvalidateLines sets them
        // to NaN and a line with such ends has no place in the field.
        if (valid && std::isfinite(slope) && std::isfinite(intercept)) {
            // The line is carried across the whole field. With slope 0.1, intercept 2 and x from
            // -20 to 20, it runs from (-20, 0) to (20, 4).
            drawing.Line({range.x_min, intercept + slope * range.x_min},
                         {range.x_max, intercept + slope * range.x_max}, kGeometryCyan);
        }
    };
    if (groove_type_ == 0) {
        draw(lines_.same_plane_valid, lines_.same_plane_slope, lines_.same_plane_intercept);
    } else {
        draw(lines_.left_valid, lines_.left_slope, lines_.left_intercept);
        draw(lines_.right_valid, lines_.right_slope, lines_.right_intercept);
    }
}

// Draws the width between the two feet on the base, not between the edge points themselves, so the
// dimension lies along the base line.
void GrooveTool::DrawWidth(BoundDrawing& drawing) const {
    const GroovePoint2d& left = drawn_.left_foot;
    const GroovePoint2d& right = drawn_.right_foot;
    // Ticks square to the base line (to the feet's chord when it joins both
    // planes), as (1, -1 / s); a level line, or level feet, gets upright ticks.
    GroovePoint2d across{0.0, 1.0};
    if (JoinsBothPlanes()) {
        const double dz = left[1] - right[1];
        if (std::fabs(dz) >= kGrooveLevelTolerance) {
            // This is -1 / s with the chord's slope put in. For feet at (0, 2) and (4, 0), dz is 2
            // and the tick direction is (1, 2), which is square to the chord (4, -2).
            across = {1.0, (right[0] - left[0]) / dz};
        }
    } else if (const double slope = BaseSlope(); slope != 0.0) {
        across = {1.0, -1.0 / slope};
    }
    if (!FinitePoint(across)) {
        return;
    }
    drawing.Ticks(left, across, kResultYellow, kGrooveTickPixels);
    drawing.Ticks(right, across, kResultYellow, kGrooveTickPixels);
    // The lower foot is passed first; at equal height it is the right one.
    GrooveDimension(drawing, right, left, right[1] <= left[1]);
}

// Shows the depth at the middle of the groove, even if the deepest place lies nearer to one side.
void GrooveTool::DrawDepth(BoundDrawing& drawing) const {
    const GroovePoint2d& left = drawn_.left_foot;
    const GroovePoint2d& right = drawn_.right_foot;
    // Ticks along the base line (the feet's chord when it joins both planes),
    // as (1, s); feet above one another get upright ticks.
    GroovePoint2d along{1.0, BaseSlope()};
    if (JoinsBothPlanes()) {
        const double dx = left[0] - right[0];
        // Feet above one another would make the slope division run towards infinity, so they are
        // caught first.
        along = std::fabs(dx) < kGrooveLevelTolerance ? GroovePoint2d{0.0, 1.0}
                                                      : GroovePoint2d{1.0, (left[1] - right[1]) / dx};
    }
    const GroovePoint2d middle = Midpoint(left, right);
    // Moves the step from the bottom foot to the bottom point over to the middle of the feet. With
    // feet at (0, 0) and (4, 0), bottom foot (1, 0) and bottom point (1, -3), the dimension runs
    // from (2, 0) to (2, -3): same length and direction, new place.
    const GroovePoint2d bottom{middle[0] + drawn_.bottom_point[0] - drawn_.bottom_foot[0],
                               middle[1] + drawn_.bottom_point[1] - drawn_.bottom_foot[1]};
    if (!FinitePoint(bottom) || !FinitePoint(along)) {
        return;
    }
    drawing.Ticks(bottom, along, kResultYellow, kGrooveTickPixels);
    drawing.Ticks(middle, along, kResultYellow, kGrooveTickPixels);
    // As with the width, the lower end is passed first; here equal heights start from the bottom.
    GrooveDimension(drawing, middle, bottom, middle[1] < bottom[1]);
}

// Shades the groove between its profile points and their base points. If the base joins both
// planes, it also draws that joining line, which DrawFittedLines does not know.
void GrooveTool::DrawArea(primitive::PrimitiveBatch& batch, BoundDrawing& drawing, const OutputView& view,
                          const DisplayRange& range) const {
    auto area = batch.AddPrimitive<primitive::RectCombinationAreaPrimitive>(
        primitive::Primitive::RectCombinationArea, 2);
    area->SetTargetRunTimeGuid(view.guid);
    area->SetPin(view.pin);
    // Each segment pairs a profile point with its point on the base, and the primitive takes them
    // as x, z, base x, base z.
    for (const auto& [point, base] : drawn_.groove_points) {
        area->points.push_back({point[0], point[1], base[0], base[1]});
    }
    area->sample_resolution = drawn_.x_step;
    area->color = kGrooveShade;
    if (!JoinsBothPlanes()) {
        return;
    }
    const GroovePoint2d& left = drawn_.left_foot;
    const GroovePoint2d& right = drawn_.right_foot;
    const double dx = left[0] - right[0];
    // An upright chord has no slope, so it is drawn as a vertical line through the field.
    if (std::fabs(dx) < kGrooveLevelTolerance) {
        drawing.Line({left[0], range.z_min}, {left[0], range.z_max}, kGeometryCyan);
        return;
    }
    // Extends the chord to both edges of the field. For feet at (0, 1) and (4, 3), k is -2 / -4 =
    // 0.5, so the line has z = -4 at x = -10 and z = 6 at x = 10.
    const double k = (left[1] - right[1]) / dx;
    drawing.Line({range.x_min, left[1] + k * (range.x_min - left[0])},
                 {range.x_max, left[1] + k * (range.x_max - left[0])}, kGeometryCyan);
}

// Draws the shapes of one output: a guide line across the field for a coordinate, or a dimension
// for width and depth. Area and "Weigth X" are dealt with in DrawResults.
void GrooveTool::DrawBlock(std::uint32_t index, BoundDrawing& drawing, const DisplayRange& range) const {
    const auto markers = [&]() {
        // A coordinate output marks the finite ones among the located points, not just its own.
        // Points that hold no number are skipped.
        for (const GroovePoint2d* point :
             {&drawn_.located_point, &drawn_.located_left_point, &drawn_.located_right_point}) {
            if (FinitePoint(*point)) {
                drawing.Marker(*point, kResultYellow);
            }
        }
    };
    const auto vertical = [&](double x) { drawing.Line({x, range.z_min}, {x, range.z_max}, kResultYellow); };
    const auto horizontal = [&](double z) {
        drawing.Line({range.x_min, z}, {range.x_max, z}, kResultYellow);
    };
    switch (index) {
        case MiddleX:
            vertical(drawn_.located_point[0]);
            markers();
            break;
        case LeftX:
            vertical(drawn_.located_left_point[0]);
            markers();
            break;
        case RightX:
            vertical(drawn_.located_right_point[0]);
            markers();
            break;
        case MiddleZ:
            horizontal(drawn_.located_point[1]);
            markers();
            break;
        case LeftZ:
            horizontal(drawn_.located_left_point[1]);
            markers();
            break;
        case RightZ:
            horizontal(drawn_.located_right_point[1]);
            markers();
            break;
        case Width:
            DrawWidth(drawing);
            break;
        case Depth:
            DrawDepth(drawing);
            break;
        default:
            break;
    }
}

// Draws the last frame from drawn_, lines_ and the outputs without changing them. A pinned pass
// takes the outputs that are pinned, the other pass those that are active.
void GrooveTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    // The shift is taken back for the point labels when the text is drawn. The table below is
    // indexed by Output, so its entries must keep the order of that enum.
    const auto beside = [](const GroovePoint2d& p) { return GroovePoint2d{p[0] + 0.1, p[1] - 0.1}; };
    // Where each label stands.
    const GroovePoint2d textAt[OutputCount] = {beside(drawn_.located_point),
                                               beside(drawn_.located_point),
                                               beside(drawn_.located_left_point),
                                               beside(drawn_.located_left_point),
                                               beside(drawn_.located_right_point),
                                               beside(drawn_.located_right_point),
                                               Midpoint(drawn_.left_foot, drawn_.right_foot),
                                               Midpoint(drawn_.bottom_point, drawn_.bottom_foot),
                                               {(drawn_.left_foot[0] + drawn_.right_foot[0]) / 2.0,
                                                (drawn_.bottom_point[1] + drawn_.bottom_foot[1]) / 2.0},
                                               {},
                                               {}};
    for (const std::uint32_t index : kGrooveBlockOrder) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        const double value = edge::ValueOf(outputs_[index]);
        BoundDrawing drawing(batch, view.guid, view.pin);
        if (index == WeigthX) {
            // No label: drawn only when measured.
            if (valid == 0 && std::isfinite(value)) {
                // The weighted centre has an x but no z of its own, so its marker takes the height
                // of the located point and is left out when that is not finite.
                DrawFittedLines(drawing, range);
                drawing.Line({value, range.z_min}, {value, range.z_max}, kResultYellow);
                if (std::isfinite(drawn_.located_point[1])) {
                    drawing.Marker({value, drawn_.located_point[1]}, kResultYellow);
                }
            }
            continue;
        }
        // A label beside a point it has no value for stands at the field's centre.
        const bool placed = valid == 0 && FinitePoint(textAt[index]);
        // For a point at (3, 5) the table holds (3.1, 4.9), and the shift here gives (3, 5) again.
        // Width, depth and area labels have no shift in the table, so a midpoint of (2, 0) becomes
        // (1.9, 0.1).
        drawing.ValueText(BlockLabel(index), value, Qualitifiled(valid, edge::QualifiedOf(outputs_[index])),
                          {textAt[index][0] - 0.1, textAt[index][1] + 0.1}, !placed, range);
        // An output without a value still shows its text, but gets no lines, markers or shading.
        if (!placed) {
            continue;
        }
        DrawFittedLines(drawing, range);
        if (index == Area) {
            DrawArea(batch, drawing, view, range);
        } else {
            DrawBlock(index, drawing, range);
        }
    }
}

}  // namespace Quorvane::tools
