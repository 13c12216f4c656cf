/*
 * Draws 2-D scatter plots into the current ImGui window and lets the mouse pan, zoom and
 * box-select them. BeginPlot looks up the plot's stored state by ImGui id, lays out the area and
 * draws axes and grid; the series, text and drag points that follow map their values through that
 * frame's limits; EndPlot draws the legend and turns mouse input into new stored limits for the
 * next frame. Everything shared lives in one current context, which must exist before use. Style
 * pushes stay in force until popped, while limits set for the next plot are used up by one
 * BeginPlot.
 */
#include "Visual/plot/Plot.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Quorvane::visual::plot {
namespace {

constexpr float kPad = 10.0f;
constexpr float kMajorTick = 10.0f;
// Share of the shown span kept per wheel step: a wheel value of +1 leaves 0.9 of it, and -1 widens
// it to 1 / 0.9, about 1.11 times.
constexpr double kZoomRate = 0.9;
// Pixels a side a selection box needs to zoom: smaller ones are a click.
constexpr float kMinBoxSelect = 4.0f;
// Palettes by colormap index; items without a pushed colour take the first.
constexpr std::array<ImU32, 4> kColormapFirst = {IM_COL32(76, 114, 176, 255), IM_COL32(0, 191, 255, 255),
                                                 IM_COL32(80, 200, 120, 255), IM_COL32(255, 128, 0, 255)};

// What a plot keeps from frame to frame, found by its ImGui id. The limits here are the ones that
// mouse input changes; drawing uses the copy in CurrentPlot.
struct PlotState {
    PlotLimits limits;
    bool used = false;
    bool panning = false;
    bool selecting = false;  // a box selection with the right button
    ImVec2 select_start;
};

struct LegendEntry {
    std::string label;
    ImU32 colour = 0;
};

// State of the plot being built, reset by each BeginPlot that succeeds. It is left in place by
// EndPlot, so the getters for limits, position and legend still answer for the last plot until
// another begins.
struct CurrentPlot {
    ImGuiID id = 0;
    PlotState* state = nullptr;
    ImRect frame;
    ImRect area;
    // A copy taken in BeginPlot, so that axes, series and mouse conversions of one frame agree
    // even while EndPlot is changing the stored limits.
    PlotLimits limits;
    std::uint32_t flags = 0;
    bool hovered = false;
    bool handle_busy = false;  // a drag point is hovered or held: no pan starts
    std::vector<LegendEntry> legend;
    ImDrawList* draw_list = nullptr;
};

struct NextLimits {
    bool set = false;
    PlotLimits limits;
    Cond cond = Cond::kOnce;
};

}  // namespace

class PlotContext {
public:
    // CurrentPlot holds a pointer to an element of this map. That works because an unordered_map
    // keeps its elements in place when it grows; a container that moves them would leave the
    // pointer dangling.
    std::unordered_map<ImGuiID, PlotState> plots;
    std::array<std::vector<ImVec4>, static_cast<std::size_t>(Col::kCount)> colours;
    // The slot of each pushed colour in push order, since the colours themselves sit in one stack
    // per slot and PopStyleColor has to know which stack to shorten.
    std::vector<std::size_t> colours_order;
    std::vector<Marker> markers;
    std::vector<float> marker_sizes;
    std::vector<int> var_order;  // 0 marker, 1 size: the pop order of style variables
    NextLimits next;
    CurrentPlot current;
    bool in_plot = false;
    // Id of the drag point held by the mouse, 0 for none. While it is set, no pan, wheel zoom or
    // box selection starts, in whichever plot the mouse is.
    ImGuiID drag_active = 0;
    // The held point's position less the mouse position at the press, in plot units.
    PlotPoint grab_offset;
    int fit_button = 0;
    int colormap = 0;
    std::uint64_t begun_plots = 0;
    bool anti_aliased = true;
    bool column_reduction = true;
    bool fill_by_clear = false;
    std::vector<AreaFill> area_fills;
};

