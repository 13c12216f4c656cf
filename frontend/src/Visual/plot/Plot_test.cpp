/*
 * Drives the plot layer and the ear-clipping triangulator and checks what comes out, with no
 * window on screen. Most tests go through a fixture that builds one whole ImGui frame per call,
 * with the mouse state passed in, and then compares the limits, pixel positions or draw-list
 * vertices left behind. Views and drags build up over successive frames of one plot, so the order
 * of the frame calls in a test is part of what it checks. The marker tests rebuild pixel coverage
 * from raw vertices and hold it against one square per point. The triangulator test stands apart
 * and needs no context.
 */
#include "Visual/plot/Plot.h"
#include "Visual/plot/EarClipping.h"
#include "Visual/plot/WindowlessImgui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Quorvane::visual;

// One ImGui context without a window or renderer: frames are built and
// thrown away, which is all the layer's logic needs.
class PlotFrames : public ::testing::Test {
protected:
    // Each test gets its own pair of contexts, so a plot's remembered view and its first use,
    // which decides whether kOnce applies, never carry over from another test. The 1000 by 800
    // display size is also the bitmap size the coverage tests use.
    void SetUp() override {
        imgui_ = plot::CreateWindowlessImgui(ImVec2(1000, 800));
        plot_ = plot::CreateContext();
        plot::SetCurrentContext(plot_);
    }
    // Tears down in the reverse order of SetUp, so the ImGui context is still there while the plot
    // context is destroyed.
    void TearDown() override {
        plot::DestroyContext(plot_);
        ImGui::DestroyContext(imgui_);
    }

