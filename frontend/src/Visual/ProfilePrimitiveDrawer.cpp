// Ahead of every Qt header: a member of the rectangle is named like Qt's "slots" keyword.
#include "Visual/RectEntityCompoent.h"

#include "Visual/ProfilePrimitiveDrawer.h"

#include "Visual/VisualWithImgui.h"
#include "Visual/plot/EarClipping.h"
#include "Visual/plot/Plot.h"
#include "common/primitive/Primitives2D.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace Quorvane::visual {
namespace {

using namespace primitive;

// Paints a tool's primitives into the profile plot that is currently open, in three passes:
// shapes, then markers, then texts. For each pass the job state, two program-wide GUIDs and the
// primitive's own pin and target decide what shows, and a dispatcher then picks the drawing
// routine by type. Positions arrive in plot millimetres and become pixels through the plot's
// current transform, so nothing here may draw outside an open plot. Non-finite input is dropped or
// replaced before it reaches ImGui. Axis primitives also write their values into the anchor record
// handed in by the caller.
constexpr const char* kJobStateModelGuid = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
// Two limits end a dashed line: this one counts every position tried, the next only dashes
// actually emitted. A line that runs far outside the view therefore still ends, even though it
// emits almost nothing.
constexpr int kMaxDashSteps = 100000;
constexpr int kMaxDashes = 1000;
// Dash period in millimetres for circles and arcs, which use it in place of a density of their
// own: half a millimetre drawn, half a millimetre left open.
constexpr double kChordDashDensity = 1.0;
constexpr std::int32_t kMaxSegments = 512;
constexpr double kPi = 3.14159265358979323846;

// Function-local statics hold the two GUIDs, so they exist from first use whatever the
// initialisation order. The public getters return references to these strings, so a held reference
// shows later changes.
std::string& ActiveGuid() {
    static std::string guid;
    return guid;
}
std::string& DynamicGuid() {
    static std::string guid;
    return guid;
}

bool Finite(double v) {
    return std::isfinite(v);
}
bool Finite(const ImVec2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// NaN has to be caught before the clamp, because std::clamp passes it through and converting NaN
// to an integer is undefined behaviour.
float Channel(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Each channel times 255, truncated, red in the lowest byte.
ImU32 Pack(const Color4f& c) {
    // The channels (1, 0.5, 0, 1) give the bytes 255, 127, 0 and 255, packed as 0xFF007FFF.
    // ImGui's rounding conversion would turn the same 0.5 into 128, so the two packers are not
    // interchangeable to the last bit.
    const auto byte = [](float v) { return static_cast<ImU32>(Channel(v) * 255.0f); };
    return byte(c[0]) | (byte(c[1]) << 8) | (byte(c[2]) << 16) | (byte(c[3]) << 24);
}

// ImGui's own conversion (clamped and rounded).
ImU32 ImguiPack(const Color4f& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(Channel(c[0]), Channel(c[1]), Channel(c[2]), Channel(c[3])));
}

ImVec4 Vec(const Color4f& c) {
    return ImVec4(Channel(c[0]), Channel(c[1]), Channel(c[2]), Channel(c[3]));
}

// Widths come as 32-bit integers or floats, so they fit a float.
float Thickness(double w) {
    // A width that is NaN or infinite falls back to one pixel, so the shape is still drawn.
    return Finite(w) ? static_cast<float>(w) : 1.0f;
}

// A count of zero or less keeps its meaning (no chords; the library's own
// tessellation); only a count that would freeze the paint is cut.
int Segments(std::int32_t n) {
    return std::min(n, kMaxSegments);
}

ImVec2 Px(const Point2d& p) {
    return plot::PlotToPixels(p[0], p[1]);
}

// A length is the difference of two mapped points, which cancels the plot's pan offset. It is
// measured along x, so the result follows the x scale even where z is scaled differently.
double MmToPx(double mm) {
    return plot::PlotToPixels(mm, 0).x - plot::PlotToPixels(0, 0).x;
}

// Inverse of MmToPx, also along x and with the offset cancelled. It lets a size given in pixels be
// used in calculations done in millimetres.
double PxToMm(double px) {
    return plot::PixelsToPlot(ImVec2(static_cast<float>(px), 0)).x - plot::PixelsToPlot(ImVec2(0, 0)).x;
}

// The edges count as inside, and a NaN coordinate fails the comparisons and so counts as outside.
bool InsideLimits(const plot::PlotPoint& p) {
    const plot::PlotLimits l = plot::GetPlotLimits();
    return p.x >= l.x_min && p.x <= l.x_max && p.y >= l.y_min && p.y <= l.y_max;
}

ImDrawList* List() {
    return plot::GetPlotDrawList();
}

// Drops the line when either end is not finite, so callers may pass mapped points without checking
// them first.
void Line(const ImVec2& a, const ImVec2& b, ImU32 colour, float thickness) {
    if (Finite(a) && Finite(b)) {
        List()->AddLine(a, b, colour, thickness);
    }
}

// Dashes of `density` millimetres between two pixel points; only dashes
// with an end inside the limits are emitted.
void DashedSegment(const ImVec2& s, const ImVec2& e, ImU32 colour, float thickness, double density) {
    // The density is one full period, dash plus gap. With a period of 10 pixels and a length of
    // 35, the dashes cover 0-5, 10-15, 20-25 and 30-35.
    const double dash = MmToPx(density);
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The negated comparisons also reject NaN. A period of zero would keep the loop below at the
    // same position until a limit stopped it.
    if (!Finite(dash) || !(dash > 0.0) || !Finite(length) || !(length > 0.0)) {
        return;
    }
    // A line shorter than one period gets a single dash over its first half: 6 pixels long with a
    // period of 10 draws 3 pixels. This is the usual case for the short chords of a finely divided
    // circle.
    if (length < dash) {
        Line(s, ImVec2(0.5f * (s.x + e.x), 0.5f * (s.y + e.y)), colour, thickness);
        return;
    }
    const double step = std::min(length, dash);
    const double ux = dx / length, uy = dy / length;
    int steps = 0, dashes = 0;
    for (double a = 0.0; a <= length && steps < kMaxDashSteps && dashes < kMaxDashes; a += step, ++steps) {
        const double b = a + step / 2.0;
        // A dash that would pass the end is left out, not shortened, so the line can end in a gap.
        if (b > length) {
            break;
        }
        const ImVec2 p(static_cast<float>(s.x + a * ux), static_cast<float>(s.y + a * uy));
        const ImVec2 q(static_cast<float>(s.x + b * ux), static_cast<float>(s.y + b * uy));
        if (InsideLimits(plot::PixelsToPlot(p)) || InsideLimits(plot::PixelsToPlot(q))) {
            Line(p, q, colour, thickness);
            ++dashes;
        }
    }
}

// Fills an equilateral triangle of side u, its two other corners 30 degrees to either side of phi
// as seen from the tip. With the tip at the origin, phi 0, u 10 and sign 1 they lie at (8.66, -5)
// and (8.66, 5); sign -1 puts them on the opposite side.
void Arrow(const ImVec2& tip, double phi, double u, double sign, ImU32 colour) {
    const double a = phi - kPi / 6, b = phi + kPi / 6;
    const ImVec2 p(static_cast<float>(tip.x + sign * u * std::cos(a)),
                   static_cast<float>(tip.y + sign * u * std::sin(a)));
    const ImVec2 q(static_cast<float>(tip.x + sign * u * std::cos(b)),
                   static_cast<float>(tip.y + sign * u * std::sin(b)));
    if (Finite(p) && Finite(q)) {
        List()->AddTriangleFilled(tip, p, q, colour);
    }
}

void DrawLine(const LinePrimitive& p) {
    const ImVec2 s = Px(p.start_point), e = Px(p.end_point);
    const ImU32 colour = Pack(p.color);
    Line(s, e, colour, Thickness(p.line_width));
    // The angle is taken between pixel points, not plot points, so the arrowheads line up with the
    // line as it appears on screen. It runs from start to end; the start arrow opens along it and
    // the end arrow against it.
    const double phi = std::atan2(e.y - s.y, e.x - s.x);
    const double u = p.arrow_pix_size;
    if (!Finite(s) || !Finite(e) || !Finite(u)) {
        return;
    }
    if (p.start_arrow_visible) {
        Arrow(s, phi, u, 1.0, colour);
    }
    if (p.end_arrow_visible) {
        Arrow(e, phi, u, -1.0, colour);
    }
}

void DrawFixedPixLengthLine(const FixedPixLengthLinePrimitive& p) {
    // The direction is a plot vector, so it is mapped as the difference between its own pixel and
    // the origin's. That carries over the axis scaling and any flipped axis. A mapped direction of
    // (30, -40) has length 50, and a pix_length of 100 then ends the line at (60, -80) from its
    // start.
    const ImVec2 s = Px(p.start_point), o = Px({0.0, 0.0}), d = Px(p.direction);
    const double dx = d.x - o.x, dy = d.y - o.y, n = std::sqrt(dx * dx + dy * dy);
    if (!Finite(n) || !(n > 0.0) || !std::isfinite(p.pix_length)) {
        return;  // no direction to draw along
    }
    const ImVec2 e(static_cast<float>(s.x + dx / n * p.pix_length),
                   static_cast<float>(s.y + dy / n * p.pix_length));
    Line(s, e, Pack(p.color), Thickness(p.line_width));
}

void DrawLineDashed(const LineDashedPrimitive& p) {
    DashedSegment(Px(p.start_point), Px(p.end_point), Pack(p.color), Thickness(p.line_width), p.line_density);
}

void DrawRectangle(const RectanglePrimitive& p) {
    const ImVec2 a = Px(p.start_point), b = Px(p.end_point);
    if (!Finite(a) || !Finite(b)) {
        return;
    }
    // The two points may be any opposite corners, and the mapping to pixels can swap their order,
    // so the upper left and lower right are worked out in pixels.
    const ImVec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
    if (p.filled) {
        List()->AddRectFilled(lo, hi, Pack(p.color));
    } else {
        List()->AddRect(lo, hi, Pack(p.color), 0.0f, 0, Thickness(p.line_width));
    }
}

void DrawTextPrimitive(const TextPrimitive& p) {
    const ImVec2 at = Px(p.start_point);
    if (Finite(at)) {
        List()->AddText(at, Pack(p.color), p.text.c_str());
    }
}

// Chords between angles (degrees) about a plot centre; dashed chords skip
// those wholly outside the limits.
void Chords(const Point2d& centre, double radius, double a0, double step, int n, bool dashed, ImU32 colour,
            float thickness) {
    for (int i = 0; i < n; ++i) {
        // Points are computed in millimetres and mapped one by one, so the curve follows the scale
        // of both axes. Both angles come from the index rather than a running sum, so rounding
        // does not build up and neighbouring chords share the same end point. A negative step runs
        // the other way round.
        const double t0 = (a0 + i * step) * kPi / 180.0, t1 = (a0 + (i + 1) * step) * kPi / 180.0;
        const plot::PlotPoint p{centre[0] + radius * std::cos(t0), centre[1] + radius * std::sin(t0)};
        const plot::PlotPoint q{centre[0] + radius * std::cos(t1), centre[1] + radius * std::sin(t1)};
        if (!Finite(p.x) || !Finite(p.y) || !Finite(q.x) || !Finite(q.y)) {
            continue;
        }
        if (dashed) {
            if (InsideLimits(p) || InsideLimits(q)) {
                // Each chord starts its own dash pattern, so the pattern does not carry over from
                // one chord to the next.
                DashedSegment(plot::PlotToPixels(p.x, p.y), plot::PlotToPixels(q.x, q.y), colour, thickness,
                              kChordDashDensity);
            }
        } else {
            Line(plot::PlotToPixels(p.x, p.y), plot::PlotToPixels(q.x, q.y), colour, thickness);
        }
    }
}

void DrawCircle(const CirclePrimitive& p) {
    const int n = Segments(p.num_segments);
    // The dashed form needs an explicit count: 36 segments give chords of 10 degrees, while zero
    // or less draws nothing. The solid form hands such a count on to ImGui, which then chooses its
    // own tessellation.
    if (p.dashed) {
        if (n > 0) {
            Chords(p.center, p.radius, 0.0, 360.0 / n, n, true, Pack(p.color), Thickness(p.line_width));
        }
        return;
    }
    const ImVec2 c = Px(p.center);
    const double r = MmToPx(p.radius);
    // The range check comes before the cast because converting a double beyond the float range is
    // undefined.
    if (Finite(c) && Finite(r) && std::fabs(r) <= FLT_MAX) {
        List()->AddCircle(c, static_cast<float>(r), Pack(p.color), n, Thickness(p.line_width));
    }
}

void DrawCircleMarker(const CircleMarkerPrimitive& p) {
    const double x = p.position[0], z = p.position[1];
    const Color4f& o = p.outline_color;
    const auto size = static_cast<float>(p.marker_size);
    // Truncation makes this a switch, not a blend: 1.0 fills the marker, 0.9 becomes 0 and leaves
    // it hollow. The clamp keeps the integer conversion in range for huge values, and NaN counts
    // as hollow.
    const bool opaque =
        std::isfinite(p.fill_alpha) && static_cast<long long>(std::clamp(p.fill_alpha, -2.0f, 2.0f)) == 1;
    plot::PushStyleMarker(plot::Marker::kCircle);
    plot::PushStyleMarkerSize(size);
    plot::PushStyleColor(plot::Col::kMarkerOutline, Vec(o));
    plot::PushStyleColor(plot::Col::kMarkerFill,
                         ImVec4(Channel(o[0]), Channel(o[1]), Channel(o[2]), opaque ? 1.0f : 0.0f));
    plot::PlotScatter("", &x, &z, 1);
    // The counts must match the pushes above, two colours and two style values (marker and size);
    // otherwise the style would leak into later plot items.
    plot::PopStyleColor(2);
    plot::PopStyleVar(2);
}

void DrawArc(const ArcPrimitive& p) {
    const int n = Segments(p.num_segments);
    // A radius in pixels is converted at the current zoom on each paint, so the arc keeps its size
    // on screen while its centre stays fixed in the plot.
    const double r = p.pix_uinit_raduis ? PxToMm(p.radius) : p.radius;
    const double a0 = p.start_end_degree[0], a1 = p.start_end_degree[1];
    if (!Finite(r) || !Finite(a0) || !Finite(a1) || n <= 0) {
        return;
    }
    // The span is divided evenly: 0 to 90 degrees in 9 segments gives steps of 10. An end angle
    // below the start gives a negative step and draws the arc backwards.
    Chords(p.center, r, a0, (a1 - a0) / n, n, p.dashed, Pack(p.color), Thickness(p.line_width));
}

void DrawBezierCurve(const BezierCurvePrimitive& p) {
    const ImVec2 a = Px(p.positions[0]), b = Px(p.positions[1]), c = Px(p.positions[2]),
                 d = Px(p.positions[3]);
    if (Finite(a) && Finite(b) && Finite(c) && Finite(d)) {
        List()->AddBezierCubic(a, b, c, d, Pack(p.color), Thickness(p.line_width), Segments(p.num_segments));
    }
}

void DrawPoints(const PointsPrimitive& p) {
    // The two lists pair by index; a longer list's tail has no partner.
    const int count = static_cast<int>(std::min(p.x_points.size(), p.z_points.size()));
    const float size = std::isfinite(p.point_pix_size) ? p.point_pix_size : 1.0f;
    plot::PushStyleMarker(plot::Marker::kCircle);
    plot::PushStyleMarkerSize(size);
    plot::PushStyleColor(plot::Col::kMarkerOutline, Vec(p.color));
    plot::PushStyleColor(plot::Col::kMarkerFill, Vec(p.color));
    plot::PlotScatter(("##" + p.GetRunTimeGuid()).c_str(), p.x_points.data(), p.z_points.data(), count);
    plot::PopStyleColor(2);
    plot::PopStyleVar(2);
}

void DrawConvexPolygon(const ConvexPolygonPrimitive& p) {
    if (p.points.size() < 3) {
        return;
    }
    std::vector<std::array<float, 2>> ring;
    ring.reserve(p.points.size());
    for (const auto& point : p.points) {
        const ImVec2 px = Px(point);
        ring.push_back({px.x, px.y});
    }
    // Triangulation works on pixel positions and returns indices into the ring, three to a
    // triangle. An empty result draws nothing.
    const std::vector<std::uint32_t> triangles = plot::EarClip(ring);
    if (triangles.empty()) {
        return;
    }
    // Plain triangles on ImGui's white pixel: no anti-aliased fringe, so no seams inside.
    ImDrawList* list = List();
    const ImU32 colour = Pack(p.color);
    const ImVec2 uv = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    // Each index gets a vertex of its own, with no sharing between triangles, hence the two equal
    // counts. A quadrilateral cut into two triangles reserves six of each, and the loop must write
    // exactly that many.
    list->PrimReserve(static_cast<int>(triangles.size()), static_cast<int>(triangles.size()));
    for (const std::uint32_t index : triangles) {
        // The index goes first because PrimWriteVtx advances _VtxCurrentIdx; in the other order it
        // would point one vertex too far.
        list->PrimWriteIdx(static_cast<ImDrawIdx>(list->_VtxCurrentIdx));
        list->PrimWriteVtx(ImVec2(ring[index][0], ring[index][1]), uv, colour);
    }
}

// Serves both axis primitives, which are separate types with the same fields; the flag picks which
// pixel coordinate the value fixes.
template <class Axis>
void DrawAxisGuide(const Axis& p, bool vertical) {
    const double v = p.axis_value;
    const float w = Thickness(p.line_width);
    // An alpha of exactly -1 means no colour of its own, and the line then takes the current ImGui
    // text colour.
    const ImU32 colour = p.color[3] == -1.0f ? ImGui::GetColorU32(ImGuiCol_Text) : Pack(p.color);
    const ImVec2 pos = plot::GetPlotPos(), size = plot::GetPlotSize();
    // Half the line width, but at least 2.5 pixels, is allowed beyond the plot's edges, so a guide
    // lying on the border is not lost to rounding. A width of 1 allows 2.5 pixels, a width of 8
    // allows 4.
    const float widen = std::max(w, 5.0f) / 2.0f, tick = plot::GetMajorTickLength();
    const ImVec2 at = vertical ? plot::PlotToPixels(v, 0) : plot::PlotToPixels(0, v);
    const float pixel = std::round(vertical ? at.x : at.y);
    const float lo = (vertical ? pos.x : pos.y) - widen,
                hi = (vertical ? pos.x + size.x : pos.y + size.y) + widen;
    if (!std::isfinite(pixel) || pixel < lo || pixel > hi) {
        return;
    }
    if (vertical) {
        Line(ImVec2(pixel, pos.y), ImVec2(pixel, pos.y + size.y), colour, w);
        // Each end of the guide gets a stub one major tick long and three times as thick as the
        // line.
        Line(ImVec2(pixel, pos.y), ImVec2(pixel, pos.y + tick), colour, 3 * w);
        Line(ImVec2(pixel, pos.y + size.y - tick), ImVec2(pixel, pos.y + size.y), colour, 3 * w);
    } else {
        Line(ImVec2(pos.x, pixel), ImVec2(pos.x + size.x, pixel), colour, w);
        Line(ImVec2(pos.x, pixel), ImVec2(pos.x + tick, pixel), colour, 3 * w);
        Line(ImVec2(pos.x + size.x - tick, pixel), ImVec2(pos.x + size.x, pixel), colour, 3 * w);
    }
}

void DrawXAxis(const XAxisPrimitive& p, ProfileAnchor& anchor) {
    // The flag is only ever set here, never cleared, so the caller has to start each paint with a
    // fresh anchor. The value is recorded even for an axis that is hidden or not anchoring, and
    // with several x axes the last one drawn wins.
    if (p.is_anchoring_value) {
        anchor.x_shown = true;
    }
    anchor.x_value = static_cast<float>(p.axis_value);
    if (p.visiable) {
        DrawAxisGuide(p, true);
    }
}

void DrawZAxis(const ZAxisPrimitive& p, ProfileAnchor& anchor) {
    if (p.is_anchoring_value) {
        anchor.z_shown = true;
    }
    anchor.z_value = static_cast<float>(p.axis_value);
    if (p.visiable) {
        DrawAxisGuide(p, false);
    }
}

void DrawRectCombinationArea(const RectCombinationAreaPrimitive& p) {
    // Each entry is a column one sample wide, centred on its x values: a resolution of 0.1 around
    // x = 5 spans 4.95 to 5.05. The first pair of numbers gives one end of the column, the second
    // pair the other.
    const double h = p.sample_resolution / 2.0;
    const ImU32 colour = Pack(p.color);
    bool decided = false, downward = false;
    for (const auto& e : p.points) {
        const ImVec2 p1 = plot::PlotToPixels(e[0] - h, e[1]), p2 = plot::PlotToPixels(e[0] + h, e[1]);
        const ImVec2 p3 = plot::PlotToPixels(e[2] - h, e[3]), p4 = plot::PlotToPixels(e[2] + h, e[3]);
        // The first entry decides the winding, drawn or not.
        if (!decided) {
            downward = p2.y < p4.y;
            decided = true;
        }
        if (!Finite(p1) || !Finite(p2) || !Finite(p3) || !Finite(p4)) {
            continue;
        }
        // ImGui's anti-aliased fills expect clockwise corners on screen, so the corner order
        // depends on which end lies higher. The choice made from the first entry holds for the
        // whole area.
        if (downward) {
            List()->AddQuadFilled(p1, p2, p4, p3, colour);
        } else {
            List()->AddQuadFilled(p3, p4, p2, p1, colour);
        }
    }
}

void DrawFloatValueTextWithChecked(const FloatValueTextWithChecked& p) {
    const bool qualified = p.qualitifiled == FloatValueTextWithChecked::Qualified;
    const ImU32 frame = ImguiPack(qualified ? p.qualitifiled_color : p.invalid_color);
    const ImU32 textColour = ImguiPack(p.text_color);
    const char* glyph = qualified ? "\xef\x80\x8c" : "\xef\x80\x8d";  // check, cross
    char text[96];
    // An invalid value keeps the cross and the invalid colour, since it is not Qualified, but
    // shows a bolt in place of the number.
    if (p.qualitifiled == FloatValueTextWithChecked::InvalidValue) {
        std::snprintf(text, sizeof text, "%s  \xef\x83\xa7", glyph);  // bolt
    } else {
        std::snprintf(text, sizeof text, "%s %.3f", glyph, p.float_value);
    }
    const ViewFonts* fonts = ViewFonts::Current();
    // Without a current font set, or without an icon font in it, the text falls back to ImGui's
    // active font.
    ImFont* font = fonts != nullptr && fonts->icon != nullptr ? fonts->icon : ImGui::GetFont();
    const ImVec2 cell = font->CalcTextSizeA(font->FontSize, 40.0f, 0.0f, "A");
    // The width counts bytes, not characters, and the icon takes three bytes in UTF-8. A check
    // followed by " 1.234" is 9 bytes and gets nine cells of the letter A, which leaves some room
    // to spare.
    const float width = static_cast<float>(std::strlen(text)) * cell.x, height = cell.y;
    const ImVec2 corner = Px(p.text_center_position);
    if (!Finite(corner)) {
        return;
    }
    const ImVec2 pos = plot::GetPlotPos(), size = plot::GetPlotSize();
    // The given position marks the top right corner of the box. The box is then pushed back into
    // the plot; the right and bottom edges are tested last, so a box larger than the plot sticks
    // out at the left or top.
    float x0 = corner.x - width, y0 = corner.y;
    if (x0 < pos.x) {
        x0 = pos.x;
    }
    if (x0 + width > pos.x + size.x) {
        x0 = pos.x + size.x - width;
    }
    if (y0 < pos.y) {
        y0 = pos.y;
    }
    if (y0 + height > pos.y + size.y) {
        y0 = pos.y + size.y - height;
    }
    ImDrawList* list = List();
    // The order matters, as later fills cover earlier ones: outline, background, shade, icon
    // block, text. The shade stops 10 pixels short, which leaves a strip of background at the
    // right.
    list->AddRect(ImVec2(x0, y0), ImVec2(x0 + width, y0 + height), frame, 0.0f, 0, 2.0f);
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + width, y0 + height - 0.5f),
                        ImguiPack(p.background_color));
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + width - 10.0f, y0 + height - 0.5f),
                        ImguiPack(p.shade_color));
    list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + 1.5f * cell.x, y0 + height), frame);
    list->AddText(font, font->FontSize, ImVec2(x0 + 0.25f * cell.x, y0), textColour, text);
}