namespace {

PlotContext* g_context = nullptr;

PlotContext& Ctx() {
    IM_ASSERT(g_context != nullptr && "no current plot context");
    return *g_context;
}

bool Finite(double v) {
    return std::isfinite(v);
}

// Follows ImGui's label rule: "Speed##2" shows as "Speed", while "##2" and a null label show as
// nothing.
std::string ShownLabel(const char* label) {
    if (label == nullptr) {
        return {};
    }
    const char* hidden = std::strstr(label, "##");
    return hidden ? std::string(label, hidden) : std::string(label);
}

// The colour last pushed for a slot, or nothing when none is pushed, so that each caller can
// choose its own default.
std::optional<ImVec4> Top(Col which) {
    const auto& stack = Ctx().colours[static_cast<std::size_t>(which)];
    if (stack.empty()) {
        return std::nullopt;
    }
    return stack.back();
}

Marker CurrentMarker() {
    return Ctx().markers.empty() ? Marker::kCircle : Ctx().markers.back();
}

float CurrentMarkerSize() {
    return Ctx().marker_sizes.empty() ? 4.0f : Ctx().marker_sizes.back();
}

// Picks a tick step of 1, 2, 5 or 10 times a power of ten near the wanted spacing. A span of 100
// over 360 pixels at 90 pixels a tick wants 25; the magnitude is 10, the ratio 2.5 becomes 2, and
// the step is 20. An empty or non-finite span gives 0, which ForEachTick takes as no ticks.
double NiceStep(double span, double pixels, double pixelsPerTick) {
    const double wanted = span / std::max(1.0, pixels / pixelsPerTick);
    if (!(wanted > 0.0) || !Finite(wanted)) {
        return 0.0;
    }
    const double magnitude = std::pow(10.0, std::floor(std::log10(wanted)));
    const double r = wanted / magnitude;
    const double nice = r < 1.5 ? 1.0 : (r < 3.5 ? 2.0 : (r < 7.5 ? 5.0 : 10.0));
    return nice * magnitude;
}

template <class Visit>
void ForEachTick(double lo, double hi, double step, Visit visit) {
    if (!(step > 0.0) || !Finite(lo) || !Finite(hi)) {
        return;
    }
    // The first multiple of step at or above lo: with lo 3 and step 2 the ticks are 4, 6, 8 and so
    // on.
    const double first = std::ceil(lo / step) * step;
    // The count is bounded so that a step tiny against the range cannot run on. Each value is
    // computed from the first rather than by repeated adding, which would pile up rounding errors.
    for (int i = 0; i < 1000; ++i) {
        const double v = first + i * step;
        // The small allowance keeps a last tick that rounding has put just above hi.
        if (v > hi + step * 1e-9) {
            break;
        }
        // A value that is zero but for rounding, or negative zero, is passed as plain 0, or its
        // text would read like "1e-17" or "-0".
        visit(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
}

void TickText(char* buffer, std::size_t size, double v) {
    std::snprintf(buffer, size, "%g", v);
}

// Keeps pixels per unit the same on both axes by widening the axis that
// shows less about its centre.
void MakeEqual(PlotLimits& l, const ImRect& area) {
    const double w = area.GetWidth(), h = area.GetHeight();
    const double xs = l.x_max - l.x_min, ys = l.y_max - l.y_min;
    if (!(w > 0.0) || !(h > 0.0) || !(xs > 0.0) || !(ys > 0.0)) {
        return;
    }
    // With both spans 10 in an area of 200 by 100 pixels, x has 0.05 units a pixel and y has 0.1.
    // The larger wins, so x grows about its centre to a half span of 0.5 * 0.1 * 200 = 10, a span
    // of 20. Neither axis is ever narrowed, so what was visible stays visible.
    const double upx = xs / w, upy = ys / h;  // units per pixel
    if (upx > upy) {
        const double c = 0.5 * (l.y_min + l.y_max), half = 0.5 * upx * h;
        l.y_min = c - half;
        l.y_max = c + half;
    } else if (upy > upx) {
        const double c = 0.5 * (l.x_min + l.x_max), half = 0.5 * upy * w;
        l.x_min = c - half;
        l.x_max = c + half;
    }
}

// Replaces an empty, reversed or non-finite range by 0 to 1, each axis on its own. PlotToPixels
// divides by these spans, so limits have to pass through here before they are used for drawing.
void SanitiseLimits(PlotLimits& l) {
    if (!Finite(l.x_min) || !Finite(l.x_max) || !(l.x_max > l.x_min)) {
        l.x_min = 0.0;
        l.x_max = 1.0;
    }
    if (!Finite(l.y_min) || !Finite(l.y_max) || !(l.y_max > l.y_min)) {
        l.y_min = 0.0;
        l.y_max = 1.0;
    }
}

// Text turned by 90 degrees counter-clockwise about its centre.
void AddVerticalText(ImDrawList* list, const ImVec2& centre, ImU32 colour, const char* text) {
    const ImVec2 size = ImGui::CalcTextSize(text);
    // The list already holds the vertices of earlier drawing; only those added by the AddText
    // below may be turned.
    const int first = list->VtxBuffer.Size;
    list->AddText(ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), colour, text);
    for (int i = first; i < list->VtxBuffer.Size; ++i) {
        ImVec2& p = list->VtxBuffer[i].pos;
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        // Screen y grows downwards, so this sends a point on the right of the centre to above it,
        // and the text reads from bottom to top.
        p = ImVec2(centre.x + dy, centre.y - dx);
    }
}

// Square markers of a long series, one pixel column at a time: the squares
// of the points that follow one another within a column and overlap make one
// rectangle, so thousands of points on a plot some hundreds of pixels wide
// reach the renderer as about one rectangle a column, and no peak is lost. A
// point alone in its column, as when zoomed in, keeps its own square. Where
// neighbouring columns' rectangles cover the same rows (a flat stretch) they
// make one.
class SquareColumns {
public:
    SquareColumns(ImDrawList* list, float size, ImU32 fill, ImU32 outline)
        : list_(list), size_(size), fill_(fill), outline_(outline) {}

    // Collects points while they stay in one pixel column: x values 12.2 and 12.9 share column 12,
    // and 13.0 closes the group. A series that comes back to an earlier column simply starts a new
    // group there.
    void Add(const ImVec2& pixel) {
        const float column = std::floor(pixel.x);
        if (!points_.empty() && column != column_) {
            Flush();
        }
        column_ = column;
        points_.push_back(pixel);
    }

    void Flush() {
        if (points_.size() > 1) {
            // Sorting by y puts neighbours side by side, so comparing each point with the one
            // before it is enough to find the gaps.
            std::sort(points_.begin(), points_.end(),
                      [](const ImVec2& a, const ImVec2& b) { return a.y < b.y; });
        }
        std::size_t first = 0;
        // Runs one step past the last point to close the final run. With a half-width of 4 and
        // centres at y 10, 16 and 30, the gap of 6 joins the first two into rows 6 to 20, and the
        // gap of 14 leaves the third its own rows 26 to 34.
        for (std::size_t i = 1; i <= points_.size(); ++i) {
            // Squares whose edges meet or overlap (centres at most two half-widths apart) join.
            if (i == points_.size() || points_[i].y - points_[i - 1].y > 2.0f * size_) {
                Draw(first, i);
                first = i;
            }
        }
        points_.clear();
    }

private:
    // Draws or holds one rectangle for the points from first up to, but not including, end. They
    // are sorted by y, so the ends give the rows, but the widest x can be anywhere and has to be
    // searched for.
    void Draw(std::size_t first, std::size_t end) {
        float left = points_[first].x, right = left;
        for (std::size_t i = first + 1; i < end; ++i) {
            left = std::min(left, points_[i].x);
            right = std::max(right, points_[i].x);
        }
        const ImVec2 low(left - size_, points_[first].y - size_);
        const ImVec2 high(right + size_, points_[end - 1].y + size_);
        if (outline_ != fill_) {
            const bool opaque = (fill_ & IM_COL32_A_MASK) == IM_COL32_A_MASK &&
                                (outline_ & IM_COL32_A_MASK) == IM_COL32_A_MASK;
            // The two-rectangle way below paints the inside over the outline. Translucent colours
            // would blend there, and a rectangle of two pixels or less would have no inside left,
            // so these cases take the ordinary fill and stroke.
            if (!opaque || (list_->Flags & ImDrawListFlags_AntiAliasedLines) != 0 || high.x - low.x <= 2.0f ||
                high.y - low.y <= 2.0f) {
                list_->AddRectFilled(low, high, fill_);
                list_->AddRect(low, high, outline_);
                return;
            }
            // Opaque and without anti-aliasing, the one-pixel outline is the
            // rectangle less its inside: two rectangles, not a fill and four
            // strokes (a software renderer pays for each triangle).
            list_->AddRectFilled(low, high, outline_);
            list_->AddRectFilled(ImVec2(low.x + 1.0f, low.y + 1.0f), ImVec2(high.x - 1.0f, high.y - 1.0f),
                                 fill_);
            return;
        }
        // A flat stretch: the next column's rectangle of the same rows, touching it, widens it.
        if (pending_ && low.y == pending_low_.y && high.y == pending_high_.y && low.x <= pending_high_.x) {
            pending_high_.x = std::max(pending_high_.x, high.x);
            return;
        }
        // A rectangle that cannot widen the held one pushes it out first, so at most one is held
        // at a time and the drawing order is kept.
        DrawPending();
        pending_ = true;
        pending_low_ = low;
        pending_high_ = high;
    }

public:
    // Draws what is still held; the last call.
    void Finish() {
        // Flush may itself leave a rectangle held, so it has to come before DrawPending.
        Flush();
        DrawPending();
    }

private:
    // Rectangles are held only when outline and fill are the same colour, so the fill alone draws
    // them fully.
    void DrawPending() {
        if (pending_) {
            list_->AddRectFilled(pending_low_, pending_high_, fill_);
            pending_ = false;
        }
    }

    ImDrawList* list_;
    float size_;
    ImU32 fill_;
    ImU32 outline_;
    float column_ = 0.0f;
    std::vector<ImVec2> points_;
    bool pending_ = false;
    ImVec2 pending_low_, pending_high_;
};

// Shared body of the PlotScatter overloads; get turns an index from 0 to count - 1 into a plot
// point. A marker colour that is not pushed falls back to the pushed line colour, and that to the
// first colour of the chosen colormap.
template <class GetPoint>
void Scatter(const char* label, int count, GetPoint get) {
    PlotContext& c = Ctx();
    if (!c.in_plot) {
        return;
    }
    const ImU32 fallback = kColormapFirst[static_cast<std::size_t>(c.colormap) % kColormapFirst.size()];
    const auto line = Top(Col::kLine);
    const ImU32 lineColour = line ? ImGui::ColorConvertFloat4ToU32(*line) : fallback;
    const auto fillTop = Top(Col::kMarkerFill);
    const auto outlineTop = Top(Col::kMarkerOutline);
    const ImU32 fill = fillTop ? ImGui::ColorConvertFloat4ToU32(*fillTop) : lineColour;
    const ImU32 outline = outlineTop ? ImGui::ColorConvertFloat4ToU32(*outlineTop) : lineColour;

    const std::string shown = ShownLabel(label);
    // The entry is added before the checks on marker and count, so an empty or markerless series
    // still shows in the legend. Series with the same shown label share one entry, in the outline
    // colour of the first.
    if (!shown.empty() && std::strncmp(label, "##", 2) != 0) {
        auto& legend = c.current.legend;
        if (std::none_of(legend.begin(), legend.end(),
                         [&](const LegendEntry& e) { return e.label == shown; })) {
            legend.push_back({shown, outline});
        }
    }

    const Marker marker = CurrentMarker();
    const float size = std::max(0.0f, CurrentMarkerSize());
    if (marker == Marker::kNone || count <= 0) {
        return;
    }
    ImDrawList* list = c.current.draw_list;
    const ImRect& area = c.current.area;
    list->PushClipRect(area.Min, area.Max, true);
    // Widened by the marker's half-size so that a marker centred just outside the area still shows
    // the part that reaches in; the clip rectangle cuts off the rest.
    const ImRect cull(area.Min.x - size, area.Min.y - size, area.Max.x + size, area.Max.y + size);
    // Column reduction applies to square markers only. Points that are not finite or lie outside
    // the widened area are dropped before grouping, so they do not stretch a rectangle.
    if (marker == Marker::kSquare && c.column_reduction) {
        SquareColumns columns(list, size, fill, outline);
        for (int i = 0; i < count; ++i) {
            const PlotPoint p = get(i);
            if (Finite(p.x) && Finite(p.y)) {
                const ImVec2 px = PlotToPixels(p.x, p.y);
                if (cull.Contains(px)) {
                    columns.Add(px);
                }
            }
        }
        columns.Finish();
        list->PopClipRect();
        return;
    }
    for (int i = 0; i < count; ++i) {
        const PlotPoint p = get(i);
        if (!Finite(p.x) || !Finite(p.y)) {
            continue;
        }
        const ImVec2 px = PlotToPixels(p.x, p.y);
        if (!cull.Contains(px)) {
            continue;
        }
        if (marker == Marker::kSquare) {
            list->AddRectFilled(ImVec2(px.x - size, px.y - size), ImVec2(px.x + size, px.y + size), fill);
            if (outline != fill) {
                list->AddRect(ImVec2(px.x - size, px.y - size), ImVec2(px.x + size, px.y + size), outline);
            }
        } else {
            list->AddCircleFilled(px, size, fill, 12);
            if (outline != fill) {
                list->AddCircle(px, size, outline, 12);
            }
        }
    }
    list->PopClipRect();
}

}  // namespace

// The first context made becomes current by itself; later ones need SetCurrentContext. The caller
// owns the result and gives it back to DestroyContext.
PlotContext* CreateContext() {
    auto* context = new PlotContext();
    if (g_context == nullptr) {
        g_context = context;
    }
    return context;
}

void DestroyContext(PlotContext* context) {
    if (context == nullptr) {
        return;
    }
    if (g_context == context) {
        // Cleared before the delete, so the current pointer is not left on freed memory. Another
        // context has to be set before any plot call that follows.
        g_context = nullptr;
    }
    delete context;
}

PlotContext* GetCurrentContext() {
    return g_context;
}

void SetCurrentContext(PlotContext* context) {
    g_context = context;
}

void SetFitButton(int button) {
    Ctx().fit_button = button;
}
int GetFitButton() {
    return Ctx().fit_button;
}
void SetColormap(int index) {
    Ctx().colormap = std::max(0, index);
}
int GetColormap() {
    return Ctx().colormap;
}
void SetColumnReduction(bool on) {
    Ctx().column_reduction = on;
}

// When on, BeginPlot records an opaque area background instead of drawing it. The caller then has
// to fetch the rectangles with TakeAreaFills and paint them beneath the frame's drawing.
void SetAreaFillByClear(bool on) {
    Ctx().fill_by_clear = on;
}

std::vector<AreaFill> TakeAreaFills() {
    std::vector<AreaFill> fills;
    // The swap empties the context's list, so each fill is handed out once and does not return in
    // a later frame.
    fills.swap(Ctx().area_fills);
    return fills;
}

void SetAntiAliasedLines(bool on) {
    Ctx().anti_aliased = on;
}

void SetNextAxesLimits(double xMin, double xMax, double yMin, double yMax, Cond cond) {
    Ctx().next = {true, {xMin, xMax, yMin, yMax}, cond};
}

// Returns false when the window skips its items or the plot is clipped away. No plot is open then,
// and EndPlot must not be called.
bool BeginPlot(const char* id, const char* xLabel, const char* yLabel, const ImVec2& size,
               std::uint32_t flags) {
    PlotContext& c = Ctx();
    IM_ASSERT(!c.in_plot && "BeginPlot inside a plot");
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window == nullptr || window->SkipItems) {
        // Dropped here as well, or limits meant for this plot would reach whichever plot begins
        // next.
        c.next.set = false;
        return false;
    }
    const ImGuiID gid = ImGui::GetID(id);
    PlotState& state = c.plots[gid];
    // With any condition but kAlways the limits count only the first time this id is seen, so a
    // caller may set them every frame without undoing the user's pan and zoom.
    if (c.next.set && (c.next.cond == Cond::kAlways || !state.used)) {
        state.limits = c.next.limits;
    }
    c.next.set = false;
    state.used = true;

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float w = size.x > 0 ? size.x : ImGui::GetContentRegionAvail().x;
    const float h = size.y > 0 ? size.y : ImGui::GetContentRegionAvail().y;
    const ImRect frame(origin, ImVec2(origin.x + std::max(w, 1.0f), origin.y + std::max(h, 1.0f)));
    // The room is reserved before the clipping test, so a plot scrolled out of sight still takes
    // its place in the layout.
    ImGui::ItemSize(frame);
    if (!ImGui::ItemAdd(frame, gid)) {
        return false;
    }

