// The 2-D page on a real OpenGL surface (Xvfb, Mesa): drawers put their
// pixels where the plot maps them, the profile plot draws a frame at its
// heights with its exposure colours, and a screenshot of the page.

#include "Visual/RectEntityCompoent.h"

#include "Quorvane/parameter/SettingsFile.h"
#include "Visual/ImageProcess.h"
#include "Visual/PrimitiveManipulator.h"
#include "Visual/ProfilePrimitiveDrawer.h"
#include "Visual/ProfilerProcess.h"
#include "Visual/ProfilerVisualView.h"
#include "Visual/VisualWithImPlot.h"
#include "Visual/plot/Plot.h"
#include "command/FrameProfileDataInfo.h"
#include "command/ImageBufferObject.h"
#include "command/PrimitiveObject.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/primitive/Primitives2D.h"
#include "model/project/FrontendProject.h"
#include "panels/scanmodels/AlignmentParameterModel.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/MeasurementAreaModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWindow>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::visual;
namespace prim = Quorvane::primitive;

// The fonts beside the program, found through the working folder.
class InFontFolder {
public:
    // The working folder belongs to the whole process, so it must change before a view loads its
    // fonts and change back afterwards. A holder is therefore declared ahead of the view it
    // serves: C++ destroys in reverse order, so the view goes first and the folder is restored
    // last.
    InFontFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(QUORVANE_FONT_PARENT_DIR); }
    ~InFontFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// A view that opens one plot of x and z from -10 to 10 and runs body inside it.
class PlotHarness : public VisualWithImPlot {
public:
    // No parent and no window flags make the harness a top-level window, so a test can show it and
    // wait for its exposure without building a page around it.
    PlotHarness() : VisualWithImPlot(nullptr, Qt::WindowFlags()) {}
    // Runs between BeginPlot and EndPlot in each frame drawn, so twice for one Grab; positions it
    // stores in captured variables are those of the last frame. Leaving it empty draws a bare
    // plot, as the input test does.
    std::function<void()> body;

protected:
    void DrawView(unsigned int framebuffer) override {
        // The qualified call picks the VisualWithImgui version directly. The plot context is then
        // selected by hand, which has to happen before the first plot call of the frame.
        VisualWithImgui::DrawView(framebuffer);
        plot::SetCurrentContext(GetPlotContext());
        BeginImguiFrame();
        // The view size is in device pixels, the units ImGui lays out in, so the window covers the
        // whole surface on a scaled display too.
        const auto [w, h] = GetViewSize();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(static_cast<float>(w), static_cast<float>(h)));
        ImGui::Begin("Data", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove);
        plot::PushStyleColor(plot::Col::kFrameBg, ImVec4(0, 0, 0, 1));
        // Setting the limits in each frame keeps mouse input and earlier drawings from moving the
        // mapping. The equal-aspect flag may still widen one axis, which is why the tests ask the
        // plot for pixel positions and do not work them out from -10 and 10.
        plot::SetNextAxesLimits(-10, 10, -10, 10, plot::Cond::kAlways);
        if (plot::BeginPlot("##h", "x(mm)", "z(mm)",
                            ImVec2(static_cast<float>(w - 15), static_cast<float>(h - 15)),
                            plot::kPlotEqual)) {
            // Calling an empty std::function throws, so the check is needed for tests that set no
            // body.
            if (body) {
                body();
            }
            plot::EndPlot();
        }
        // The colour was pushed before BeginPlot, so it is popped outside the branch: push and pop
        // stay paired even when BeginPlot returns false and EndPlot is skipped.
        plot::PopStyleColor();
        ImGui::End();
        EndImguiFrame();
    }
};

// Compares red, green and blue one by one and ignores alpha. The limit is inclusive: tolerance 40
// accepts a channel of 215 where 255 is wanted, and tolerance 0 asks for the exact colour.
bool Near(QRgb c, QColor want, int tolerance) {
    return std::abs(qRed(c) - want.red()) <= tolerance && std::abs(qGreen(c) - want.green()) <= tolerance &&
           std::abs(qBlue(c) - want.blue()) <= tolerance;
}

