/*
 * Drives the 3-D view's VTK layer through real windows and checks the camera, the signals, the
 * printed settings and the pixels that result. Most interactive tests follow one path: a ShownView
 * is built, a scene is added, Qt events are sent, and the camera or pick reports are compared with
 * values worked out in the test. Picture tests render, pause, grab the widget and look for known
 * colours. The last two tests need no view and examine the widgets' text output alone. Pick tests
 * also need the signal hub started before the view exists and shut down after it is gone.
 */
#include "Annotation/CubeAxesActor.h"
#include "InteractorStyleTrackballCamera.h"
#include "QtVTKOpenGLNativeWidget.h"
#include "VTKBackendTestSupport.h"
#include "Widgets/AngleRepresentation3D.h"
#include "Widgets/AngleWidget.h"
#include "Widgets/BoxRepresentation.h"
#include "Widgets/BoxWidget2.h"
#include "Widgets/CameraOrientationRepresentation.h"
#include "Widgets/CameraOrientationWidget.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPointPicker.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropPicker.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSphereSource.h>
#include <vtkStringOutputWindow.h>
#include <vtkTransform.h>
#include <Eigen/Geometry>
#include <QVTKOpenGLWindow.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace Quorvane::visual {
namespace {

using namespace std::chrono_literals;
using testing::ShownView;

// Copies the three numbers. VTK getters return pointers into the object, so a value saved before a
// gesture has to be a copy, or it would change along with the camera.
Eigen::Vector3d Vec(const double* v) {
    return {v[0], v[1], v[2]};
}

// A sphere at the origin so the camera has something to frame.
void AddSphere(vtkRenderer* renderer) {
    vtkNew<vtkSphereSource> sphere;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    renderer->AddActor(actor);
    // Has to follow AddActor, since it fits the camera to the props present in the renderer. The
    // renderer holds its own reference to the actor, so the local handles may go.
    renderer->ResetCamera();
}

TEST(QtVTKOpenGLNativeWidget, HostsARenderWindowWithTheTrackballStyle) {
    ShownView view(400, 300);
    ASSERT_GT(view.Renders(), 0);
    QtVTKOpenGLNativeWidget& widget = view.Widget();
    // VTK's OpenGL backend needs 3.2; Mesa's software renderer must give it.
    ASSERT_NE(widget.context(), nullptr);
    const QSurfaceFormat format = widget.context()->format();
    // Folds the version into one number for the comparison: 3.2 gives 32 and 4.5 gives 45.
    EXPECT_GE(format.majorVersion() * 10 + format.minorVersion(), 32);
    EXPECT_TRUE(widget.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(widget.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(widget.hasMouseTracking());
    ASSERT_NE(view.Interactor(), nullptr);
    EXPECT_STREQ(view.Interactor()->GetInteractorStyle()->GetClassName(), "InteractorStyleTrackballCamera");
    auto* picker = vtkPointPicker::SafeDownCast(view.Interactor()->GetPicker());
    // SafeDownCast yields null for a picker of another type, so this stops the test before the
    // settings below are read.
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->GetUseCells());
    EXPECT_DOUBLE_EQ(picker->GetTolerance(), 0.009);
    // Equal widths in Qt and VTK mean one widget pixel is one display pixel, which ToQt and the
    // pixel positions in these tests rely on.
    EXPECT_EQ(view.Widget().renderWindow()->GetSize()[0], 400);

    // The background reaches the screen.
    view.Renderer()->SetBackground(0.0, 0.0, 1.0);
    ASSERT_TRUE(view.RenderAndWait());
    // The render count says that VTK has finished drawing, not that the screen shows it; the pause
    // gives the window time to present the frame before it is grabbed.
    Quorvane::testing::WaitFor([] { return false; }, 200ms);
    const QImage image = Quorvane::testing::GrabWidget(&widget);
    EXPECT_TRUE(
        Quorvane::testing::ColourNear(Quorvane::testing::ColourAt(image, {200, 150}), QColor(0, 0, 255), 8));
}

// Records the types of the events reaching the widget it watches.
class EventTypes : public QObject {
public:
    std::vector<QEvent::Type> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        seen.push_back(event->type());
        // False lets the event travel on to the widget, so watching does not alter the behaviour
        // under test.
        return false;
    }
};

// Finds the VTK window behind a widget among all windows of the application. Comparing render
// windows, not just types, picks the right one if several views are open. The result is null when
// there is no match, and the caller does not own it.
QVTKOpenGLWindow* ViewWindowOf(QtVTKOpenGLNativeWidget& widget) {
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* view = qobject_cast<QVTKOpenGLWindow*>(window);
        if (view != nullptr && view->renderWindow() == widget.renderWindow()) {
            return view;
        }
    }
    return nullptr;
}

