/*
 * Tests the angle widget and its representation together in a real 300 x 300 view. Most checks
 * place three points through Annotation, render, and read back the angle, arc, label and scale,
 * because the geometry is rebuilt during rendering. The last test wires the widget by hand so that
 * it can watch renders and events while the widget goes on and off. Membership in the renderer,
 * tested with HasViewProp, stands for whether a handle or the annotation is shown.
 */
#include "AngleWidget.h"
#include "AngleRepresentation3D.h"
#include "Visual/PointCloundVisualView/VTKBackend/VTKBackendTestSupport.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkArcSource.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkFollower.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkHandleRepresentation.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindowInteractor.h>

#include <cmath>
#include <string>

namespace Quorvane::visual {
namespace {

using testing::ShownView;

// An annotation as the 3-D view's scene manager sets one up.
struct Annotation {
    // Leaves the widget enabled. The view must outlive the annotation, whose widget keeps using
    // the view's interactor.
    Annotation(ShownView& view, const double p1[3], const double c[3], const double p2[3], bool label,
               bool handles) {
        widget->SetInteractor(view.Interactor());
        widget->SetRepresentation(representation);
        // Must come before On(): in the Start state the enable would hide the rays and the arc and
        // leave the handles off.
        widget->SetWidgetStateToManipulate();
        widget->KeyPressActivationOff();
        representation->SetPoint1WorldPosition(const_cast<double*>(p1));
        representation->SetPoint2WorldPosition(const_cast<double*>(p2));
        representation->SetCenterWorldPosition(const_cast<double*>(c));
        representation->SetLabelFormat("%0.3f");
        representation->Ray1VisibilityOn();
        representation->Ray2VisibilityOn();
        representation->ArcVisibilityOn();
        representation->SetLabelVisibility(label);
        // Set before On(), because the widget reads this switch while enabling and does not watch
        // it afterwards.
        representation->SetHandleVisibility(handles);
        // Mouse and key events are ignored from here on, so only direct calls change the
        // annotation.
        widget->ProcessEventsOff();
        widget->On();
    }
    vtkNew<AngleRepresentation3D> representation;
    vtkNew<AngleWidget> widget;
};

// Converts the stored radians, so that expectations can be written in degrees.
double Degrees(AngleRepresentation3D* r) {
    return r->GetAngle() * 180.0 / M_PI;
}

// The arms are 1 and about 1.118 long with a dot product of 0.5, so the cosine is 0.447 and the
// angle 63.435 degrees.
TEST(AngleWidget, AngleArcAndLabelOfAKnownTriangle) {
    ShownView view(300, 300);
    const double p1[3] = {1, 0, 0}, c[3] = {0, 0, 0}, p2[3] = {0.5, 1, 0};
    Annotation annotation(view, p1, c, p2, true, true);
    ASSERT_TRUE(view.RenderAndWait());
    AngleRepresentation3D* r = annotation.representation;
    EXPECT_NEAR(Degrees(r), 63.435, 1e-3);
    EXPECT_STREQ(r->GetLabelText(), "63.435");
    // Half the shorter arm, which is p1 at length 1.
    EXPECT_NEAR(r->GetArcRadius(), 0.5, 1e-12);
    // Reads the arc from the actor's mapper, so the check covers the geometry that is drawn and
    // not just the stored radius.
    vtkPolyData* arc =
        r->GetArc()->GetMapper() ? vtkPolyData::SafeDownCast(r->GetArc()->GetMapper()->GetInput()) : nullptr;
    ASSERT_NE(arc, nullptr);
    for (vtkIdType i = 0; i < arc->GetNumberOfPoints(); ++i) {
        double point[3];
        arc->GetPoint(i, point);
        // The vertex is the origin, so a point's distance from the origin is its distance from the
        // arc's centre.
        EXPECT_NEAR(std::hypot(point[0], point[1], point[2]), 0.5, 1e-6) << i;
    }
    const double* scale = r->GetTextActor()->GetScale();
    // A tenth of the shorter arm, the automatic scale.
    EXPECT_NEAR(scale[0], 0.1, 1e-12);
    EXPECT_NEAR(scale[2], 0.1, 1e-12);
    // A fixed scale stays when the arms change.
    double fixed[3] = {0.3, 0.3, 0.3};
    r->SetTextActorScale(fixed);
    // The shorter arm is now p2 at about 1.118, so automatic scaling would give about 0.112
    // instead of the fixed 0.3.
    const double far[3] = {4, 0, 0};
    r->SetPoint1WorldPosition(const_cast<double*>(far));
    ASSERT_TRUE(view.RenderAndWait());
    EXPECT_NEAR(r->GetTextActor()->GetScale()[0], 0.3, 1e-12);
}

// The last two cases have parallel arms, whose cross product is zero, so they go through the
// fallback that picks a plane for the arc.
TEST(AngleWidget, VerticalZeroAndStraightArms) {
    struct Case {
        double p1[3], p2[3];
        double degrees;
    };
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, 90.0},    // an arm with the vertex's X
        {{0, 0, 2}, {0, 1, 0}, 90.0},    // both arms parallel to the Y-Z plane
        {{1, 0, 0}, {-1, 0, 0}, 180.0},  // straight
        {{1, 0, 0}, {2, 0, 0}, 0.0},     // null
    };
    ShownView view(300, 300);
    for (const Case& c : cases) {
        const double vertex[3] = {0, 0, 0};
        // A new annotation for each case, so that no angle carries over from the case before.
        Annotation annotation(view, c.p1, vertex, c.p2, true, false);
        ASSERT_TRUE(view.RenderAndWait());
        AngleRepresentation3D* r = annotation.representation;
        EXPECT_NEAR(Degrees(r), c.degrees, 1e-9) << c.degrees;
        vtkPolyData* arc = vtkPolyData::SafeDownCast(r->GetArc()->GetMapper()->GetInput());
        ASSERT_GT(arc->GetNumberOfPoints(), 0);
        for (vtkIdType i = 0; i < arc->GetNumberOfPoints(); ++i) {
            double point[3];
            arc->GetPoint(i, point);
            // Only finiteness is checked: a NaN normal or angle would spread to the arc's points.
            ASSERT_TRUE(std::isfinite(point[0]) && std::isfinite(point[1]) && std::isfinite(point[2]));
        }
        // A point dropped on the vertex keeps the last angle instead of NaN.
        r->SetPoint2WorldPosition(const_cast<double*>(vertex));
        // The second arm now has length zero, so the build returns before it touches the angle and
        // the value from the previous render remains.
        ASSERT_TRUE(view.RenderAndWait());
        EXPECT_NEAR(Degrees(r), c.degrees, 1e-9);
        EXPECT_TRUE(std::isfinite(r->GetAngle()));
    }
}

