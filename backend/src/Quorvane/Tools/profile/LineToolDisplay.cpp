// The line tool's two displays: per output the fitted line and what the
// output measures, its label, and in the normal display the published
// features.
#include "Quorvane/Tools/profile/LineTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineDrawing.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

using primitive::Point2d;

// The entries stand in the order of the Output enum, because DrawSection picks the label with the
// output's own index; an output inserted in the enum needs its label at the same place here.
constexpr const char* kLineLabels[LineTool::OutputCount] = {
    "StdDev:", "Min:", "Max:", "Percentile:", "Offset:", "Angle:", "MinX:", "MinZ:", "MaxX:", "MaxZ:"};
// Where the band's measuring lines cross it, as fractions of its span.
constexpr double kBandStations[5] = {static_cast<double>(0.17F), static_cast<double>(0.33F), 0.5,
                                     static_cast<double>(0.67F), static_cast<double>(0.83F)};

// The foot of a point on z = k x + c.
Point2d FootOn(const Point2d& point, double k, double c) {
    // This is the perpendicular projection. For the point (2, 0) on z = x, x = (2 + 1 * 0) / 2 =
    // 1, so the foot is (1, 1).
    const double x = (point[0] + k * (point[1] - c)) / (1.0 + k * k);
    return {x, c + k * x};
}

// The width is measured square to the line, while RangeLine takes an offset along Z, so the width
// is stretched by 1 / cos of the line's angle. With k = 0.75 the factor is 1.25, and a width of 2
// moves the borders 2.5 up and down.
void DrawBand(SafeDrawing& drawing, double k, double b, double width, const DisplayRange& range) {
    const double s = 1.0 / std::cos(std::atan(k));
    const double up = b + width * s;
    const double low = b - width * s;
    drawing.Dashed(RangeLine(k, up, range), kGuideYellow);
    drawing.Dashed(RangeLine(k, low, range), kGuideYellow);
    // A flat line is divided along X and a steep one along Z, so that the stations stay inside the
    // displayed range. The division by k happens only where its magnitude is at least 1, so a
    // horizontal line never divides by zero.
    const bool flat = std::fabs(k) < 1.0;
    const double e = flat ? range.x_min : (range.z_min - b) / k;
    const double f = flat ? range.x_max : (range.z_max - b) / k;
    for (const double t : kBandStations) {
        const double x0 = e + t * (f - e);
        const Point2d on{x0, b + k * x0};
        const Point2d lower = FootOn(on, k, low);
        const Point2d upper = FootOn(on, k, up);
        // The line starts at its lower end. For a band of width 0 both feet coincide and the
        // second branch draws a line without length.
        if (upper[1] > lower[1]) {
            drawing.Line({lower, upper}, kResultYellow, true, true);
        } else {
            drawing.Line({upper, lower}, kResultYellow, true, true);
        }
    }
}

// The dashed line is the parallel through the point, its offset being z - k x. The solid line runs
// from the point to its foot on the fitted line, lower end first; the two arrow flags swap
// together with the ends, so the arrow stays at the point whichever side it lies on.
void DrawError(SafeDrawing& drawing, double k, double b, const Point2d& point, const DisplayRange& range) {
    drawing.Marker(point, kResultYellow);
    drawing.Dashed(RangeLine(k, point[1] - k * point[0], range), kGuideYellow);
    const Point2d foot = FootOn(point, k, b);
    if (foot[1] > point[1]) {
        drawing.Line({point, foot}, kResultYellow, true, false);
    } else {
        drawing.Line({foot, point}, kResultYellow, false, true);
    }
}

}  // namespace