TEST(QtVTKOpenGLNativeWidget, InputToItsWindowPassesTheWidgetThenTurnsTheCamera) {
    ShownView view(400, 300);
    AddSphere(view.Renderer());
    QVTKOpenGLWindow* window = ViewWindowOf(view.Widget());
    ASSERT_NE(window, nullptr);
    EventTypes filter;
    view.Widget().installEventFilter(&filter);
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    const Eigen::Vector3d focal = Vec(camera->GetFocalPoint());
    const Eigen::Vector3d up = Vec(camera->GetViewUp());
    const Eigen::Vector3d offset = Vec(camera->GetPosition()) - focal;
    // Sends to the inner window, whereas ShownView's gestures go straight to the widget. This
    // exercises the forwarding from window to widget to interactor that a real mouse depends on.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    };
    // A full-width left drag on the window turns the camera as on the widget.
    send(QEvent::MouseButtonPress, {0, 150}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {400, 150}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {400, 150}, Qt::LeftButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    view.Widget().removeEventFilter(&filter);
    // The drag covers 400 pixels of a 400 pixel wide view, which must amount to -200 degrees about
    // the view-up axis through the focal point. The tolerance grows with the camera's distance, so
    // the check does not depend on the scene's size.
    const Eigen::Vector3d expected = Eigen::AngleAxisd(-200.0 * M_PI / 180.0, up) * offset;
    EXPECT_LT((Vec(camera->GetPosition()) - focal - expected).norm(), 1e-6 * offset.norm());
    const std::vector<QEvent::Type> input = {QEvent::MouseButtonPress, QEvent::MouseMove,
                                             QEvent::MouseButtonRelease, QEvent::Leave};
    std::vector<QEvent::Type> seen;
    // Other events, such as paints or hover moves, may arrive in between and are dropped here. The
    // four input kinds must then match exactly, so an event delivered twice fails the test just as
    // a lost or reordered one does.
    for (QEvent::Type type : filter.seen) {
        if (std::find(input.begin(), input.end(), type) != input.end()) {
            seen.push_back(type);
        }
    }
    EXPECT_EQ(seen, input);
}

TEST(QtVTKOpenGLNativeWidget, UpdateShowsThePictureAgainInItsWindow) {
    ShownView view(300, 200);
    AddSphere(view.Renderer());
    ASSERT_TRUE(view.RenderAndWait());
    QVTKOpenGLWindow* window = ViewWindowOf(view.Widget());
    ASSERT_NE(window, nullptr);
    // Lets swaps from the earlier renders pass before counting starts, so that the swap seen below
    // can be put down to update().
    Quorvane::testing::WaitFor([] { return false; }, 200ms);
    int swaps = 0;
    QObject::connect(window, &QOpenGLWindow::frameSwapped, [&] { ++swaps; });
    view.Widget().update();
    EXPECT_TRUE(Quorvane::testing::WaitFor([&] { return swaps > 0; }, 30s));
}

TEST(QtVTKOpenGLNativeWidget, ASubclassMayReplaceTheStyle) {
    ShownView view(300, 200);
    AddSphere(view.Renderer());
    vtkNew<InteractorStyleTrackballOrthogonalCamera> orthogonal;
    view.Interactor()->SetInteractorStyle(orthogonal);
    // In a parallel projection the size of the picture follows the parallel scale and not the
    // camera's distance, which is why the right drag is judged by the scale.
    view.Renderer()->GetActiveCamera()->ParallelProjectionOn();
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    const Eigen::Vector3d direction = Vec(camera->GetDirectionOfProjection());
    const Eigen::Vector3d focal = Vec(camera->GetFocalPoint());
    // Left drag pans: the focal point moves, the direction stays.
    view.Press({150, 100}, Qt::LeftButton);
    view.Move({200, 100}, Qt::LeftButton);
    view.Release({200, 100}, Qt::LeftButton);
    EXPECT_LT((Vec(camera->GetDirectionOfProjection()) - direction).norm(), 1e-9);
    // The threshold only has to tell a pan from no movement; how far 50 pixels pan is not checked.
    EXPECT_GT((Vec(camera->GetFocalPoint()) - focal).norm(), 1e-3);
    // Right drag changes the parallel scale.
    const double scale = camera->GetParallelScale();
    view.Press({150, 100}, Qt::RightButton);
    view.Move({150, 60}, Qt::RightButton);
    view.Release({150, 60}, Qt::RightButton);
    EXPECT_NE(camera->GetParallelScale(), scale);
    EXPECT_LT((Vec(camera->GetDirectionOfProjection()) - direction).norm(), 1e-9);
}

// Makes the same drag as the window test above, but sent to the widget itself, so both entry
// points are held to the same turn. The focal point must stay put: a rotation moves the camera
// around it.
TEST(InteractorStyleTrackballCamera, FullWidthDragTurnsTheCameraByMinus200DegreesAzimuth) {
    ShownView view(400, 300);
    AddSphere(view.Renderer());
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    const Eigen::Vector3d focal = Vec(camera->GetFocalPoint());
    const Eigen::Vector3d up = Vec(camera->GetViewUp());
    const Eigen::Vector3d offset = Vec(camera->GetPosition()) - focal;
    view.Press({0, 150}, Qt::LeftButton);
    view.Move({400, 150}, Qt::LeftButton);
    view.Release({400, 150}, Qt::LeftButton);
    const Eigen::Vector3d expected = Eigen::AngleAxisd(-200.0 * M_PI / 180.0, up) * offset;
    EXPECT_LT((Vec(camera->GetPosition()) - focal - expected).norm(), 1e-6 * offset.norm());
    EXPECT_LT((Vec(camera->GetFocalPoint()) - focal).norm(), 1e-9);
}

TEST(InteractorStyleTrackballCamera, OneWheelStepDolliesBy1Point21) {
    ShownView view(400, 300);
    AddSphere(view.Renderer());
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    const double distance = camera->GetDistance();
    view.Wheel({200, 150}, 1);
    // Dollying in divides the distance by the factor, 1.21 being 1.1 squared: a distance of 3
    // would become about 2.479. The step back must multiply by the same factor and restore the
    // start, so opposite steps leave no drift.
    EXPECT_NEAR(camera->GetDistance(), distance / 1.21, 1e-9 * distance);
    view.Wheel({200, 150}, -1);
    EXPECT_NEAR(camera->GetDistance(), distance, 1e-9 * distance);
}

TEST(InteractorStyleTrackballCamera, ShiftRightDragTurnsTheEnvironmentAboutItsUp) {
    ShownView view(400, 300);
    AddSphere(view.Renderer());
    vtkRenderer* renderer = view.Renderer();
    renderer->SetEnvironmentUp(0.0, 0.0, 1.0);
    renderer->SetEnvironmentRight(1.0, 0.0, 0.0);
    const double distance = renderer->GetActiveCamera()->GetDistance();
    view.Press({100, 150}, Qt::RightButton, Qt::ShiftModifier);
    view.Move({120, 150}, Qt::RightButton, Qt::ShiftModifier);
    view.Release({120, 150}, Qt::RightButton, Qt::ShiftModifier);
    // Twenty pixels of a 400 pixel wide view, times 10, give 0.5, and the angle is in radians. The
    // right vector (1, 0, 0) therefore ends near (0.878, 0.479, 0), while the up vector is the
    // axis and stays as it was.
    const double angle = 20.0 / 400.0 * 10.0;
    const Eigen::AngleAxisd turn(angle, Eigen::Vector3d::UnitZ());
    EXPECT_LT((Vec(renderer->GetEnvironmentUp()) - Eigen::Vector3d::UnitZ()).norm(), 1e-9);
    EXPECT_LT((Vec(renderer->GetEnvironmentRight()) - turn * Eigen::Vector3d::UnitX()).norm(), 1e-9);
    EXPECT_DOUBLE_EQ(renderer->GetActiveCamera()->GetDistance(), distance);  // no dolly
}

TEST(InteractorStyleTrackballCamera, CharacterKeysChangeNothing) {
    ShownView view(300, 200);
    AddSphere(view.Renderer());
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    camera->Azimuth(30.0);
    camera->Elevation(20.0);
    const Eigen::Vector3d position = Vec(camera->GetPosition());
    const Eigen::Vector3d up = Vec(camera->GetViewUp());
    auto* actor = vtkActor::SafeDownCast(view.Renderer()->GetActors()->GetItemAsObject(0));
    // VTK's stock interactor styles bind these characters to actions such as wireframe, surface,
    // camera reset, stereo, exit, fly-to and pick. After each key the checks read what those
    // actions could change: the camera, the actor's representation and the stereo flag. The key is
    // printed on failure to show which one took effect.
    for (char key : {'w', 's', 'r', '3', 'q', 'f', 'p', 'e'}) {
        view.Type(key);
        EXPECT_LT((Vec(camera->GetPosition()) - position).norm(), 1e-12) << key;
        EXPECT_LT((Vec(camera->GetViewUp()) - up).norm(), 1e-12) << key;
        EXPECT_EQ(actor->GetProperty()->GetRepresentation(), VTK_SURFACE) << key;
        EXPECT_FALSE(view.Widget().renderWindow()->GetStereoRender()) << key;
    }
    // Checked after the loop because 'q' and 'e' ask to exit in VTK's stock bindings.
    EXPECT_TRUE(view.Widget().isVisible());
}

// Starts the signal hub around each pick test. The ShownView is a local of the test body, so it is
// destroyed before TearDown runs and cannot report to a hub that has been shut down.
class HoverPickTest : public ::testing::Test {
protected:
    void SetUp() override { ui::UISignalsAndSlots::StartUp(); }
    void TearDown() override { ui::UISignalsAndSlots::ShutDown(); }
};

TEST_F(HoverPickTest, ReportsTheWorldPointWithYAndZExchanged) {
    ShownView view(400, 300);
    vtkNew<vtkPoints> points;
    // Three different coordinates make an exchange of axes visible: the report must read (1, 3,
    // 2).
    points->InsertNextPoint(1.0, 2.0, 3.0);
    vtkNew<vtkCellArray> vertices;
    const vtkIdType id = 0;
    // Points alone draw nothing in VTK; a one-point vertex cell makes this one visible, and gives
    // a cell to a picker that works on cells.
    vertices->InsertNextCell(1, &id);
    vtkNew<vtkPolyData> cloud;
    cloud->SetPoints(points);
    cloud->SetVerts(vertices);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(cloud);
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    actor->GetProperty()->SetPointSize(6.0);
    view.Renderer()->AddActor(actor);
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    camera->SetFocalPoint(1.0, 2.0, 3.0);
    // Ten units straight in front of the point, which puts it on the view axis and so in the
    // middle of the picture.
    camera->SetPosition(1.0, 2.0, 13.0);
    // Placing the camera by hand leaves the clipping planes where they were; without this the
    // point could lie outside them and be neither drawn nor picked.
    view.Renderer()->ResetCameraClippingRange();
    ASSERT_TRUE(view.RenderAndWait());

    std::vector<std::tuple<bool, double, double, double>> picks;
    QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::PointCloudPickNotify,
                     [&](bool hit, double x, double y, double z) { picks.emplace_back(hit, x, y, z); });
    view.Renderer()->SetWorldPoint(1.0, 2.0, 3.0, 1.0);
    view.Renderer()->WorldToDisplay();
    const double* display = view.Renderer()->GetDisplayPoint();
    const QPoint over = view.ToQt(display[0], display[1]);
    view.Move(over, Qt::NoButton);
    // The count can be read at once, with no waiting: sendEvent runs the handlers before Move
    // returns, and the connected lambda is called directly when the signal is emitted on the same
    // thread.
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_TRUE(std::get<0>(picks[0]));
    EXPECT_NEAR(std::get<1>(picks[0]), 1.0, 1e-6);
    EXPECT_NEAR(std::get<2>(picks[0]), 3.0, 1e-6);
    EXPECT_NEAR(std::get<3>(picks[0]), 2.0, 1e-6);

    view.Move({5, 5}, Qt::NoButton);
    ASSERT_EQ(picks.size(), 2u);
    // A miss is reported too, as false with zero coordinates, so a listener can clear what it
    // showed for the last hit.
    EXPECT_EQ(picks[1], std::make_tuple(false, 0.0, 0.0, 0.0));

    // A drag reports nothing until the button is released.
    view.Press({5, 5}, Qt::LeftButton);
    view.Move(over, Qt::LeftButton);
    // The drag passes over the point's former position and on to an empty-handed release, so a
    // pick made with the button held would add to the list.
    view.Move({50, 50}, Qt::LeftButton);
    view.Release({50, 50}, Qt::LeftButton);
    // The release itself adds no report; the next move without a button does.
    EXPECT_EQ(picks.size(), 2u);
    view.Move({6, 6}, Qt::NoButton);
    EXPECT_EQ(picks.size(), 3u);
}