void DrawEllipse(const EllipsePrimitive& p) {
    const ImVec2 c = Px(p.center);
    const double a = MmToPx(p.radius_a), b = MmToPx(p.radius_b), rho = p.rotate_x_angle * kPi / 180.0;
    if (!Finite(c) || !Finite(a) || !Finite(b) || !Finite(rho)) {
        return;
    }
    ImVec2 points[64];
    for (int k = 0; k < 64; ++k) {
        // The curve is sampled at 64 angles, 5.625 degrees apart, and the closed flag joins the
        // last point to the first. The rotation is added in pixel space.
        const double t = k * 2.0 * kPi / 64.0;
        const double r = a * b / std::sqrt(std::pow(b * std::sin(t), 2) + std::pow(a * std::cos(t), 2));
        points[k] = ImVec2(static_cast<float>(c.x + r * std::cos(t + rho)),
                           static_cast<float>(c.y + r * std::sin(t + rho)));
        if (!Finite(points[k])) {
            return;  // a radius of 0 divides 0 by 0 on an axis
        }
    }
    List()->AddPolyline(points, 64, Pack(p.color), ImDrawFlags_Closed, Thickness(p.line_width));
}

// Decides which types belong to the shapes pass; markers and texts fall to the default and have
// passes of their own. A new shape type has to be listed here as well as in DrawPrimitive, or the
// shapes pass skips it.
bool IsShapeType(Primitive::PrimitiveType type) {
    switch (type) {
        case Primitive::Line:
        case Primitive::FixedPixLengthLine:
        case Primitive::LineDashed:
        case Primitive::Rectangle:
        case Primitive::Circle:
        case Primitive::Arc:
        case Primitive::BezierCurve:
        case Primitive::Points:
        case Primitive::ConvexPolygon:
        case Primitive::XAxis:
        case Primitive::ZAxis:
        case Primitive::RectCombinationArea:
        case Primitive::Ellipse:
            return true;
        default:
            return false;
    }
}