    const float font = ImGui::GetFontSize();
    const bool hasX = xLabel != nullptr && xLabel[0] != '\0';
    const bool hasY = yLabel != nullptr && yLabel[0] != '\0';
    // Room for the tick texts, plus a row for the x label if there is one: with a font size of 13
    // that is 28 pixels, or 46 with a label.
    const float bottom = kPad + font + kPad * 0.5f + (hasX ? font + kPad * 0.5f : 0.0f);
    const float top = kPad;
    SanitiseLimits(state.limits);
    // A fixed room for the y tick texts, so that zoom and pan never move the area.
    const float tickW = ImGui::CalcTextSize("-0000.00").x;
    const float left = kPad + (hasY ? font + kPad * 0.5f : 0.0f) + tickW + kPad * 0.5f;
    ImRect area(ImVec2(frame.Min.x + left, frame.Min.y + top),
                ImVec2(frame.Max.x - kPad, frame.Max.y - bottom));
    if (area.GetWidth() < 1.0f || area.GetHeight() < 1.0f) {
        // A frame too small for its margins gets an area of one pixel, so the divisions by width
        // and height stay defined.
        area = ImRect(frame.Min, ImVec2(frame.Min.x + 1, frame.Min.y + 1));
    }
    if (flags & kPlotEqual) {
        // Comes after SanitiseLimits, because MakeEqual leaves invalid spans alone, and before the
        // copy into the current plot, so that the drawing sees the widened range.
        MakeEqual(state.limits, area);
    }