TEST_F(HoverPickTest, AnotherPickerSilencesTheReadOut) {
    ShownView view(200, 200);
    AddSphere(view.Renderer());
    int notifications = 0;
    QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::PointCloudPickNotify,
                     [&](bool, double, double, double) { ++notifications; });
    view.Move({100, 100}, Qt::NoButton);
    // Sets the baseline: hits and misses both count, so one plain move gives one notification
    // whatever lies under the pointer.
    EXPECT_EQ(notifications, 1);
    vtkNew<vtkPropPicker> other;
    view.Interactor()->SetPicker(other);
    // Still a move without a button, as before; only the picker's type differs, so the unchanged
    // count shows that the read-out depends on it.
    view.Move({101, 100}, Qt::NoButton);
    EXPECT_EQ(notifications, 1);
}

// The pieces of the 3-D view together, as a user sees them: cube axes with
// grid lines around a box, the gizmo, an angle annotation and a labelled box.
TEST(VTKBackendScene, AxesGizmoAngleAndBoxShowTogether) {
    // Declared before the widgets below, so it is destroyed after them and the interactor they are
    // attached to outlives them.
    ShownView view(900, 650);
    vtkRenderer* renderer = view.Renderer();
    renderer->SetBackground(0.1, 0.1, 0.12);
    vtkNew<CubeAxesActor> axes;
    axes->SetCamera(renderer->GetActiveCamera());
    axes->SetBounds(0, 100, 0, 40, 0, 60);
    axes->SetXUnits("mm");
    axes->SetYUnits("mm");
    axes->SetZUnits("mm");
    axes->DrawXGridlinesOn();
    axes->DrawYGridlinesOn();
    axes->DrawZGridlinesOn();
    axes->SetGridLineLocation(2);
    // Index 2 is the Z axis, counting from X at 0. The same blue is searched for beside the Z
    // ticks at the end of the test.
    axes->GetTextProperty(2)->SetColor(60 / 255.0, 120 / 255.0, 1.0);
    // As the 3-D view configures them: no level-of-detail hiding of labels.
    axes->SetEnableDistanceLOD(0);
    axes->SetEnableViewAngleLOD(0);
    for (vtkProperty* grid : {axes->GetXAxesGridlinesProperty(), axes->GetYAxesGridlinesProperty(),
                              axes->GetZAxesGridlinesProperty()}) {
        // 0.45 of 255 is about 115, the grey looked for in the grabbed picture.
        grid->SetColor(0.45, 0.45, 0.45);
    }
    renderer->AddActor(axes);

    vtkNew<AngleRepresentation3D> angle;
    vtkNew<AngleWidget> angleWidget;
    angleWidget->SetInteractor(view.Interactor());
    angleWidget->SetRepresentation(angle);
    // Treats the angle as already defined, so its points can be set from code instead of being
    // placed by three clicks.
    angleWidget->SetWidgetStateToManipulate();
    // VTK widgets can be switched on and off by a key press by default; this leaves the state to
    // the code alone.
    angleWidget->KeyPressActivationOff();
    double p1[3] = {80, 10, 30}, vertex[3] = {50, 10, 30}, p2[3] = {65, 35, 30};
    // The positions go to handles that a bare representation does not have, as the misuse test
    // below shows, so the representation has to be given to its widget first.
    angle->SetPoint1WorldPosition(p1);
    angle->SetPoint2WorldPosition(p2);
    angle->SetCenterWorldPosition(vertex);
    angle->SetLabelFormat("%0.3f");
    angle->GetRay1()->GetProperty()->SetColor(1, 0, 1);
    angle->GetRay2()->GetProperty()->SetColor(1, 0, 1);
    angle->GetArc()->GetProperty()->SetColor(1, 0, 1);
    angle->Ray1VisibilityOn();
    angle->Ray2VisibilityOn();
    angle->ArcVisibilityOn();
    angle->SetLabelVisibility(1);
    angle->SetHandleVisibility(0);
    // The annotation is drawn but takes no input.
    angleWidget->ProcessEventsOff();
    angleWidget->On();

    vtkNew<BoxRepresentation> box;
    vtkNew<BoxWidget2> boxWidget;
    double bounds[6] = {-1, 1, -1, 1, -1, 1};
    // Shrinks the bounds about their centre, from -1..1 to -0.5..0.5. The box starts with edges of
    // length 1, so the scale factors below are its edge lengths: 20, 15 and 25.
    box->SetPlaceFactor(0.5);
    box->PlaceWidget(bounds);
    vtkNew<vtkTransform> pose;
    // vtkTransform premultiplies by default, so the calls act on the box in reverse: it is scaled,
    // then turned about Y, then moved to (25, 20, 30). Another order of calls would skew the box
    // or shift its centre.
    pose->Translate(25, 20, 30);
    pose->RotateY(-20);
    pose->Scale(20, 15, 25);
    box->SetTransform(pose);
    box->SetHandleSize(2);
    box->GetOutlineProperty()->SetAmbientColor(0, 1, 1);
    box->GetOutlineProperty()->SetColor(0, 1, 1);
    box->SetOutlineFaceWires(0);
    box->SetOutlineCursorWires(1);
    box->LabelText = "Region 1";
    boxWidget->SetInteractor(view.Interactor());
    boxWidget->SetCurrentRenderer(renderer);
    boxWidget->SetRepresentation(box);
    boxWidget->RotationEnabledOff();
    boxWidget->KeyPressActivationOff();
    boxWidget->On();

    vtkNew<CameraOrientationWidget> gizmo;
    gizmo->SetParentRenderer(renderer);
    gizmo->KeyPressActivationOff();
    gizmo->On();

    // The camera is fitted to the same box as the axes' bounds, after every piece has been added,
    // so all of them are in the frames it renders. It also fixes the camera that Project uses for
    // the label check.
    ASSERT_TRUE(testing::ShowTheTestBoxObliquely(view));
    const QString path = Quorvane::testing::SaveScreenshot(&view.Widget(), "scene");
    ASSERT_FALSE(path.isEmpty());
    const QImage image = Quorvane::testing::GrabWidget(&view.Widget());
    // Each piece shows its colour somewhere: gizmo red in the corner, the
    // angle's magenta, the box outline's cyan, the grid's grey.
    const QImage top = image.copy(0, 0, image.width(), 140);
    const auto gizmoColumns = Quorvane::testing::ColumnsOfColour(top, QColor(222, 65, 48), 40, 2);
    ASSERT_FALSE(gizmoColumns.empty());
    // In a view 900 pixels wide the first red column must be at 770 or beyond, so red further left
    // in the top strip fails the test.
    EXPECT_GE(gizmoColumns.front(), 900 - 130);
    EXPECT_FALSE(Quorvane::testing::RowsOfColour(image, QColor(255, 0, 255), 60, 2).empty());
    EXPECT_FALSE(Quorvane::testing::RowsOfColour(image, QColor(0, 255, 255), 60, 2).empty());
    EXPECT_FALSE(Quorvane::testing::RowsOfColour(image, QColor(115, 115, 115), 20, 20).empty());
    // From the vertex the rays run along (30, 0, 0) and (15, 25, 0). The angle between them is
    // atan(25 / 15), or 59.036 degrees with the three decimals of the label format.
    EXPECT_STREQ(angle->GetLabelText(), "59.036");

    // The gizmo's handles carry their black letters on the axis colours.
    const QImage corner = image.copy(image.width() - 140, 0, 140, 140);
    // The background is about (26, 26, 31), further from black than the tolerance of 12, so it is
    // not taken for a letter.
    EXPECT_GE(Quorvane::testing::ColumnsOfColour(corner, QColor(0, 0, 0), 12, 2).size(), 6u);
    // Every Z label but the one at the corner (shared with X's 0) shows
    // its blue beside its tick.
    for (int j = 1; j <= 6; ++j) {
        // The ticks lie on the edge x = 0, y = 0 at z = 10 to 60. The label stands beside its tick
        // at a place that is not computed, hence the search of 40 pixels each way.
        EXPECT_TRUE(testing::ColourWithin(image, view.Project(0, 0, 10.0 * j), 40, QColor(60, 120, 255), 50))
            << "Z label " << j;
    }
}