template <class Kind>
const Kind* As(const Primitive& p) {
    // Both the type tag and the real class must match. The cheap tag comparison comes first, so
    // the cast runs only for the one matching kind.
    return p.GetType() == Kind::kPrimitiveType ? dynamic_cast<const Kind*>(&p) : nullptr;
}

}  // namespace

void SetProfileActiveToolGuid(const std::string& guid) {
    ActiveGuid() = guid;
}
void SetProfileDynamicShowGuid(const std::string& guid) {
    DynamicGuid() = guid;
}
const std::string& GetProfileActiveToolGuid() {
    return ActiveGuid();
}
const std::string& GetProfileDynamicShowGuid() {
    return DynamicGuid();
}

bool IsShownInPass(const Primitive& p, PrimitivePass pass, int s, const std::string& ga,
                   const std::string& gd) {
    const std::string& t = p.GetTargetRunTimeGuid();
    // This test comes before any look at the pin: with target 0, a primitive that names a tool
    // other than the active one stays hidden even when pinned.
    if (p.GetTarget() == 0 && !(t.empty() || t == ga)) {
        return false;
    }
    const bool pin = p.IsPin();
    switch (pass) {
        case PrimitivePass::kShapes:
            // A pin overrides both the tool match and the job state, except that state 3 hides
            // shapes and texts alike. An unpinned shape needs state 1 or 4, and an empty target or
            // one naming the active or dynamic tool.
            return IsShapeType(p.GetType()) && s != 3 && (t.empty() || t == gd || t == ga || pin) &&
                   (s == 1 || s == 4 || pin);
        case PrimitivePass::kMarkers:
            // Markers are not matched against the dynamic tool; beyond the target test above, only
            // states 0 and 2 hide them, and a pin overrides that.
            return p.GetType() == Primitive::CircleMaker && ((s != 0 && s != 2) || pin);
        case PrimitivePass::kTexts:
            // Unlike shapes, texts get no pass for an empty target: without a pin the target has
            // to equal one of the two GUIDs.
            return (p.GetType() == Primitive::Text || p.GetType() == Primitive::FloatValueWithChecked) &&
                   s != 3 && (t == gd || t == ga || pin) && (s == 1 || s == 4 || pin);
    }
    return false;
}

