// The profile page's cost: whole frames of the page on Xvfb (software GL,
// rendered and read back), and one Draw of the profile plot on an ImGui
// context without a window.

#include "Visual/RectEntityCompoent.h"

#include "Visual/ProfilePrimitiveDrawer.h"
#include "Visual/ProfilerProcess.h"
#include "Visual/ProfilerVisualView.h"
#include "Visual/plot/Plot.h"
#include "Visual/plot/WindowlessImgui.h"
#include "command/FrameProfileDataInfo.h"
#include "command/PrimitiveObject.h"
#include "common/primitive/Primitives2D.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QOpenGLWindow>
#include <QTimer>

#include <cmath>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace Quorvane;
constexpr const char* kTool = "BENCH-TOOL";

// count profiles of 4096 points, raised by lift (a new frame differs from the last).
std::shared_ptr<command::FrameProfileDataInfo> Profiles(int count, float lift = 0.0f) {
    auto frame = std::make_shared<command::FrameProfileDataInfo>();
    for (int s = 0; s < count; ++s) {
        auto p = std::make_shared<command::FrameProfileDataInfo::ProfileDataInfo>();
        for (int i = 0; i < 4096; ++i) {
            const float x = -18.0f + 36.0f * i / 4095.0f;
            p->x_values.push_back(x);
            p->z_values.push_back(-6.0f + 4.0f * s + std::sin(x) + lift);
        }
        if (s == 0) {
            frame->top_profile = {{p}, "Top"};
        }
        frame->src_profiles.push_back({p, static_cast<std::uint64_t>(s), 0, "Sensor-0" + std::to_string(s)});
    }
    return frame;
}

std::shared_ptr<command::FrameProfileDataInfo> ThreeProfiles() {
    return Profiles(3);
}

primitive::PrimitiveObject FiftyPrimitives() {
    primitive::PrimitiveObject object;
    for (int i = 0; i < 50; ++i) {
        std::shared_ptr<primitive::Primitive> p;
        const double x = -15 + 0.6 * i;
        switch (i % 5) {
            case 0: {
                auto l = std::make_shared<primitive::LinePrimitive>("l" + std::to_string(i));
                l->start_point = {x, -5};
                l->end_point = {x + 2, 5};
                l->end_arrow_visible = true;
                p = l;
                break;
            }
            case 1: {
                auto c = std::make_shared<primitive::CirclePrimitive>("c" + std::to_string(i));
                c->center = {x, 0};
                c->radius = 1.5;
                c->dashed = i % 2 == 0;
                p = c;
                break;
            }
            case 2: {
                auto d = std::make_shared<primitive::LineDashedPrimitive>("d" + std::to_string(i));
                d->start_point = {x, -8};
                d->end_point = {x, 8};
                d->line_density = 0.5f;
                p = d;
                break;
            }
            case 3: {
                auto g = std::make_shared<primitive::ConvexPolygonPrimitive>("g" + std::to_string(i));
                g->points = {{x, 6}, {x + 1, 6}, {x + 1, 7}, {x + 0.5, 6.5}, {x, 7}};
                p = g;
                break;
            }
            default: {
                auto v = std::make_shared<primitive::FloatValueTextWithChecked>("v" + std::to_string(i));
                v->text_center_position = {x, 9};
                v->float_value = i;
                p = v;
                break;
            }
        }
        p->SetTarget(1);
        p->SetTargetRunTimeGuid(kTool);
        object.primitives.push_back(p);
    }
    return object;
}

void StartModules() {
    ui::UISignalsAndSlots::StartUp();
    scan::ScanParameterManager::StartUp();
    auto state = scan::ScanParameterManager::CreateModelByGuid("AD2054D4-2B14-4EF2-8C46-11965964DAF7");
    scan::ScanParameterManager::Instance().job_models[state->GetGuid()] = state;
    visual::SetProfileActiveToolGuid(kTool);
}

void StopModules() {
    scan::ScanParameterManager::ShutDown();
    ui::UISignalsAndSlots::ShutDown();
}

