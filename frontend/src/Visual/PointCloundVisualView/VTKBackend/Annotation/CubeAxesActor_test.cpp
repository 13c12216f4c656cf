/*
 * Checks the measuring frame on two levels: the static number functions are called with plain
 * values, and whole actors are drawn in a shown view and read back through their axes, built
 * titles, built labels and grabbed pixels. Tick values, axis ends, titles and label texts are
 * written by the build that runs within a render, so a changed setting is checked after the next
 * render. Checks that differ only in their numbers are tables of small structs walked by a loop.
 * Expected positions are worked out from the bounds and the camera, so they do not lean on the
 * code being checked.
 */
#include "CubeAxesActor.h"
#include "Visual/PointCloundVisualView/VTKBackend/VTKBackendTestSupport.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <vtkAxisActor.h>
#include <vtkAxisFollower.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkOutputWindow.h>
#include <vtkProp3DAxisFollower.h>
#include <vtkStringArray.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Quorvane::visual {
namespace {

using namespace std::chrono_literals;
using testing::ShownView;

// One range along X and what the build must make of it. The bounds are set to the same numbers as
// the range, so the world step and the range step are equal in every case.
struct RangeCase {
    double lo, hi;
    const char* units;
    const char* title;
    const char* format;
    double majorStep, majorStart;
    std::vector<std::string> labels;
};

// The cases cover no power of ten (0 to 10), a positive one (0 to 3000 gives 10^3), a negative one
// (0 to 0.02 gives 10^-3) and a range across zero. In the last, the step is 0.2 and the first
// multiple of it inside -0.5 to 0.5 is -0.4, so the first label does not stand at the axis end.
TEST(CubeAxesActor, TicksTitlesAndLabelsFollowTheRange) {
    const RangeCase cases[] = {
        {0, 10, "mm", "X-Axis (mm)", "%.0f", 2, 0, {"0", "2", "4", "6", "8", "10"}},
        {0,
         3000,
         "mm",
         "X-Axis (x10^3 mm)",
         "%.1f",
         500,
         0,
         {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"}},
        {0, 0.02, "mm", "X-Axis (x10^-3 mm)", "%.0f", 0.005, 0, {"0", "5", "10", "15", "20"}},
        {-0.5, 0.5, "", "X-Axis", "%.1f", 0.2, -0.4, {"-0.4", "-0.2", "0.0", "0.2", "0.4"}},
    };
    // One view serves all the cases, so each turn of the loop must take its actor out again; one
    // left behind would be drawn with the next case and counted when the camera is reset.
    ShownView view(400, 300);
    for (const RangeCase& c : cases) {
        vtkNew<CubeAxesActor> axes;
        axes->SetCamera(view.Renderer()->GetActiveCamera());
        axes->SetXUnits(c.units);
        axes->SetBounds(c.lo, c.hi, 0, 1, 0, 1);
        view.Renderer()->AddActor(axes);
        // The actor has to be in the renderer before this call, since the camera is framed on the
        // bounds of the props it holds.
        view.Renderer()->ResetCamera();
        ASSERT_TRUE(view.RenderAndWait());
        EXPECT_EQ(axes->GetBuiltTitle(0), c.title) << c.hi;
        // The build replaces the label format with one that has the decimals the range needs, so
        // this reads back a derived value, not one that was set.
        EXPECT_STREQ(axes->GetXLabelFormat(), c.format) << c.hi;
        vtkAxisActor* axis = axes->GetAxis(0);
        // The tolerance scales with the range's high end: a fixed 1e-9 would be loose for a step
        // of 0.005 and needlessly tight for one of 500.
        EXPECT_NEAR(axis->GetDeltaRangeMajor(), c.majorStep, 1e-9 * c.hi) << c.hi;
        EXPECT_NEAR(axis->GetMajorRangeStart(), c.majorStart, 1e-9 * std::fabs(c.hi)) << c.hi;
        const int exponent = CubeAxesActor::LabelExponent(c.lo, c.hi);
        vtkAxisActor* x = axes->GetAxis(0);
        const double length = c.hi - c.lo;
        // Rebuilds the texts from what the drawn axis holds, which ties the static function to the
        // values the build handed over. For 0 to 0.02 the step of 0.005 divided by 10^-3 gives 5,
        // hence "0", "5", "10". Labels are scaled only when the exponent is not zero.
        EXPECT_EQ(
            CubeAxesActor::LabelTexts(x->GetMajorRangeStart(), x->GetRange()[0], x->GetRange()[1], length,
                                      x->GetDeltaMajor(0), axes->GetXLabelFormat(), exponent, exponent != 0),
            c.labels)
            << c.hi;
        view.Renderer()->RemoveActor(axes);
    }
}

// Titles that carry units are drawn at twice the scale of the same title
// text without them.
TEST(CubeAxesActor, ATitleWithUnitsIsScaledTwiceAsLarge) {
    ShownView view(400, 300);
    // Draws one title and returns its scale. The lambda returns a value, so it can use only the
    // EXPECT macros; the ASSERT ones need a function returning void.
    const auto titleScale = [&view](const char* title, const char* units) {
        vtkNew<CubeAxesActor> axes;
        axes->SetCamera(view.Renderer()->GetActiveCamera());
        axes->SetXTitle(title);
        axes->SetXUnits(units);
        axes->SetBounds(0, 10, 0, 5, 0, 2);
        view.Renderer()->AddActor(axes);
        view.Renderer()->ResetCamera();
        EXPECT_TRUE(view.RenderAndWait());
        // Both calls must end up with this same text, otherwise the two scales would differ by the
        // text's length as well as by the units.
        EXPECT_EQ(axes->GetBuiltTitle(0), "X-Axis (mm)");
        const double scale = axes->GetAxis(0)->GetTitleProp3D()->GetScale()[0];
        view.Renderer()->RemoveActor(axes);
        return scale;
    };
    const double plain = titleScale("X-Axis (mm)", nullptr);
    const double withUnits = titleScale("X-Axis", "mm");
    // Guards the division below: a title that was never scaled would make the ratio meaningless.
    ASSERT_GT(plain, 0.0);
    EXPECT_NEAR(withUnits / plain, 2.0, 1e-9);
}

// The 3-D view turns the level of detail off after making the actor: the
// titles must not be culled by the values they were made with.
TEST(CubeAxesActor, LevelOfDetailSetLaterReachesTitlesAndLabels) {
    ShownView view(400, 300);
    vtkNew<CubeAxesActor> axes;
    axes->SetCamera(view.Renderer()->GetActiveCamera());
    axes->SetBounds(0, 10, 0, 5, 0, 2);
    axes->SetEnableDistanceLOD(0);
    axes->SetEnableViewAngleLOD(0);
    // This differs from the default of 0.2, so finding 0.5 on the titles shows that the value was
    // passed on and is not just the same default on both sides.
    axes->SetViewAngleLODThreshold(0.5);
    view.Renderer()->AddActor(axes);
    view.Renderer()->ResetCamera();
    ASSERT_TRUE(view.RenderAndWait());
    for (int i = 0; i < 3; ++i) {
        vtkAxisActor* axis = axes->GetAxis(i);
        EXPECT_EQ(axis->GetTitleActor()->GetEnableDistanceLOD(), 0) << i;
        EXPECT_EQ(axis->GetTitleActor()->GetEnableViewAngleLOD(), 0) << i;
        EXPECT_EQ(axis->GetTitleActor()->GetViewAngleLODThreshold(), 0.5) << i;
        // Label 0 is read next, so an axis without labels has to stop the test here.
        ASSERT_GT(axis->GetNumberOfLabelsBuilt(), 0) << i;
        EXPECT_EQ(axis->GetLabelActors()[0]->GetEnableViewAngleLOD(), 0) << i;
    }
}

// Works on the static functions alone, without an actor or a view. A width of 35.6 gives a major
// step of 5; the first multiple of 5 from 12.3 up is 15, and the first multiple of the minor step
// 0.5 is 12.5, so minor ticks begin before the first major one.
TEST(CubeAxesActor, TickSpacingAndDigits) {
    const CubeAxesActor::Ticks ticks = CubeAxesActor::ComputeTicks(12.3, 47.9);
    EXPECT_NEAR(ticks.majorStep, 5.0, 1e-12);
    EXPECT_NEAR(ticks.majorStart, 15.0, 1e-12);
    EXPECT_NEAR(ticks.minorStep, 0.5, 1e-12);
    EXPECT_NEAR(ticks.minorStart, 12.5, 1e-12);
    // The width of the range decides the decimals; no logarithm of a width that is not positive.
    EXPECT_EQ(CubeAxesActor::Digits(0, 10), 0);
    // Narrower ranges need more decimals, but the count stops at 5: a width of 1e-9 would
    // otherwise ask for far more. Equal, reversed and infinite ends give 0.
    EXPECT_EQ(CubeAxesActor::Digits(0, 0.09), 3);
    EXPECT_EQ(CubeAxesActor::Digits(0, 1e-9), 5);
    EXPECT_EQ(CubeAxesActor::Digits(1, 1), 0);
    EXPECT_EQ(CubeAxesActor::Digits(2, 1), 0);
    EXPECT_EQ(CubeAxesActor::Digits(0, INFINITY), 0);
    // The exponent is a multiple of 3 rounded down: 3000 is 3 x 10^3, and 0.02 is 20 x 10^-3, not
    // 2 x 10^-2. An empty range factors nothing out.
    EXPECT_EQ(CubeAxesActor::LabelExponent(0, 3000), 3);
    EXPECT_EQ(CubeAxesActor::LabelExponent(0, 0.02), -3);
    EXPECT_EQ(CubeAxesActor::LabelExponent(5, 5), 0);
    // Near-zero values never print with a minus sign.
    EXPECT_EQ(CubeAxesActor::LabelTexts(-1e-9, -1.0, 1.0, 2.0, 1.0, "%.2f", 0, false),
              (std::vector<std::string>{"0.00", "1.00"}));
    // Reversed or empty spans give no labels rather than a negative count.
    EXPECT_TRUE(CubeAxesActor::LabelTexts(5.0, 0.0, 1.0, 1.0, 0.1, "%.1f", 0, false).empty());
    // A world step of zero would divide the axis length by zero when the labels are counted.
    EXPECT_TRUE(CubeAxesActor::LabelTexts(0.0, 0.0, 1.0, 1.0, 0.0, "%.1f", 0, false).empty());
    // Here the step is fine but the range has no width, so a position along the axis cannot be
    // turned into a value.
    EXPECT_TRUE(CubeAxesActor::LabelTexts(0.0, 1.0, 1.0, 1.0, 0.5, "%.1f", 0, false).empty());
    // Ten million labels along one axis are none worth drawing; half a million still are.
    EXPECT_TRUE(CubeAxesActor::LabelTexts(0.0, 0.0, 1.0, 1.0, 1e-7, "%.1f", 0, false).empty());
    // The axis of length 1 holds 500000 steps of 2e-6, and both ends carry a label, hence the
    // extra one.
    EXPECT_EQ(CubeAxesActor::LabelTexts(0.0, 0.0, 1.0, 1.0, 2e-6, "%.1f", 0, false).size(), 500001u);
}

TEST(CubeAxesActor, BoundsAreCheckedAndClampsHold) {
    vtkNew<CubeAxesActor> axes;
    // The warning switch is global to the process, so it is turned off just around the call that
    // is meant to complain and turned on again at once.
    vtkOutputWindow::SetGlobalWarningDisplay(0);
    axes->SetBounds(0, NAN, 0, 1, 0, 1);
    vtkOutputWindow::SetGlobalWarningDisplay(1);
    // One value that is not finite refuses the whole call: the five good numbers are dropped too
    // and the default box stays.
    EXPECT_EQ(std::vector<double>(axes->GetBounds(), axes->GetBounds() + 6),
              (std::vector<double>{-1, 1, -1, 1, -1, 1}));
    // The X and Z pairs are reversed and come back swapped, each on its own; the Y pair is in
    // order and stays as given.
    axes->SetBounds(5, 1, 0, 2, 3, -3);
    EXPECT_EQ(std::vector<double>(axes->GetBounds(), axes->GetBounds() + 6),
              (std::vector<double>{1, 5, 0, 2, -3, 3}));
    axes->SetBounds(-1, 1, -1, 1, -1, 1);
    double rendered[6];
    // The longest side is 2, so each face moves out by 2, from -1 to -3 and from 1 to 3.
    axes->GetRenderedBounds(rendered);
    EXPECT_EQ(std::vector<double>(rendered, rendered + 6), (std::vector<double>{-3, 3, -3, 3, -3, 3}));
    // Values outside the range are moved to the nearest limit, not refused: 7 becomes 4 and -1
    // becomes 0.
    axes->SetFlyMode(7);
    EXPECT_EQ(axes->GetFlyMode(), 4);
    axes->SetFlyMode(-1);
    EXPECT_EQ(axes->GetFlyMode(), 0);
    axes->SetInertia(0);
    EXPECT_EQ(axes->GetInertia(), 1);
    axes->SetDistanceLODThreshold(1.5);
    EXPECT_EQ(axes->GetDistanceLODThreshold(), 1.0);
    EXPECT_EQ(axes->GetTextProperty(3), nullptr);
    EXPECT_NE(axes->GetTextProperty(2), nullptr);
}

// Compares drawn pixels with the camera's own projection. Each axis line gets a pure colour of its
// own, so a line drawn along the wrong edge is found as a missing colour at the sample points.
TEST(CubeAxesActor, AxisLinesLieWhereTheCameraProjectsTheBoxEdges) {
    ShownView view(600, 450);
    vtkNew<CubeAxesActor> axes;
    axes->SetCamera(view.Renderer()->GetActiveCamera());
    axes->SetBounds(0, 10, 0, 8, 0, 6);
    axes->GetXAxesLinesProperty()->SetColor(1, 0, 0);
    axes->GetYAxesLinesProperty()->SetColor(0, 1, 0);
    axes->GetZAxesLinesProperty()->SetColor(0, 0, 1);
    axes->DrawXGridlinesOn();
    axes->SetGridLineLocation(2);
    // Grey is about 127 away from each of the pure axis colours in every channel, which keeps a
    // grid line beside a sample point from being taken for the axis line.
    axes->GetXAxesGridlinesProperty()->SetColor(0.5, 0.5, 0.5);
    axes->GetYAxesGridlinesProperty()->SetColor(0.5, 0.5, 0.5);
    axes->GetZAxesGridlinesProperty()->SetColor(0.5, 0.5, 0.5);
    view.Renderer()->SetBackground(0, 0, 0);
    view.Renderer()->AddActor(axes);
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    camera->SetFocalPoint(5, 4, 3);
    camera->SetPosition(30, 25, 35);
    camera->SetViewUp(0, 1, 0);
    view.Renderer()->ResetCameraClippingRange();
    ASSERT_TRUE(view.RenderAndWait());
    ASSERT_TRUE(view.RenderAndWait());
    // The condition never holds, so this is a plain pause of 300 ms between the render and the
    // grab of the widget.
    Quorvane::testing::WaitFor([] { return false; }, 300ms);
    const QImage image = Quorvane::testing::GrabWidget(&view.Widget());
    Quorvane::testing::SaveScreenshot(&view.Widget(), "cube_axes");

    // A world point on an axis line and the colour expected there. The samples lie at a quarter
    // and three quarters of each edge, such as 2.5 and 7.5 on the edge of length 10.
    struct Edge {
        double x, y, z;
        QColor colour;
    };
    // Points along the three edges through the minimum corner.
    const Edge edges[] = {{2.5, 0, 0, Qt::red}, {7.5, 0, 0, Qt::red},  {0, 2, 0, Qt::green},
                          {0, 6, 0, Qt::green}, {0, 0, 1.5, Qt::blue}, {0, 0, 4.5, Qt::blue}};
    for (const Edge& edge : edges) {
        // The renderer takes a homogeneous point, so the fourth value must be 1 for a position.
        // The display point is in the render window's pixels and has to be turned into a widget
        // position before the image is read.
        view.Renderer()->SetWorldPoint(edge.x, edge.y, edge.z, 1.0);
        view.Renderer()->WorldToDisplay();
        const double* display = view.Renderer()->GetDisplayPoint();
        const QPoint at = view.ToQt(display[0], display[1]);
        bool found = false;
        // A line is thin and its projection is rounded to whole pixels, so a square of 7 by 7
        // pixels around the point is searched; both loops end at the first match.
        for (int dy = -3; dy <= 3 && !found; ++dy) {
            for (int dx = -3; dx <= 3 && !found; ++dx) {
                found = Quorvane::testing::ColourNear(Quorvane::testing::ColourAt(image, at + QPoint(dx, dy)),
                                                      edge.colour, 90);
            }
        }
        EXPECT_TRUE(found) << edge.x << "," << edge.y << "," << edge.z << " at " << at.x() << "," << at.y();
    }
    // Titles are built with their texts.
    EXPECT_EQ(axes->GetBuiltTitle(1), "Y-Axis");
    EXPECT_TRUE(axes->HasRenderedSomething());

    // Away from "all", one grid flag lights the grid lines of every axis;
    // with "all" each axis follows its own flag.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(axes->GetAxis(i)->GetDrawGridlines(), 1) << "axis " << i;
    }
    // Only the X flag is on, so location 0 must leave Y and Z without grid lines. The change takes
    // effect at the next render, not in the setter.
    axes->SetGridLineLocation(0);
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_EQ(axes->GetAxis(0)->GetDrawGridlines(), 1);
    EXPECT_EQ(axes->GetAxis(1)->GetDrawGridlines(), 0);
    EXPECT_EQ(axes->GetAxis(2)->GetDrawGridlines(), 0);
}

// The labels are first built in a view along Z, where that axis has hardly any direction on the
// screen, and the camera is then turned without changing the actor. Label placement worked out in
// the first frame must not stick.
TEST(CubeAxesActor, LabelsBuiltWhileTheCameraLooksAlongAnAxisShowOnceItTurns) {
    ShownView view(600, 450);
    vtkNew<CubeAxesActor> axes;
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    axes->SetCamera(camera);
    axes->SetBounds(0, 100, 0, 40, 0, 60);
    // With the level of detail on, labels may be hidden for their distance or viewing angle, and a
    // missing label would then say nothing about its placement.
    axes->SetEnableDistanceLOD(0);
    axes->SetEnableViewAngleLOD(0);
    axes->GetTextProperty(2)->SetColor(0, 0, 1);
    view.Renderer()->SetBackground(0, 0, 0);
    view.Renderer()->AddActor(axes);
    // First frame: the default camera looks straight down the Z axis.
    view.Renderer()->ResetCamera(0, 100, 0, 40, 0, 60);
    ASSERT_TRUE(view.RenderAndWait());
    camera->SetFocalPoint(50, 20, 30);
    camera->SetPosition(170, 140, 230);
    camera->SetViewUp(0, 1, 0);
    view.Renderer()->ResetCamera(0, 100, 0, 40, 0, 60);
    ASSERT_TRUE(view.RenderAndWait());
    ASSERT_TRUE(view.RenderAndWait());
    Quorvane::testing::WaitFor([] { return false; }, 300ms);
    const QImage image = Quorvane::testing::GrabWidget(&view.Widget());
    Quorvane::testing::SaveScreenshot(&view.Widget(), "turned_from_z");

    vtkAxisActor* z = axes->GetAxis(2);
    // The range 0 to 60 with a step of 10 gives labels at 0, 10 and so on to 60, which is seven.
    // The tick positions below rely on this step.
    ASSERT_EQ(z->GetNumberOfLabelsBuilt(), 7);
    // Label 0 is left out; it stands at the corner where all three axes meet.
    for (int j = 1; j < z->GetNumberOfLabelsBuilt(); ++j) {
        const double* offset = z->GetLabelActors()[j]->GetScreenOffsetVector();
        EXPECT_TRUE(std::isfinite(offset[0]) && std::isfinite(offset[1])) << j;
        // Each label's blue text lies beside its tick.
        const QPoint tick = view.Project(0, 0, 10.0 * j);
        EXPECT_TRUE(testing::ColourWithin(image, tick, 40, QColor(0, 0, 255), 60)) << "label " << j;
    }
}

// A range with a number of custom texts and the ticks that must result. The minor step is not
// listed, as it is a tenth of the major one in every case.
struct CustomTickCase {
    double lo, hi;
    int labels;
    double majorStart, majorStep;
};

TEST(CubeAxesActor, CustomLabelsStartAtTheLowEndAndNeverOutnumberTheirTexts) {
    const CustomTickCase cases[] = {
        {0, 10, 4, 0, 10.0 / 3.0},    // six ticks of 2 for four texts: spread over the range
        {0, 10, 8, 0, 2},             // six ticks fit eight texts
        {12.3, 47.9, 3, 12.3, 17.8},  // the low end, not the first multiple of the step
        {0, 10, 1, 0, 2},             // one text: no spacing to divide by zero
    };
    for (const CustomTickCase& c : cases) {
        // With 12.3 to 47.9 and three texts, the usual step of 5 would give eight ticks, so the
        // width of 35.6 is split into two gaps of 17.8 with a text at both ends and one between.
        const CubeAxesActor::Ticks ticks = CubeAxesActor::ComputeTicks(c.lo, c.hi, c.labels);
        EXPECT_NEAR(ticks.majorStart, c.majorStart, 1e-12) << c.labels;
        EXPECT_NEAR(ticks.majorStep, c.majorStep, 1e-12) << c.labels;
        EXPECT_NEAR(ticks.minorStep, c.majorStep / 10.0, 1e-12) << c.labels;
    }
    const std::vector<std::string> four{"a", "b", "c", "d"};
    const std::vector<std::string> twelve{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
    struct TextCase {
        const std::vector<std::string>* custom;
        double step;
        std::vector<std::string> expected;
    };
    // In the second case twelve texts are shared among six labels, so the stride is 12 / 6 = 2 and
    // the indices are 0, 2, 4, 6, 8 and 10; the last text stays unused.
    const TextCase texts[] = {
        {&four, 10.0 / 3.0, {"a", "b", "c", "d"}},
        {&twelve, 2, {"a", "c", "e", "g", "i", "k"}},  // six labels take every second text
    };
    for (const TextCase& c : texts) {
        // An exponent of 3 with scaling on is passed on purpose: custom texts must come out as
        // given, whatever the number settings say.
        EXPECT_EQ(CubeAxesActor::LabelTexts(0, 0, 10, 10, c.step, "%.1f", 3, true, c.custom), c.expected);
    }
}

// X and Y get the same range, so Y shows what X would look like without custom texts. Three texts
// over 0 to 3000 stand at 0, 1500 and 3000.
TEST(CubeAxesActor, CustomLabelsAndUserExponentsOnARenderedAxis) {
    ShownView view(400, 300);
    vtkNew<CubeAxesActor> axes;
    axes->SetCamera(view.Renderer()->GetActiveCamera());
    axes->SetBounds(0, 3000, 0, 3000, 0, 1);
    axes->SetXUnits("mm");
    vtkNew<vtkStringArray> names;
    for (const char* name : {"low", "mid", "high"}) {
        names->InsertNextValue(name);
    }
    axes->SetAxisLabels(0, names);
    // The getter returns the very array that was set, not a copy, and null for an axis index
    // outside 0 to 2.
    EXPECT_EQ(axes->GetAxisLabels(0), names.Get());
    EXPECT_EQ(axes->GetAxisLabels(3), nullptr);
    view.Renderer()->AddActor(axes);
    view.Renderer()->ResetCamera();
    ASSERT_TRUE(view.RenderAndWait());
    // Texts instead of numbers, and no power of ten in the title.
    EXPECT_EQ(axes->GetBuiltLabels(0), (std::vector<std::string>{"low", "mid", "high"}));
    EXPECT_EQ(axes->GetBuiltTitle(0), "X-Axis (mm)");
    EXPECT_EQ(axes->GetBuiltTitle(1), "Y-Axis (x10^3)");

    // Clearing the texts brings the numbers back.
    axes->SetAxisLabels(0, nullptr);
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_EQ(axes->GetBuiltTitle(0), "X-Axis (x10^3 mm)");
    EXPECT_EQ(axes->GetBuiltLabels(0).front(), "0.0");

    // Without autoscale the user's powers of ten hold.
    axes->SetLabelScaling(false, 0, 2, 0);
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_EQ(axes->GetBuiltTitle(0), "X-Axis (mm)");
    EXPECT_EQ(axes->GetBuiltTitle(1), "Y-Axis (x10^2)");
    EXPECT_EQ(axes->GetBuiltLabels(0).back(), "3000");
}

// A box, the projection and side setting to view it with, and the box that must remain. Both
// arrays are in the order xmin, xmax, ymin, ymax, zmin, zmax.
struct StickyCase {
    const char* name;
    bool parallel, centre;
    double bounds[6];
    double expected[6];
};

TEST(CubeAxesActor, StickyBoundsFitTheView) {
    // Camera at (0, 0, 100) looking at the origin, 30 degrees, aspect 4:3:
    // half height 100 tan 15 = 26.795, half width 35.727, r = 26.795,
    // half side r / sqrt 3 = 15.470; off centre the sphere moves 8.932 left.
    // In parallel projection with scale 10: r = 10, half side 5.774.
    const double h = 100.0 * std::tan(15.0 * M_PI / 180.0) / std::sqrt(3.0);
    const double shift = 100.0 * std::tan(15.0 * M_PI / 180.0) / 3.0;
    const double p = 10.0 / std::sqrt(3.0);
    // The "left" case ends at -15.470 - 8.932 = -24.402 and 15.470 - 8.932 = 6.538 along X, with Y
    // and Z unmoved. A box wholly within the cube is returned unchanged. In "disjoint", X starts
    // at 50, past 15.470, so all six values become zero, not just the X pair.
    const StickyCase cases[] = {
        {"centred", false, true, {-100, 100, -100, 100, -100, 100}, {-h, h, -h, h, -h, h}},
        {"left", false, false, {-100, 100, -100, 100, -100, 100}, {-h - shift, h - shift, -h, h, -h, h}},
        {"inside", false, true, {-5, 5, -1, 2, -3, 3}, {-5, 5, -1, 2, -3, 3}},
        {"parallel", true, true, {-100, 100, -100, 100, -100, 100}, {-p, p, -p, p, -p, p}},
        {"disjoint", false, true, {50, 60, 50, 60, -100, 100}, {0, 0, 0, 0, 0, 0}},
    };
    for (const StickyCase& c : cases) {
        vtkNew<vtkCamera> camera;
        camera->SetPosition(0, 0, 100);
        camera->SetFocalPoint(0, 0, 0);
        camera->SetViewUp(0, 1, 0);
        camera->SetViewAngle(30);
        camera->SetParallelProjection(c.parallel);
        // Set in every case, but it bears on the result only in parallel projection, where it is
        // half the view's height in world units and the distance of 100 plays no part.
        camera->SetParallelScale(10);
        double out[6];
        CubeAxesActor::StickyBounds(c.bounds, camera, 4.0 / 3.0, c.centre, out);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(out[i], c.expected[i], 1e-9) << c.name << " " << i;
        }
    }
}

TEST(CubeAxesActor, StickyAxesFollowTheCameraAndCornerOffsetPullsTheEndsIn) {
    ShownView view(400, 300);
    vtkNew<CubeAxesActor> axes;
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    axes->SetCamera(camera);
    axes->SetBounds(-100, 100, -100, 100, -100, 100);
    axes->StickyAxesOn();
    EXPECT_TRUE(axes->GetCenterStickyAxes());
    view.Renderer()->AddActor(axes);
    camera->SetPosition(0, 0, 100);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetViewUp(0, 1, 0);
    camera->SetViewAngle(30);
    view.Renderer()->ResetCameraClippingRange(-100, 100, -100, 100, -100, 100);
    ASSERT_TRUE(view.RenderAndWait());
    // Half side of the cube that fits the view from a distance of 100 at 30 degrees, about 15.470.
    // The bounds reach 100, so the cube decides the ends of all three axes.
    const double h = 100.0 * std::tan(15.0 * M_PI / 180.0) / std::sqrt(3.0);
    vtkAxisActor* x = axes->GetAxis(0);
    EXPECT_NEAR(x->GetPoint1()[0], -h, 1e-9);
    EXPECT_NEAR(x->GetPoint2()[0], h, 1e-9);
    EXPECT_NEAR(x->GetRange()[0], -h, 1e-9);
    EXPECT_NEAR(x->GetRange()[1], h, 1e-9);
    // A camera move alone rebuilds a sticky box: twice the distance, twice the box.
    camera->SetPosition(0, 0, 200);
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_NEAR(x->GetPoint2()[0], 2 * h, 1e-9);
    // A set range shrinks with the box.
    axes->SetXAxisRange(0, 1000);
    ASSERT_TRUE(view.RenderAndWait());
    // The range 0 to 1000 lies over the full bounds of -100 to 100, and the shrunk box covers
    // -30.940 to 30.940 of them, so the labels run from about 345.3 to 654.7.
    EXPECT_NEAR(x->GetRange()[0], (100 - 2 * h) / 200 * 1000, 1e-6);
    EXPECT_NEAR(x->GetRange()[1], (100 + 2 * h) / 200 * 1000, 1e-6);

    axes->StickyAxesOff();
    // This pair of values is the default and stands for no range set; the axis then takes its
    // range from the bounds again.
    axes->SetXAxisRange(1.0e299, 1.0e299);
    axes->SetBounds(0, 100, 0, 40, 0, 60);
    axes->SetCornerOffset(0.1);
    ASSERT_TRUE(view.RenderAndWait());
    // Ends and range ends move a tenth of the way to the middle together.
    EXPECT_NEAR(x->GetPoint1()[0], 5, 1e-9);
    EXPECT_NEAR(x->GetPoint2()[0], 95, 1e-9);
    EXPECT_NEAR(x->GetRange()[0], 5, 1e-9);
    EXPECT_NEAR(x->GetRange()[1], 95, 1e-9);
    vtkAxisActor* z = axes->GetAxis(2);
    EXPECT_NEAR(z->GetPoint1()[2], 3, 1e-9);
    EXPECT_NEAR(z->GetPoint2()[2], 57, 1e-9);
    // The first label stands at the first major tick inside the pulled-in axis.
    EXPECT_EQ(axes->GetBuiltLabels(0).front(), "10");
    // A set range ten times the bounds moves by the same tenth (it does not
    // collapse onto its middle).
    axes->SetXAxisRange(0, 1000);
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_NEAR(x->GetRange()[0], 50, 1e-9);
    EXPECT_NEAR(x->GetRange()[1], 950, 1e-9);
}

// The parallel scale is half the view's height in world units. Halving it doubles the pixels per
// world unit, so a title of constant screen size must halve its world scale.
TEST(CubeAxesActor, ParallelProjectionLabelsFollowTheParallelScale) {
    ShownView view(400, 300);
    vtkNew<CubeAxesActor> axes;
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    axes->SetCamera(camera);
    axes->SetBounds(0, 10, 0, 10, 0, 10);
    view.Renderer()->AddActor(axes);
    camera->ParallelProjectionOn();
    view.Renderer()->ResetCamera();
    ASSERT_TRUE(view.RenderAndWait());
    const double before = axes->GetAxis(0)->GetTitleActor()->GetScale()[0];
    camera->SetParallelScale(camera->GetParallelScale() / 2.0);  // zoom in: labels keep their screen size
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_NEAR(axes->GetAxis(0)->GetTitleActor()->GetScale()[0], before / 2.0, 1e-9 * before);
}

// Calls the geometry pass directly, without adding the actor to the renderer, so its return value
// can be checked. The pass with a camera comes first: the flag has to be true before its clearing
// can be seen.
TEST(CubeAxesActor, NoCameraDrawsNothing) {
    ShownView view(200, 200);
    vtkNew<CubeAxesActor> axes;
    axes->SetCamera(view.Renderer()->GetActiveCamera());
    EXPECT_GT(axes->RenderOpaqueGeometry(view.Renderer()), 0);
    EXPECT_TRUE(axes->HasRenderedSomething());
    axes->SetCamera(nullptr);
    vtkOutputWindow::SetGlobalWarningDisplay(0);
    EXPECT_EQ(axes->RenderOpaqueGeometry(view.Renderer()), 0);
    vtkOutputWindow::SetGlobalWarningDisplay(1);
    EXPECT_FALSE(axes->HasRenderedSomething());
}

TEST(CubeAxesActor, StoredSettingsRenderedBoundsAndTitleTexts) {
    vtkNew<CubeAxesActor> axes;
    EXPECT_TRUE(axes->GetRebuildAxes());
    vtkMTimeType before = axes->GetMTime();
    axes->SetRebuildAxes(false);
    EXPECT_FALSE(axes->GetRebuildAxes());
    EXPECT_GT(axes->GetMTime(), before);
    before = axes->GetMTime();
    // Setting a value that is already held must leave the modification time alone, or every
    // repeated call would look like a change and ask for a rebuild.
    axes->SetRebuildAxes(false);
    EXPECT_EQ(axes->GetMTime(), before);

    axes->SetBounds(0, 10, -2, 2, 5, 6);
    double filled[6];
    // The array form fills the caller's storage, the pointer form the actor's own. The longest
    // side is 10 along X, so every side grows by 10: Y from -2 to 2 becomes -12 to 12.
    axes->GetRenderedBounds(filled);
    double* stored = axes->GetRenderedBounds();
    EXPECT_EQ(std::vector<double>(stored, stored + 6), (std::vector<double>{-10, 20, -12, 12, -5, 16}));
    EXPECT_EQ(std::vector<double>(filled, filled + 6), std::vector<double>(stored, stored + 6));
    // The pointer form hands out the actor's own storage, filled afresh.
    axes->SetBounds(-1, 1, -1, 1, -1, 1);
    // The earlier pointer stays the same but its contents change with this call, so a caller that
    // needs the old values must copy them first.
    EXPECT_EQ(axes->GetRenderedBounds(), stored);
    EXPECT_EQ(stored[0], -3);

    before = axes->GetMTime();
    // The text setters act at once, without a render, and count as a modification only when the
    // text differs.
    axes->SetXTitleText("width");
    axes->SetYTitleText("height");
    axes->SetZTitleText("length");
    EXPECT_GT(axes->GetMTime(), before);
    EXPECT_EQ(axes->GetBuiltTitle(0), "width");
    EXPECT_EQ(axes->GetBuiltTitle(1), "height");
    EXPECT_EQ(axes->GetBuiltTitle(2), "length");
    before = axes->GetMTime();
    axes->SetZTitleText("length");
    EXPECT_EQ(axes->GetMTime(), before);
}

TEST(CubeAxesActor, TitleTextsAreRebuiltAndOrientedBoundsDiscardSetRanges) {
    ShownView view(300, 200);
    vtkNew<CubeAxesActor> axes;
    axes->SetCamera(view.Renderer()->GetActiveCamera());
    axes->SetBounds(0, 10, 0, 10, 0, 10);
    axes->SetXAxisRange(100, 200);
    view.Renderer()->AddActor(axes);
    view.Renderer()->ResetCamera();
    axes->SetXTitleText("stale");
    ASSERT_TRUE(view.RenderAndWait());
    // The build writes the title texts from titles and units.
    EXPECT_EQ(axes->GetBuiltTitle(0), "X-Axis");
    EXPECT_EQ(std::string(axes->GetAxis(0)->GetTitle()), "X-Axis");
    EXPECT_EQ(axes->GetAxis(0)->GetRange()[0], 100);
    // Oriented bounds take over the ranges: the set range of 100 to 200 goes back to the unset
    // value of 1.0e299, so turning the option off again does not restore it.
    axes->UseOrientedBoundsOn();
    axes->SetOrientedBounds(0, 4, 0, 4, 0, 4);
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_EQ(axes->GetXAxisRange()[0], 1.0e299);
    EXPECT_EQ(axes->GetAxis(0)->GetRange()[0], 0);
    EXPECT_EQ(axes->GetAxis(0)->GetRange()[1], 4);
}

// No render takes place, so the label format printed is the initial one and not one chosen from a
// range.
TEST(CubeAxesActor, PrintSelfWritesTheSettingsInOrder) {
    vtkNew<CubeAxesActor> axes;
    axes->SetXUnits("mm");
    axes->SetFlyMode(4);
    axes->SetGridLineLocation(2);
    axes->DrawXGridlinesOn();
    axes->SetEnableViewAngleLOD(0);
    axes->YAxisVisibilityOff();
    std::ostringstream printed;
    axes->Print(printed);
    const std::string text = printed.str();
    const char* const expected[] = {
        "Bounds: \n",
        "  Xmin,Xmax: (-1, 1)\n",
        "  Zmin,Zmax: (-1, 1)\n",
        "XAxisRange: [1e+299, 1e+299]\n",
        "ZAxisRange: [",
        "ScreenSize: (10)\n",
        "Camera: (none)\n",
        "RebuildAxes: 1\n",
        "Fly Mode: STATIC_EDGES\n",
        "EnableDistanceLOD: On\n",
        "DistanceLODThreshold: 0.8\n",
        "EnableViewAngleLOD: Off\n",
        "ViewAngleLODThreshold: 0.2\n",
        "X Axis Title: X-Axis\n",
        "Z Axis Title: Z-Axis\n",
        "X Axis Visibility: On\n",
        "Y Axis Visibility: Off\n",
        "X Axis Label Format: %-#6.3g\n",
        "Inertia: 1\n",
        "Corner Offset: 0\n",
        "XAxisTickVisibility: On\n",
        "XAxisMinorTickVisibility: On\n",
        "XAxisLabelVisibility: On\n",
        "ZAxisLabelVisibility: On\n",
        "XUnits: mm\n",
        "YUnits: (none)\n",
        "TickLocation: 0\n",
        "DrawXGridlines: 1\n",
        "DrawZGridlines: 0\n",
        "GridLineLocation: VTK_GRID_LINES_FURTHEST (2)\n",
        "DrawXInnerGridlines: 0\n",
        "DrawZGridpolys: 0\n",
        "UseOrientedBounds: 0\n",
        "Base: \n",
        "  For X: (1, 0, 0)\n",
        "  For Z: (0, 0, 1)\n",
        "UseAxisOrigin: 0\n",
    };
    std::size_t at = 0;
    for (const char* line : expected) {
        // Each search starts after the previous match, so a line that is present but printed too
        // early counts as missing. Lines not listed may stand between the expected ones.
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found + std::strlen(line);
    }
    // The flag's own line, "UseOrientedBounds: 0", does not match this, because there a digit
    // follows the space; the text searched for is the heading of the optional block.
    EXPECT_EQ(text.find("OrientedBounds: \n"), std::string::npos);
    EXPECT_EQ(text.find("AxisOrigin: ("), std::string::npos);

    // The optional blocks, and no location line for a value outside the three.
    axes->UseOrientedBoundsOn();
    axes->UseAxisOriginOn();
    axes->SetAxisOrigin(1, 2, 3);
    // This setter does not clamp, so 7 is stored as it is, unlike the fly mode.
    axes->SetGridLineLocation(7);
    axes->SetFlyMode(0);
    std::ostringstream again;
    axes->Print(again);
    const std::string more = again.str();
    EXPECT_NE(more.find("UseOrientedBounds: 1\n"), std::string::npos) << more;
    EXPECT_NE(more.find("OrientedBounds: \n"), std::string::npos) << more;
    EXPECT_NE(more.find("AxisOrigin: (1, 2, 3)\n"), std::string::npos);
    EXPECT_NE(more.find("Fly Mode: OUTER_EDGES\n"), std::string::npos);
    EXPECT_EQ(more.find("GridLineLocation:"), std::string::npos);
}

// Where each built label of the axis lands: every one visible, inside the
// viewport and drawn in the axis' label colour there.
void ExpectLabelsShown(ShownView& view, const QImage& image, CubeAxesActor* axes, int axis,
                       const QColor& colour, const char* what) {
    vtkAxisActor* actor = axes->GetAxis(axis);
    // Being a void function, this may use ASSERT, but a failure only leaves this helper; the
    // calling test goes on with its next check.
    ASSERT_GT(actor->GetNumberOfLabelsBuilt(), 1) << what;
    const int* size = view.Renderer()->GetSize();
    for (int j = 0; j < actor->GetNumberOfLabelsBuilt(); ++j) {
        vtkAxisFollower* label = actor->GetLabelActors()[j];
        EXPECT_TRUE(label->GetVisibility()) << what << " label " << j;
        const double* position = label->GetPosition();
        // Takes the label's own position instead of its tick, so it holds wherever the label was
        // moved on the screen. The bounds check below needs the size of the renderer in the same
        // pixels.
        view.Renderer()->SetWorldPoint(position[0], position[1], position[2], 1.0);
        view.Renderer()->WorldToDisplay();
        const double* display = view.Renderer()->GetDisplayPoint();
        EXPECT_TRUE(display[0] >= 0 && display[0] < size[0] && display[1] >= 0 && display[1] < size[1])
            << what << " label " << j << " at " << display[0] << "," << display[1];
        EXPECT_TRUE(testing::ColourWithin(image, view.ToQt(display[0], display[1]), 25, colour, 60))
            << what << " label " << j;
    }
}

TEST(CubeAxesActor, CornerOffsetCustomLabelsAndStickyAxesShowInTheView) {
    ShownView view(800, 600);
    vtkRenderer* renderer = view.Renderer();
    renderer->SetBackground(0.1, 0.1, 0.12);
    vtkNew<CubeAxesActor> axes;
    vtkCamera* camera = renderer->GetActiveCamera();
    axes->SetCamera(camera);
    axes->SetBounds(0, 100, 0, 40, 0, 60);
    axes->SetXUnits("mm");
    axes->SetEnableDistanceLOD(0);
    axes->SetEnableViewAngleLOD(0);
    axes->SetCornerOffset(0.1);
    vtkNew<vtkStringArray> names;
    for (const char* name : {"front", "middle", "back"}) {
        names->InsertNextValue(name);
    }
    axes->SetAxisLabels(0, names);
    // Each axis gets its own label colour, and the same colours are expected below as bytes: 0.45
    // x 255 is 115 and 0.25 x 255 is 64.
    axes->GetTextProperty(0)->SetColor(1, 0.5, 0.45);
    axes->GetTextProperty(1)->SetColor(0.6, 1, 0.6);
    axes->GetTextProperty(2)->SetColor(0.25, 0.5, 1);
    renderer->AddActor(axes);
    ASSERT_TRUE(testing::ShowTheTestBoxObliquely(view));
    QImage image = Quorvane::testing::GrabWidget(&view.Widget());
    Quorvane::testing::SaveScreenshot(&view.Widget(), "corner_offset_custom_labels");
    // The custom texts stand along X; the ends sit a tenth inside the box.
    EXPECT_EQ(axes->GetBuiltLabels(0), (std::vector<std::string>{"front", "middle", "back"}));
    EXPECT_NEAR(axes->GetAxis(0)->GetPoint1()[0], 5, 1e-9);
    EXPECT_NEAR(axes->GetAxis(2)->GetPoint2()[2], 57, 1e-9);
    ExpectLabelsShown(view, image, axes, 0, QColor(255, 128, 115), "custom X");
    ExpectLabelsShown(view, image, axes, 1, QColor(153, 255, 153), "Y");
    ExpectLabelsShown(view, image, axes, 2, QColor(64, 128, 255), "Z");

    // Close in on the middle of a large box: the box shrinks to what the
    // camera shows, and its labels stay in the view.
    axes->SetAxisLabels(0, nullptr);
    axes->SetCornerOffset(0);
    axes->SetBounds(-500, 500, -500, 500, -500, 500);
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(120, 90, 160);
    camera->SetViewUp(0, 1, 0);
    renderer->ResetCameraClippingRange(-500, 500, -500, 500, -500, 500);
    // Draws the whole box once before the option is turned on, so the frame has to shrink from a
    // state already built.
    ASSERT_TRUE(view.RenderAndWait());
    axes->StickyAxesOn();
    ASSERT_TRUE(view.RenderAndWait());
    ASSERT_TRUE(view.RenderAndWait());
    Quorvane::testing::WaitFor([] { return false; }, 300ms);
    image = Quorvane::testing::GrabWidget(&view.Widget());
    Quorvane::testing::SaveScreenshot(&view.Widget(), "sticky_axes");
    // The ends must lie strictly inside the bounds of -500 to 500 and in order; a box collapsed to
    // zero would pass the first two checks but not the third.
    for (int i = 0; i < 3; ++i) {
        const double* p1 = axes->GetAxis(i)->GetPoint1();
        const double* p2 = axes->GetAxis(i)->GetPoint2();
        EXPECT_GT(p1[i], -500) << i;
        EXPECT_LT(p2[i], 500) << i;
        EXPECT_LT(p1[i], p2[i]) << i;
    }
    ExpectLabelsShown(view, image, axes, 0, QColor(255, 128, 115), "sticky X");
    ExpectLabelsShown(view, image, axes, 1, QColor(153, 255, 153), "sticky Y");
    ExpectLabelsShown(view, image, axes, 2, QColor(64, 128, 255), "sticky Z");
}

}  // namespace
}  // namespace Quorvane::visual
