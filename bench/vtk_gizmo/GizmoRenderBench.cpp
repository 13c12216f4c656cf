// Render time of the 3-D view's corner gizmo under Xvfb with Mesa's software
// renderer: the whole frame, and the gizmo renderer's own share of it.

#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/VTKBackend/Widgets/CameraOrientationWidget.h"

#include <benchmark/benchmark.h>
#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkWidgetRepresentation.h>
#include <QApplication>
#include <QElapsedTimer>

namespace {

void BM_GizmoFrame(benchmark::State& state) {
    Quorvane::visual::QtVTKOpenGLNativeWidget widget;
    vtkNew<vtkRenderer> renderer;
    widget.renderWindow()->AddRenderer(renderer);
    vtkNew<vtkSphereSource> sphere;
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    vtkNew<vtkActor> actor;
    actor->SetMapper(mapper);
    renderer->AddActor(actor);
    vtkNew<Quorvane::visual::CameraOrientationWidget> gizmo;
    gizmo->SetParentRenderer(renderer);
    gizmo->KeyPressActivationOff();
    gizmo->On();
    widget.resize(800, 600);
    widget.show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    vtkRenderer* gizmoRenderer = gizmo->GetRepresentation()->GetRenderer();
    double gizmoSeconds = 0.0;
    for (auto _ : state) {
        renderer->GetActiveCamera()->Azimuth(1.0);  // a new picture each frame
        widget.renderWindow()->Render();
        gizmoSeconds += gizmoRenderer->GetLastRenderTimeInSeconds();
    }
    state.counters["gizmo_ms"] =
        benchmark::Counter(gizmoSeconds * 1e3 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GizmoFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