    CurrentPlot& cur = c.current;
    // The reset also drops the last plot's legend and its handle_busy mark. Area and limits must
    // be filled in before the ticks below, which call PlotToPixels.
    cur = CurrentPlot{};
    cur.id = gid;
    cur.state = &state;
    cur.frame = frame;
    cur.area = area;
    cur.limits = state.limits;
    cur.flags = flags;
    cur.draw_list = window->DrawList;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    cur.hovered =
        ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) && area.Contains(mouse);
    c.in_plot = true;
    ++c.begun_plots;

    ImDrawList* list = cur.draw_list;
    const auto frameBg = Top(Col::kFrameBg);
    const ImVec4 fill = frameBg ? *frameBg : ImGui::ColorConvertU32ToFloat4(IM_COL32(20, 20, 20, 255));
    // Only an opaque colour can go this way: a clear replaces what is there, where a translucent
    // background has to blend.
    if (c.fill_by_clear && fill.w >= 1.0f) {
        // Only what the window shows of the area.
        const ImVec2 clipMin = list->GetClipRectMin(), clipMax = list->GetClipRectMax();
        const ImVec2 lo(std::max(area.Min.x, clipMin.x), std::max(area.Min.y, clipMin.y));
        const ImVec2 hi(std::min(area.Max.x, clipMax.x), std::min(area.Max.y, clipMax.y));
        if (lo.x < hi.x && lo.y < hi.y) {
            c.area_fills.push_back({lo, hi, fill});
        }
    } else {
        list->AddRectFilled(area.Min, area.Max, ImGui::ColorConvertFloat4ToU32(fill));
    }
    const auto axisText = Top(Col::kAxisText);
    const ImU32 textColour =
        axisText ? ImGui::ColorConvertFloat4ToU32(*axisText) : ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 gridColour = IM_COL32(255, 255, 255, 40);
    const PlotLimits& l = cur.limits;
    // Aims at about one tick per 90 pixels across and, below, one per 60 upwards, as tick texts
    // are wider than they are high.
    ForEachTick(l.x_min, l.x_max, NiceStep(l.x_max - l.x_min, area.GetWidth(), 90.0), [&](double v) {
        const float x = PlotToPixels(v, l.y_min).x;
        list->AddLine(ImVec2(x, area.Min.y), ImVec2(x, area.Max.y), gridColour);
        list->AddLine(ImVec2(x, area.Max.y), ImVec2(x, area.Max.y - kMajorTick), textColour);
        char text[32];
        TickText(text, sizeof text, v);
        const ImVec2 ts = ImGui::CalcTextSize(text);
        list->AddText(ImVec2(x - ts.x * 0.5f, area.Max.y + kPad * 0.5f), textColour, text);
    });
    ForEachTick(l.y_min, l.y_max, NiceStep(l.y_max - l.y_min, area.GetHeight(), 60.0), [&](double v) {
        const float y = PlotToPixels(l.x_min, v).y;
        list->AddLine(ImVec2(area.Min.x, y), ImVec2(area.Max.x, y), gridColour);
        list->AddLine(ImVec2(area.Min.x, y), ImVec2(area.Min.x + kMajorTick, y), textColour);
        char text[32];
        TickText(text, sizeof text, v);
        const ImVec2 ts = ImGui::CalcTextSize(text);
        list->AddText(ImVec2(area.Min.x - kPad * 0.5f - ts.x, y - ts.y * 0.5f), textColour, text);
    });
    list->AddRect(area.Min, area.Max, textColour);
    if (hasX) {
        const ImVec2 ts = ImGui::CalcTextSize(xLabel);
        list->AddText(ImVec2(0.5f * (area.Min.x + area.Max.x) - ts.x * 0.5f, area.Max.y + kPad + font),
                      textColour, xLabel);
    }
    if (hasY) {
        AddVerticalText(list, ImVec2(frame.Min.x + kPad + font * 0.5f, 0.5f * (area.Min.y + area.Max.y)),
                        textColour, yLabel);
    }
    // Gives items inside the plot ids of their own, so drag points with the same name in two plots
    // do not clash. EndPlot pops it.
    ImGui::PushID(static_cast<int>(gid));
    return true;
}

