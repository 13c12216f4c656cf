/*
 * Drives a BoxRepresentation and its BoxWidget2 both by direct calls and by simulated mouse input.
 * The tests without a window check transforms and clamped setters on a bare representation. The
 * others build a BoxView, which wires representation, widget, interactor and renderer together,
 * project box points to screen pixels and drag from there. Each drag is judged by reading corner
 * distances and box points before and after it, so a test needs no knowledge of how the widget
 * splits up the motion.
 */
#include "BoxWidget2.h"
#include "BoxRepresentation.h"
#include "Visual/PointCloundVisualView/VTKBackend/VTKBackendTestSupport.h"

#include <gtest/gtest.h>
#include <vtkCamera.h>
#include <vtkFollower.h>
#include <vtkMatrix4x4.h>
#include <vtkOutputWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkTransform.h>
#include <Eigen/Geometry>

#include <cmath>

namespace Quorvane::visual {
namespace {

using testing::ShownView;

// Maps a unit cube centred on the origin to the wanted box. The factors apply from right to left:
// scale, then turn about Y, then move, so the sides are measured along the box's own axes. With
// sides (2, 0.5, 4) the corner (-0.5, -0.5, -0.5) first becomes (-1, -0.25, -2) and only then is
// turned and moved. The angle is negated, so a positive one turns clockwise when seen from +Y.
Eigen::Affine3d PrimitivePose(const Eigen::Vector3d& centre, double angleDegrees,
                              const Eigen::Vector3d& sides) {
    return Eigen::Translation3d(centre) *
           Eigen::AngleAxisd(-angleDegrees * M_PI / 180.0, Eigen::Vector3d::UnitY()) * Eigen::Scaling(sides);
}

vtkNew<vtkTransform> ToVtk(const Eigen::Affine3d& pose) {
    vtkNew<vtkTransform> transform;
    transform->Translate(pose.translation().data());
    vtkNew<vtkMatrix4x4> matrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Copied by row and column because Eigen stores its matrices by column and VTK by row;
            // passing the raw data across would transpose the pose.
            matrix->SetElement(r, c, pose.matrix()(r, c));
        }
    }
    transform->SetMatrix(matrix);
    return transform;
}

Eigen::Matrix4d FromVtk(vtkTransform* transform) {
    Eigen::Matrix4d m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m(r, c) = transform->GetMatrix()->GetElement(r, c);
        }
    }
    return m;
}

// A box as the scene manager sets one up, in a view looking down -Z.
struct BoxView {
    // The place factor has to be set before PlaceWidget, which uses it to shrink the bounds about
    // their centre: edges of 2 become edges of 1. The interactor and the representation are in
    // place before On. The clipping range is reset because moving a camera by hand does not update
    // it.
    BoxView() : view(500, 500) {
        double bounds[6] = {-1, 1, -1, 1, -1, 1};
        representation->SetPlaceFactor(0.5);
        representation->PlaceWidget(bounds);
        representation->SetHandleSize(2);
        representation->SetOutlineFaceWires(0);
        representation->SetOutlineCursorWires(1);
        representation->LabelText = "Box 1";
        widget->SetInteractor(view.Interactor());
        widget->SetCurrentRenderer(view.Renderer());
        widget->SetRepresentation(representation);
        widget->MoveFacesEnabledOn();
        widget->TranslationEnabledOn();
        widget->ScalingEnabledOn();
        widget->RotationEnabledOff();
        widget->KeyPressActivationOff();
        widget->On();
        vtkCamera* camera = view.Renderer()->GetActiveCamera();
        camera->SetFocalPoint(0, 0, 0);
        camera->SetPosition(0, 0, 10);
        camera->SetViewUp(0, 1, 0);
        view.Renderer()->ResetCameraClippingRange();
        view.RenderAndWait();
    }
    // Projects with the renderer's current camera and size, so a point has to be asked for again
    // once either has changed.
    QPoint OnScreen(const double world[3]) {
        view.Renderer()->SetWorldPoint(world[0], world[1], world[2], 1.0);
        view.Renderer()->WorldToDisplay();
        const double* display = view.Renderer()->GetDisplayPoint();
        return view.ToQt(display[0], display[1]);
    }
    // The tests use 0, 1, 3 and 4 as corners, 8 to 11 as face centres and 14 as the centre of the
    // box.
    QPoint PointOnScreen(int index) {
        double p[3];
        representation->GetBoxPoint(index, p);
        return OnScreen(p);
    }
    // Hovers first, so that the widget sees the pointer on its target before the button goes down.
    // A drag of 40 pixels arrives as moves to 8, 16, 24, 32 and 40; multiplying before dividing
    // makes the last one land exactly on the release point.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        view.Move(from, Qt::NoButton);
        view.Press(from, button);
        for (int step = 1; step <= 5; ++step) {
            view.Move(from + (to - from) * step / 5, button);
        }
        view.Release(to, button);
    }

    // Members are destroyed in reverse order, so the widget goes first and the view with its
    // interactor last.
    ShownView view;
    vtkNew<BoxRepresentation> representation;
    vtkNew<BoxWidget2> widget;
};

