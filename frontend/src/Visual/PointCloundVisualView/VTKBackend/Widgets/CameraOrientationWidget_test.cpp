/*
 * Exercises the camera gizmo through real mouse events in a shown window, and its setters without
 * one. GizmoView attaches the gizmo to a scene and finds handles by probing the gizmo's own
 * picker, so the click tests do not depend on where a handle is drawn. Results are read from the
 * parent camera, the representation's picks, render counters and modification times. Because
 * probing changes the picking state, a test that counts hover renders first has to put that state
 * back.
 */
#include "CameraOrientationWidget.h"
#include "CameraOrientationRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/VTKBackendTestSupport.h"
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSphereSource.h>
#include <Eigen/Geometry>

#include <cmath>

namespace Quorvane::visual {
namespace {

using namespace std::chrono_literals;
using testing::ShownView;

// Copies the three values, so a result stays valid when the camera later changes the array behind
// the pointer. The tests rely on this when they keep a direction from before a drag.
Eigen::Vector3d Vector(const double* v) {
    return {v[0], v[1], v[2]};
}

// A view with a sphere and the gizmo attached to its renderer.
struct GizmoView {
    // The gizmo gets its parent renderer before it is switched on, and the rendering comes last,
    // so that its viewport and labels exist when a test starts.
    GizmoView(int width, int height) : view(width, height) {
        vtkNew<vtkSphereSource> sphere;
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputConnection(sphere->GetOutputPort());
        vtkNew<vtkActor> actor;
        actor->SetMapper(mapper);
        view.Renderer()->AddActor(actor);
        view.Renderer()->ResetCamera();
        gizmo->SetParentRenderer(view.Renderer());
        gizmo->KeyPressActivationOff();
        gizmo->On();
        view.RenderAndWait();
        view.RenderAndWait();
    }
    CameraOrientationRepresentation* Representation() {
        return CameraOrientationRepresentation::SafeDownCast(gizmo->GetRepresentation());
    }
    // Qt position of a pixel on which the gizmo picks the handle, found by
    // asking the gizmo's own picker over its viewport; (-1, -1) when none.
    QPoint HandleAt(int axis, int direction) {
        const int width = view.Widget().width();
        CameraOrientationRepresentation* representation = Representation();
        // The gizmo reaches 130 pixels in from the top and right edges, so a 140 pixel square
        // covers it with some margin. Steps of 5 pixels keep the search short while still hitting
        // a handle several pixels wide.
        for (int y = 0; y < 140; y += 5) {
            for (int x = width - 140; x < width; x += 5) {
                const QPoint at(x, y);
                // Qt counts rows from the top and VTK from the bottom: in a window 400 high, Qt
                // row 0 is VTK row 399.
                const int vtkY = view.Widget().height() - 1 - y;
                // Each probe overwrites the gizmo's state and pick. A successful search ends with
                // the wanted handle picked, although no mouse event has been sent.
                representation->ComputeInteractionState(x, vtkY, 1);
                if (representation->GetPickedAxis() == axis && representation->GetPickedDir() == direction) {
                    return at;
                }
            }
        }
        return {-1, -1};
    }
    // The move comes first so that the gizmo picks the handle by hovering; the press and release
    // at the same point then count as a click, not a drag.
    void Click(QPoint at) {
        view.Move(at, Qt::NoButton);
        view.Press(at, Qt::LeftButton);
        view.Release(at, Qt::LeftButton);
    }

