// What the strip tool draws from its last frame: value texts, reference
// lines, cross-hairs, dimension lines and the shaded strip.

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/StripTool.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

// Indexed by output number, in the same order as textAt in DrawOutputs. Reordering the outputs
// without both tables would put a wrong label or place beside a value, with no compile error.
constexpr const char* kLabels[StripTool::OutputCount] = {"X:", "Z:", "Width:", "Height:", "Area:"};
constexpr primitive::Color4f kShadedYellow{1.0F, 1.0F, 0.0F, 0.3F};
constexpr float kExtensionPixels = 30.0F;
// Feet closer than this in X or Z count as above one another or level, so no quotient is taken
// over a difference near zero.
constexpr double kLevelTolerance = 1e-6;

using Point = primitive::Point2d;

Point Mid(const Point& a, const Point& b) {
    return {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0};
}

// Display points may hold NaN or infinity while no strip has been reported, and this is the gate
// that keeps such coordinates out of the batch.
bool Finite(const Point& p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

// Ties a new item to one output: target 2 with the output's guid, and its pin state copied from
// the view. The caller fills in the rest through the returned pointer.
template <class Kind>
std::shared_ptr<Kind> AddBound(primitive::PrimitiveBatch& batch, primitive::Primitive::PrimitiveType type,
                               const OutputView& view) {
    auto item = batch.AddPrimitive<Kind>(type, 0);
    item->SetTarget(2);
    item->SetTargetRunTimeGuid(view.guid);
    item->SetPin(view.pin);
    return item;
}

// A dimension line between two points, from the lower one (b when level).
void DimensionLine(BoundDrawing& drawing, const Point& a, const Point& b) {
    if (a[1] < b[1]) {
        drawing.Line(a, b, kResultYellow, true, true);
    } else {
        drawing.Line(b, a, kResultYellow, true, true);
    }
}

}  // namespace

// In two-line mode any base type but right_line falls to the left slope, left_and_right included.
// DrawOutputFigure does not use the result in that last case, as it takes the direction from the
// feet instead.
double StripTool::BaseSlope() const {
    const auto& lines = display_.lines;
    if (par_.strip_type == 0) {
        return lines.same_plane_slope;
    }
    return par_.base_type == area_type::right_line ? lines.right_slope : lines.left_slope;
}

// Extends each valid fitted line over the full X range: slope 0.02 and intercept -1 over 0 .. 30
// run from (0, -1) to (30, -0.4). It is called once per drawn output under that output's guid, so
// two active outputs each carry their own copy of the line.
void StripTool::DrawReferenceLines(BoundDrawing& drawing, const DisplayRange& range) const {
    const auto& lines = display_.lines;
    const auto draw = [&](double slope, double intercept) {
        if (std::isfinite(slope) && std::isfinite(intercept)) {
            drawing.Line({range.x_min, slope * range.x_min + intercept},
                         {range.x_max, slope * range.x_max + intercept}, kGeometryCyan);
        }
    };
    if (par_.strip_type == 0) {
        if (lines.same_plane_valid) {
            draw(lines.same_plane_slope, lines.same_plane_intercept);
        }
    } else if (par_.strip_type == 1) {
        if (lines.left_valid) {
            draw(lines.left_slope, lines.left_intercept);
        }
        if (lines.right_valid) {
            draw(lines.right_slope, lines.right_intercept);
        }
    }
}

// Expects the reported point and both feet to be finite, which DrawOutputs checks before calling.
// Area has no case here, because its shading is a batch primitive of its own and not a set of
// lines.
void StripTool::DrawOutputFigure(std::uint32_t index, BoundDrawing& drawing,
                                 const DisplayRange& range) const {
    const Display& d = display_;
    // With two fitted lines and both chosen as base, neither slope is the base direction. The line
    // through the two feet takes its place.
    const bool throughFeet = par_.strip_type == 1 && par_.base_type == area_type::left_and_right;
    const double footDx = d.left_foot[0] - d.right_foot[0];
    const double footDz = d.left_foot[1] - d.right_foot[1];
    const double slope = BaseSlope();
    switch (index) {
        case X:
            drawing.Line({d.reported[0], range.z_min}, {d.reported[0], range.z_max}, kResultYellow);
            drawing.Marker(d.reported, kResultYellow);
            break;
        case Z:
            drawing.Line({range.x_min, d.reported[1]}, {range.x_max, d.reported[1]}, kResultYellow);
            drawing.Marker(d.reported, kResultYellow);
            break;
        // Feet at (14, -0.28) and (16, -0.32) give footDx -2 and footDz 0.04, so across is (1,
        // 50), square to their slope of -0.02. A level base has to be caught first, since its
        // perpendicular would divide by zero.
        case Width: {
            // Square to the base line; straight up for a level one.
            const bool level = throughFeet ? std::fabs(footDz) < kLevelTolerance : slope == 0.0;
            // d1 = (1, -1 / s) as it stands; (0, 1) for a level line.
            const Point across = level         ? Point{0.0, 1.0}
                                 : throughFeet ? Point{1.0, -footDx / footDz}
                                               : Point{1.0, -1.0 / slope};
            drawing.Ticks(d.left_foot, across, kResultYellow, kExtensionPixels);
            drawing.Ticks(d.right_foot, across, kResultYellow, kExtensionPixels);
            DimensionLine(drawing, d.left_foot, d.right_foot);
            break;
        }
        case Height: {
            // d1 = (1, s) as it stands; (0, 1) for feet above one another.
            const Point along1 = throughFeet ? (std::fabs(footDx) < kLevelTolerance ? Point{0.0, 1.0}
                                                                                   : Point{1.0, footDz / footDx})
                                             : Point{1.0, slope};
            const Point m = Mid(d.left_foot, d.right_foot);
            // The step from centre_foot to centre_point is moved to the middle between the feet,
            // so the dimension line keeps the measured length and direction. With feet (14, 0) and
            // (16, 0), centre foot (14, 0) and centre point (14, 1.5), it runs from (15, 0) to
            // (15, 1.5).
            const Point p{m[0] + d.centre_point[0] - d.centre_foot[0],
                          m[1] + d.centre_point[1] - d.centre_foot[1]};
            drawing.Ticks(p, along1, kResultYellow, kExtensionPixels);
            drawing.Ticks(m, along1, kResultYellow, kExtensionPixels);
            DimensionLine(drawing, m, p);
            break;
        }
        default:
            break;
    }
}