// What an object prints of itself; every text must appear, in this order.
::testing::AssertionResult PrintsInOrder(vtkObject* object, const std::vector<std::string>& lines) {
    std::ostringstream printed;
    object->Print(printed);
    const std::string text = printed.str();
    // The position from which the next text is searched; a text that occurs only before it counts
    // as missing.
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = text.find(line, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "missing or out of order: \"" << line << "\" in\n"
                                                 << text;
        }
        // Resumes behind the match, so one occurrence cannot serve two entries. In "Size: 5
        // Padding: 2", finding "Size: " at 0 moves the search to 6. Other output between the
        // entries is allowed.
        at = found + line.size();
    }
    return ::testing::AssertionSuccess();
}

TEST(VTKBackendWidgets, PrintTheirSettingsInOrder) {
    // The objects in this test are printed as constructed, without an interactor or renderer, so
    // printing must cope with that state. Most entries are labels alone, since values may vary;
    // those with a value, such as "InteractionState: Outside", also pin the default.
    vtkNew<CameraOrientationRepresentation> gizmo;
    EXPECT_TRUE(PrintsInOrder(gizmo, {"Positioning:",
                                      "Size: ",
                                      "Padding: ",
                                      "UpperRight",
                                      "Geometry:",
                                      "Bounds: ",
                                      "Back: ",
                                      "Up: ",
                                      "Azimuth: ",
                                      "Elevation: ",
                                      "MotionFactor: ",
                                      "TotalLength: ",
                                      "NormalizedHandleDia: ",
                                      "ShaftResolution: ",
                                      "HandleCircumferentialResolution: ",
                                      "ContainerCircumferentialResolution: ",
                                      "ContainerRadialResolution: ",
                                      "TextLabels:",
                                      "PlusX: ",
                                      "MinusX: ",
                                      "PlusY: ",
                                      "MinusY: ",
                                      "PlusZ: ",
                                      "MinusZ: ",
                                      "Picking:",
                                      "PickedAxis: ",
                                      "PickedDir: ",
                                      "LastPickedAxis: ",
                                      "LastPickedDir: ",
                                      "Interaction:",
                                      "LastEventPosition: ",
                                      "InteractionState: Outside",
                                      "Transform:"}));
    // Never switched on, so it has to print as inactive.
    vtkNew<CameraOrientationWidget> gizmoWidget;
    EXPECT_TRUE(PrintsInOrder(
        gizmoWidget, {"Inactive", "CameraInterpolator:", "Animate: True", "AnimatorTotalFrames: 20"}));

    vtkNew<AngleRepresentation3D> angle;
    EXPECT_TRUE(PrintsInOrder(
        angle, {"Angle: ", "Tolerance: ", "Ray1 Visibility: On", "Ray2 Visibility: On", "Arc Visibility: On",
                "Handle Representation: ", "Label Format: ", "Point1 Representation: ",
                "Center Representation: ", "Point2 Representation: ", "Ray1: ", "Ray2: ", "Arc: ",
                "TextActor: ", "Label Visibility: On", "Handle Visibility: On"}));

    vtkNew<BoxRepresentation> box;
    EXPECT_TRUE(PrintsInOrder(
        box,
        {"Initial Bounds: ", "Handle Property: ", "Selected Handle Property: ", "Face Property: ",
         "Selected Face Property: ", "Outline Property: ", "Selected Outline Property: ", "Snap To Axes: Off",
         "Two Plane Mode: Off", "Outline Face Wires: Off", "Outline Cursor Wires: On", "Inside Out: Off"}));
    vtkNew<BoxWidget2> boxWidget;
    EXPECT_TRUE(PrintsInOrder(boxWidget, {"Translation Enabled: On", "Scaling Enabled: On",
                                          "Rotation Enabled: On", "Move Faces Enabled: On"}));
}