TEST(BoxWidget2, SetTransformAndGetTransformRoundTrip) {
    vtkNew<BoxRepresentation> representation;
    double bounds[6] = {-1, 1, -1, 1, -1, 1};
    representation->PlaceWidget(bounds);
    const Eigen::Affine3d pose = PrimitivePose({1.5, -2.0, 3.0}, 30.0, {2.0, 0.5, 4.0});
    auto transform = ToVtk(pose);
    representation->SetTransform(transform);
    vtkNew<vtkTransform> back;
    representation->GetTransform(back);
    EXPECT_LT((FromVtk(back) - pose.matrix()).norm(), 1e-9) << FromVtk(back);
    // Turning and moving keep lengths, so the edges from corner 0 to corners 1, 3 and 4 give the
    // x, y and z sides unchanged.
    EXPECT_NEAR(representation->GetCornerDistance(0, 1), 2.0, 1e-9);
    EXPECT_NEAR(representation->GetCornerDistance(0, 3), 0.5, 1e-9);
    EXPECT_NEAR(representation->GetCornerDistance(0, 4), 4.0, 1e-9);
    // The label sits on the first corner.
    const Eigen::Vector3d corner = pose * Eigen::Vector3d(-0.5, -0.5, -0.5);
    const double* label = representation->GetLabelPosition();
    EXPECT_LT((Eigen::Vector3d(label[0], label[1], label[2]) - corner).norm(), 1e-9);
    // No transform: refused.
    vtkOutputWindow::SetGlobalWarningDisplay(0);
    representation->SetTransform(nullptr);
    // The switch is global to VTK, so it goes back on at once; left off it would also mute
    // warnings in later tests.
    vtkOutputWindow::SetGlobalWarningDisplay(1);
    representation->GetTransform(back);
    EXPECT_LT((FromVtk(back) - pose.matrix()).norm(), 1e-9);
}

TEST(BoxWidget2, TranslationAxisAndStateClamps) {
    vtkNew<BoxRepresentation> representation;
    // The stored axis stays within -1 to 2, so -5 becomes -1 and 7 becomes 2.
    const std::pair<int, int> axes[] = {{-5, -1}, {-1, -1}, {1, 1}, {2, 2}, {7, 2}};
    for (const auto& [given, stored] : axes) {
        representation->SetTranslationAxis(given);
        EXPECT_EQ(representation->GetTranslationAxis(), stored) << given;
    }
    // States are held within 0 to 9, both ends included.
    const std::pair<int, int> states[] = {{-3, 0}, {4, 4}, {9, 9}, {12, 9}};
    for (const auto& [given, stored] : states) {
        representation->SetInteractionState(given);
        EXPECT_EQ(representation->GetInteractionState(), stored) << given;
    }
    EXPECT_TRUE(representation->LabelText.empty());
}

