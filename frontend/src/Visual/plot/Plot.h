#pragma once

// The 2-D views' plotting layer on ImGui's draw lists: one plot per frame
// with its frame, axes and labels, limits, equal aspect, pan by drag, zoom
// by wheel about the cursor or to a box dragged with the right button, crosshairs, plot-to-pixel transforms,
// scatter markers with style and colour stacks, a legend, plot text, corner boxes and draggable points. Calls
// follow ImGui's pattern: a current context, BeginPlot/EndPlot around the items. All sizes are pixels of the
// ImGui window (device pixels in the views).
//
// Drawing rectangles and text in a plot (used by the profile drawing and by
// the interactive tool rectangles):
//   AddPlotRect(x0, z0, x1, z1, colour, filled, thickness) draws the
//   rectangle with those two opposite plot corners, clipped to the plot area;
//   PlotText(text, x, z, pixel offset) writes text at a plot point; DragPoint
//   offers a handle; PlotToPixels/PixelsToPlot convert both ways.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::visual::plot {

struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
};

struct PlotLimits {
    double x_min = 0.0;
    double x_max = 1.0;
    double y_min = 0.0;
    double y_max = 1.0;
};

enum class Cond { kAlways, kOnce };

enum PlotFlags : std::uint32_t {
    kPlotNone = 0,
    kPlotNoMenus = 1u << 0,
    kPlotNoHighlight = 1u << 1,
    kPlotEqual = 1u << 2,
    kPlotCrosshairs = 1u << 3,
    kPlotAntiAliased = 1u << 4,
};

enum class Col { kFrameBg, kAxisText, kMarkerFill, kMarkerOutline, kLegendBg, kLine, kInlayText, kCount };
enum class Marker { kNone, kSquare, kCircle };
enum class Location { kNorthWest, kNorthEast, kSouthWest, kSouthEast };

class PlotContext;

PlotContext* CreateContext();
void DestroyContext(PlotContext* context);
PlotContext* GetCurrentContext();
void SetCurrentContext(PlotContext* context);

// The mouse button that fits the axes on a double-click; -1 (the views'
// choice) fits never. The layer itself never fits, so this is only kept.
void SetFitButton(int button);
int GetFitButton();
void SetColormap(int index);
int GetColormap();
void SetAntiAliasedLines(bool on);
// A plot area of one opaque colour, left for the renderer to clear before it
// draws the frame's lists: on a software renderer a clear costs far less
// than a filled rectangle. While on, BeginPlot records such an area instead
// of filling it; the caller clears what TakeAreaFills returns (nothing is
// drawn before a plot's area, so the clear is what lies below it).
struct AreaFill {
    ImVec2 min;
    ImVec2 max;
    ImVec4 colour;
};
void SetAreaFillByClear(bool on);
std::vector<AreaFill> TakeAreaFills();
// Square markers drawn a pixel column at a time (on unless switched off, as
// a benchmark's reference does): see PlotScatter.
void SetColumnReduction(bool on);

// Limits of the next BeginPlot: kAlways applies them, kOnce only on the
// plot's first use.
void SetNextAxesLimits(double xMin, double xMax, double yMin, double yMax, Cond cond);
bool BeginPlot(const char* id, const char* xLabel, const char* yLabel, const ImVec2& size,
               std::uint32_t flags);
// Ends the plot: legend, crosshairs, then pan, zoom and box selection from
// this frame's mouse.
void EndPlot();

// Plots begun in this context so far: a view tells whether a draw made one.
std::uint64_t GetBegunPlotCount();

ImVec2 PlotToPixels(double x, double y);
PlotPoint PixelsToPlot(const ImVec2& pixel);
PlotLimits GetPlotLimits();
ImVec2 GetPlotPos();
ImVec2 GetPlotSize();
PlotPoint GetPlotMousePos();
bool IsPlotHovered();
ImDrawList* GetPlotDrawList();
void PushPlotClipRect();
void PopPlotClipRect();
float GetMajorTickLength();

void PushStyleColor(Col which, const ImVec4& colour);
void PopStyleColor(int count = 1);
void PushStyleMarker(Marker marker);
void PushStyleMarkerSize(float size);
void PopStyleVar(int count = 1);

// A scatter of count points (x[i], y[i]); a label starting with "##" stays
// out of the legend, text after "##" is never shown. stride is in bytes.
// Square markers of points next to one another in one pixel column that
// overlap are drawn as one rectangle covering them all.
void PlotScatter(const char* label, const float* xs, const float* ys, int count);
void PlotScatter(const char* label, const double* xs, const double* ys, int count);
void PlotScatter(const char* label, const float* xy, int count, int strideBytes);

void PlotText(const char* text, double x, double y, const ImVec2& pixelOffset = ImVec2(0, 0));
void AddPlotRect(double x0, double y0, double x1, double y1, ImU32 colour, bool filled,
                 float thickness = 1.0f);

// Top-left corner of a box of the given size placed in a corner of the
// plot area with the padding.
ImVec2 GetLocationPos(const ImVec2& boxSize, Location location, const ImVec2& pad);

struct DragState {
    bool held = false;
    bool hovered = false;
};
// A draggable point: drawn and grabbable only inside the current limits,
// follows the mouse clamped to them while held. Returns whether it moved
// this frame; state tells whether it is held (and hovered).
bool DragPoint(const char* id, double* x, double* y, const ImVec4& colour, float radius,
               DragState* state = nullptr);

// The legend entries shown in the current plot so far (labels with "##" removed).
int GetLegendCount();
const char* GetLegendLabel(int index);

}  // namespace Quorvane::visual::plot