bool ReadJobState(int& jobState) {
    using scan::ScanParameterManager;
    // A paint must not throw: without the manager there is no job state.
    if (!ScanParameterManager::IsStartedUp() || ScanParameterManager::IsDestroyed()) {
        return false;
    }
    // The cast gives null both when there is no model and when it is of another type. On every
    // failure jobState keeps the value the caller put in.
    const auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
        ScanParameterManager::Instance().GetParameterModelByGuid(kJobStateModelGuid, std::string()));
    if (!model) {
        return false;
    }
    jobState = model->job_state;
    return true;
}

// Tries the kinds in turn and draws with the first that matches; a primitive matching none is
// silently ignored. Only the two axis kinds touch the anchor.
void DrawPrimitive(const Primitive& p, ProfileAnchor& anchor) {
    if (const auto* k = As<LinePrimitive>(p)) {
        DrawLine(*k);
    } else if (const auto* k = As<FixedPixLengthLinePrimitive>(p)) {
        DrawFixedPixLengthLine(*k);
    } else if (const auto* k = As<LineDashedPrimitive>(p)) {
        DrawLineDashed(*k);
    } else if (const auto* k = As<RectanglePrimitive>(p)) {
        DrawRectangle(*k);
    } else if (const auto* k = As<TextPrimitive>(p)) {
        DrawTextPrimitive(*k);
    } else if (const auto* k = As<CirclePrimitive>(p)) {
        DrawCircle(*k);
    } else if (const auto* k = As<CircleMarkerPrimitive>(p)) {
        DrawCircleMarker(*k);
    } else if (const auto* k = As<ArcPrimitive>(p)) {
        DrawArc(*k);
    } else if (const auto* k = As<BezierCurvePrimitive>(p)) {
        DrawBezierCurve(*k);
    } else if (const auto* k = As<PointsPrimitive>(p)) {
        DrawPoints(*k);
    } else if (const auto* k = As<ConvexPolygonPrimitive>(p)) {
        DrawConvexPolygon(*k);
    } else if (const auto* k = As<XAxisPrimitive>(p)) {
        DrawXAxis(*k, anchor);
    } else if (const auto* k = As<ZAxisPrimitive>(p)) {
        DrawZAxis(*k, anchor);
    } else if (const auto* k = As<RectCombinationAreaPrimitive>(p)) {
        DrawRectCombinationArea(*k);
    } else if (const auto* k = As<FloatValueTextWithChecked>(p)) {
        DrawFloatValueTextWithChecked(*k);
    } else if (const auto* k = As<EllipsePrimitive>(p)) {
        DrawEllipse(*k);
    }
}