// Whether a pixel of the colour lies within `radius` pixels of p.
bool ColourNear(const QImage& image, ImVec2 p, QColor want, int radius = 2, int tolerance = 40) {
    // Searches a square, not a disc, around the rounded point: radius 2 looks at 25 pixels, radius
    // 0 at the one pixel itself. A positive check needs one match, while a negative check needs
    // the whole square to be free of the colour.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = static_cast<int>(std::lround(p.x)) + dx,
                      y = static_cast<int>(std::lround(p.y)) + dy;
            // The bounds are tested before the pixel is read, since QImage has no valid pixel
            // outside its size. A square that lies wholly off the picture therefore gives false.
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                Near(image.pixel(x, y), want, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

// Runs the event loop until the condition holds, for at most ten seconds;
// its last answer.
bool Eventually(const std::function<bool()>& condition) {
    return Quorvane::testing::WaitFor(condition, std::chrono::seconds(10));
}

// Selects mode 1, the mode in which the page takes profiles, before the window appears. A failed
// ASSERT here leaves only this helper, as gtest returns from the enclosing function; the calling
// test carries on with the failure recorded. The ASSERT is also why the return type is void.
void ShowPage(ProfilerVisualView& view, int width, int height) {
    view.resize(width, height);
    view.SetDisplayMode(1);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// Returns the second of two frames, so a step or body that stores positions runs twice and ends
// with the values that match the returned picture. RGB32 drops the alpha, and coordinates in the
// picture are device pixels.
QImage Grab(VisualViewBase& view) {
    view.grabFramebuffer();  // ImGui lays its windows out on the first frame
    return view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

const prim::Color4f kMagenta{1, 0, 1, 1};
const QColor kMagentaPx(255, 0, 255);
const QColor kBlackPx(0, 0, 0);

// Shows one harness per test and draws primitives into it one at a time. Each Draw replaces the
// body, so the picture holds the latest primitive alone and a test can look for the same magenta
// again and again.
class Drawers : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(700, 700);
        view_.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no test reads pixels from a
        // window that never came up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    // Draws the primitive; probe runs in the plot to fetch pixel positions.
    QImage Draw(const prim::Primitive& p, const std::function<void()>& probe) {
        // Primitive and probe run in the same frame and the same plot. The positions the probe
        // fetches are thus mapped with the very limits the primitive was drawn with.
        view_.body = [&] {
            ProfileAnchor anchor;
            DrawPrimitive(p, anchor);
            probe();
        };
        return Grab(view_);
    }
    // Declared before the view, because members are constructed in order of declaration and the
    // view has to find the font folder already in place.
    InFontFolder fonts_;
    PlotHarness view_;
};

// Works only while a plot is open, so it is called from probes and bodies. Screen y grows
// downwards: a larger z gives a smaller y, which the pixel offsets in the tests below rely on.
ImVec2 Px(double x, double z) {
    return plot::PlotToPixels(x, z);
}

// A fraction of 0 gives a and 1 gives b. On a line from pixel 100 to pixel 500, 0.02 gives 108 and
// 0.98 gives 492, points just inside the two ends.
ImVec2 Lerp(ImVec2 a, ImVec2 b, float t) {
    return ImVec2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// Checks four kinds of line by sampling pixels: on the stroke where colour is due, and beside it,
// past its end or in a gap where none may be.
TEST_F(Drawers, LinesPutTheirPixelsBetweenTheirMappedEnds) {
    prim::LinePrimitive line("l");
    line.start_point = {-6, -4};
    line.end_point = {5, 3};
    line.color = kMagenta;
    line.line_width = 3;
    ImVec2 s, e, off;
    QImage image = Draw(line, [&] {
        s = Px(-6, -4);
        e = Px(5, 3);
        // The corner of the box around the line: at x = -6 the line is at z = -4, so this point at
        // z = 3 is well clear of the stroke.
        off = Px(-6, 3);
    });
    EXPECT_TRUE(ColourNear(image, Lerp(s, e, 0.02f), kMagentaPx));
    EXPECT_TRUE(ColourNear(image, Lerp(s, e, 0.98f), kMagentaPx));
    EXPECT_FALSE(ColourNear(image, off, kMagentaPx, 3));

    prim::FixedPixLengthLinePrimitive fixed("f");
    fixed.start_point = {0, 0};
    fixed.direction = {1, 0};
    // The length is in screen pixels and does not depend on the plot's scale. A probe 20 pixels
    // along lies on the 40-pixel stroke, one 60 pixels along lies past its end.
    fixed.pix_length = 40;
    fixed.color = kMagenta;
    fixed.line_width = 3;
    image = Draw(fixed, [&] { s = Px(0, 0); });
    EXPECT_TRUE(ColourNear(image, ImVec2(s.x + 20, s.y), kMagentaPx));
    EXPECT_FALSE(ColourNear(image, ImVec2(s.x + 60, s.y), kMagentaPx));

    prim::LineDashedPrimitive dashed("d");
    dashed.start_point = {-8, 0};
    dashed.end_point = {8, 0};
    dashed.line_density = 2.0f;
    dashed.color = kMagenta;
    dashed.line_width = 3;
    float dash = 0;
    image = Draw(dashed, [&] {
        s = Px(-8, 0);
        // Subtracting two mapped points cancels the plot's offset and leaves the pixel length of 2
        // units, the period of the dashes. The probes at 0.25, 0.75 and 1.25 periods are x = -7.5,
        // -6.5 and -5.5: dash, gap, dash.
        dash = Px(2, 0).x - Px(0, 0).x;
    });
    EXPECT_TRUE(ColourNear(image, ImVec2(s.x + 0.25f * dash, s.y), kMagentaPx, 1));
    EXPECT_FALSE(ColourNear(image, ImVec2(s.x + 0.75f * dash, s.y), kMagentaPx, 1));
    EXPECT_TRUE(ColourNear(image, ImVec2(s.x + 1.25f * dash, s.y), kMagentaPx, 1));

    prim::BezierCurvePrimitive bezier("b");
    // Four control points evenly spaced on the diagonal make the curve a straight line. Its middle
    // is (-6 + 3 * -2 + 3 * 2 + 6) / 8 = 0 in both coordinates, so it has to pass through the
    // origin.
    bezier.positions = {{{-6, -6}, {-2, -2}, {2, 2}, {6, 6}}};
    bezier.color = kMagenta;
    bezier.line_width = 3;
    image = Draw(bezier, [&] { s = Px(0, 0); });
    EXPECT_TRUE(ColourNear(image, s, kMagentaPx));
}

// Each arrowhead's base lies inside the segment, whichever way the line runs on screen.
TEST_F(Drawers, ArrowheadsPointOutwardsWhicheverWayTheLineRuns) {
    for (const bool downwards : {true, false}) {
        SCOPED_TRACE(downwards);
        prim::LinePrimitive line("l");
        // Both runs use the same segment with its ends swapped. A head whose direction was taken
        // from the screen and not from the line would be right in one run and wrong in the other.
        line.start_point = downwards ? prim::Point2d{-6, 6} : prim::Point2d{6, -6};
        line.end_point = downwards ? prim::Point2d{6, -6} : prim::Point2d{-6, 6};
        line.start_arrow_visible = line.end_arrow_visible = true;
        line.arrow_pix_size = 30;
        line.line_width = 1;
        line.color = kMagenta;
        ImVec2 s, e;
        const QImage image = Draw(line, [&] {
            s = Px(line.start_point[0], line.start_point[1]);
            e = Px(line.end_point[0], line.end_point[1]);
        });
        const float length = std::hypot(e.x - s.x, e.y - s.y);
        // A unit vector along the line from start to end and its perpendicular, both in pixels.
        // Dividing by the length is fine because the two ends are far apart in either run.
        const ImVec2 d((e.x - s.x) / length, (e.y - s.y) / length), n(-d.y, d.x);
        // 20 pixels from a tip, 7 to the side: inside a 30-pixel head of 60 degrees.
        const auto at = [&](ImVec2 tip, float along, float side) {
            return ImVec2(tip.x + along * d.x + side * n.x, tip.y + along * d.y + side * n.y);
        };
        for (const float side : {7.0f, -7.0f}) {
            // At 20 pixels from the tip a head of 60 degrees is 20 * tan 30 = 11.5 pixels wide to
            // each side, so 7 is inside it. The line itself is 1 pixel wide and cannot colour that
            // spot. Into the segment is forwards from the start and backwards from the end, hence
            // 20 and -20.
            EXPECT_TRUE(ColourNear(image, at(s, 20, side), kMagentaPx, 1)) << "start head, side " << side;
            EXPECT_TRUE(ColourNear(image, at(e, -20, side), kMagentaPx, 1)) << "end head, side " << side;
            EXPECT_FALSE(ColourNear(image, at(s, -20, side), kMagentaPx, 1)) << "nothing beyond the start";
            EXPECT_FALSE(ColourNear(image, at(e, 20, side), kMagentaPx, 1)) << "nothing beyond the end";
        }
    }
}

// Segment counts and arrow sizes are drawn as they come: two chords make an
// arc of two, no count leaves a dashed circle out and gives a plain one the
// library's own round ring, and a negative head lies behind its tip.
TEST_F(Drawers, CountsAndArrowSizesAreTakenAsTheyCome) {
    prim::ArcPrimitive arc("a");
    arc.center = {0, 0};
    arc.radius = 5;
    arc.start_end_degree = {0, 180};
    // The chords run (5, 0), (0, 5), (-5, 0). Halfway along the first is 3.54 units from the
    // centre while the true arc is at 5, so the two probes at 45 degrees lie about 1.46 units
    // apart, many pixels in this view, and cannot be mistaken for each other.
    arc.num_segments = 2;
    arc.color = kMagenta;
    arc.line_width = 3;
    ImVec2 chordMiddle, onArc;
    QImage image = Draw(arc, [&] {
        chordMiddle = Px(2.5, 2.5);  // halfway from (5, 0) to (0, 5)
        onArc = Px(5 * std::sqrt(0.5), 5 * std::sqrt(0.5));
    });
    image.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/drawers_two_chord_arc.png");
    EXPECT_TRUE(ColourNear(image, chordMiddle, kMagentaPx, 2)) << "two chords, the first ends at 90 degrees";
    EXPECT_FALSE(ColourNear(image, onArc, kMagentaPx, 3)) << "no more chords than asked for";

    prim::CirclePrimitive circle("c");
    circle.center = {1, 1};
    circle.radius = 4;
    circle.color = kMagenta;
    circle.line_width = 3;
    circle.num_segments = 0;
    ImVec2 diagonal;
    // The probe is the ring's point at 45 degrees, (3.83, 3.83). A triangle with a corner at 0
    // degrees would cross that diagonal only about 2.07 units from the centre, so it would miss
    // the probe.
    image = Draw(circle, [&] { diagonal = Px(1 + 4 * std::sqrt(0.5), 1 + 4 * std::sqrt(0.5)); });
    image.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/drawers_circle_of_no_count.png");
    EXPECT_TRUE(ColourNear(image, diagonal, kMagentaPx, 2)) << "a round ring, not a triangle";
    circle.dashed = true;
    image = Draw(circle, [] {});
    // With nothing mapped by a probe, the check sweeps a square of 401 pixels a side around the
    // middle of the 700-pixel view. A circle of radius 4 near the origin falls inside that square.
    EXPECT_FALSE(ColourNear(image, ImVec2(350, 330), kMagentaPx, 200)) << "a dashed circle of no chords";

    prim::LinePrimitive line("l");
    line.start_point = {-5, 0};
    line.end_point = {5, 0};
    line.start_arrow_visible = true;
    line.arrow_pix_size = -30;
    line.color = kMagenta;
    ImVec2 s;
    image = Draw(line, [&] { s = Px(-5, 0); });
    image.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/drawers_negative_arrow.png");
    // The head's base lies 26 pixels left of the tip, its half-width 20 pixels left of it 11.5 pixels.
    EXPECT_TRUE(ColourNear(image, ImVec2(s.x - 20, s.y + 6), kMagentaPx, 1));
    EXPECT_TRUE(ColourNear(image, ImVec2(s.x - 20, s.y - 6), kMagentaPx, 1));
    // The mirror image of the two spots above. It is 6 pixels off the line's own row, so the
    // stroke cannot colour it and only a head drawn the usual way round would.
    EXPECT_FALSE(ColourNear(image, ImVec2(s.x + 20, s.y + 6), kMagentaPx, 1)) << "nothing inside the segment";
}

// An arc whose radius is a pixel measure keeps its size on screen.
TEST_F(Drawers, AnArcWithAPixelRadiusLiesThatManyPixelsOut) {
    prim::ArcPrimitive arc("a");
    arc.center = {0, 0};
    arc.radius = 60;
    // With this flag the 60 above is read as pixels, so the checks offset the mapped centre by
    // plain pixel counts and do not map the rim.
    arc.pix_uinit_raduis = true;
    arc.start_end_degree = {0, 180};
    arc.num_segments = 64;
    arc.color = kMagenta;
    arc.line_width = 3;
    ImVec2 c;
    const QImage image = Draw(arc, [&] { c = Px(0, 0); });
    // The 90-degree point is straight up, which is a smaller y; the 0-degree point is to the
    // right. The probe at half the radius shows that the arc is an outline without a filled
    // inside.
    EXPECT_TRUE(ColourNear(image, ImVec2(c.x, c.y - 60), kMagentaPx, 2));
    EXPECT_TRUE(ColourNear(image, ImVec2(c.x + 60, c.y), kMagentaPx, 2));
    EXPECT_FALSE(ColourNear(image, ImVec2(c.x, c.y - 30), kMagentaPx, 3));
    EXPECT_FALSE(ColourNear(image, ImVec2(c.x, c.y + 60), kMagentaPx, 3)) << "the lower half is not drawn";
}

// Each shape is probed on its ring and at a point the ring must leave free. That second probe
// tells a ring from a filled shape, or a part of a circle from the whole.
TEST_F(Drawers, RoundShapesPutTheirRingsAtTheirRadius) {
    ImVec2 c, ring, inside;
    prim::CirclePrimitive circle("c");
    circle.center = {1, 1};
    circle.radius = 4;
    circle.color = kMagenta;
    circle.line_width = 3;
    // With 64 chords on a radius of 4 the ring departs from a true circle by at most about 0.005
    // units, far less than a pixel, so the probe can sit at the exact radius.
    circle.num_segments = 64;
    QImage image = Draw(circle, [&] {
        c = Px(1, 1);
        ring = Px(5, 1);
    });
    EXPECT_TRUE(ColourNear(image, ring, kMagentaPx));
    EXPECT_FALSE(ColourNear(image, c, kMagentaPx, 3));

    circle.dashed = true;
    // The point at 90 degrees is 16 chords of 5.625 degrees round, so a chord begins there.
    // Probing the middle of a chord could hit the gap after its dash.
    image = Draw(circle, [&] { ring = Px(1, 5); });
    EXPECT_TRUE(ColourNear(image, ring, kMagentaPx, 3)) << "a dashed circle starts a dash at each chord";

    prim::ArcPrimitive arc("a");
    arc.center = {0, 0};
    arc.radius = 5;
    arc.start_end_degree = {0, 180};
    arc.num_segments = 32;
    arc.color = kMagenta;
    arc.line_width = 3;
    ImVec2 top, bottom;
    image = Draw(arc, [&] {
        top = Px(0, 5);
        bottom = Px(0, -5);
    });
    EXPECT_TRUE(ColourNear(image, top, kMagentaPx));
    EXPECT_FALSE(ColourNear(image, bottom, kMagentaPx, 3)) << "the arc runs counter-clockwise, z up";

    prim::EllipsePrimitive ellipse("e");
    ellipse.center = {0, 0};
    ellipse.radius_a = 6;
    ellipse.radius_b = 3;
    ellipse.rotate_x_angle = 0;
    ellipse.color = kMagenta;
    ellipse.line_width = 3;
    // As drawn, radius b lies along the rotated x direction and radius a across it.
    image = Draw(ellipse, [&] {
        ring = Px(3, 0);
        // On the inside only with the radii as drawn here. Were the two swapped, the ring would
        // pass through (0, 3) and this probe would find colour.
        inside = Px(0, 3);
        top = Px(0, 6);
    });
    EXPECT_TRUE(ColourNear(image, ring, kMagentaPx));
    EXPECT_TRUE(ColourNear(image, top, kMagentaPx));
    EXPECT_FALSE(ColourNear(image, inside, kMagentaPx, 3));

    prim::CircleMarkerPrimitive marker("m");
    marker.position = {-3, 4};
    marker.outline_color = kMagenta;
    // A fill at full alpha paints the marker's middle in the outline colour. The check below looks
    // at the centre, which an outline alone would leave empty.
    marker.fill_alpha = 1;
    marker.marker_size = 6;
    image = Draw(marker, [&] { c = Px(-3, 4); });
    EXPECT_TRUE(ColourNear(image, c, kMagentaPx, 1));
}

// For each area one point inside has to be exactly on colour, with a search radius of 0, and one
// point outside must have none within a few pixels. This tells a filled area from a mere outline.
TEST_F(Drawers, AreasFillTheirInsides) {
    ImVec2 in, out;
    prim::RectanglePrimitive rect("r");
    rect.start_point = {-4, -2};
    rect.end_point = {2, 3};
    rect.filled = true;
    rect.color = kMagenta;
    QImage image = Draw(rect, [&] {
        in = Px(-1, 0.5);
        out = Px(3, 0.5);
    });
    EXPECT_TRUE(ColourNear(image, in, kMagentaPx, 0));
    EXPECT_FALSE(ColourNear(image, out, kMagentaPx, 2));

    prim::ConvexPolygonPrimitive polygon("p");  // an L: the notch stays empty
    // Despite the type's name the outline may be concave. The point (1, 5) lies in the upright of
    // the L and (4, 4) in its notch, which a fill of the surrounding box would cover.
    polygon.points = {{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}};
    polygon.color = kMagenta;
    image = Draw(polygon, [&] {
        in = Px(1, 5);
        out = Px(4, 4);
    });
    EXPECT_TRUE(ColourNear(image, in, kMagentaPx, 0));
    EXPECT_FALSE(ColourNear(image, out, kMagentaPx, 2));

    prim::RectCombinationAreaPrimitive area("c");
    area.points = {{0, -2, 0, 2}};
    area.sample_resolution = 2;
    area.color = kMagenta;
    image = Draw(area, [&] {
        in = Px(0, 0);
        out = Px(3, 0);
    });
    EXPECT_TRUE(ColourNear(image, in, kMagentaPx, 0));
    EXPECT_FALSE(ColourNear(image, out, kMagentaPx, 2));

    prim::PointsPrimitive points("pts");
    points.x_points = {-5, 5};
    points.z_points = {-5};  // the second x has no partner and is not drawn
    points.point_pix_size = 4;
    points.color = kMagenta;
    image = Draw(points, [&] {
        in = Px(-5, -5);
        out = Px(5, -5);
    });
    EXPECT_TRUE(ColourNear(image, in, kMagentaPx, 1));
    EXPECT_FALSE(ColourNear(image, out, kMagentaPx, 3));
}

// Covers what is placed relative to a value or a point: the guides that run across the plot, a
// text at its start point, and the value badge whose colour shows the decision and which has to
// stay inside the plot.
TEST_F(Drawers, AxisGuidesTextsAndBadges) {
    ImVec2 at, far;
    prim::XAxisPrimitive x("x");
    x.axis_value = 3;
    x.line_width = 2;
    x.color = kMagenta;
    ProfileAnchor seen;
    // The body is set directly and not through Draw, because the test needs the anchor that the
    // drawer fills in. The copy carries it out of the frame, whose own anchor ends with the
    // lambda.
    view_.body = [&] {
        ProfileAnchor anchor;
        DrawPrimitive(x, anchor);
        seen = anchor;
        at = Px(3, 7);
        far = Px(-3, 7);
    };
    QImage image = Grab(view_);
    EXPECT_TRUE(ColourNear(image, at, kMagentaPx));
    EXPECT_FALSE(ColourNear(image, far, kMagentaPx));
    EXPECT_FALSE(seen.x_shown) << "not an anchoring value: the value only";
    EXPECT_FLOAT_EQ(seen.x_value, 3.0f);

    prim::ZAxisPrimitive z("z");
    z.axis_value = -2;
    z.line_width = 2;
    // The opposite case to the x guide above: with the flag set, the drawer also marks the value
    // as shown in the anchor. The x guide, without the flag, left only its value there.
    z.is_anchoring_value = true;
    z.color = kMagenta;
    view_.body = [&] {
        ProfileAnchor anchor;
        DrawPrimitive(z, anchor);
        seen = anchor;
        at = Px(-7, -2);
    };
    image = Grab(view_);
    EXPECT_TRUE(ColourNear(image, at, kMagentaPx));
    EXPECT_TRUE(seen.z_shown);

    prim::TextPrimitive text("t");
    text.start_point = {-5, 5};
    text.text = "MMMM";
    text.color = kMagenta;
    image = Draw(text, [&] { at = Px(-5, 5); });
    // The start point is the text's top-left corner, so the glyphs lie to the right and below. The
    // search square spans 2 to 14 pixels from that corner in both directions.
    EXPECT_TRUE(ColourNear(image, ImVec2(at.x + 8, at.y + 8), kMagentaPx, 6));

    prim::FloatValueTextWithChecked badge("v");
    badge.text_center_position = {5, 5};
    badge.float_value = 1.25;
    badge.qualitifiled = prim::FloatValueTextWithChecked::Qualified;
    badge.qualitifiled_color = {0, 1, 0, 1};
    badge.invalid_color = {1, 0, 0, 1};
    float cell = 0;
    image = Draw(badge, [&] {
        at = Px(5, 5);
        // The width of one character at the font's own size. The expected badge width is this cell
        // times a count of characters, so the positions below follow the font and hold no fixed
        // pixel numbers.
        cell = ImGui::GetFont()->CalcTextSizeA(ImGui::GetFont()->FontSize, 40, 0, "A").x;
    });
    // The badge's top-right corner is the point; its left cell is the decision's colour.
    const float width = std::strlen("\xef\x80\x8c 1.250") * cell;
    // strlen counts bytes: three for the leading escape sequence, one blank and five for 1.250
    // make nine cells. Going back nine cells from the right corner and on by half a cell lands in
    // the middle of the leftmost cell.
    EXPECT_TRUE(ColourNear(image, ImVec2(at.x - width + 0.5f * cell, at.y + 4), QColor(0, 255, 0), 1));
    badge.qualitifiled = prim::FloatValueTextWithChecked::NotQualified;
    // The probe is empty on purpose. Only the decision changed, so the position and the cell width
    // from the previous drawing still hold.
    image = Draw(badge, [&] {});
    EXPECT_TRUE(ColourNear(image, ImVec2(at.x - width + 0.5f * cell, at.y + 4), QColor(255, 0, 0), 1));

    // Near the right edge the badge is pushed back inside the plot.
    badge.text_center_position = {40, 5};
    ImVec2 plotRight;
    // The value 40 lies far beyond the axis range. The expected right corner is the plot's right
    // border for x and the mapped z of 5 for y; from there the same nine cells are counted back.
    image =
        Draw(badge, [&] { plotRight = ImVec2(plot::GetPlotPos().x + plot::GetPlotSize().x, Px(0, 5).y); });
    EXPECT_TRUE(
        ColourNear(image, ImVec2(plotRight.x - width + 0.5f * cell, plotRight.y + 4), QColor(255, 0, 0), 1));
}

// Feeds each drawer input on which its arithmetic has no answer or its loop has no sensible end.
// The pass condition is an empty plot and a test that comes back at all.
TEST_F(Drawers, DegenerateShapesDrawNothingAndDoNotHang) {
    prim::LineDashedPrimitive zero("z");
    // A period of zero would advance a dash loop by nothing, so it would never reach the end of
    // the line.
    zero.line_density = 0;
    zero.color = kMagenta;
    prim::EllipsePrimitive flat("e");
    flat.radius_b = 0;
    flat.color = kMagenta;
    prim::FixedPixLengthLinePrimitive still("f");
    // A zero direction has no length to divide by and cannot be turned into a unit vector.
    still.direction = {0, 0};
    still.color = kMagenta;
    prim::CirclePrimitive many("c");
    // More than a thousand million chords. This shape is a valid circle, so it is left out of the
    // loop for empty pictures and drawn at the end, where the point is that the call returns.
    many.num_segments = 1 << 30;
    many.dashed = true;
    many.color = kMagenta;
    prim::ConvexPolygonPrimitive two("p");
    two.points = {{0, 0}, {1, 1}};
    two.color = kMagenta;
    prim::LinePrimitive huge("l");
    // Coordinates that are not a number, near the limit of double or infinite. An arrowhead is
    // asked for as well, so the direction between the ends is needed too.
    huge.start_point = {std::nan(""), 1e308};
    huge.end_point = {INFINITY, 0};
    huge.start_arrow_visible = true;
    huge.color = kMagenta;
    // The shapes go through one at a time, so a failing check names its culprit by primitive type.
    for (const prim::Primitive* p :
         std::initializer_list<const prim::Primitive*>{&zero, &flat, &still, &two, &huge}) {
        const QImage image = Draw(*p, [] {});
        EXPECT_FALSE(ColourNear(image, ImVec2(350, 330), kMagentaPx, 200)) << int(p->GetType());
    }
    Draw(many, [] {});  // clamped to 512 chords
}

// Qt's mouse reaches ImGui in device pixels: a press keeps the fraction, a
// move is whole pixels, half a wheel notch is no step, and a button ImGui has
// no slot for counts as the left one.
TEST(ViewInput, MouseAndWheelReachImguiInDevicePixels) {
    InFontFolder fonts;
    PlotHarness view;
    // Before the first show there is no surface to measure, so the view reports 800 by 600. Its
    // own size applies once it is initialized, as the check after the resize shows.
    EXPECT_FALSE(view.IsInitialized());
    EXPECT_EQ(view.GetViewSize(), std::make_pair(800, 600));
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Grab(view);
    ASSERT_TRUE(view.IsInitialized());
    ASSERT_NE(view.GetImguiContext(), nullptr);
    const double r = view.devicePixelRatioF();
    EXPECT_EQ(view.GetViewSize(), std::make_pair(static_cast<int>(400 * r), static_cast<int>(300 * r)));
    // ImGui works on one current context for the whole program, and drawing a frame may select
    // another. The test selects the view's context again after each Grab; the io reference stays
    // good because it belongs to that context.
    ImGui::SetCurrentContext(view.GetImguiContext());
    ImGuiIO& io = ImGui::GetIO();

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10.5, 20.25), Qt::BackButton, Qt::BackButton,
                      Qt::NoModifier);
    // sendEvent calls the handler before it returns, so the position can be read at once, with no
    // frame and no event loop in between.
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_FLOAT_EQ(io.MousePos.x, static_cast<float>(10.5 * r));
    EXPECT_FLOAT_EQ(io.MousePos.y, static_cast<float>(20.25 * r));
    Grab(view);
    ImGui::SetCurrentContext(view.GetImguiContext());
    EXPECT_TRUE(io.MouseDown[0]) << "the back button is ImGui's left";
    EXPECT_FALSE(io.MouseDown[1]);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10.5, 20.25), Qt::BackButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &release);
    Grab(view);
    ImGui::SetCurrentContext(view.GetImguiContext());
    EXPECT_FALSE(io.MouseDown[0]);

    // With a device pixel ratio of 1 the position (10.5, 20.75) arrives as (10, 20), whereas the
    // press above kept its 10.5 and 20.25. Other tests floor their mouse column to match this.
    QMouseEvent move(QEvent::MouseMove, QPointF(10.5, 20.75), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_FLOAT_EQ(io.MousePos.x, static_cast<float>(std::trunc(10.5 * r)));
    EXPECT_FLOAT_EQ(io.MousePos.y, static_cast<float>(std::trunc(20.75 * r)));

    // No frame runs between the events, so the wheel sums stay with ImGui.
    const float wheel = io.MouseWheel, wheelH = io.MouseWheelH;
    const QPointF at(50, 50);
    // Qt counts wheel rotation in eighths of a degree, 120 to a notch. In whole numbers 60 / 120
    // is 0, so the sum does not move, while the full notch below adds one step times the pixel
    // ratio.
    QWheelEvent half(at, at, QPoint(0, 0), QPoint(0, 60), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QCoreApplication::sendEvent(&view, &half);
    EXPECT_FLOAT_EQ(io.MouseWheel, wheel) << "integer notches";
    QWheelEvent notch(at, at, QPoint(0, 0), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&view, &notch);
    EXPECT_FLOAT_EQ(io.MouseWheel, wheel + static_cast<float>(r));
    EXPECT_FLOAT_EQ(io.MouseWheelH, wheelH);
    // Carries both kinds of delta: one notch by angle and 3 by pixels. The result of 3 and not 1
    // shows which of the two wins, and it goes to the horizontal sum because only x is set.
    QWheelEvent pixels(at, at, QPoint(3, 0), QPoint(120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                       false);
    QCoreApplication::sendEvent(&view, &pixels);
    EXPECT_FLOAT_EQ(io.MouseWheelH, wheelH + static_cast<float>(3 * r)) << "pixel deltas come first";
}

// The page itself.
class Page : public ::testing::Test {
protected:
    // The hub and the parameter manager are program-wide singletons, and a page connects to them,
    // so they have to exist before a test builds its view. The job state model is filed under its
    // identifier in the manager's map, where code that asks for the job state can find it.
    void SetUp() override {
        ui::UISignalsAndSlots::StartUp();
        scan::ScanParameterManager::StartUp();
        auto state = scan::ScanParameterManager::CreateModelByGuid("AD2054D4-2B14-4EF2-8C46-11965964DAF7");
        // The factory returns a general pointer; the cast checks that this identifier really
        // yields the job state model before it is put in the map.
        ASSERT_TRUE(std::dynamic_pointer_cast<scan::JobStateParameterModel>(state));
        scan::ScanParameterManager::Instance().job_models[state->GetGuid()] = state;
    }
    // The step and the two tool identifiers outlive a view. The step in particular holds
    // references to a test's local variables, so it has to go before a later test draws. The
    // singletons are closed in the reverse order of their start, after the test's own view is
    // gone.
    void TearDown() override {
        ProfilerProcess::SetProfileRectsStep(nullptr);
        SetProfileActiveToolGuid("");
        SetProfileDynamicShowGuid("");
        scan::ScanParameterManager::ShutDown();
        ui::UISignalsAndSlots::ShutDown();
    }
    InFontFolder fonts_;
};

// Three badges with two owners: two of the dynamic tool and one of the active tool. The first
// dynamic one must be missing, and the second must cover the active tool's although that one comes
// last in the list.
TEST_F(Page, DynamicValueBadgeIsTheLaterOneAndLiesOverTheOtherTexts) {
    PlotHarness view;
    view.resize(700, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SetProfileActiveToolGuid("A");
    SetProfileDynamicShowGuid("D");
    const auto badge = [](const std::string& target, double x, prim::Color4f colour) {
        // The position goes into the name, so the three badges have different names. The value is
        // left at its default, which the width below counts as 0.000.
        auto b = std::make_shared<prim::FloatValueTextWithChecked>("b" + std::to_string(x));
        b->SetTarget(1);
        b->SetTargetRunTimeGuid(target);
        b->text_center_position = {x, 5};
        b->qualitifiled_color = colour;
        return std::static_pointer_cast<prim::Primitive>(b);
    };
    // Job state 1 (the model's initial value): of the two dynamic badges only the later shows,
    // and it is drawn after the active tool's badge that it overlaps.
    QVector<std::shared_ptr<prim::Primitive>> list{badge("D", -2, {0, 0, 1, 1}), badge("D", 6, {0, 1, 0, 1}),
                                                   badge("A", 6.5, {1, 0, 1, 1})};
    ImVec2 first, second;
    float cell = 0;
    view.body = [&] {
        ProfileAnchor anchor;
        DrawToolPrimitives(list, anchor);
        first = Px(-2, 5);
        // The active tool's badge sits half a unit further right, less than a badge's width, so
        // the two overlap. The pixel probed is green only if the dynamic badge was painted second.
        second = Px(6, 5);
        cell = ImGui::GetFont()->CalcTextSizeA(ImGui::GetFont()->FontSize, 40, 0, "A").x;
    };
    const QImage image = Grab(view);
    const float width = std::strlen("\xef\x80\x8c 0.000") * cell;
    EXPECT_FALSE(ColourNear(image, ImVec2(first.x - width + 0.5f * cell, first.y + 4), QColor(0, 0, 255), 2));
    EXPECT_TRUE(ColourNear(image, ImVec2(second.x - width + 0.5f * cell, second.y + 4), QColor(0, 255, 0), 1))
        << "the dynamic badge lies on top";
    SetProfileDynamicShowGuid("");
}

using FrameInfo = command::FrameProfileDataInfo;

// Builds a level profile at height z from x0 to x1. With the default step, -1 to 1 gives 41
// points; without flags the points carry no exposure colours.
std::shared_ptr<FrameInfo::ProfileDataInfo> Flat(double x0, double x1, float z,
                                                 std::vector<std::uint64_t> flags = {}, double step = 0.05) {
    auto p = std::make_shared<FrameInfo::ProfileDataInfo>();
    // The step is added up in floating point, so the last x can land a hair past x1. The slack of
    // 1e-9 keeps that end point and is far too small to let in another.
    for (double x = x0; x <= x1 + 1e-9; x += step) {
        p->x_values.push_back(static_cast<float>(x));
        p->z_values.push_back(z);
    }
    if (!flags.empty()) {
        for (std::size_t i = 0; i < p->x_values.size(); ++i) {
            // Flags change every 40 points and start again after the last. From x0 = 2 at a step
            // of 0.05, point 10 at x = 2.5 has 10 / 40 = 0 and takes the first flag, point 50 at x
            // = 4.5 has 50 / 40 = 1 and takes the second.
            p->color_flags.push_back(flags[(i / 40) % flags.size()]);
        }
        p->color_exposure_map = {{0, 120}, {1, 480}};
    }
    return p;
}

// Sends one frame with a plain source, a source in two exposure groups and a top profile, each at
// its own height, then checks the exact colour at one mapped point of each.
TEST_F(Page, ProfilePlotDrawsHeightsAtTheirRowsAndExposureGroupsInTheirColours) {
    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    auto frame = std::make_shared<FrameInfo>();
    frame->src_profiles.push_back({Flat(-15, -2, 5.0f), 0, 0, "Sensor-A"});
    frame->src_profiles.push_back({Flat(2, 15, -3.0f, {0, 1}), 1, 0, "Sensor-B"});
    frame->top_profile = {{Flat(-1, 1, 12.0f)}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    ImVec2 plate, group0, group1, top, legend;
    // The step is called with the page's plot open, so positions can be mapped as the page itself
    // maps them. It stays installed until it is replaced or cleared and runs again in each frame.
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        plate = plot::PlotToPixels(-8, 5);
        group0 = plot::PlotToPixels(2.5, -3);  // points 0-39 of Sensor-B: flag 0
        group1 = plot::PlotToPixels(4.5, -3);  // points 40-79: flag 1
        top = plot::PlotToPixels(0, 12);
        // Asks the plot where a box of 100 by 100 pixels would go in that corner with a padding of
        // 10. The scan below looks 10 pixels to either side of that x and 120 pixels down, which
        // is enough to meet the legend's dots without knowing its exact size.
        legend = plot::GetLocationPos(ImVec2(100, 100), plot::Location::kNorthEast, ImVec2(10, 10));
    });
    const QImage image = Grab(view);
    EXPECT_TRUE(ColourNear(image, plate, QColor(13, 171, 81), 0)) << "the first source's colour at z = 5";
    // Six pixels up with a search of one is still five pixels clear of the point's row, so a
    // marker of a few pixels does not reach it. A profile smeared over several rows would.
    EXPECT_FALSE(ColourNear(image, ImVec2(plate.x, plate.y - 6), QColor(13, 171, 81), 1));
    EXPECT_TRUE(ColourNear(image, group0, QColor(255, 0, 0), 0));
    EXPECT_TRUE(ColourNear(image, group1, QColor(0, 255, 0), 0));
    EXPECT_TRUE(ColourNear(image, top, QColor(255, 13, 0), 0));
    // The exposure legend's coloured dots lie in the north-east box.
    bool red = false, green = false;
    for (int y = static_cast<int>(legend.y); y < static_cast<int>(legend.y) + 120; ++y) {
        for (int x = static_cast<int>(legend.x) - 10; x < static_cast<int>(legend.x) + 10; ++x) {
            red = red || Near(image.pixel(x, y), QColor(255, 0, 0), 30);
            green = green || Near(image.pixel(x, y), QColor(0, 255, 0), 30);
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
}

// The view clears its backgrounds rather than filling them: the window's
// dark grey around the plot, the plot's black inside its area, frame after
// frame, with the profile and the grid drawn over the black.
TEST_F(Page, TheWindowIsDarkGreyAroundThePlotAndThePlotAreaBlack) {
    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    auto frame = std::make_shared<FrameInfo>();
    frame->src_profiles.push_back({Flat(-15, -2, 5.0f), 0, 0, "Sensor-A"});
    frame->top_profile = {{Flat(-1, 1, 12.0f)}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    ImVec2 plate;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) { plate = plot::PlotToPixels(-8, 5); });
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const QImage image = Grab(view);
        // The page reports the plot area's place in its last frame in picture pixels. The values
        // are read after Grab, so they belong to the picture being checked.
        const QVariantMap plotFrame = view.PlotFrame();
        ASSERT_TRUE(plotFrame["drawn"].toBool());
        const int left = static_cast<int>(plotFrame["left"].toDouble());
        const int top = static_cast<int>(plotFrame["top"].toDouble());
        const int right = left + static_cast<int>(plotFrame["width"].toDouble());
        const int bottom = top + static_cast<int>(plotFrame["height"].toDouble());
        const QColor windowGrey(15, 15, 15);  // the window background of ImGui's dark style
        // Four spots outside the plot area: the top-left corner, the left margin at mid-height,
        // the bottom-left and the bottom-right. They move with the reported area, so a change of
        // margin does not put them on the plot.
        for (const QPoint& margin :
             {QPoint(2, 2), QPoint(left / 2, (top + bottom) / 2), QPoint(left / 2, image.height() - 3),
              QPoint(image.width() - 2, image.height() - 2)}) {
            EXPECT_TRUE(Near(image.pixel(margin), windowGrey, 2)) << margin.x() << "," << margin.y();
        }
        // Inside the area, away from the grid lines and the profile: black.
        int black = 0, inside = 0;
        // Samples each seventh pixel in both directions, starting 3 pixels inside the border. Grid
        // lines and the profile may take up to a fifth of the samples; a background that is not
        // exactly black would fail nearly all of them.
        for (int y = top + 3; y < bottom - 3; y += 7) {
            for (int x = left + 3; x < right - 3; x += 7) {
                ++inside;
                black += Near(image.pixel(x, y), kBlackPx, 0) ? 1 : 0;
            }
        }
        EXPECT_GT(black, inside * 8 / 10);
        EXPECT_TRUE(ColourNear(image, plate, QColor(13, 171, 81), 0));
    }
}

// Uses a profile dense enough that the read-out has to appear, learns the pixel of one of its
// points from a first picture, puts the mouse there and looks for the marker and the tooltip in
// the next.
TEST_F(Page, ReadOutMarksTheProfilePointUnderTheMouse) {
    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    auto frame = std::make_shared<FrameInfo>();
    // Points every 0.005 mm: one lies within the read-out's reach of any mouse column.
    frame->top_profile = {{Flat(-10, 10, 4.0f, {}, 0.005)}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    ImVec2 point;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) { point = plot::PlotToPixels(3.0, 4.0); });
    Grab(view);
    // A mouse move reaches ImGui in whole pixels, so the marker is expected in the floored column.
    // The height is left as mapped because it comes from the profile and not from the mouse.
    point = ImVec2(std::floor(point.x), point.y);
    // Just below the point: the read-out takes the point at or above the mouse.
    QMouseEvent move(QEvent::MouseMove, QPointF(point.x, point.y + 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    const QImage image = Grab(view);
    EXPECT_TRUE(ColourNear(image, point, QColor(255, 255, 0), 2)) << "the yellow read-out marker";
    // The window search below looks in the current context, so the view's own has to be selected
    // first.
    ImGui::SetCurrentContext(view.GetImguiContext());
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    ASSERT_NE(tooltip, nullptr);
    // WasActive is the state of the frame before the last. Grab draws two frames after the move,
    // so this says the tooltip was already there in the first of them.
    EXPECT_TRUE(tooltip->WasActive);
}

// The native window the shown page draws into, which the windowing system
// hands the user's input to.
QWindow* PageSurface() {
    // Returns the first visible OpenGL window of the program, or null if there is none. It suits
    // tests that show a single page, since a second one could be found in its place.
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (qobject_cast<QOpenGLWindow*>(window) != nullptr && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// Active tells whether the tooltip was submitted in the last frame drawn. Before the first
// read-out ImGui has no window of that name, which counts as not active. The call also leaves the
// view's context selected.
bool TooltipActive(ProfilerVisualView& view) {
    ImGui::SetCurrentContext(view.GetImguiContext());
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    return tooltip != nullptr && tooltip->Active;
}

// Input the user gives the page's own window reaches the page, and its
// frames reach the screen: the read-out follows the mouse there, the wheel
// zooms, and the read-out goes when the mouse leaves.
TEST_F(Page, InputAtThePagesWindowReachesThePageAndItsFramesTheScreen) {
    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    auto frame = std::make_shared<FrameInfo>();
    frame->top_profile = {{Flat(-10, 10, 4.0f, {}, 0.005)}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    ImVec2 point;
    double width = 0.0;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        point = plot::PlotToPixels(3.0, 4.0);
        const plot::PlotLimits limits = plot::GetPlotLimits();
        width = limits.x_max - limits.x_min;
    });
    Grab(view);
    const double ratio = view.devicePixelRatioF();
    point = ImVec2(std::floor(point.x), point.y);
    // The mapped point is in device pixels while Qt places events in logical ones, hence the
    // division. The 3 pixels put the mouse below the profile, because the read-out takes a point
    // at or above it.
    const QPoint at(static_cast<int>(point.x / ratio), static_cast<int>(point.y / ratio) + 3);
    QWindow* surface = PageSurface();
    ASSERT_NE(surface, nullptr);
    // The surface is a native window of its own, so it is waited for separately; the page's
    // exposure was awaited in ShowPage.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(surface));

    QTest::mouseMove(surface, at);
    // From here the test asks for no frame itself. It lets the event loop run, so the tooltip
    // appears only if the input made the page draw.
    ASSERT_TRUE(Eventually([&] { return TooltipActive(view); }));
    EXPECT_TRUE(Eventually([&] {
        return ColourNear(Quorvane::testing::GrabWidget(&view), point, QColor(255, 255, 0), 2);
    })) << "the yellow read-out marker on the screen";

    const double before = width;
    QWheelEvent wheel(at, surface->mapToGlobal(at), QPoint(0, 0), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(surface, &wheel);
    // The step writes the axis width in each frame, so a new value means that a frame with a new
    // zoom was drawn. Either direction of zoom is accepted.
    ASSERT_TRUE(Eventually([&] { return std::fabs(width - before) > 0.1; }));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(surface, &leave);
    ASSERT_TRUE(Eventually([&] { return !TooltipActive(view); }));
}

// The mouse held still over the plot: a frame without a point under it takes
// the read-out's box away, and the next frame with one brings it back on the
// screen by itself, before any other input or frame.
TEST_F(Page, TheReadOutsBoxComesBackWithTheProfileUnderAStillMouse) {
    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    auto& hub = ui::UISignalsAndSlots::Instance();
    const auto frameAt = [](double from, double to) {
        auto frame = std::make_shared<FrameInfo>();
        frame->top_profile = {{Flat(from, to, 4.0f, {}, 0.005)}, "Top"};
        return frame;
    };
    emit hub.UpdateProfileData(frameAt(-10, 10));
    ImVec2 point;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) { point = plot::PlotToPixels(3.0, 4.0); });
    Grab(view);
    // The position is known, so the step is taken out again. The rest of the test depends on
    // frames the page draws by itself, and there the step has nothing to add.
    ProfilerProcess::SetProfileRectsStep(nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(std::floor(point.x), point.y + 3), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    // Active alone is not enough: ImGui keeps a tooltip hidden in the frame where it appears,
    // while it measures its size. The box is visible only after a further frame, which the page
    // has to draw without new input.
    const auto boxShown = [&] {
        ImGui::SetCurrentContext(view.GetImguiContext());
        const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        return tooltip != nullptr && tooltip->Active && !tooltip->Hidden;  // in the last frame drawn
    };
    ASSERT_TRUE(Eventually(boxShown));

    // The mouse rests at x = 3 and this profile runs from 6 to 9, so no point is within reach.
    emit hub.UpdateProfileData(frameAt(6, 9));  // nothing under the mouse
    ASSERT_TRUE(Eventually([&] { return !TooltipActive(view); }));
    emit hub.UpdateProfileData(frameAt(-10, 10));
    EXPECT_TRUE(Eventually(boxShown)) << "the box stays hidden until the mouse moves";
}

// The read-out of a profile sampled every 0.03 mm, coarser than a pixel
// column: a column shows it only where a point lies within 0.01 mm of the
// mouse x and the mouse is at or below the point; the crosshair, marker and
// tooltip go when the mouse leaves the page.
TEST_F(Page, ReadOutNeedsAPointWithinAHundredthAtOrAboveTheMouse) {
    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    auto frame = std::make_shared<FrameInfo>();
    // Kept in a variable of its own, because the distances below are measured against the very
    // points that were sent.
    const auto profile = Flat(-10, 10, 4.0f, {}, 0.03);
    frame->top_profile = {{profile}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    ImVec2 start, end, hitPixel;
    double unitsPerPixel = 0.0;
    double xAtZero = 0.0;
    bool hovered = false;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        start = plot::PlotToPixels(-2.0, 4.0);
        end = plot::PlotToPixels(2.0, 4.0);
        // The width of one pixel column in plot units; the difference cancels the plot's offset.
        // Together with the x of column 0 it turns any column into a mouse x without another
        // frame.
        unitsPerPixel = plot::PixelsToPlot(ImVec2(1, 0)).x - plot::PixelsToPlot(ImVec2(0, 0)).x;
        xAtZero = plot::PixelsToPlot(ImVec2(0, 0)).x;
        hovered = plot::IsPlotHovered();
    });
    Grab(view);
    ASSERT_GT(unitsPerPixel, 0.03) << "points closer than a pixel column";
    // Sends one move, draws exactly one frame and reports whether that frame had a tooltip. The
    // answer thus belongs to this position and not to an earlier one.
    const auto move = [&](float x, float y) {
        QMouseEvent event(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        view.grabFramebuffer();
        ImGui::SetCurrentContext(view.GetImguiContext());
        ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
        return tooltip != nullptr && tooltip->Active;  // in the frame just drawn
    };
    // Of the profile's points, the distance of the nearest to the mouse x of a column.
    const auto nearest = [&](float column) {
        // The same linear mapping the plot uses: with 0.05 units to a column and -20 at column 0,
        // column 400 is at x = 0.
        const double mx = xAtZero + column * unitsPerPixel;
        double best = 1e9;
        for (const float x : profile->x_values) {
            best = std::min(best, std::fabs(static_cast<double>(x) - mx));
        }
        return best;
    };
    int columns = 0;
    int found = 0;
    float hitColumn = -1.0f;
    // Begins on a whole column and goes on in whole columns, because moves are cut to whole
    // pixels. Each column is tried 20 pixels above the profile, where no read-out may come, and 20
    // pixels below it.
    for (float x = std::ceil(start.x); x < end.x; x += 1.0f, ++columns) {
        EXPECT_FALSE(move(x, start.y - 20)) << "the mouse above the profile at column " << x;
        const double distance = nearest(x);
        // Distances between 0.008 and 0.012 are left out, since float rounding of the points and
        // the mouse could fall on either side of the limit there.
        if (std::fabs(distance - 0.01) < 0.002) {
            continue;  // too near the reach's edge to tell
        }
        const bool shown = move(x, start.y + 20);
        EXPECT_EQ(shown, distance <= 0.01) << "column " << x << ", nearest point " << distance << " mm away";
        if (shown) {
            ++found;
            if (hitColumn < 0) {
                hitColumn = x;
            }
        }
    }
    // A reach of 0.01 to each side of points 0.03 apart covers two thirds of all positions. Some
    // columns must therefore show the read-out and some must not, and the checks ask for both.
    EXPECT_GT(columns, 40);
    EXPECT_GT(found, 0);
    EXPECT_LT(found, columns) << "points 0.03 mm apart leave columns without a read-out";
    ASSERT_GE(hitColumn, 0.0f);

    const float y = std::floor(start.y + 30);
    ASSERT_TRUE(move(hitColumn, y));
    EXPECT_TRUE(hovered);
    QImage image = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // A spot on the mouse's row but 60 pixels to the side, away from the marker at the profile.
    // Only the horizontal line of the crosshair is expected to brighten it above the black.
    const ImVec2 onCrosshair(hitColumn + 60, y);
    const auto grey = [&](const QImage& im) {
        return qGray(im.pixel(static_cast<int>(onCrosshair.x), static_cast<int>(onCrosshair.y))) > 60;
    };
    EXPECT_TRUE(grey(image)) << "the crosshair while the mouse is over the plot";
    hitPixel = ImVec2(hitColumn, start.y);
    EXPECT_TRUE(ColourNear(image, hitPixel, QColor(255, 255, 0), 2)) << "the read-out marker";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    // Takes the picture after the mouse has gone. The step runs in these frames as well, so the
    // hovered flag checked below is that of the last one.
    image = Grab(view);
    ImGui::SetCurrentContext(view.GetImguiContext());
    ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
    EXPECT_TRUE(tooltip == nullptr || !tooltip->Active) << "no tooltip once the mouse left";
    EXPECT_FALSE(hovered);
    EXPECT_FALSE(grey(image)) << "no crosshair once the mouse left";
    EXPECT_FALSE(ColourNear(image, hitPixel, QColor(255, 255, 0), 2)) << "no read-out marker";
    QDir().mkpath(QUORVANE_SCREENSHOT_DIR);
    image.save(QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/profile_readout_left.png");
    // The glyphs are in the GL texture: the font atlas keeps no pixel copies.
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    EXPECT_TRUE(atlas->IsBuilt());
    EXPECT_EQ(atlas->TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas->TexPixelsRGBA32, nullptr);
}

// Fills the page with two sources, a top profile, one of each of six tool primitives and the
// region rectangle, and saves the picture. The pixel checks cover only the tool's line and the
// rectangle's edge.
TEST_F(Page, ScreenshotOfProfileToolPrimitivesRectangleAndLegend) {
    ProfilerVisualView view;
    ShowPage(view, 1200, 800);
    auto frame = std::make_shared<FrameInfo>();
    auto step = std::make_shared<FrameInfo::ProfileDataInfo>();
    for (double x = -18; x <= 18; x += 0.02) {
        step->x_values.push_back(static_cast<float>(x));
        // A plateau at 4 between -6 and 6 with a gently waving floor around -2 on both sides,
        // which gives the tool's line and badge a shape to refer to.
        step->z_values.push_back(std::fabs(x) < 6 ? 4.0f : -2.0f + 0.3f * std::sin(static_cast<float>(x)));
    }
    frame->src_profiles.push_back({step, 0, 0, "Sensor-01"});
    frame->src_profiles.push_back({Flat(-16, 16, -8.0f, {0, 1, 2}), 1, 0, "Sensor-02"});
    frame->top_profile = {{Flat(-5, 5, 9.0f)}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);

    const std::string tool = "TOOL-1";
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(QString::fromStdString(tool), false);
    prim::PrimitiveObject primitives;
    // Gives each primitive the same target and the active tool's identifier, then adds it to the
    // one object that is sent. The list shares ownership, so the local pointers may go.
    const auto own = [&](std::shared_ptr<prim::Primitive> p) {
        p->SetTarget(1);
        p->SetTargetRunTimeGuid(tool);
        primitives.primitives.push_back(p);
        return p;
    };
    auto line = std::make_shared<prim::LinePrimitive>("line");
    // No colour is set here, so the yellow checked at the end is the primitive's default.
    line->start_point = {-6, 4.5};
    line->end_point = {6, 4.5};
    line->end_arrow_visible = line->start_arrow_visible = true;
    line->line_width = 2;
    own(line);
    auto circle = std::make_shared<prim::CirclePrimitive>("circle");
    circle->center = {-12, -2};
    circle->radius = 2.5;
    circle->color = {0, 0.8f, 1, 1};
    circle->line_width = 2;
    own(circle);
    auto polygon = std::make_shared<prim::ConvexPolygonPrimitive>("poly");
    polygon->points = {{8, -2}, {14, -2}, {14, 1}, {10, 1}, {10, 3}, {8, 3}};
    polygon->color = {1, 0.5f, 0, 0.6f};
    own(polygon);
    auto axis = std::make_shared<prim::XAxisPrimitive>("axis");
    axis->axis_value = 6;
    axis->line_width = 1;
    own(axis);
    auto badge = std::make_shared<prim::FloatValueTextWithChecked>("badge");
    badge->text_center_position = {6, 8};
    badge->float_value = 6.002;
    own(badge);
    auto marker = std::make_shared<prim::CircleMarkerPrimitive>("marker");
    marker->position = {-6, 4};
    marker->marker_size = 6;
    marker->fill_alpha = 1;
    own(marker);
    emit ui::UISignalsAndSlots::Instance().UpdateToolPrimitivs(primitives);
    emit ui::UISignalsAndSlots::Instance().ShowROIPrimitives(true);

    ImVec2 lineMid, roiEdge;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        lineMid = plot::PlotToPixels(0, 4.5);
        roiEdge = plot::PlotToPixels(-19.2, 6);
    });
    const QImage image = Grab(view);
    // QImage::save does not create folders, so the folder has to be made first for the checked
    // save to succeed.
    QDir().mkpath(QUORVANE_SCREENSHOT_DIR);
    const QString path = QStringLiteral(QUORVANE_SCREENSHOT_DIR) + "/profile_page.png";
    EXPECT_TRUE(image.save(path));
    EXPECT_TRUE(ColourNear(image, lineMid, QColor(255, 255, 0), 1)) << "the tool's yellow line";
    // A one-pixel anti-aliased outline: cyan, at partial strength.
    bool cyan = false;
    // The edge may fall between two pixel columns, so three are looked at. Cyan is told by little
    // red with green and blue nearly equal, since anti-aliasing lowers the strength but not the
    // hue.
    for (int dx = -1; dx <= 1; ++dx) {
        const QRgb c =
            image.pixel(static_cast<int>(std::lround(roiEdge.x)) + dx, static_cast<int>(roiEdge.y));
        cyan = cyan || (qRed(c) < 60 && qGreen(c) > 90 && std::abs(qGreen(c) - qBlue(c)) < 30);
    }
    EXPECT_TRUE(cyan) << "the ROI rectangle's outline";
    emit ui::UISignalsAndSlots::Instance().ShowROIPrimitives(false);
}

// The page, counting the frames it draws.
class CountingPage : public ProfilerVisualView {
public:
    int frames = 0;

protected:
    void DrawView(unsigned int framebuffer) override {
        // Counts each drawing, whatever asked for it: data, input, a resize or a grab. Tests that
        // count frames therefore avoid Grab while they do so.
        ++frames;
        ProfilerVisualView::DrawView(framebuffer);
    }
};

// Lets the event loop run for ms and returns the frames drawn meanwhile.
int FramesOver(CountingPage& view, int ms) {
    const int before = view.frames;
    QTest::qWait(ms);
    return view.frames - before;
}

// Watches the frame count in turn with nothing happening, one profile, a fast stream, mouse moves,
// a resize and a display switch. Each cause must bring a frame, and quiet must follow.
TEST_F(Page, ShownPageDrawsOnNewDataAndInputOnlyNeverInALoop) {
    CountingPage view;
    ShowPage(view, 600, 400);
    QTest::qWait(300);  // the first frames after showing
    // Up to two late frames are tolerated in a second. A page that redrew in a loop would show
    // dozens.
    EXPECT_LE(FramesOver(view, 1000), 2) << "no data and no input: the page stays still";

    auto frame = std::make_shared<FrameInfo>();
    frame->top_profile = {{Flat(-1, 1, 1.0f)}, "Top"};
    int before = view.frames;
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    ASSERT_TRUE(Eventually([&] { return view.frames > before; }));
    EXPECT_LE(FramesOver(view, 1000), 2) << "one profile: a frame, then still again";

    // 100 profiles a second: at most one frame each 40 ms, for the latest.
    QTimer feed;
    int fedFrames = 0;
    QObject::connect(&feed, &QTimer::timeout, [&fedFrames] {
        auto next = std::make_shared<FrameInfo>();
        // The height steps from 1.00 to 1.99 and starts again, so neighbouring frames always
        // differ. Equal ones would be taken without drawing and the stream would test nothing.
        next->top_profile = {{Flat(-1, 1, 1.0f + 0.01f * static_cast<float>(++fedFrames % 100))}, "Top"};
        emit ui::UISignalsAndSlots::Instance().UpdateProfileData(next);
    });
    feed.start(10);
    const int fed = FramesOver(view, 1000);
    feed.stop();
    EXPECT_GT(fed, 0);
    // The bound is the interval's share of a second plus two for the edges: with 40 ms that is 25
    // + 2 = 27 frames, against about 100 profiles sent.
    EXPECT_LE(fed, 1000 / VisualViewBase::kDataFrameMs + 2);

    // Lets a frame still due for the last profile be drawn, so that the frame awaited next comes
    // from the mouse.
    QTest::qWait(100);
    before = view.frames;
    QTest::mouseMove(&view, QPoint(100, 100));
    QTest::mouseMove(&view, QPoint(120, 110));
    ASSERT_TRUE(Eventually([&] { return view.frames > before; }));
    EXPECT_LE(FramesOver(view, 1000), 2);

    before = view.frames;
    view.resize(640, 420);
    ASSERT_TRUE(Eventually([&] { return view.frames > before; }));
    before = view.frames;
    emit ui::UISignalsAndSlots::Instance().ShowToolPrimitives(false);
    ASSERT_TRUE(Eventually([&] { return view.frames > before; }));
    emit ui::UISignalsAndSlots::Instance().ShowToolPrimitives(true);
}

// While the sensor stands still its batches send the last frame and its
// tool's primitives again (made afresh, each with a new identifier), each
// frame clearing the primitives first: the page takes them and draws nothing
// new. A frame or primitives that differ are drawn.
TEST_F(Page, DataSentAgainUnchangedDrawsNoFrame) {
    CountingPage view;
    ShowPage(view, 600, 400);
    auto& hub = ui::UISignalsAndSlots::Instance();
    const auto makeFrame = [](float z) {
        auto frame = std::make_shared<FrameInfo>();
        frame->src_profiles.push_back({Flat(-15, -2, z), 0, 0, "Sensor-A"});
        frame->top_profile = {{Flat(-1, 1, z)}, "Top"};
        return frame;
    };
    int made = 0;
    const auto makePrimitives = [&made](double x) {
        primitive::PrimitiveObject object;
        // Each call makes a new object with a new name. The page can thus see that nothing changed
        // only by comparing what the primitives look like, not their names or addresses.
        auto line = std::make_shared<primitive::LinePrimitive>("line-" + std::to_string(++made));
        line->start_point = {x, -5};
        line->end_point = {x + 2, 5};
        line->SetTarget(1);
        object.primitives.push_back(line);
        object.id = "TOOL";
        return object;
    };
    // The three signals go out in one turn of the event loop. Between the first and the last the
    // page has no tool primitives, and that passing state must not cause a frame of its own.
    const auto batch = [&](float z, double x) {
        emit hub.ClearToolPrimitives();
        emit hub.UpdateProfileData(makeFrame(z));
        emit hub.UpdateToolPrimitivs(makePrimitives(x));
    };
    batch(2.0f, 1.0);
    ASSERT_TRUE(
        Eventually([&] { return view.PlotFrame()["tool_primitives"].toInt() == 1 && view.frames > 0; }));
    QTest::qWait(300);
    const int taken = view.PlotFrame()["profile_frames"].toInt();

    int before = view.frames;
    for (int i = 0; i < 10; ++i) {
        batch(2.0f, 1.0);
        // Longer than the shortest time between two data frames, so each batch would have the
        // chance of a frame of its own and none is hidden by merging.
        QTest::qWait(60);
    }
    QTest::qWait(200);
    EXPECT_EQ(view.frames, before) << "the same frame and primitives ten times over";
    // The counter of frames taken goes up by ten while the count of frames drawn stands still. The
    // saving is therefore in the drawing, and no data was dropped.
    EXPECT_EQ(view.PlotFrame()["profile_frames"].toInt(), taken + 10) << "each is still taken";
    EXPECT_EQ(view.PlotFrame()["tool_primitives"].toInt(), 1);

    batch(3.0f, 1.0);
    ASSERT_TRUE(Eventually([&] { return view.frames > before; }));
    QTest::qWait(200);
    before = view.frames;
    // The profile is that of the batch before and only the line has moved, so the new frame has to
    // come from the change in the primitives alone.
    batch(3.0f, 4.0);  // other primitives on the same frame
    ASSERT_TRUE(Eventually([&] { return view.frames > before; }));
    QTest::qWait(200);
    before = view.frames;
    emit hub.ClearToolPrimitives();  // and none sent again
    ASSERT_TRUE(Eventually([&] { return view.frames > before; }));
    EXPECT_EQ(view.PlotFrame()["tool_primitives"].toInt(), 0);
}

// A batch brings a new profile and new figures for other widgets in one
// turn of the event loop. The page draws into a window of its own: its
// frames repaint nothing of the main window (on a software renderer each
// such repaint composes the whole window), and the widgets the batch changed
// repaint it once.
TEST_F(Page, ThePagesFramesRepaintNothingOfTheWindowAroundIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Plain new is right here: the layout hands both widgets to the window as their parent, and
    // the window deletes them when it goes out of scope.
    auto* view = new CountingPage();
    auto* figure = new QLabel("0");
    layout->addWidget(view, 1);
    layout->addWidget(figure);
    view->SetDisplayMode(1);
    window.resize(600, 450);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(Eventually([&] { return view->IsInitialized(); }));
    // Qt sends an UpdateRequest to a top-level widget when it is due to repaint, so counting these
    // events at the window counts its repaints.
    Quorvane::testing::EventCounter counter(&window, QEvent::UpdateRequest);
    for (int batch = 1; batch <= 4; ++batch) {
        SCOPED_TRACE(batch);
        const bool figureChanges = batch % 2 == 0;
        // The frames after showing, or after the last batch, are done first.
        Quorvane::testing::WaitUntilQuiet(&window, QEvent::UpdateRequest);
        // Reset only after the window has gone quiet; a repaint left over from the last batch
        // would otherwise be counted for this one.
        counter.count = 0;
        const int before = view->frames;
        // The timer delivers the profile and the label change from inside the event loop, in a
        // single turn. The heights run from 2 to 5, so each profile is new and has to be drawn.
        QTimer::singleShot(0, [&, batch, figureChanges] {
            auto frame = std::make_shared<FrameInfo>();
            frame->top_profile = {{Flat(-1, 1, 1.0f + static_cast<float>(batch))}, "Top"};
            emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
            if (figureChanges) {
                figure->setText(QString::number(batch));
            }
        });
        ASSERT_TRUE(Eventually([&] { return view->frames > before; }));
        QTest::qWait(200);
        // Exactly one frame for each batch, and the window repaints only for the label: once in
        // batches 2 and 4, not at all in 1 and 3.
        EXPECT_EQ(view->frames, before + 1);
        EXPECT_EQ(counter.count, figureChanges ? 1 : 0) << "window repaints for the page's frame";
    }
}

// The view is not shown here, so it has no surface. The slots still have to sort data by the
// current mode and keep it, and the checks read what the two processes hold.
TEST_F(Page, DataForTheModeNotShownIsDroppedAndSlotsWaitForTheSurface) {
    ProfilerVisualView view;
    EXPECT_FALSE(view.IsInitialized());
    EXPECT_EQ(view.GetViewSize(), std::make_pair(800, 600));
    view.SetDisplayMode(2);
    auto frame = std::make_shared<FrameInfo>();
    frame->top_profile = {{Flat(-1, 1, 1.0f)}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    EXPECT_EQ(view.GetProfileProcess()->GetFrameData(), nullptr);
    view.SetDisplayMode(1);
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    EXPECT_EQ(view.GetProfileProcess()->GetFrameData(), frame);
    view.SetDisplayMode(2);
    EXPECT_EQ(view.GetProfileProcess()->GetFrameData(), frame) << "kept for the way back";

    // A camera image reaches the image process in mode 2 only.
    command::ImageBufferObject image;
    image.width = 4;
    image.height = 2;
    image.bytes_per_pixel = 1;
    // Eight bytes for 4 by 2 pixels of one byte each; the size has to match the three fields
    // above.
    image.image_bytes = std::make_shared<std::vector<std::uint8_t>>(8, 100);
    // The two refusing modes come first, while the image process is still empty. Once an image has
    // been taken in, an empty buffer could no longer show a refusal.
    for (const std::uint8_t mode : {0, 1}) {
        view.SetDisplayMode(mode);
        emit ui::UISignalsAndSlots::Instance().UpdateScanImage(image);
        EXPECT_EQ(view.GetImageProcess()->GetImage().image_bytes, nullptr) << int(mode);
    }
    view.SetDisplayMode(2);
    emit ui::UISignalsAndSlots::Instance().UpdateScanImage(image);
    // Compares pointers, so it also shows that the pixel buffer is shared with the sender and not
    // copied.
    EXPECT_EQ(view.GetImageProcess()->GetImage().image_bytes, image.image_bytes);
}

// A page with the project image of the desktop's project contract.
class PageWithProject : public ::testing::Test {
protected:
    // Loads a complete project and then files three models of its own in the parameter map, so
    // that a test knows the area and the alignment exactly and can change them through the
    // members.
    void SetUp() override {
        ui::UISignalsAndSlots::StartUp();
        FrontendProject::StartUp();
        Json::Value project;
        std::string error;
        setting::ReadSettingsFile(std::string(QUORVANE_MODEL_CONTRACT_DIR) + "/project_image.json", project,
                                  error);
        // The message holds the text from reading the file: a file that could not be read leaves
        // nothing to convert and shows up at this check.
        ASSERT_TRUE(FrontendProject::Instance().ConvertFromJsonValue(project)) << error;
        ASSERT_TRUE(FrontendProject::Instance().GetCurrentJob());
        auto& models = scan::ScanParameterManager::Instance().job_models;
        alignment_ = std::make_shared<scan::AlignmentParameterModel>("4A0014C8-EBF4-467C-9829-D57D6CE5940B");
        models[alignment_->GetGuid()] = alignment_;
        area_ = std::make_shared<scan::MeasurementAreaModel>("E5B17B17-BDC5-43BC-993E-B910997AAB30");
        // Four points as x and z pairs in the order lower left, lower right, upper left, upper
        // right. Here they span 20 in x and 10 in z.
        area_->corners = {-10, -5, 10, -5, -10, 5, 10, 5};
        models[area_->GetGuid()] = area_;
        auto main = std::make_shared<scan::MainMeasurementAreaModel>("164A1E5B-F4B2-4376-A6B7-36082C8E4B08");
        main->corners = area_->corners;
        models[main->GetGuid()] = main;
    }
    void TearDown() override {
        ProfilerProcess::SetProfileRectsStep(nullptr);
        FrontendProject::ShutDown();
        ui::UISignalsAndSlots::ShutDown();
    }
    // The page shown with a flat top profile at height 0.
    static std::shared_ptr<FrameInfo> ShowWithFlatFrame(ProfilerVisualView& view) {
        // Returns the frame it sent, so a test can send the same one again. The profile is short
        // and lies at height 0, clear of the area's top edge at 5 and bottom edge at -5.
        ShowPage(view, 900, 700);
        auto frame = std::make_shared<FrameInfo>();
        frame->top_profile = {{Flat(-1, 1, 0.0f)}, "Top"};
        emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
        return frame;
    }
    InFontFolder fonts_;
    std::shared_ptr<scan::AlignmentParameterModel> alignment_;
    std::shared_ptr<scan::MeasurementAreaModel> area_;
};

// Follows the area from the model to the picture: its colour tells the alignment and its corners
// set the axis limits. Corners in the wrong order must leave the limits as they were.
TEST_F(PageWithProject, MeasurementAreaIsGreenWhenAlignedRedWhenNot) {
    ProfilerVisualView view;
    ShowWithFlatFrame(view);
    ImVec2 edge;
    plot::PlotLimits limits;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        // The middle of the area's upper edge, where neither the profile nor a corner is near.
        edge = plot::PlotToPixels(0, 5);
        limits = plot::GetPlotLimits();
    });
    struct Case {
        bool aligned;
        QColor colour;
    };
    for (const Case& c : {Case{true, QColor(0, 255, 0)}, Case{false, QColor(255, 0, 0)}}) {
        // Only the model is changed and no signal is sent, so the colour is expected to be read
        // from the model when a frame is drawn.
        alignment_->aligned = c.aligned;
        const QImage image = Grab(view);
        EXPECT_TRUE(ColourNear(image, edge, c.colour, 1, 60)) << c.aligned;
        // The area from x -10 to 10 and z from -5, the z span as wide as the x span (equal aspect widens x).
        EXPECT_NEAR(limits.x_min + limits.x_max, 0.0, 1e-3);
        EXPECT_LE(limits.x_min, -10.0 + 1e-3);
        EXPECT_NEAR(limits.y_min, -5.0, 1e-3);
        EXPECT_NEAR(limits.y_max, 15.0, 1e-3);
        EXPECT_TRUE(ProfilerProcess::GetMeasurementAreaRecord().valid);
    }
    // An area that is no area keeps the last limits.
    const plot::PlotLimits before = limits;
    // Left and right are swapped, so the width would be -20. The record is marked invalid and the
    // limits stay.
    area_->corners = {10, -5, -10, -5, 10, 5, -10, 5};
    view.SetDisplayMode(1);  // asks for the limits again
    Grab(view);
    EXPECT_NEAR(limits.y_min, before.y_min, 1e-3);
    EXPECT_NEAR(limits.x_min, before.x_min, 1e-3);
    EXPECT_FALSE(ProfilerProcess::GetMeasurementAreaRecord().valid);
}

// Frames with the same area keep the user's zoom; a reset snaps the plot back to the area.
TEST_F(PageWithProject, FramesKeepTheUsersZoomAndAResetSnapsBackToTheArea) {
    ProfilerVisualView view;
    const auto frame = ShowWithFlatFrame(view);
    plot::PlotLimits limits;
    ImVec2 centre;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        limits = plot::GetPlotLimits();
        centre = plot::PlotToPixels(0, 0);
    });
    Grab(view);
    const plot::PlotLimits area = limits;
    ASSERT_NEAR(area.y_min, -5.0, 1e-3);

    const double ratio = view.devicePixelRatioF();
    const QPointF at(centre.x / ratio, centre.y / ratio);
    // Two notches at the centre of the plot. The pointer has to be over the plot for the wheel to
    // count as a zoom.
    QWheelEvent wheel(at, at, QPoint(0, 0), QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(&view, &wheel);
    Grab(view);
    const plot::PlotLimits zoomed = limits;
    ASSERT_GT(std::fabs((zoomed.x_max - zoomed.x_min) - (area.x_max - area.x_min)), 0.1) << "the wheel zooms";

    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    Grab(view);
    // Held to 1e-6, tighter than the comparisons with the area, because here nothing may have been
    // set again: the limits must simply be untouched.
    EXPECT_NEAR(limits.x_min, zoomed.x_min, 1e-6) << "a frame of the same area keeps the zoom";
    EXPECT_NEAR(limits.x_max, zoomed.x_max, 1e-6);
    EXPECT_NEAR(limits.y_min, zoomed.y_min, 1e-6);

    emit ui::UISignalsAndSlots::Instance().Reset3DView();
    Grab(view);
    EXPECT_NEAR(limits.x_min, area.x_min, 1e-3) << "the reset snaps back";
    EXPECT_NEAR(limits.x_max, area.x_max, 1e-3);
    EXPECT_NEAR(limits.y_min, area.y_min, 1e-3);
    EXPECT_NEAR(limits.y_max, area.y_max, 1e-3);
}

// The primitive manipulator's rectangle of the active tool (the hub names
// it) is drawn in the plot as its 1-pixel outline where the tool has it.
TEST_F(PageWithProject, TheActiveToolsRegionIsDrawnWhereItsToolHasIt) {
    // The manipulator is started after the fixture has loaded the project, because the regions it
    // rebuilds belong to that project's tools.
    PrimitiveManipulator::StartUp();
    PrimitiveManipulator& manipulator = PrimitiveManipulator::Instance();
    manipulator.RebuildInteractivePrimitives();
    // The first region of positive size among the contract's tools.
    RectEntityCompoent region;
    // Slots 0 and 1 hold the region's centre in x and z, slots 2 and 3 its width and height. The
    // empty owner means none has been picked yet, so the loop keeps the first fit although it runs
    // to the end.
    for (const auto& [id, rect] : manipulator.GetEntitySystem()->Rects()) {
        if (region.owner.empty() && rect.parameter_slots[2].value > 0.0 &&
            rect.parameter_slots[3].value > 0.0) {
            region = rect;
        }
    }
    ASSERT_FALSE(region.owner.empty()) << "the contract's job has a region";
    const double centreX = region.parameter_slots[0].value;
    const double centreZ = region.parameter_slots[1].value;
    const double width = region.parameter_slots[2].value;
    const double height = region.parameter_slots[3].value;
    ASSERT_GT(width, 0.0);
    // Twice the longer side in each direction from the centre: a region of 10 by 4 gets an area 40
    // wide and 40 high, so region and handles lie well inside.
    ASSERT_GT(height, 0.0);
    // A measurement area around the region, so that the plot shows it whole.
    const double margin = 2.0 * std::max(width, height);
    const auto x0 = static_cast<float>(centreX - margin), x1 = static_cast<float>(centreX + margin);
    const auto z0 = static_cast<float>(centreZ - margin), z1 = static_cast<float>(centreZ + margin);
    area_->corners = {x0, z0, x1, z0, x0, z1, x1, z1};

    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(QString::fromStdString(region.owner),
                                                                       true);
    EXPECT_EQ(manipulator.GetActiveToolRuntimeGuid(), region.owner);
    auto frame = std::make_shared<FrameInfo>();
    // The profile is a short stretch at the area's left border, which keeps it out of the way of
    // the region's outline.
    frame->top_profile = {{Flat(centreX - margin, centreX - margin + 0.5, static_cast<float>(centreZ))},
                          "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    // Points on the left edge and inside, away from the drag handles at the
    // corners and the sides' middles.
    ImVec2 leftEdge, inside;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        // A quarter of the height above the centre is halfway between the side's middle and its
        // corner, so both handles there are as far away as they can be.
        leftEdge = plot::PlotToPixels(centreX - 0.5 * width, centreZ + 0.25 * height);
        inside = plot::PlotToPixels(centreX + 0.25 * width, centreZ + 0.25 * height);
    });
    Grab(view);
    const QImage image = Grab(view);
    // The 1-pixel line may fall between two pixel columns: half its colour in each.
    const auto inColour = [&](ImVec2 p, int radius) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const QColor c = image.pixelColor(static_cast<int>(std::lround(p.x)) + dx,
                                                  static_cast<int>(std::lround(p.y)) + dy);
                // Each channel of the region's colour is taken as on or off. In the picture 90 is
                // the dividing line, because a line shared by two columns has only about 127 of
                // 255 in each. A region without any channel on would look like the background and
                // never matches.
                const bool red = region.colour[0] > 0.5f, green = region.colour[1] > 0.5f,
                           blue = region.colour[2] > 0.5f;
                if ((c.red() > 90) == red && (c.green() > 90) == green && (c.blue() > 90) == blue &&
                    (red || green || blue)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(inColour(leftEdge, 1)) << "the outline on the region's left edge";
    EXPECT_FALSE(inColour(inside, 0)) << "an outline, not filled, while no handle is held";
    PrimitiveManipulator::ShutDown();
}

// A press on a region's centre handle followed by a move before the next
// frame (a quick drag) takes the handle along; the plot does not pan.
TEST_F(PageWithProject, AQuickPressAndDragOnARegionHandleMovesTheHandleNotThePlot) {
    PrimitiveManipulator::StartUp();
    PrimitiveManipulator& manipulator = PrimitiveManipulator::Instance();
    manipulator.RebuildInteractivePrimitives();
    std::size_t index = 0;
    const auto& rects = manipulator.GetEntitySystem()->Rects();
    while (index < rects.size() && !(rects[index].second.parameter_slots[2].value > 0.0 &&
                                     rects[index].second.parameter_slots[3].value > 0.0)) {
        ++index;
    }
    // The index equals the size when no region fits, so this check has to come before the first
    // access.
    ASSERT_LT(index, rects.size()) << "the contract's job has a region";
    // Reads the entry afresh on each call instead of keeping a copy, since the drag changes it and
    // the test compares the position before and after.
    const auto region = [&]() -> const RectEntityCompoent& { return rects[index].second; };
    const double centreX = region().parameter_slots[0].value;
    const double centreZ = region().parameter_slots[1].value;
    const double margin =
        2.0 * std::max(region().parameter_slots[2].value, region().parameter_slots[3].value);
    const auto x0 = static_cast<float>(centreX - margin), x1 = static_cast<float>(centreX + margin);
    const auto z0 = static_cast<float>(centreZ - margin), z1 = static_cast<float>(centreZ + margin);
    area_->corners = {x0, z0, x1, z0, x0, z1, x1, z1};

    ProfilerVisualView view;
    ShowPage(view, 900, 700);
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(QString::fromStdString(region().owner),
                                                                       true);
    auto frame = std::make_shared<FrameInfo>();
    frame->top_profile = {{Flat(centreX - margin, centreX + margin, static_cast<float>(centreZ))}, "Top"};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frame);
    ImVec2 centre;
    plot::PlotLimits limits;
    double unitsPerPixel = 0.0;
    ProfilerProcess::SetProfileRectsStep([&](const ProfileAnchor&) {
        limits = plot::GetPlotLimits();
        // Uses the position at which the region is shown, which is what the drag moves, so the
        // handle is found where it was drawn.
        centre = plot::PlotToPixels(region().shown_x, region().shown_z);
        unitsPerPixel = plot::PixelsToPlot(ImVec2(1, 0)).x - plot::PixelsToPlot(ImVec2(0, 0)).x;
    });
    Grab(view);
    const plot::PlotLimits before = limits;
    const double shownBefore = region().shown_x;
    const ImVec2 grab(std::floor(centre.x), std::floor(centre.y));
    const auto mouse = [&](QEvent::Type type, float dx, Qt::MouseButtons buttons) {
        // Qt names no single button for a move; the held ones are in the last argument. The offset
        // is counted from the place of the press, so 30 and then 40 mean 40 pixels in all.
        QMouseEvent event(type, QPointF(grab.x + dx, grab.y),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    // No frame between the press and the first move.
    mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    mouse(QEvent::MouseMove, 30, Qt::LeftButton);
    view.grabFramebuffer();
    mouse(QEvent::MouseMove, 40, Qt::LeftButton);
    view.grabFramebuffer();
    view.grabFramebuffer();
    // The 40 pixels are turned into plot units. Two pixels are allowed for the floored press
    // position and the rounding to whole pixels.
    EXPECT_NEAR(region().shown_x - shownBefore, 40 * unitsPerPixel, 2 * unitsPerPixel)
        << "the handle follows";
    // A pan would have moved the lower limit by 40 columns' worth, so a tolerance of 1e-9 leaves
    // no doubt which of the two took the drag.
    EXPECT_NEAR(limits.x_min, before.x_min, 1e-9) << "the plot did not pan";
    EXPECT_NEAR(limits.y_min, before.y_min, 1e-9);
    // The button is let go at the place last reached and one more frame is drawn, so the drag has
    // ended before the manipulator is shut down.
    mouse(QEvent::MouseButtonRelease, 40, Qt::NoButton);
    view.grabFramebuffer();
    PrimitiveManipulator::ShutDown();
}

}  // namespace