// Mouse input is handled here rather than in BeginPlot because the drag points drawn in between
// decide, through handle_busy, whether a press may start a pan.
void EndPlot() {
    PlotContext& c = Ctx();
    IM_ASSERT(c.in_plot && "EndPlot without BeginPlot");
    CurrentPlot& cur = c.current;
    ImDrawList* list = cur.draw_list;
    const ImGuiIO& io = ImGui::GetIO();

    if (!cur.legend.empty()) {
        const float font = ImGui::GetFontSize();
        float width = 0.0f;
        for (const auto& e : cur.legend) {
            width = std::max(width, ImGui::CalcTextSize(e.label.c_str()).x);
        }
        const ImVec2 box(width + font + 3 * 5.0f, cur.legend.size() * (font + 2.0f) + 8.0f);
        const ImVec2 at = GetLocationPos(box, Location::kNorthWest, ImVec2(kPad, kPad));
        list->AddRectFilled(at, ImVec2(at.x + box.x, at.y + box.y), IM_COL32(0, 0, 0, 160));
        list->AddRect(at, ImVec2(at.x + box.x, at.y + box.y), IM_COL32(255, 255, 255, 100));
        float y = at.y + 4.0f;
        for (const auto& e : cur.legend) {
            const float s = font * 0.6f;
            const ImVec2 sw(at.x + 5.0f, y + (font - s) * 0.5f);
            list->AddRectFilled(sw, ImVec2(sw.x + s, sw.y + s), e.colour);
            list->AddText(ImVec2(at.x + 10.0f + font, y), IM_COL32(255, 255, 255, 255), e.label.c_str());
            y += font + 2.0f;
        }
    }

    if ((cur.flags & kPlotCrosshairs) && cur.hovered) {
        const ImU32 colour = IM_COL32(255, 255, 255, 128);
        list->AddLine(ImVec2(cur.area.Min.x, io.MousePos.y), ImVec2(cur.area.Max.x, io.MousePos.y), colour);
        list->AddLine(ImVec2(io.MousePos.x, cur.area.Min.y), ImVec2(io.MousePos.x, cur.area.Max.y), colour);
        // The crosshair lines stand in for the mouse cursor, which is hidden while they show.
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    }

    // Pan, zoom and box selection act on the stored limits: the next frame shows them.
    PlotState& state = *cur.state;
    const double w = cur.area.GetWidth(), h = cur.area.GetHeight();
    PlotLimits& l = state.limits;
    // Box selection: a right-button drag over the plot zooms to the box; the
    // left button cancels it.
    if (io.MouseClicked[1] && cur.hovered && !state.panning && c.drag_active == 0) {
        state.selecting = true;
        state.select_start = io.MousePos;
    }
    if (state.selecting) {
        // A drag that leaves the area ends at its edge, so the box never takes in more than the
        // plot shows.
        const auto clamped = [&](const ImVec2& p) {
            return ImVec2(std::clamp(p.x, cur.area.Min.x, cur.area.Max.x),
                          std::clamp(p.y, cur.area.Min.y, cur.area.Max.y));
        };
        const ImVec2 a = clamped(state.select_start), b = clamped(io.MousePos);
        if (io.MouseClicked[0]) {
            state.selecting = false;
        } else if (io.MouseDown[1]) {
            const ImVec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)),
                hi(std::max(a.x, b.x), std::max(a.y, b.y));
            list->AddRectFilled(lo, hi, IM_COL32(255, 255, 0, 64));
            list->AddRect(lo, hi, IM_COL32(255, 255, 0, 255));
        } else {
            state.selecting = false;
            if (std::fabs(a.x - b.x) > kMinBoxSelect && std::fabs(a.y - b.y) > kMinBoxSelect) {
                const PlotPoint pa = PixelsToPlot(a), pb = PixelsToPlot(b);
                // The drag may run in any direction and plot y grows upwards while pixel y grows
                // downwards, so the corners are sorted after the conversion to plot units.
                l = {std::min(pa.x, pb.x), std::max(pa.x, pb.x), std::min(pa.y, pb.y), std::max(pa.y, pb.y)};
            }
        }
    }
    // Read before the update below, so the mouse movement that arrives in the same frame as the
    // press does not shift the plot.
    const bool wasPanning = state.panning;
    if (!io.MouseDown[0]) {
        state.panning = false;
    } else if (io.MouseClicked[0] && cur.hovered && !cur.handle_busy && c.drag_active == 0) {
        state.panning = true;
    }
    // The pan follows the mouse from the press on.
    if (wasPanning && state.panning && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f)) {
        // The limits move against the mouse so that the content follows it. With a span of 10 over
        // 400 pixels, a drag of 40 to the right gives -1, and 0 to 10 becomes -1 to 9. For y the
        // sign is the other way, as pixel y grows downwards.
        const double dx = -io.MouseDelta.x * (l.x_max - l.x_min) / w;
        const double dy = io.MouseDelta.y * (l.y_max - l.y_min) / h;
        l.x_min += dx;
        l.x_max += dx;
        l.y_min += dy;
        l.y_max += dy;
    }
    if (cur.hovered && io.MouseWheel != 0.0f && c.drag_active == 0) {
        const PlotPoint m = PixelsToPlot(io.MousePos);
        const double f = std::pow(kZoomRate, static_cast<double>(io.MouseWheel));
        // Scales both ends about the mouse, which keeps the value under it in place. At 4 in a
        // range of 0 to 10, one step in gives 0.4 to 9.4, and 4 still lies at 40 percent of the
        // width.
        PlotLimits z{m.x + (l.x_min - m.x) * f, m.x + (l.x_max - m.x) * f, m.y + (l.y_min - m.y) * f,
                     m.y + (l.y_max - m.y) * f};
        // A zoom that would leave these bounds on either axis is ignored as a whole, before the
        // spans get too small or too large to compute with.
        if (z.x_max - z.x_min > 1e-9 && z.y_max - z.y_min > 1e-9 && z.x_max - z.x_min < 1e12 &&
            z.y_max - z.y_min < 1e12) {
            l = z;
        }
    }
    SanitiseLimits(l);
    ImGui::PopID();
    c.in_plot = false;
}