TEST(BoxWidget2, DraggingAFaceMovesOnlyThatFace) {
    // The faces seen from +Z, each dragged outwards by 40 pixels: its extent
    // grows and the opposite face stays where it was.
    struct Case {
        int handle;     // face-centre handle
        // Qt's y grows downwards, so (0, 40) pulls handle 10, on the lower face, down and away
        // from the box.
        QPoint drag;    // on the screen
        int low, high;  // corners spanning the extent
        int fixed;      // a corner on the opposite face
        int axis;       // 0 x, 1 y
    } const cases[] = {
        {8, {-40, 0}, 0, 1, 1, 0},
        {9, {40, 0}, 0, 1, 0, 0},
        {10, {0, 40}, 0, 3, 3, 1},
        {11, {0, -40}, 0, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        // A new box for each case, so that no drag starts from a box the previous one stretched.
        BoxView box;
        double before[3];
        box.representation->GetBoxPoint(c.fixed, before);
        const double extent = box.representation->GetCornerDistance(c.low, c.high);
        const QPoint face = box.PointOnScreen(c.handle);
        box.Drag(face, face + c.drag);
        // At VTK's default view angle of 30 degrees and a distance of 10, 500 pixels span about
        // 5.36 units, so 40 pixels are roughly 0.43; the margin of 0.05 only rules out a face that
        // did not move.
        EXPECT_GT(box.representation->GetCornerDistance(c.low, c.high), extent + 0.05);
        double after[3];
        box.representation->GetBoxPoint(c.fixed, after);
        EXPECT_NEAR(after[c.axis], before[c.axis], 1e-9) << "the opposite face stays";
        EXPECT_EQ(box.representation->GetInteractionState(), 0);
        EXPECT_EQ(box.representation->GetLabelActor()->GetPosition()[0],
                  box.representation->GetLabelPosition()[0]);
    }
}

TEST(BoxWidget2, AFaceDraggedThroughItsOppositeKeepsAMinimumExtent) {
    BoxView box;
    const QPoint face = box.PointOnScreen(9);
    // Handle 8 is the left face, so the right face is pulled 150 pixels beyond it.
    const QPoint farLeft = box.PointOnScreen(8) - QPoint(150, 0);
    box.Drag(face, farLeft);
    EXPECT_GT(box.representation->GetCornerDistance(0, 1), 0.0);
    double right[3], left[3];
    box.representation->GetBoxPoint(1, right);
    box.representation->GetBoxPoint(0, left);
    EXPECT_GT(right[0], left[0]);  // still on its own side
    vtkNew<vtkTransform> transform;
    box.representation->GetTransform(transform);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_TRUE(std::isfinite(transform->GetMatrix()->GetElement(r, c))) << r << c;
        }
    }
    // A box squeezed to zero width would have a transform with determinant 0, which cannot be
    // inverted.
    EXPECT_GT(std::fabs(transform->GetMatrix()->Determinant()), 0.0);
}

TEST(BoxWidget2, ARefusedPressLeavesTheBoxOutsideAndTheRightButtonNeverScales) {
    BoxView box;
    // Inside the box, away from the handles: a rotation, which is off.
    const QPoint inside = box.PointOnScreen(14) + QPoint(25, 25);
    box.view.Move(inside, Qt::NoButton);
    box.view.Press(inside, Qt::LeftButton);
    // Checked while the button is still down: the press itself must not start an interaction, not
    // merely the release end one.
    EXPECT_EQ(box.representation->GetInteractionState(), 0);
    box.view.Release(inside, Qt::LeftButton);
    EXPECT_EQ(box.representation->GetInteractionState(), 0);

    const double width = box.representation->GetCornerDistance(0, 1);
    box.Drag(inside, inside + QPoint(0, -60), Qt::RightButton);
    EXPECT_NEAR(box.representation->GetCornerDistance(0, 1), width, 1e-12);
    EXPECT_EQ(box.representation->GetInteractionState(), 0);

    // The middle button moves the whole box.
    double centre[3];
    box.representation->GetBoxPoint(14, centre);
    box.Drag(inside, inside + QPoint(50, 0), Qt::MiddleButton);
    double moved[3];
    box.representation->GetBoxPoint(14, moved);
    EXPECT_GT(moved[0], centre[0] + 0.05);
    // The width is compared again because a stretched box could also shift its centre; an equal
    // width shows a pure move.
    EXPECT_NEAR(box.representation->GetCornerDistance(0, 1), width, 1e-9);
}

}  // namespace
}  // namespace Quorvane::visual