    ShownView view;
    vtkNew<CameraOrientationWidget> gizmo;
};

TEST(CameraOrientationWidget, ViewportIsFixedInPixelsAtTheUpperRight) {
    GizmoView shown(1000, 500);
    const double* viewport = shown.Representation()->GetRenderer()->GetViewport();
    // The fractions follow from the pixels: in a window of 1000 by 500 the left edge is (1000 -
    // 130) / 1000 = 0.87 and the bottom 1 - 130 / 500 = 0.74, while the 10 pixel gap gives 0.99
    // and 0.98.
    EXPECT_NEAR(viewport[0], 0.87, 1e-9);
    EXPECT_NEAR(viewport[1], 0.74, 1e-9);
    EXPECT_NEAR(viewport[2], 0.99, 1e-9);
    EXPECT_NEAR(viewport[3], 0.98, 1e-9);

    // Whatever the window's shape, the gizmo's colours sit in the 120 x 120
    // square 10 pixels from the upper right corner, and nowhere left of it.
    for (const QSize size : {QSize(1000, 500), QSize(500, 800)}) {
        shown.view.Widget().resize(size);
        shown.view.RenderAndWait();
        // The condition never holds, so this waits out the full 300 ms before the window is
        // grabbed.
        Quorvane::testing::WaitFor([] { return false; }, 300ms);
        const QImage image = Quorvane::testing::GrabWidget(&shown.view.Widget());
        // The plus colour of axis 0 scaled to bytes: 0.870, 0.254 and 0.188 times 255 round to
        // 222, 65 and 48.
        const QColor red(222, 65, 48);  // the X shaft and "X" label background
        const auto columns = Quorvane::testing::ColumnsOfColour(image, red, 40, 2);
        const auto rows = Quorvane::testing::RowsOfColour(image, red, 40, 2);
        ASSERT_FALSE(columns.empty()) << size.width();
        EXPECT_GE(columns.front(), size.width() - 130) << size.width();
        EXPECT_LE(columns.back(), size.width() - 10) << size.width();
        EXPECT_GE(rows.front(), 10) << size.width();
        EXPECT_LE(rows.back(), 130) << size.width();
        Quorvane::testing::SaveScreenshot(&shown.view.Widget(),
                                          QString("gizmo_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST(CameraOrientationWidget, ClickOnXLooksAlongMinusXWithZUpAndASecondClickFlips) {
    GizmoView shown(600, 400);
    vtkCamera* camera = shown.view.Renderer()->GetActiveCamera();
    const double distance = camera->GetDistance();
    const QPoint x = shown.HandleAt(0, 0);
    ASSERT_GE(x.x(), 0);
    shown.Click(x);
    EXPECT_LT((Vector(camera->GetDirectionOfProjection()) - Eigen::Vector3d(-1, 0, 0)).norm(), 1e-6);
    EXPECT_LT((Vector(camera->GetViewUp()) - Eigen::Vector3d(0, 0, 1)).norm(), 1e-6);
    EXPECT_EQ(shown.Representation()->GetLastPickedAxis(), 0);
    EXPECT_EQ(shown.Representation()->GetLastPickedDir(), 0);
    shown.view.RenderAndWait();
    Quorvane::testing::WaitFor([] { return false; }, 300ms);
    Quorvane::testing::SaveScreenshot(&shown.view.Widget(), "after_x_click");

    // The same handle again: the view from the other side.
    shown.Click(shown.HandleAt(0, 0));
    EXPECT_LT((Vector(camera->GetDirectionOfProjection()) - Eigen::Vector3d(1, 0, 0)).norm(), 1e-6);
    // The stored direction is the one shown after the flip, although the plus handle was clicked.
    EXPECT_EQ(shown.Representation()->GetLastPickedDir(), 1);
    EXPECT_GT(distance, 0.0);
}

// A render draws the whole window; moves that change nothing on the gizmo
// (over the scene, or again over the same handle) draw nothing.
TEST(CameraOrientationWidget, HoverRendersOnlyWhenTheGizmoChanges) {
    GizmoView shown(600, 400);
    const QPoint handle = shown.HandleAt(1, 0);
    ASSERT_GE(handle.x(), 0);
    shown.Representation()->ComputeInteractionState(0, 0, 1);  // back outside, as before the search
    const int before = shown.view.Renders();
    for (int i = 0; i < 20; ++i) {
        // The moves run from x 20 to 210 at y 200 to 219, well outside the gizmo, which starts at
        // x 470 and ends at y 130.
        shown.view.Move(QPoint(20 + 10 * i, 200 + i), Qt::NoButton);
    }
    EXPECT_EQ(shown.view.Renders(), before);
    EXPECT_EQ(shown.gizmo->GetHoverRenders(), 0);

    shown.view.Move(handle, Qt::NoButton);
    // One render for the change from outside to hovering. The repeated move below changes neither
    // state nor handle and adds none, while leaving the gizmo adds the second.
    EXPECT_EQ(shown.gizmo->GetHoverRenders(), 1);
    EXPECT_EQ(shown.Representation()->GetPickedAxis(), 1);
    shown.view.Move(handle, Qt::NoButton);
    EXPECT_EQ(shown.gizmo->GetHoverRenders(), 1);
    shown.view.Move(QPoint(30, 300), Qt::NoButton);
    EXPECT_EQ(shown.gizmo->GetHoverRenders(), 2);
    EXPECT_EQ(shown.Representation()->GetInteractionState(), 0);

    // A click on the handle still turns the camera.
    shown.Click(shown.HandleAt(1, 0));
    vtkCamera* camera = shown.view.Renderer()->GetActiveCamera();
    // The outer difference is taken from the absolute value, so looking along +Y or -Y both pass.
    EXPECT_LT(std::fabs(std::fabs(camera->GetDirectionOfProjection()[1]) - 1.0), 1e-6);
}

TEST(CameraOrientationWidget, ResetOrientationAndOrientParentCamera) {
    GizmoView shown(400, 400);
    vtkCamera* camera = shown.view.Renderer()->GetActiveCamera();
    camera->SetFocalPoint(1.0, 2.0, 3.0);
    // The offset from the focal point is (3, 4, 0), hence a distance of 5. Back (0, -1, 0) then
    // puts the camera at (1, 2, 3) + 5 * (0, 1, 0) = (1, 7, 3), and back (0, 0, -1) at (1, 2, 8).
    camera->SetPosition(4.0, 6.0, 3.0);  // distance 5
    shown.gizmo->ResetOrientation();
    EXPECT_LT((Vector(camera->GetPosition()) - Eigen::Vector3d(1, 7, 3)).norm(), 1e-9);
    EXPECT_LT((Vector(camera->GetViewUp()) - Eigen::Vector3d(0, 0, 1)).norm(), 1e-9);
    EXPECT_LT((Vector(shown.Representation()->GetBack()) - Eigen::Vector3d(0, -1, 0)).norm(), 1e-12);

    double back[3] = {0.0, 0.0, -1.0};
    double up[3] = {0.0, 1.0, 0.0};
    shown.gizmo->OrientParentCamera(back, up);
    EXPECT_LT((Vector(camera->GetPosition()) - Eigen::Vector3d(1, 2, 8)).norm(), 1e-9);
    EXPECT_LT((Vector(camera->GetFocalPoint()) - Eigen::Vector3d(1, 2, 3)).norm(), 1e-9);
}

TEST(CameraOrientationWidget, BackAndUpPerHandle) {
    struct Case {
        int axis, direction;
        const char* label;
        Eigen::Vector3d back, up;
    };
    const Case cases[] = {
        {0, 0, "X", {-1, 0, 0}, {0, 0, 1}}, {1, 0, "Z", {0, -1, 0}, {0, 0, 1}},
        {2, 0, "Y", {0, 0, -1}, {0, 1, 0}}, {0, 1, "-X", {1, 0, 0}, {0, 0, 1}},
        {1, 1, "-Z", {0, 1, 0}, {0, 0, 1}}, {2, 1, "-Y", {0, 0, 1}, {0, 1, 0}},
    };
    GizmoView shown(500, 500);
    // All six labels are checked, but only the three plus handles are clicked below.
    for (const Case& c : cases) {
        EXPECT_STREQ(shown.Representation()->GetLabel(c.axis, c.direction), c.label);
    }
    // Turn the camera so that each plus handle shows, then click it.
    vtkCamera* camera = shown.view.Renderer()->GetActiveCamera();
    for (const Case& c : cases) {
        if (c.direction != 0) {
            continue;
        }
        // Set again for each handle because the previous click turned the camera. From a position
        // with three positive coordinates the plus ends point towards the viewer. Successive cases
        // use different axes, so no click counts as a repeat and flips the view.
        camera->SetPosition(3.0, 2.0, 4.0);
        camera->SetFocalPoint(0.0, 0.0, 0.0);
        camera->SetViewUp(0.0, 1.0, 0.0);
        shown.view.RenderAndWait();
        const QPoint handle = shown.HandleAt(c.axis, c.direction);
        ASSERT_GE(handle.x(), 0) << c.label;
        shown.Click(handle);
        EXPECT_LT((Vector(shown.Representation()->GetBack()) - c.back).norm(), 1e-9) << c.label;
        EXPECT_LT((Vector(camera->GetViewUp()) - c.up).norm(), 1e-6) << c.label;
        shown.view.RenderAndWait();
    }
}

TEST(CameraOrientationWidget, WithoutContainerADragLeavesTheCamera) {
    GizmoView shown(600, 400);
    vtkCamera* camera = shown.view.Renderer()->GetActiveCamera();
    auto drag = [&shown](int dx) {
        // In a window 600 wide the gizmo's centre lies at (530, 70); the drag starts 30 pixels
        // above it and passes through offsets of 10, 20, 30 and 40 pixels.
        const QPoint start(600 - 70, 70 - 30);  // on the gizmo, off the handles' centres
        shown.view.Move(start, Qt::NoButton);
        shown.view.Press(start, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) {
            shown.view.Move(start + QPoint(dx * step / 4, 0), Qt::LeftButton);
        }
        shown.view.Release(start + QPoint(dx, 0), Qt::LeftButton);
    };
    shown.gizmo->AnimateOff();
    const Eigen::Vector3d before = Vector(camera->GetDirectionOfProjection());
    // Run first with the container allowed, to show that this very drag does turn the camera;
    // without that, the unchanged camera further down would prove nothing.
    drag(40);  // perspective: turns the camera
    const Eigen::Vector3d turned = Vector(camera->GetDirectionOfProjection());
    EXPECT_GT((turned - before).norm(), 1e-3);

    shown.Representation()->ContainerVisibilityOff();
    drag(40);
    EXPECT_LT((Vector(camera->GetDirectionOfProjection()) - turned).norm(), 1e-9);
    // Zero angles show that the turn left over from the first drag was cleared and not just left
    // unapplied.
    EXPECT_EQ(shown.Representation()->GetAzimuth(), 0.0);
    EXPECT_EQ(shown.Representation()->GetElevation(), 0.0);
}

TEST(CameraOrientationWidget, LabelsAreRasterisedAgainOnlyWhenTheirLookChanges) {
    GizmoView shown(500, 400);
    CameraOrientationRepresentation* representation = shown.Representation();
    vtkImageData* plusX = representation->GetLabelImage(0, 0);
    vtkImageData* minusX = representation->GetLabelImage(0, 1);
    ASSERT_GT(plusX->GetNumberOfPoints(), 0);
    // Rasterising writes into the image and raises its modification time, so an unchanged time
    // means that the cached pixels were kept.
    const vtkMTimeType plusBefore = plusX->GetMTime();
    shown.view.RenderAndWait();
    shown.view.RenderAndWait();
    EXPECT_EQ(plusX->GetMTime(), plusBefore);
    // Hovering the X handle highlights it: its label is drawn again (white).
    const QPoint handle = shown.HandleAt(0, 0);
    ASSERT_GE(handle.x(), 0);
    shown.view.Move(handle, Qt::NoButton);
    shown.view.RenderAndWait();
    EXPECT_GT(plusX->GetMTime(), plusBefore);
    // Read after the highlight has been rendered, so what follows checks only that one more render
    // with nothing changed leaves the minus label alone.
    const vtkMTimeType minusBefore = minusX->GetMTime();
    shown.view.RenderAndWait();
    EXPECT_EQ(minusX->GetMTime(), minusBefore);
}

// Needs no window or renderer, since showing and hiding only touch the container actor's
// visibility. The modification time must rise on both calls, because that is how a change of look
// is announced.
TEST(CameraOrientationWidget, ShowAndHideContainer) {
    vtkNew<CameraOrientationWidget> gizmo;
    gizmo->CreateDefaultRepresentation();
    auto* representation = CameraOrientationRepresentation::SafeDownCast(gizmo->GetRepresentation());
    ASSERT_NE(representation, nullptr);
    EXPECT_FALSE(representation->IsContainerShown());
    vtkMTimeType before = representation->GetMTime();
    representation->ShowContainer();
    EXPECT_TRUE(representation->IsContainerShown());
    EXPECT_GT(representation->GetMTime(), before);
    before = representation->GetMTime();
    representation->HideContainer();
    EXPECT_FALSE(representation->IsContainerShown());
    EXPECT_GT(representation->GetMTime(), before);
    // Without the container allowed, showing it leaves it hidden.
    representation->ContainerVisibilityOff();
    representation->ShowContainer();
    EXPECT_FALSE(representation->IsContainerShown());
}

TEST(CameraOrientationWidget, ClampedSetters) {
    vtkNew<CameraOrientationWidget> gizmo;
    // The animation keeps its start at frame 0 and its end at the last frame; with a single frame
    // the two would coincide, so 1 is raised to 2.
    gizmo->SetAnimatorTotalFrames(1);
    EXPECT_EQ(gizmo->GetAnimatorTotalFrames(), 2);
    gizmo->CreateDefaultRepresentation();
    auto* representation = CameraOrientationRepresentation::SafeDownCast(gizmo->GetRepresentation());
    ASSERT_NE(representation, nullptr);
    // The resolution is capped at 256, so 1000 is cut down instead of being refused.
    representation->SetShaftResolution(1000);
    EXPECT_EQ(representation->GetShaftResolution(), 256);
}

}  // namespace
}  // namespace Quorvane::visual