// Maps plot units to screen pixels using the current plot's frame limits. The larger y is the
// higher on screen, so y counts from the bottom edge of the area. The sum is done in double and
// narrowed only at the end.
ImVec2 PlotToPixels(double x, double y) {
    const CurrentPlot& cur = Ctx().current;
    const PlotLimits& l = cur.limits;
    const double px = cur.area.Min.x + (x - l.x_min) / (l.x_max - l.x_min) * cur.area.GetWidth();
    const double py = cur.area.Max.y - (y - l.y_min) / (l.y_max - l.y_min) * cur.area.GetHeight();
    return ImVec2(static_cast<float>(px), static_cast<float>(py));
}

// The inverse of PlotToPixels. A pixel outside the area is not clamped and gives a value beyond
// the limits.
PlotPoint PixelsToPlot(const ImVec2& pixel) {
    const CurrentPlot& cur = Ctx().current;
    const PlotLimits& l = cur.limits;
    return {l.x_min + (pixel.x - cur.area.Min.x) / cur.area.GetWidth() * (l.x_max - l.x_min),
            l.y_min + (cur.area.Max.y - pixel.y) / cur.area.GetHeight() * (l.y_max - l.y_min)};
}

std::uint64_t GetBegunPlotCount() {
    return Ctx().begun_plots;
}