// Covers the switches in both positions, then the defaults of a representation that was never
// attached to a widget.
TEST(AngleWidget, VisibilitiesToleranceAndDefaultFormat) {
    ShownView view(300, 300);
    const double p1[3] = {1, 0, 0}, c[3] = {0, 0, 0}, p2[3] = {0, 1, 0};
    Annotation hidden(view, p1, c, p2, false, false);
    ASSERT_TRUE(view.RenderAndWait());
    AngleRepresentation3D* r = hidden.representation;
    // Hiding the label and the handles must leave the rays and the arc visible.
    EXPECT_TRUE(r->GetRay1Visibility() && r->GetRay2Visibility() && r->GetArcVisibility());
    EXPECT_FALSE(r->GetLabelVisibility());
    // No point handles with HandleVisibility off.
    EXPECT_FALSE(view.Renderer()->HasViewProp(r->GetPoint1Representation()));
    EXPECT_FALSE(view.Renderer()->HasViewProp(r->GetCenterRepresentation()));
    // A second annotation in the same view; its handles appear although those of the first stay
    // hidden. The enable alone adds them, so no render is needed before the check.
    Annotation shown(view, p1, c, p2, true, true);
    EXPECT_TRUE(view.Renderer()->HasViewProp(shown.representation->GetPoint1Representation()));

    vtkNew<AngleRepresentation3D> fresh;
    EXPECT_TRUE(fresh->GetLabelVisibility());
    EXPECT_TRUE(fresh->GetHandleVisibility());
    fresh->SetTolerance(0);
    // The tolerance is clamped to the range 1 to 100, so 0 becomes 1 and 500 becomes 100.
    EXPECT_EQ(fresh->GetTolerance(), 1);
    fresh->SetTolerance(500);
    EXPECT_EQ(fresh->GetTolerance(), 100);
    char text[32];
    std::snprintf(text, sizeof text, fresh->GetLabelFormat(), 90.0);
    // The default format pads on the right: 90.0 takes four characters and two spaces fill the
    // width of six.
    EXPECT_EQ(std::string(text), "90.0  ");
}

