#include "InteractorStyleTrackballCamera.h"
#include "QtVTKOpenGLNativeWidget.h"
#include "VTKBackendTestSupport.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/UISignalsAndSlots.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>
#include <QOpenGLContext>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPointPicker.h>
#include <vtkPropPicker.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSphereSource.h>

#include <cmath>
#include <tuple>
#include <vector>

namespace Quorvane::visual {
namespace {

using namespace std::chrono_literals;
using testing::ShownView;

Eigen::Vector3d Vec(const double* v) { return {v[0], v[1], v[2]}; }

// A sphere at the origin so the camera has something to frame.
void AddSphere(vtkRenderer* renderer) {
    vtkNew<vtkSphereSource> sphere;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    renderer->AddActor(actor);
    renderer->ResetCamera();
}

TEST(QtVTKOpenGLNativeWidget, HostsARenderWindowWithTheTrackballStyle) {
    ShownView view(400, 300);
    ASSERT_GT(view.Renders(), 0);
    QtVTKOpenGLNativeWidget& widget = view.Widget();
    // VTK's OpenGL backend needs 3.2; Mesa's software renderer must give it.
    ASSERT_NE(widget.context(), nullptr);
    const QSurfaceFormat format = widget.context()->format();
    EXPECT_GE(format.majorVersion() * 10 + format.minorVersion(), 32);
    EXPECT_TRUE(widget.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(widget.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(widget.hasMouseTracking());
    ASSERT_NE(view.Interactor(), nullptr);
    EXPECT_STREQ(view.Interactor()->GetInteractorStyle()->GetClassName(), "InteractorStyleTrackballCamera");
    auto* picker = vtkPointPicker::SafeDownCast(view.Interactor()->GetPicker());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->GetUseCells());
    EXPECT_DOUBLE_EQ(picker->GetTolerance(), 0.009);
    EXPECT_EQ(view.Widget().renderWindow()->GetSize()[0], 400);

    // The background reaches the screen.
    view.Renderer()->SetBackground(0.0, 0.0, 1.0);
    ASSERT_TRUE(view.RenderAndWait());
    Quorvane::testing::WaitFor([] { return false; }, 200ms);
    const QImage image = Quorvane::testing::GrabWidget(&widget);
    EXPECT_TRUE(Quorvane::testing::ColourNear(Quorvane::testing::ColourAt(image, {200, 150}), QColor(0, 0, 255), 8));
}

TEST(QtVTKOpenGLNativeWidget, ASubclassMayReplaceTheStyle) {
    ShownView view(300, 200);
    AddSphere(view.Renderer());
    vtkNew<InteractorStyleTrackballOrthogonalCamera> orthogonal;
    view.Interactor()->SetInteractorStyle(orthogonal);
    view.Renderer()->GetActiveCamera()->ParallelProjectionOn();
    vtkCamera* camera = view.Renderer()->GetActiveCamera();
    const Eigen::Vector3d direction = Vec(camera->GetDirectionOfProjection());
    const Eigen::Vector3d focal = Vec(camera->GetFocalPoint());
    // Left drag pans: the focal point moves, the direction stays.
    view.Press({150, 100}, Qt::LeftButton);
    view.Move({200, 100}, Qt::LeftButton);
    view.Release({200, 100}, Qt::LeftButton);
    EXPECT_LT((Vec(camera->GetDirectionOfProjection()) - direction).norm(), 1e-9);
    EXPECT_GT((Vec(camera->GetFocalPoint()) - focal).norm(), 1e-3);
    // Right drag changes the parallel scale.
    const double scale = camera->GetParallelScale();
    view.Press({150, 100}, Qt::RightButton);
    view.Move({150, 60}, Qt::RightButton);
    view.Release({150, 60}, Qt::RightButton);
    EXPECT_NE(camera->GetParallelScale(), scale);
    EXPECT_LT((Vec(camera->GetDirectionOfProjection()) - direction).norm(), 1e-9);
}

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
    for (char key : {'w', 's', 'r', '3', 'q', 'f', 'p', 'e'}) {
        view.Type(key);
        EXPECT_LT((Vec(camera->GetPosition()) - position).norm(), 1e-12) << key;
        EXPECT_LT((Vec(camera->GetViewUp()) - up).norm(), 1e-12) << key;
        EXPECT_EQ(actor->GetProperty()->GetRepresentation(), VTK_SURFACE) << key;
        EXPECT_FALSE(view.Widget().renderWindow()->GetStereoRender()) << key;
    }
    EXPECT_TRUE(view.Widget().isVisible());
}

class HoverPickTest : public ::testing::Test {
protected:
    void SetUp() override { ui::UISignalsAndSlots::StartUp(); }
    void TearDown() override { ui::UISignalsAndSlots::ShutDown(); }
};

TEST_F(HoverPickTest, ReportsTheWorldPointWithYAndZExchanged) {
    ShownView view(400, 300);
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(1.0, 2.0, 3.0);
    vtkNew<vtkCellArray> vertices;
    const vtkIdType id = 0;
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
    camera->SetPosition(1.0, 2.0, 13.0);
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
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_TRUE(std::get<0>(picks[0]));
    EXPECT_NEAR(std::get<1>(picks[0]), 1.0, 1e-6);
    EXPECT_NEAR(std::get<2>(picks[0]), 3.0, 1e-6);
    EXPECT_NEAR(std::get<3>(picks[0]), 2.0, 1e-6);

    view.Move({5, 5}, Qt::NoButton);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[1], std::make_tuple(false, 0.0, 0.0, 0.0));

    // A drag reports nothing until the button is released.
    view.Press({5, 5}, Qt::LeftButton);
    view.Move(over, Qt::LeftButton);
    view.Move({50, 50}, Qt::LeftButton);
    view.Release({50, 50}, Qt::LeftButton);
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
    EXPECT_EQ(notifications, 1);
    vtkNew<vtkPropPicker> other;
    view.Interactor()->SetPicker(other);
    view.Move({101, 100}, Qt::NoButton);
    EXPECT_EQ(notifications, 1);
}

}  // namespace
}  // namespace Quorvane::visual