// The limits this frame is drawn with; a pan or zoom handled in EndPlot shows here only after the
// next BeginPlot.
PlotLimits GetPlotLimits() {
    return Ctx().current.limits;
}
ImVec2 GetPlotPos() {
    return Ctx().current.area.Min;
}
ImVec2 GetPlotSize() {
    return Ctx().current.area.GetSize();
}
PlotPoint GetPlotMousePos() {
    return PixelsToPlot(ImGui::GetIO().MousePos);
}
bool IsPlotHovered() {
    return Ctx().in_plot && Ctx().current.hovered;
}
ImDrawList* GetPlotDrawList() {
    return Ctx().current.draw_list;
}
// Narrows the clip rectangle already in force rather than replacing it. Each call needs its
// PopPlotClipRect.
void PushPlotClipRect() {
    const CurrentPlot& cur = Ctx().current;
    cur.draw_list->PushClipRect(cur.area.Min, cur.area.Max, true);
}
void PopPlotClipRect() {
    Ctx().current.draw_list->PopClipRect();
}
float GetMajorTickLength() {
    return kMajorTick;
}

void PushStyleColor(Col which, const ImVec4& colour) {
    PlotContext& c = Ctx();
    c.colours[static_cast<std::size_t>(which)].push_back(colour);
    c.colours_order.push_back(static_cast<std::size_t>(which));
}

void PopStyleColor(int count) {
    // In reverse push order across all colour slots.
    PlotContext& c = Ctx();
    for (int i = 0; i < count; ++i) {
        // Popping more than was pushed stops here without effect.
        if (c.colours_order.empty()) {
            return;
        }
        auto& stack = c.colours[c.colours_order.back()];
        if (!stack.empty()) {
            stack.pop_back();
        }
        c.colours_order.pop_back();
    }
}

void PushStyleMarker(Marker marker) {
    Ctx().markers.push_back(marker);
    Ctx().var_order.push_back(0);
}

void PushStyleMarkerSize(float size) {
    Ctx().marker_sizes.push_back(size);
    Ctx().var_order.push_back(1);
}

// Each push adds to one value stack and to var_order, so the stack named by the last entry has a
// value to pop. A new kind of style variable needs its own number here and in its push function.
void PopStyleVar(int count) {
    PlotContext& c = Ctx();
    for (int i = 0; i < count && !c.var_order.empty(); ++i) {
        if (c.var_order.back() == 0) {
            c.markers.pop_back();
        } else {
            c.marker_sizes.pop_back();
        }
        c.var_order.pop_back();
    }
}

void PlotScatter(const char* label, const float* xs, const float* ys, int count) {
    Scatter(label, count, [&](int i) { return PlotPoint{xs[i], ys[i]}; });
}

void PlotScatter(const char* label, const double* xs, const double* ys, int count) {
    Scatter(label, count, [&](int i) { return PlotPoint{xs[i], ys[i]}; });
}

// Reads pairs out of larger records: y must follow x directly, and strideBytes is the distance
// between records. With three floats a record the stride is 12, so point 2 starts at byte 24.
void PlotScatter(const char* label, const float* xy, int count, int strideBytes) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(xy);
    Scatter(label, count, [&](int i) {
        const auto* p = reinterpret_cast<const float*>(bytes + static_cast<std::size_t>(i) * strideBytes);
        return PlotPoint{p[0], p[1]};
    });
}