// Hidden handles are already out of the renderer when the enable renders,
// and the enable and disable events come after the pieces are in place.
TEST(AngleWidget, EnableHidesTheHandlesBeforeItDrawsAndDisableTakesEverythingOut) {
    ShownView view(300, 300);
    vtkNew<AngleRepresentation3D> representation;
    vtkNew<AngleWidget> widget;
    widget->SetInteractor(view.Interactor());
    widget->SetRepresentation(representation);
    widget->SetWidgetStateToManipulate();
    EXPECT_FALSE(widget->GetEnabled());  // the state switch does not enable
    double p1[3] = {1, 0, 0}, c[3] = {0, 0, 0}, p2[3] = {0, 1, 0};
    representation->SetPoint1WorldPosition(p1);
    representation->SetCenterWorldPosition(c);
    representation->SetPoint2WorldPosition(p2);
    representation->SetHandleVisibility(false);
    widget->ProcessEventsOff();

    // Fetched before the widget is enabled and used afterwards, so enabling must keep the same
    // handle representation.
    vtkHandleRepresentation* handle = representation->GetPoint1Representation();
    // Filled in by the callbacks through a plain pointer, so it has to stay alive as long as they
    // are registered.
    struct Seen {
        vtkRenderer* renderer;
        vtkHandleRepresentation* handle;
        int renders = 0;
        bool handleDrawn = false;
        int enables = 0, disables = 0;
    } seen{view.Renderer(), handle};
    vtkNew<vtkCallbackCommand> onRender;
    onRender->SetClientData(&seen);
    onRender->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
        auto* s = static_cast<Seen*>(data);
        s->renders += 1;
        // Once true it stays true, so a handle present in just one early render is still caught.
        s->handleDrawn = s->handleDrawn || s->renderer->HasViewProp(s->handle);
    });
    // StartEvent fires as the renderer begins to draw, so the callback sees the props that this
    // render is about to use.
    const unsigned long renderTag = view.Renderer()->AddObserver(vtkCommand::StartEvent, onRender);
    vtkNew<vtkCallbackCommand> onEvent;
    onEvent->SetClientData(&seen);
    onEvent->SetCallback([](vtkObject*, unsigned long event, void* data, void*) {
        auto* s = static_cast<Seen*>(data);
        (event == vtkCommand::EnableEvent ? s->enables : s->disables) += 1;
    });
    widget->AddObserver(vtkCommand::EnableEvent, onEvent);
    widget->AddObserver(vtkCommand::DisableEvent, onEvent);

    // Runs the whole enable sequence, including its render, before it returns.
    widget->On();
    EXPECT_GE(seen.renders, 1);  // the enable renders
    EXPECT_FALSE(seen.handleDrawn);
    EXPECT_EQ(seen.enables, 1);
    EXPECT_FALSE(view.Renderer()->HasViewProp(handle));
    EXPECT_TRUE(view.Renderer()->HasViewProp(representation));
    EXPECT_TRUE(representation->GetRay1Visibility() && representation->GetArcVisibility());
    // Takes the early return for an enabled widget, after applying the handle switch again.
    widget->On();  // already enabled: no second enable event
    EXPECT_EQ(seen.enables, 1);
    EXPECT_FALSE(view.Renderer()->HasViewProp(handle));

    // Compared as a difference, since the number of renders during the enable is not fixed.
    const int rendersBefore = seen.renders;
    widget->Off();
    EXPECT_EQ(seen.disables, 1);
    EXPECT_GT(seen.renders, rendersBefore);
    EXPECT_FALSE(view.Renderer()->HasViewProp(representation));
    EXPECT_FALSE(representation->GetRay1Visibility() || representation->GetRay2Visibility() ||
                 representation->GetArcVisibility());
    // The disable drops its renderer.
    EXPECT_EQ(widget->GetCurrentRenderer(), nullptr);
    widget->Off();  // already disabled: nothing more
    EXPECT_EQ(seen.disables, 1);
    // The callback points at a local that is destroyed before the view, so a render during the
    // view's teardown must no longer reach it.
    view.Renderer()->RemoveObserver(renderTag);
}

}  // namespace
}  // namespace Quorvane::visual