void DrawToolPrimitives(QVector<std::shared_ptr<Primitive>> primitives, ProfileAnchor& anchor) {
    // The state is read once, so all three passes of a paint agree on it. Without a job state
    // nothing is drawn and the anchor stays untouched.
    int s = 0;
    if (!ReadJobState(s)) {
        return;
    }
    const std::string& ga = ActiveGuid();
    const std::string& gd = DynamicGuid();
    plot::PushPlotClipRect();
    for (const auto& p : primitives) {
        if (p && IsShownInPass(*p, PrimitivePass::kShapes, s, ga, gd)) {
            DrawPrimitive(*p, anchor);
        }
    }
    // The marker pass runs between the two clipped sections, without the clip rectangle pushed
    // here. Each push needs its pop, or the clipping would carry over into later drawing.
    plot::PopPlotClipRect();
    for (const auto& p : primitives) {
        if (p && IsShownInPass(*p, PrimitivePass::kMarkers, s, ga, gd)) {
            DrawPrimitive(*p, anchor);
        }
    }
    plot::PushPlotClipRect();
    std::shared_ptr<Primitive> dynamicBadge;
    for (const auto& p : primitives) {
        if (!p || !IsShownInPass(*p, PrimitivePass::kTexts, s, ga, gd)) {
            continue;
        }
        // Only in job state 1 is the dynamic tool's badge held back. If several match, each
        // replaces the one before and only the last in the list is drawn; in state 4 badges are
        // drawn in list order.
        if (s == 1 && p->GetType() == Primitive::FloatValueWithChecked && p->GetTargetRunTimeGuid() == gd) {
            dynamicBadge = p;  // drawn last, over the other texts
            continue;
        }
        DrawPrimitive(*p, anchor);
    }
    if (dynamicBadge) {
        DrawPrimitive(*dynamicBadge, anchor);
    }
    plot::PopPlotClipRect();
}

}  // namespace Quorvane::visual