// The geometry depends on the output's validity, not on last_, since last_ can still hold the line
// of an earlier frame when the outputs are no longer valid. The label is drawn in either case.
void LineTool::DrawSection(std::uint32_t index, primitive::PrimitiveBatch& batch, const OutputView& view,
                           const DisplayRange& range) const {
    SafeDrawing drawing(batch, view.guid, view.pin);
    const double k = last_.slope;
    const double b = last_.offset;
    const Point2d minPoint{last_.min_error_x, last_.min_error_z};
    const Point2d maxPoint{last_.max_error_x, last_.max_error_z};
    const std::uint8_t valid = edge::ValidOf(outputs_[index]);
    if (valid == 0) {
        drawing.Line(RangeLine(k, b, range), kGeometryCyan);
        switch (index) {
            case StandardDeviation:
                DrawBand(drawing, k, b, last_.std_dev, range);
                break;
            case Percentile:
                DrawBand(drawing, k, b, last_.percentile_error, range);
                break;
            case MinError:
            case MaxError:
                DrawError(drawing, k, b, index == MinError ? minPoint : maxPoint, range);
                break;
            case Offset:
                drawing.Marker({0.0, 0.0}, kResultYellow);
                drawing.Marker({0.0, b}, kResultYellow);
                drawing.Ticks({0.0, 0.0}, {-1.0, 0.0});
                drawing.Ticks({0.0, b}, {-1.0, 0.0});
                if (b > 0.0) {
                    drawing.Line({{0.0, 0.0}, {0.0, b}}, kResultYellow, true, true);
                } else {
                    drawing.Line({{0.0, b}, {0.0, 0.0}}, kResultYellow, true, true);
                }
                break;
            case Angle: {
                drawing.Line(HorizontalAt(0.0, range), kGeometryCyan);
                // For a horizontal line the division gives an infinity or NaN, both comparisons
                // are then false, and no arc is drawn. With k = 0.5 and b = -1 the line crosses z
                // = 0 at X 2, where the arc is centred.
                const double x0 = -b / k;
                if (range.x_min < x0 && x0 < range.x_max) {
                    drawing.Arc({x0, 0.0}, 0.0, last_.angle);
                }
                break;
            }
            // The four coordinate outputs end up here: an X output gets a vertical line through
            // its point, a Z output a horizontal one. A new enum value without its own case would
            // be drawn as a Z output of the maximum point.
            default: {
                const Point2d& point = index == MinErrorX || index == MinErrorZ ? minPoint : maxPoint;
                const bool alongX = index == MinErrorX || index == MaxErrorX;
                drawing.Marker(point, kResultYellow);
                drawing.Line(alongX ? VerticalAt(point[0], range) : HorizontalAt(point[1], range),
                             kResultYellow);
                drawing.Dashed(RangeLine(k, point[1] - k * point[0], range), kGuideYellow);
                break;
            }
        }
    }
    const std::int32_t quality = Qualitifiled(valid, edge::QualifiedOf(outputs_[index]));
    Point2d at = range.Centre();
    // Label places taken from last_ are used only when the quality is not 2, as its coordinates
    // may be NaN without a result. Outputs without a case keep the centre of the range.
    if (quality != 2) {
        switch (index) {
            case MinError:
            case MinErrorX:
            case MinErrorZ:
                at = {minPoint[0] + 0.1, minPoint[1] - 0.1};
                break;
            case MaxError:
            case MaxErrorX:
            case MaxErrorZ:
                at = {maxPoint[0] + 0.1, maxPoint[1] - 0.1};
                break;
            case Offset:
                at = {(range.x_min + range.x_max) / 2.0, b / 2.0};
                break;
            default:
                break;
        }
    } else if (index == MaxError) {
        at = {0.0, 0.0};
    }
    drawing.Label(kLineLabels[index], edge::ValueOf(outputs_[index]), quality, at, range);
}

// Unlike DrawSection this looks at last_ and not at the outputs' validity, so a line kept after a
// failed anchoring is still shown. The error value stands for its point here: the marker relies on
// the coordinates being finite whenever the error is.
void LineTool::DrawFeatures(primitive::PrimitiveBatch& batch, const DisplayRange& range) const {
    if (line_feature_.IsBound() && std::isfinite(last_.slope) && std::isfinite(last_.offset)) {
        SafeDrawing(batch, line_feature_.guid, false, 1)
            .Line(RangeLine(last_.slope, last_.offset, range), kFeatureWhite);
    }
    if (min_point_.IsBound() && std::isfinite(last_.min_error)) {
        SafeDrawing(batch, min_point_.guid, false, 1)
            .Marker({last_.min_error_x, last_.min_error_z}, kFeatureWhite);
    }
    if (max_point_.IsBound() && std::isfinite(last_.max_error)) {
        SafeDrawing(batch, max_point_.guid, false, 1)
            .Marker({last_.max_error_x, last_.max_error_z}, kFeatureWhite);
    }
}

void LineTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        // The pin flag alone decides for the pinned display and the active flag alone for the
        // normal one. Sections are added in enum order, which fixes the order of the primitives in
        // the batch.
        if (pinned ? views_[index].pin : views_[index].active) {
            DrawSection(index, batch, views_[index], range);
        }
    }
    if (!pinned) {
        DrawFeatures(batch, range);
    }
}

}  // namespace Quorvane::tools