// range(0): the profiles of the frame (4096 points each); range(1): 1 draws
// their square markers a pixel column at a time (as the page does), 0 one
// square a point (the reference).
void BM_ProfilePageFrame(benchmark::State& state) {
    StartModules();
    {
        visual::ProfilerVisualView view;
        view.resize(1200, 800);
        view.SetDisplayMode(1);
        view.show();
        QApplication::processEvents();
        if (view.GetPlotContext() != nullptr) {
            visual::plot::SetCurrentContext(view.GetPlotContext());
            visual::plot::SetColumnReduction(state.range(1) != 0);
        }
        emit ui::UISignalsAndSlots::Instance().UpdateProfileData(Profiles(static_cast<int>(state.range(0))));
        emit ui::UISignalsAndSlots::Instance().UpdateToolPrimitivs(FiftyPrimitives());
        view.grabFramebuffer();
        for (auto _ : state) {
            benchmark::DoNotOptimize(view.grabFramebuffer());
        }
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    StopModules();
}
BENCHMARK(BM_ProfilePageFrame)
    ->ArgNames({"profiles", "columns"})
    ->ArgsProduct({{1, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Runs the event loop a second per iteration and counts the CPU seconds per
// second of the whole process, GUI and GL threads.
void MeasureCpuPerSecond(benchmark::State& state) {
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += ProcessCpuSeconds() - cpuBefore;
        wall += static_cast<double>(clock.nsecsElapsed()) * 1e-9;
    }
    state.counters["cpu_s_per_s"] = wall > 0 ? cpu / wall : 0;
}

// Feeds the shown page state.range(0) frames a second (0: none) and counts
// the CPU seconds per second of the whole process, GUI and GL threads.
void FeedAndMeasureCpu(benchmark::State& state) {
    // Two frames in turn: a frame equal to the one shown is not drawn again.
    const std::shared_ptr<command::FrameProfileDataInfo> frames[] = {Profiles(3), Profiles(3, 0.01f)};
    emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frames[0]);
    emit ui::UISignalsAndSlots::Instance().UpdateToolPrimitivs(FiftyPrimitives());
    QTimer feed;
    int fed = 0;
    QObject::connect(&feed, &QTimer::timeout, [&frames, &fed] {
        emit ui::UISignalsAndSlots::Instance().UpdateProfileData(frames[++fed % 2]);
    });
    if (state.range(0) > 0) {
        feed.start(static_cast<int>(1000 / state.range(0)));
    }
    MeasureCpuPerSecond(state);
}

// CPU seconds per second of the whole process (GUI and GL threads) while the
// shown page gets state.range(0) frames a second; 0 is the idle page.
// range(1) as for BM_ProfilePageFrame.
void BM_ProfilePageCpuPerSecond(benchmark::State& state) {
    StartModules();
    {
        visual::ProfilerVisualView view;
        view.resize(1200, 800);
        view.SetDisplayMode(1);
        view.show();
        QApplication::processEvents();
        if (view.GetPlotContext() != nullptr) {
            visual::plot::SetCurrentContext(view.GetPlotContext());
            visual::plot::SetColumnReduction(state.range(1) != 0);
        }
        FeedAndMeasureCpu(state);
    }
    StopModules();
}
BENCHMARK(BM_ProfilePageCpuPerSecond)
    ->ArgNames({"fed", "columns"})
    ->ArgsProduct({{0, 100}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same in a 1920 x 1080 window beside a panel whose text changes three
// times a second (as the program's status texts do), the page fed
// state.range(0) frames a second (0: the sensor stopped). The view draws into
// a native window of its own, so the panel's repaints do not touch its pixels.
void BM_ProfilePageInWindowCpuPerSecond(benchmark::State& state) {
    StartModules();
    {
        QWidget window;
        window.resize(1920, 1080);
        auto* layout = new QHBoxLayout(&window);
        auto* panel = new QLabel("panel", &window);
        panel->setMinimumWidth(400);
        layout->addWidget(panel);
        auto* view = new visual::ProfilerVisualView();
        layout->addWidget(view, 1);
        view->SetDisplayMode(1);
        window.show();
        QApplication::processEvents();
        QTimer status;
        int changes = 0;
        QObject::connect(&status, &QTimer::timeout, [panel, &changes] { panel->setNum(++changes); });
        status.start(333);
        FeedAndMeasureCpu(state);
    }
    StopModules();
}
BENCHMARK(BM_ProfilePageInWindowCpuPerSecond)
    ->ArgName("fed")
    ->Arg(0)
    ->Arg(100)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The fixed cost of a GL frame, the drawing a bare clear: 25 frames a second
// of 1200 x 800 in a Qt OpenGL widget in a native window of its own (window:0,
// the reference: it draws into the widget's framebuffer object, which Qt then
// composes into the window) and in a Qt OpenGL window drawing straight into
// its window, inside a widget container (window:1, as the 2-D page draws).
void ClearFrame(QOpenGLFunctions& gl, int frame) {
    gl.glClearColor(0.1f, 0.2f, frame % 2 == 0 ? 0.3f : 0.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
}

class ClearingWidget : public QOpenGLWidget, protected QOpenGLFunctions {
public:
    int frames = 0;

protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override { ClearFrame(*this, ++frames); }
};

class ClearingWindow : public QOpenGLWindow, protected QOpenGLFunctions {
public:
    int frames = 0;
    ClearingWindow() : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate) {}

protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override { ClearFrame(*this, ++frames); }
};

void BM_GlFrameCpuPerSecond(benchmark::State& state) {
    std::unique_ptr<QWidget> shown;
    std::function<int()> frames;
    std::function<void()> update;
    if (state.range(0) == 0) {
        auto* widget = new ClearingWidget();
        widget->setAttribute(Qt::WA_NativeWindow);
        shown.reset(widget);
        frames = [widget] { return widget->frames; };
        update = [widget] { widget->update(); };
    } else {
        auto* window = new ClearingWindow();
        shown.reset(QWidget::createWindowContainer(window));  // which owns the window
        frames = [window] { return window->frames; };
        update = [window] { window->update(); };
    }
    shown->resize(1200, 800);
    shown->show();
    QApplication::processEvents();
    QTimer frame;
    QObject::connect(&frame, &QTimer::timeout, update);
    frame.start(40);
    const int before = frames();
    MeasureCpuPerSecond(state);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames() - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlFrameCpuPerSecond)
    ->ArgName("window")
    ->DenseRange(0, 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ProfileDraw(benchmark::State& state) {
    StartModules();
    ImGuiContext* imgui = visual::plot::CreateWindowlessImgui(ImVec2(1200, 800));
    ImGuiIO& io = ImGui::GetIO();
    visual::plot::PlotContext* plotContext = visual::plot::CreateContext();
    visual::plot::SetCurrentContext(plotContext);
    visual::ProfilerProcess process;
    process.UpdateProfileData(ThreeProfiles());
    process.UpdateToolPrimitivs(FiftyPrimitives());
    for (auto _ : state) {
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("Data", nullptr, ImGuiWindowFlags_NoTitleBar);
        process.Draw(1185, 785);
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    visual::plot::DestroyContext(plotContext);
    ImGui::DestroyContext(imgui);
    StopModules();
}
BENCHMARK(BM_ProfileDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDir::setCurrent(QUORVANE_FONT_PARENT_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