void PlotText(const char* text, double x, double y, const ImVec2& pixelOffset) {
    PlotContext& c = Ctx();
    if (!c.in_plot || text == nullptr || !Finite(x) || !Finite(y)) {
        return;
    }
    const auto inlay = Top(Col::kInlayText);
    const ImU32 colour = inlay ? ImGui::ColorConvertFloat4ToU32(*inlay) : ImGui::GetColorU32(ImGuiCol_Text);
    const ImVec2 size = ImGui::CalcTextSize(text);
    const ImVec2 p = PlotToPixels(x, y);
    ImDrawList* list = c.current.draw_list;
    PushPlotClipRect();
    // The text is centred on the point after the shift; the offset is in pixels, so a negative y
    // raises the text whatever the zoom.
    list->AddText(ImVec2(p.x + pixelOffset.x - size.x * 0.5f, p.y + pixelOffset.y - size.y * 0.5f), colour,
                  text);
    PopPlotClipRect();
}

void AddPlotRect(double x0, double y0, double x1, double y1, ImU32 colour, bool filled, float thickness) {
    PlotContext& c = Ctx();
    if (!c.in_plot || !Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1)) {
        return;
    }
    const ImVec2 a = PlotToPixels(x0, y0), b = PlotToPixels(x1, y1);
    // The corners may come in any order, and y flips in the conversion, so low and high are sorted
    // in pixels.
    const ImVec2 lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
    PushPlotClipRect();
    if (filled) {
        c.current.draw_list->AddRectFilled(lo, hi, colour);
    } else {
        c.current.draw_list->AddRect(lo, hi, colour, 0.0f, 0, thickness);
    }
    PopPlotClipRect();
}

ImVec2 GetLocationPos(const ImVec2& boxSize, Location location, const ImVec2& pad) {
    const ImRect& area = Ctx().current.area;
    const bool east = location == Location::kNorthEast || location == Location::kSouthEast;
    const bool south = location == Location::kSouthWest || location == Location::kSouthEast;
    return ImVec2(east ? area.Max.x - pad.x - boxSize.x : area.Min.x + pad.x,
                  south ? area.Max.y - pad.y - boxSize.y : area.Min.y + pad.y);
}

// Draws a round handle and moves *x and *y while the mouse holds it. Returns true only in frames
// where the position changed; the optional state tells hovering and holding apart, and is cleared
// first, so it is valid on early returns too.
bool DragPoint(const char* id, double* x, double* y, const ImVec4& colour, float radius, DragState* state) {
    PlotContext& c = Ctx();
    DragState local;
    DragState& s = state ? *state : local;
    s = DragState{};
    if (!c.in_plot || x == nullptr || y == nullptr) {
        return false;
    }
    const ImGuiID gid = ImGui::GetID(id);
    const PlotLimits& l = c.current.limits;
    const auto inside = [&](double px, double py) {
        return px >= l.x_min && px <= l.x_max && py >= l.y_min && py <= l.y_max;
    };
    const ImGuiIO& io = ImGui::GetIO();
    // The release is noticed before the visibility test, so a point let go is treated like any
    // other from this frame on.
    if (c.drag_active == gid && !io.MouseDown[0]) {
        c.drag_active = 0;
    }
    // A point outside the limits is neither drawn nor grabbed, except the one being held.
    if (c.drag_active != gid && !inside(*x, *y)) {
        return false;
    }
    const ImVec2 p = PlotToPixels(*x, *y);
    const float dx = io.MousePos.x - p.x, dy = io.MousePos.y - p.y;
    s.hovered = c.current.hovered && dx * dx + dy * dy <= radius * radius;
    bool grabbed = false;
    // One press takes one point: where handles overlap, the first one called gets it, since
    // drag_active is then set for the others.
    if (s.hovered && io.MouseClicked[0] && c.drag_active == 0 && !c.current.state->panning) {
        c.drag_active = gid;
        const PlotPoint m = GetPlotMousePos();
        c.grab_offset = {*x - m.x, *y - m.y};
        grabbed = true;
    }
    s.held = c.drag_active == gid;
    bool moved = false;
    if (s.held && !grabbed) {
        // Kept where it was grabbed relative to the mouse, so a press never makes it jump.
        const PlotPoint m = GetPlotMousePos();
        // Grabbed at 5.2 with the point at 5.0, the offset is -0.2, so a mouse at 6.2 puts the
        // point at 6.0. The clamp stops it at the edge of the shown range.
        const double nx = std::clamp(m.x + c.grab_offset.x, l.x_min, l.x_max);
        const double ny = std::clamp(m.y + c.grab_offset.y, l.y_min, l.y_max);
        moved = nx != *x || ny != *y;
        *x = nx;
        *y = ny;
    }
    if (s.hovered || s.held) {
        // EndPlot reads this and starts no pan from a press on the handle.
        c.current.handle_busy = true;
    }
    PushPlotClipRect();
    c.current.draw_list->AddCircleFilled(PlotToPixels(*x, *y), radius, ImGui::ColorConvertFloat4ToU32(colour),
                                         12);
    PopPlotClipRect();
    return moved;
}

int GetLegendCount() {
    return static_cast<int>(Ctx().current.legend.size());
}

const char* GetLegendLabel(int index) {
    const auto& legend = Ctx().current.legend;
    // An index out of range gives an empty text. The pointer belongs to the legend entry, so copy
    // the text if it is needed after another series is plotted or another plot begun.
    return index >= 0 && index < static_cast<int>(legend.size()) ? legend[index].label.c_str() : "";
}

}  // namespace Quorvane::visual::plot