TEST(VTKBackendWidgets, MisuseIsReportedOnVTKsErrorOutput) {
    vtkNew<vtkStringOutputWindow> messages;
    vtkOutputWindow* previous = vtkOutputWindow::GetInstance();
    // SetInstance releases the output window it replaces. The extra reference keeps the previous
    // one alive until it is put back, after which UnRegister gives that reference up.
    previous->Register(nullptr);
    vtkOutputWindow::SetInstance(messages);
    {
        // Positions handed to an annotation whose handles do not exist yet.
        vtkNew<AngleRepresentation3D> angle;
        // One point serves all six setters, because without handles its values are not stored.
        // Each call must write its own message and return.
        double point[3] = {1, 2, 3};
        angle->SetPoint1WorldPosition(point);
        angle->SetCenterWorldPosition(point);
        angle->SetPoint2WorldPosition(point);
        angle->SetPoint1DisplayPosition(point);
        angle->SetCenterDisplayPosition(point);
        angle->SetPoint2DisplayPosition(point);
        vtkNew<AngleWidget> widget;
        widget->SetEnabled(1);
        // Enabling without an interactor has to leave the widget off as well as report the error.
        EXPECT_FALSE(widget->GetEnabled());
    }
    // Comes after the inner block, so anything written while the widget and its representation are
    // destroyed is captured too. The text stays readable because the local handle still holds the
    // string window.
    vtkOutputWindow::SetInstance(previous);
    previous->UnRegister(nullptr);
    const std::string text = messages->GetOutput();
    for (const char* message : {"SetPoint1WorldPosition: null point 1 representation",
                                "SetCenterWorldPosition: null center representation",
                                "SetPoint2WorldPosition: null point 2 representation",
                                "SetPoint1DisplayPosition: null point 1 representation",
                                "SetCenterDisplayPosition: null center point representation",
                                "SetPoint2DisplayPosition: null point 2 representation",
                                "The interactor must be set prior to enabling the widget"}) {
        // Looks for each message anywhere in the text, in no fixed order, and goes on after a
        // failure so that one run names all that are missing.
        EXPECT_NE(text.find(message), std::string::npos) << message << " in\n" << text;
    }
}

}  // namespace
}  // namespace Quorvane::visual