    // One frame with the mouse at `mouse`; body runs inside the plot.
    void Frame(const std::function<void()>& body, ImVec2 mouse = ImVec2(-1, -1), bool down = false,
               float wheel = 0.0f, std::uint32_t flags = plot::kPlotNone) {
        // The input must be set before NewFrame, which turns it into this frame's clicks, drags
        // and wheel steps. A press or release is therefore the difference between two successive
        // Frame calls, not something one call can express.
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        io.MouseDown[1] = right_down_;
        io.MouseWheel = wheel;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        // The window covers the whole display at a fixed place, so plot pixels stay comparable
        // between frames. NoMove keeps a left drag from moving the window instead of panning the
        // plot, and the two scroll flags keep the wheel from scrolling it.
        ImGui::Begin("Data", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
        // The id is the same in every frame, so the plot keeps its view from one call to the next.
        // EndPlot belongs only to a BeginPlot that returned true, while ImGui::End is due either
        // way.
        if (plot::BeginPlot("p", "x(mm)", "z(mm)", ImVec2(900, 700), flags)) {
            body();
            // Read before EndPlot, which is where pan, zoom and box selection are applied. The
            // limits therefore show the view this frame was drawn with, and the effect of its
            // mouse input appears only after one more Frame.
            limits_ = plot::GetPlotLimits();
            pos_ = plot::GetPlotPos();
            size_ = plot::GetPlotSize();
            plot::EndPlot();
        }
        ImGui::End();
        ImGui::Render();
    }

    // Uses the area of the last frame that drew the plot, so at least one Frame must have run
    // before this gives a useful point.
    ImVec2 Centre() const { return ImVec2(pos_.x + size_.x * 0.5f, pos_.y + size_.y * 0.5f); }

    ImGuiContext* imgui_ = nullptr;
    plot::PlotContext* plot_ = nullptr;
    // A field rather than a Frame argument, so a test holds the right button down over several
    // frames by setting it once and clearing it to release.
    bool right_down_ = false;
    // The view and the plot area as of the last frame. The area is what remains of the 900 by 700
    // request once the axes have their room, so tests scale by size_ and not by 900.
    plot::PlotLimits limits_;
    ImVec2 pos_, size_;
};

TEST_F(PlotFrames, PlotAndPixelsRoundTripAndCornersMapToTheArea) {
    plot::SetNextAxesLimits(-20, 20, -5, 15, plot::Cond::kAlways);
    Frame([&] {
        const ImVec2 lowLeft = plot::PlotToPixels(-20, -5), highRight = plot::PlotToPixels(20, 15);
        EXPECT_FLOAT_EQ(lowLeft.x, plot::GetPlotPos().x);
        // Pixel y grows downwards while plot y grows upwards, so the lowest y lies on the bottom
        // edge, at the area's top plus its height.
        EXPECT_FLOAT_EQ(lowLeft.y, plot::GetPlotPos().y + plot::GetPlotSize().y);
        EXPECT_FLOAT_EQ(highRight.x, plot::GetPlotPos().x + plot::GetPlotSize().x);
        EXPECT_FLOAT_EQ(highRight.y, plot::GetPlotPos().y);
        struct Case {
            double x, y;
        };
        // The last case lies far outside the limits: the transforms go on linearly past the area
        // and do not clamp. Pixels are floats, hence a tolerance rather than equality.
        for (const Case c : {Case{0, 0}, Case{-19.75, 14.5}, Case{3.125, -4.0}, Case{100, -100}}) {
            const plot::PlotPoint back = plot::PixelsToPlot(plot::PlotToPixels(c.x, c.y));
            EXPECT_NEAR(back.x, c.x, 1e-3) << c.x;
            EXPECT_NEAR(back.y, c.y, 1e-3) << c.y;
        }
    });
}

TEST_F(PlotFrames, LimitsOnceKeepTheUsersViewAlwaysResetsIt) {
    plot::SetNextAxesLimits(0, 10, 0, 10, plot::Cond::kOnce);
    Frame([] {});
    Frame([] {}, Centre(), false, 1.0f);  // zoom
    plot::SetNextAxesLimits(0, 10, 0, 10, plot::Cond::kOnce);
    Frame([] {});
    // One wheel step shrinks the span from 10 to about 9. The second kOnce request must leave that
    // alone, as the plot has already been used; had it been applied, the span would be 10 again.
    EXPECT_LT(limits_.x_max - limits_.x_min, 10.0 - 1e-6);
    plot::SetNextAxesLimits(0, 10, 0, 10, plot::Cond::kAlways);
    Frame([] {});
    EXPECT_DOUBLE_EQ(limits_.x_min, 0.0);
    EXPECT_DOUBLE_EQ(limits_.x_max, 10.0);
}

TEST_F(PlotFrames, WheelZoomKeepsThePointUnderTheCursor) {
    for (const float wheel : {1.0f, -2.0f, 3.0f}) {
        plot::SetNextAxesLimits(-20, 20, -20, 20, plot::Cond::kAlways);
        ImVec2 at;
        // ImGui keeps the mouse on whole pixels.
        Frame([&] { at = plot::PlotToPixels(7.5, -3.25); });
        at = ImVec2(std::floor(at.x), std::floor(at.y));
        plot::PlotPoint target;
        // The target is read back from the rounded pixel, not taken as (7.5, -3.25). Rounding can
        // shift the point by nearly a pixel, far more than the 1e-4 allowed below.
        Frame([&] { target = plot::PixelsToPlot(at); });
        const double span = limits_.x_max - limits_.x_min;
        Frame([] {}, at, false, wheel);
        plot::PlotPoint under;
        Frame([&] { under = plot::PixelsToPlot(at); }, at);
        EXPECT_NEAR(under.x, target.x, 1e-4) << wheel;
        EXPECT_NEAR(under.y, target.y, 1e-4) << wheel;
        // Each wheel step scales the span by 0.9: from 40, one step in gives 36, two steps out
        // give 40 / 0.81, about 49.4, and three steps in give 29.16.
        EXPECT_NEAR(limits_.x_max - limits_.x_min, span * std::pow(0.9, wheel), 1e-6) << wheel;
    }
}

TEST_F(PlotFrames, DragOnTheEmptyPlotPans) {
    plot::SetNextAxesLimits(0, 900, 0, 700, plot::Cond::kAlways);
    Frame([] {});
    const ImVec2 start = Centre();
    const double unitsPerPixelX = (limits_.x_max - limits_.x_min) / size_.x;
    const double unitsPerPixelY = (limits_.y_max - limits_.y_min) / size_.y;
    const plot::PlotLimits before = limits_;
    // Press, move, release: the first frame only sets the drag's start, the second moves it by
    // (50, -20) pixels, and the third reads the limits that the second frame's EndPlot left.
    Frame([] {}, start, true);
    Frame([] {}, ImVec2(start.x + 50, start.y - 20), true);
    Frame([] {}, ImVec2(start.x + 50, start.y - 20), false);
    EXPECT_NEAR(limits_.x_min, before.x_min - 50 * unitsPerPixelX, 1e-6);
    // The content follows the mouse. Moving up 20 pixels lifts it, so the lower limit drops by 20
    // pixels' worth of units, just as moving right lowers x_min.
    EXPECT_NEAR(limits_.y_min, before.y_min - 20 * unitsPerPixelY, 1e-6);
    EXPECT_NEAR(limits_.x_max - limits_.x_min, before.x_max - before.x_min, 1e-9);
}

// A right-button drag zooms to the box it spans; a box of a few pixels is
// a click and changes nothing, and the left button cancels a selection.
TEST_F(PlotFrames, ARightDragZoomsToItsBox) {
    plot::SetNextAxesLimits(-20, 20, -10, 10, plot::Cond::kAlways);
    Frame([] {});
    const auto drag = [&](ImVec2 from, ImVec2 to, bool cancel) {
        right_down_ = true;
        Frame([] {}, from);
        Frame([] {}, to);
        if (cancel) {
            // The left press comes while the right button is still down, so the selection is
            // already dropped when the right button is released.
            Frame([] {}, to, true);
        }
        right_down_ = false;
        Frame([] {}, to);
        // The first frame after the release lets EndPlot act on the box; this second one is needed
        // to bring the new view into limits_.
        Frame([] {}, to);
    };
    const plot::PlotLimits whole = limits_;
    const ImVec2 a(pos_.x + size_.x * 0.25f, pos_.y + size_.y * 0.25f);
    const ImVec2 b(pos_.x + size_.x * 0.5f, pos_.y + size_.y * 0.75f);
    drag(a, ImVec2(a.x + 3, a.y + 3), false);
    EXPECT_DOUBLE_EQ(limits_.x_min, whole.x_min) << "a click is no box";
    drag(a, b, true);
    EXPECT_DOUBLE_EQ(limits_.x_min, whole.x_min) << "cancelled by the left button";
    drag(a, b, false);
    const double wx = whole.x_max - whole.x_min, wy = whole.y_max - whole.y_min;
    // The box runs from a quarter to half of the width, so x goes from -20..20 to -10..0. Its
    // height runs from a quarter to three quarters of the area, which turns -10..10 into -5..5.
    EXPECT_NEAR(limits_.x_min, whole.x_min + 0.25 * wx, 1e-3 * wx);
    EXPECT_NEAR(limits_.x_max, whole.x_min + 0.5 * wx, 1e-3 * wx);
    EXPECT_NEAR(limits_.y_min, whole.y_min + 0.25 * wy, 1e-3 * wy);
    EXPECT_NEAR(limits_.y_max, whole.y_min + 0.75 * wy, 1e-3 * wy);
}

TEST_F(PlotFrames, EqualAspectGivesBothAxesTheSameScale) {
    struct Case {
        double x0, x1, y0, y1;
    };
    // The middle case asks for 1 by 100 units, so x has to be widened greatly to match the scale
    // of y. The last one is the reverse, with y widened. An axis may only grow, never cut off part
    // of the requested range.
    for (const Case c : {Case{-20, 20, -20, 20}, Case{0, 1, 0, 100}, Case{-5, 5, 0, 0.5}}) {
        plot::SetNextAxesLimits(c.x0, c.x1, c.y0, c.y1, plot::Cond::kAlways);
        Frame([] {}, ImVec2(-1, -1), false, 0.0f, plot::kPlotEqual);
        const double upx = (limits_.x_max - limits_.x_min) / size_.x;
        const double upy = (limits_.y_max - limits_.y_min) / size_.y;
        EXPECT_NEAR(upx, upy, upx * 1e-4);
        // Everything asked for stays visible.
        EXPECT_LE(limits_.x_min, c.x0 + 1e-9);
        EXPECT_GE(limits_.x_max, c.x1 - 1e-9);
        EXPECT_LE(limits_.y_min, c.y0 + 1e-9);
        EXPECT_GE(limits_.y_max, c.y1 - 1e-9);
    }
}

TEST_F(PlotFrames, DragPointIsHeldMovesAndIsClampedToTheLimits) {
    plot::SetNextAxesLimits(0, 10, 0, 10, plot::Cond::kAlways);
    double x = 5, y = 5;
    ImVec2 at;
    plot::DragState state;
    bool moved = false;
    const auto offer = [&] {
        // The pixel is taken before DragPoint can change x and y, so it is where the handle stood
        // at the start of the frame.
        at = plot::PlotToPixels(x, y);
        moved = plot::DragPoint("h", &x, &y, ImVec4(0, 1, 1, 0.3f), 10, &state);
    };
    Frame(offer);
    const ImVec2 grab(std::floor(at.x), std::floor(at.y));
    Frame(offer, grab, false);
    EXPECT_TRUE(state.hovered);
    EXPECT_FALSE(state.held);
    Frame(offer, grab, true);
    EXPECT_TRUE(state.held);
    EXPECT_FALSE(moved);
    const plot::PlotLimits before = limits_;
    Frame(offer, ImVec2(grab.x + 30, grab.y), true);
    EXPECT_TRUE(state.held);
    EXPECT_TRUE(moved);
    // Movement is counted from where the handle was grabbed. The grab pixel is rounded down and
    // can be off the centre by nearly a pixel, about 0.01 units, yet the press moves nothing and
    // 30 pixels give 30 pixels' worth within 0.001.
    EXPECT_NEAR(x, 5 + 30 * (before.x_max - before.x_min) / size_.x, 1e-3);
    EXPECT_EQ(limits_.x_min, before.x_min) << "a held handle does not pan the plot";
    Frame(offer, ImVec2(grab.x + 30, grab.y), true);
    EXPECT_FALSE(moved) << "no mouse move, no move";
    Frame(offer, ImVec2(pos_.x + size_.x + 200, pos_.y - 200), true);  // far outside the plot
    // The mouse is beyond the right edge and above the top, so each coordinate stops at its own
    // upper limit. The handle stays held although the mouse has left the plot.
    EXPECT_DOUBLE_EQ(x, limits_.x_max);
    EXPECT_DOUBLE_EQ(y, limits_.y_max);
    Frame(offer, ImVec2(pos_.x + size_.x + 200, pos_.y - 200), false);
    EXPECT_FALSE(state.held);
}

TEST_F(PlotFrames, DragPointOutsideTheLimitsIsNeitherShownNorGrabbed) {
    plot::SetNextAxesLimits(0, 10, 0, 10, plot::Cond::kAlways);
    double x = 11, y = 5;
    plot::DragState state;
    ImVec2 at;
    Frame([&] { at = plot::PlotToPixels(x, y); });
    // The mouse is pressed exactly on the point's pixel, so distance cannot be why the handle is
    // refused; only x = 11 lying beyond the limit of 10 is.
    Frame([&] { plot::DragPoint("h", &x, &y, ImVec4(1, 1, 1, 1), 10, &state); }, at, true);
    EXPECT_FALSE(state.hovered);
    EXPECT_FALSE(state.held);
    EXPECT_EQ(x, 11);
}

TEST_F(PlotFrames, HiddenLabelsStayOutOfTheLegend) {
    const float xs[] = {1, 2}, zs[] = {1, 2};
    std::vector<std::string> shown;
    Frame([&] {
        plot::PlotScatter("Sensor-1", xs, zs, 2);
        plot::PlotScatter("##Sensor-10-", xs, zs, 2);
        plot::PlotScatter("##CurToolDataSource0", xs, zs, 2);
        plot::PlotScatter("Top##second", xs, zs, 2);
        plot::PlotScatter("Sensor-1", xs, zs, 2);
        plot::PlotScatter("", xs, zs, 2);
        // Read inside the plot, since the legend list belongs to the current one. Six scatters
        // leave two entries: the repeated label counts once, the two starting with "##" and the
        // empty one not at all, and "Top##second" is cut to "Top".
        for (int i = 0; i < plot::GetLegendCount(); ++i) {
            shown.emplace_back(plot::GetLegendLabel(i));
        }
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Sensor-1", "Top"}));
}

struct PixelRect {
    float x0, y0, x1, y1;
};

// The pixels whose centres the rectangles cover, as the rasteriser fills them.
std::vector<bool> Covered(const std::vector<PixelRect>& rects, int width, int height) {
    std::vector<bool> covered(static_cast<std::size_t>(width * height), false);
    for (const PixelRect& r : rects) {
        for (int y = std::max(0, static_cast<int>(std::floor(r.y0))); y < height && y + 0.5f < r.y1; ++y) {
            for (int x = std::max(0, static_cast<int>(std::floor(r.x0))); x < width && x + 0.5f < r.x1; ++x) {
                // A pixel counts when its centre lies in the half-open range from x0 up to but not
                // including x1. A span of 1.5 to 5.5 covers pixels 1 to 4; shifted to 1.6 to 5.6
                // it covers 2 to 5. Rectangles that share an edge thus never both claim a pixel.
                if (x + 0.5f >= r.x0 && y + 0.5f >= r.y0) {
                    covered[static_cast<std::size_t>(y * width + x)] = true;
                }
            }
        }
    }
    return covered;
}

// The filled rectangles a scatter of square markers added to the plot's draw list.
std::vector<PixelRect> ScatterRects(const float* xs, const float* zs, int count,
                                    std::vector<PixelRect>* squares) {
    ImDrawList* list = plot::GetPlotDrawList();
    // The draw list already holds the plot's own drawing, so only vertices from this index on
    // belong to the scatter. Call this between BeginPlot and EndPlot.
    const int first = list->VtxBuffer.Size;
    plot::PushStyleMarker(plot::Marker::kSquare);
    plot::PushStyleMarkerSize(2);
    plot::PushStyleColor(plot::Col::kMarkerFill, ImVec4(1, 0, 0, 1));
    // Fill and outline share one opaque colour, so a marker comes out as a single rectangle. With
    // two colours it would take two, and the counts the callers check would double.
    plot::PushStyleColor(plot::Col::kMarkerOutline, ImVec4(1, 0, 0, 1));
    plot::PlotScatter("Sensor-1", xs, zs, count);
    plot::PopStyleColor(2);
    plot::PopStyleVar(2);
    std::vector<PixelRect> rects;
    // A filled rectangle adds four vertices in order around its corners, so the first and third
    // are opposite ones. Taking the minimum and maximum makes the result independent of which
    // corner comes first.
    for (int v = first; v + 3 < list->VtxBuffer.Size; v += 4) {
        const ImVec2 a = list->VtxBuffer[v].pos, c = list->VtxBuffer[v + 2].pos;
        rects.push_back({std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)});
    }
    for (int i = 0; i < count; ++i) {
        const ImVec2 p = plot::PlotToPixels(xs[i], zs[i]);
        // The reference: one square per point, reaching the marker size of 2 to each side and so 4
        // pixels wide. Points outside the area are included, and the caller's vector is appended
        // to, not cleared.
        squares->push_back({p.x - 2, p.y - 2, p.x + 2, p.y + 2});
    }
    return rects;
}

// A profile of thousands of points on a plot some hundreds of pixels wide
// reaches the renderer as about one rectangle a pixel column, covering the
// pixels its points' squares cover: its peak and its wall among them.
// Zoomed in until the points stand apart, each point keeps its own square.
TEST_F(PlotFrames, SquareMarkersOfALongSeriesAreDrawnAPixelColumnAtATime) {
    std::vector<float> xs, zs;
    for (int i = 0; i < 4096; ++i) {
        const float x = -10.0f + 20.0f * static_cast<float>(i) / 4095.0f;
        xs.push_back(x);
        zs.push_back(x < 3.0f ? std::sin(x) : 6.0f);  // a wall at x = 3
    }
    // Its neighbours lie near 0.9, so this single point stands far above its column and would
    // vanish if a column were reduced to an average or to its first point.
    zs[1000] = 9.0f;  // a peak of one point
    plot::SetNextAxesLimits(-10, 10, -10, 10, plot::Cond::kAlways);
    std::vector<PixelRect> rects, squares;
    ImVec2 peak;
    Frame([&] {
        rects = ScatterRects(xs.data(), zs.data(), static_cast<int>(xs.size()), &squares);
        peak = plot::PlotToPixels(xs[1000], zs[1000]);
    });
    ASSERT_FALSE(rects.empty());
    EXPECT_LT(rects.size(), static_cast<std::size_t>(size_.x) + 20) << "about one a column";
    const std::vector<bool> drawn = Covered(rects, 1000, 800), reference = Covered(squares, 1000, 800);
    // Every pixel of a square is drawn; the rest drawn lie on the squares' edge.
    int missed = 0, beyondTheEdge = 0, coveredPixels = 0;
    // The outermost pixels are skipped so that the four neighbours looked at below stay inside the
    // bitmap.
    for (int y = 1; y + 1 < 800; ++y) {
        for (int x = 1; x + 1 < 1000; ++x) {
            const auto at = [&](int dx, int dy) {
                return static_cast<std::size_t>((y + dy) * 1000 + x + dx);
            };
            coveredPixels += reference[at(0, 0)] ? 1 : 0;
            missed += reference[at(0, 0)] && !drawn[at(0, 0)] ? 1 : 0;
            // A drawn pixel is let through if it or one of its four direct neighbours is in the
            // reference, so a merged rectangle may reach one pixel past the squares but no
            // further.
            beyondTheEdge += drawn[at(0, 0)] && !reference[at(0, 0)] && !reference[at(-1, 0)] &&
                                     !reference[at(1, 0)] && !reference[at(0, -1)] && !reference[at(0, 1)]
                                 ? 1
                                 : 0;
        }
    }
    EXPECT_GT(coveredPixels, 4000);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(beyondTheEdge, 0);
    EXPECT_TRUE(drawn[static_cast<std::size_t>(static_cast<int>(peak.y) * 1000 + static_cast<int>(peak.x))]);

    // Points are about 0.0049 apart, so 20 of them fall in this view of 0.1, some 40 pixels from
    // one another. Squares 4 pixels wide cannot touch there, and nothing may be merged.
    plot::SetNextAxesLimits(-0.05, 0.05, -1, 1, plot::Cond::kAlways);
    std::vector<PixelRect> zoomedRects, zoomedSquares;
    Frame([&] {
        zoomedRects = ScatterRects(xs.data(), zs.data(), static_cast<int>(xs.size()), &zoomedSquares);
    });
    std::vector<PixelRect> shownSquares;
    for (const PixelRect& s : zoomedSquares) {
        const float cx = s.x0 + 2, cy = s.y0 + 2;  // as the plot culls: centre within a marker of the area
        if (cx >= pos_.x - 2 && cx < pos_.x + size_.x + 2 && cy >= pos_.y - 2 && cy < pos_.y + size_.y + 2) {
            shownSquares.push_back(s);
        }
    }
    ASSERT_EQ(zoomedRects.size(), shownSquares.size());
    // Pairing by index relies on the rectangles reaching the draw list in the order of the points.
    for (std::size_t i = 0; i < shownSquares.size(); ++i) {
        EXPECT_FLOAT_EQ(zoomedRects[i].x0, shownSquares[i].x0) << i;
        EXPECT_FLOAT_EQ(zoomedRects[i].y1, shownSquares[i].y1) << i;
    }
}

// A flat stretch, as a plate gives, reaches the renderer as one rectangle
// covering its squares.
TEST_F(PlotFrames, AFlatStretchOfSquareMarkersIsOneRectangle) {
    std::vector<float> xs, zs;
    for (int i = 0; i < 4096; ++i) {
        xs.push_back(-8.0f + 16.0f * static_cast<float>(i) / 4095.0f);
        zs.push_back(i < 2048 ? 2.0f : -3.0f);
    }
    plot::SetNextAxesLimits(-10, 10, -10, 10, plot::Cond::kAlways);
    std::vector<PixelRect> rects, squares;
    Frame([&] { rects = ScatterRects(xs.data(), zs.data(), static_cast<int>(xs.size()), &squares); });
    // The two levels are 5 units apart, well over a marker's height, so they need a rectangle
    // each. The limit leaves room for one more where the series steps from one to the other.
    ASSERT_LE(rects.size(), 3u);
    const std::vector<bool> drawn = Covered(rects, 1000, 800), reference = Covered(squares, 1000, 800);
    // Exact equality, with no allowance at the edge. A rectangle bridging the step between the
    // levels would fill the gap and fail here.
    EXPECT_EQ(drawn, reference);
}

// Without anti-aliasing an opaque outlined square is the outline's colour with
// the fill inside, one pixel in from the edge; a translucent one keeps its fill
// under a stroked outline (two rectangles would blend twice).
TEST_F(PlotFrames, AnOutlinedSquareMarkerIsItsOutlineWithTheFillInside) {
    const bool antiAliased = ImGui::GetStyle().AntiAliasedLines;
    // Set before the frames are built, because ImGui passes its line smoothing on to the draw
    // lists in NewFrame.
    ImGui::GetStyle().AntiAliasedLines = false;
    const float xs[] = {0.0f}, zs[] = {0.0f};
    struct Case {
        float alpha;
        bool twoRectangles;
    };
    for (const Case& c : {Case{1.0f, true}, Case{0.5f, false}}) {
        plot::SetNextAxesLimits(-10, 10, -10, 10, plot::Cond::kAlways);
        // The fill differs from the outline only by a little green, 13 of 255. That is enough to
        // tell from a vertex colour which of the two was drawn.
        const ImU32 fill = ImGui::ColorConvertFloat4ToU32(ImVec4(1, 0.051f, 0, c.alpha));
        const ImU32 outline = ImGui::ColorConvertFloat4ToU32(ImVec4(1, 0, 0, c.alpha));
        std::vector<ImDrawVert> drawn;
        ImVec2 centre;
        Frame([&] {
            ImDrawList* list = plot::GetPlotDrawList();
            const int first = list->VtxBuffer.Size;
            plot::PushStyleMarker(plot::Marker::kSquare);
            plot::PushStyleMarkerSize(2);
            plot::PushStyleColor(plot::Col::kMarkerFill, ImVec4(1, 0.051f, 0, c.alpha));
            plot::PushStyleColor(plot::Col::kMarkerOutline, ImVec4(1, 0, 0, c.alpha));
            plot::PlotScatter("##Top", xs, zs, 1);
            plot::PopStyleColor(2);
            plot::PopStyleVar(2);
            // Copied out while the frame is being built, as the draw list is reused by the next
            // one.
            drawn.assign(list->VtxBuffer.Data + first, list->VtxBuffer.Data + list->VtxBuffer.Size);
            centre = plot::PlotToPixels(0.0, 0.0);
        });
        ASSERT_GE(drawn.size(), 8u) << c.alpha;
        if (c.twoRectangles) {
            ASSERT_EQ(drawn.size(), 8u);
            // Vertices 0 to 3 are the outline's rectangle, 2 pixels to each side of the centre,
            // and 4 to 7 the fill's, 1 pixel to each side. The fill has to come second, or the
            // larger rectangle would hide it.
            EXPECT_EQ(drawn[0].col, outline);
            EXPECT_FLOAT_EQ(drawn[0].pos.x, centre.x - 2);
            EXPECT_FLOAT_EQ(drawn[2].pos.y, centre.y + 2);
            EXPECT_EQ(drawn[4].col, fill);
            EXPECT_FLOAT_EQ(drawn[4].pos.x, centre.x - 1);
            EXPECT_FLOAT_EQ(drawn[4].pos.y, centre.y - 1);
            EXPECT_FLOAT_EQ(drawn[6].pos.x, centre.x + 1);
            EXPECT_FLOAT_EQ(drawn[6].pos.y, centre.y + 1);
        } else {
            EXPECT_GT(drawn.size(), 8u);
            // Here the order is reversed: the fill comes first and the stroke over it last, and
            // the stroke's segments take the count past two rectangles.
            EXPECT_EQ(drawn[0].col, fill);
            EXPECT_EQ(drawn.back().col, outline);
        }
    }
    ImGui::GetStyle().AntiAliasedLines = antiAliased;
}

TEST(EarClipping, FillsConvexAndConcaveRingsAndRefusesDegenerateOnes) {
    const auto area = [](const std::vector<std::array<float, 2>>& ring, const std::vector<std::uint32_t>& t) {
        double sum = 0;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const auto &a = ring[t[i]], &b = ring[t[i + 1]], &c = ring[t[i + 2]];
            // Half the absolute cross product is a triangle's area whichever way it winds, so
            // overlapping triangles add up instead of cancelling and push the sum above the ring's
            // true area.
            sum += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) * 0.5;
        }
        return sum;
    };
    const std::vector<std::array<float, 2>> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    EXPECT_NEAR(area(square, plot::EarClip(square)), 16.0, 1e-6);
    const std::vector<std::array<float, 2>> clockwiseL{{0, 0}, {0, 4}, {1, 4}, {1, 1}, {4, 1}, {4, 0}};
    const auto t = plot::EarClip(clockwiseL);
    // A ring of n points gives n - 2 triangles: six corners make four, or 12 indices. The L is a 1
    // by 4 upright plus a 3 by 1 foot, so the area is 7; a triangle across its notch would raise
    // the sum.
    EXPECT_EQ(t.size(), 12u);
    EXPECT_NEAR(area(clockwiseL, t), 7.0, 1e-6);
    EXPECT_TRUE(plot::EarClip({{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(plot::EarClip({{0, 0}, {1, NAN}, {2, 0}}).empty());
    // Four points on one line have no real ear, yet two triangles of zero area come back, so the
    // clipping loop ends here as well.
    EXPECT_EQ(plot::EarClip({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).size(), 6u) << "collinear rings still end";
}

}  // namespace