// Serves both passes: the live one picks outputs by their active flag, the pinned one by their pin
// flag. An output with both flags is drawn in both, and a pinned output need not be active.
void StripTool::DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const Display& d = display_;
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
        // Nothing stands where no strip was reported yet.
        const bool drawn = valid == 0 && Finite(d.reported) && Finite(d.left_foot) && Finite(d.right_foot);
        // Fallback place for the text, so a selected output without a strip still shows its text
        // at a finite position.
        Point at = range.Centre();
        if (drawn) {
            // Area combines the middle X of the feet with the middle Z of the height: feet at X 14
            // and 16, centre point at Z 1.5 and centre foot at Z 0 give (15, 0.75).
            const Point textAt[OutputCount] = {
                {d.reported[0] + 0.1, d.reported[1] - 0.1},
                {d.reported[0] + 0.1, d.reported[1] - 0.1},
                Mid(d.left_foot, d.right_foot),
                Mid(d.centre_point, d.centre_foot),
                {(d.left_foot[0] + d.right_foot[0]) / 2.0, (d.centre_point[1] + d.centre_foot[1]) / 2.0}};
            at = textAt[index];
        }
        auto text = AddBound<primitive::FloatValueTextWithChecked>(
            batch, primitive::Primitive::FloatValueWithChecked, view);
        text->value_tag = kLabels[index];
        text->float_value = edge::ValueOf(outputs_[index]);
        text->qualitifiled = quality;
        text->text_center_position = at;
        // The text is already in the batch here, so leaving now drops the lines and the shading
        // but not the text.
        if (!drawn) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        DrawReferenceLines(drawing, range);
        if (index != Area) {
            DrawOutputFigure(index, drawing, range);
            continue;
        }
        auto area = AddBound<primitive::RectCombinationAreaPrimitive>(
            batch, primitive::Primitive::RectCombinationArea, view);
        // Each sample goes in as four numbers, the surface point followed by its base point, and
        // x_step below gives their spacing.
        for (const auto& [point, base] : d.points) {
            area->points.push_back({point[0], point[1], base[0], base[1]});
        }
        area->sample_resolution = d.x_step;
        area->color = kShadedYellow;
        // DrawReferenceLines knows just the fitted lines, so the line through the feet is added
        // here. Feet (14, -0.28) and (16, -0.32) give k = -0.02 and c = 0; feet at one X have no
        // slope and get a vertical line.
        if (par_.strip_type == 1 && par_.base_type == area_type::left_and_right) {
            const double dx = d.left_foot[0] - d.right_foot[0];
            if (std::fabs(dx) < kLevelTolerance) {
                drawing.Line({d.left_foot[0], range.z_min}, {d.left_foot[0], range.z_max}, kGeometryCyan);
            } else {
                const double k = (d.left_foot[1] - d.right_foot[1]) / dx;
                const double c = d.left_foot[1] - k * d.left_foot[0];
                drawing.Line({range.x_min, k * range.x_min + c}, {range.x_max, k * range.x_max + c},
                             kGeometryCyan);
            }
        }
    }
}

bool StripTool::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonProfileTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    DrawOutputs(*batch, false);
    // No validity is asked for, just a finite point: after a frame without a strip the white
    // marker stays at the last reported point. The final 1 files it under the feature's target and
    // not the outputs'.
    if (feature_.x.IsBound() && Finite(display_.reported)) {
        BoundDrawing drawing(*batch, feature_.guid, false, 1);
        drawing.Marker(display_.reported, kFeatureWhite);
    }
    return true;
}

// Adds no feature marker; that one belongs to the live pass.
bool StripTool::UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonProfileTool::UpdatePinPrimitiveBatch(batch)) {
        return false;
    }
    DrawOutputs(*batch, true);
    return true;
}

}  // namespace Quorvane::tools
