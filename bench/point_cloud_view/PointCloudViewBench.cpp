#include "../OffscreenBenchMain.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/PointCloudHandlers.h"
#include "Visual/PointCloundVisualView/VTKBackend/InteractorStyleTrackballCamera.h"
#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudTilePyramid.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"
#include "Visual/ProfilerVisualView.h"
#include "command/FrameProfileDataInfo.h"
#include "common/runtime/TaskFlowManager.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include "common/primitive/Primitives3D.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkPointPicker.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <QMouseEvent>

#include <malloc.h>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::visual;

constexpr int kSide = 2048;

const std::shared_ptr<std::string>& Frame() {
    static const auto frame = testing::GridFrame(kSide, kSide, true);
    return frame;
}

void RunJob(benchmark::State& state, std::uint8_t displayKind) {
    const auto& raw = Frame();
    std::size_t points = 0;
    for (auto _ : state) {
        PointCloudDataSet set;
        set.display_kind = displayKind;
        set.color_mode = 3;
        if (!PointCloudPreProcessLogic::RunFrameJob(raw, set)) {
            state.SkipWithError("frame refused");
            return;
        }
        points = set.cloud->points.size();
        benchmark::DoNotOptimize(set.cloud->points.data());
    }
    state.counters["ms_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_point"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * points * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["points"] = static_cast<double>(points);
}

void BM_FrameJobPoints(benchmark::State& state) {
    RunJob(state, 0);
}
BENCHMARK(BM_FrameJobPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameJobMesh(benchmark::State& state) {
    RunJob(state, 1);
}
BENCHMARK(BM_FrameJobMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame job of the surface page's feed (500 x 2048 cells) as the page
// hands it out: height colours, the tiles and the whole cloud decimated at
// a side of 8, on a point buffer of an earlier frame (the jobs lend them).
void BM_FrameJobFeed(benchmark::State& state) {
    const auto raw = testing::GridFrame(500, kSide, true, 1);
    PointCloudDataSet::Cloud::Ptr spare;
    std::size_t points = 0;
    for (auto _ : state) {
        PointCloudDataSet set;
        set.color_mode = 0;
        set.whole_view_tile_side = 8;
        if (spare) {
            spare->points.clear();
            set.cloud = spare;
        }
        if (!PointCloudPreProcessLogic::RunFrameJob(raw, set)) {
            state.SkipWithError("frame refused");
            return;
        }
        points = set.cloud->points.size();
        benchmark::DoNotOptimize(set.cloud->points.data());
        spare = set.cloud;
    }
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 500 * kSide * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_FrameJobFeed)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames offered back to back to the jobs (at most four pending): those
// that ran, per second; the others were replaced by newer ones.
void BM_FourJobsPending(benchmark::State& state) {
    TaskFlowManager::StartUp();
    std::uint64_t offered = 0;
    std::uint64_t dropped = 0;
    for (auto _ : state) {
        PointCloudPreProcessLogic logic;
        for (int i = 0; i < 16; ++i) {
            auto set = std::make_shared<PointCloudDataSet>();
            set->color_mode = 3;
            logic.SubmitFrameJob(Frame(), set);
        }
        logic.WaitForAllJobs();
        offered += 16;
        dropped += logic.DroppedFrames();
    }
    TaskFlowManager::ShutDown();
    state.counters["frames_run_per_s"] =
        benchmark::Counter(static_cast<double>(offered - dropped), benchmark::Counter::kIsRate);
    state.counters["replaced_share"] = offered ? static_cast<double>(dropped) / offered : 0.0;
}
BENCHMARK(BM_FourJobsPending)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The camera fitted to what the view shows, seen from above, and rendered.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void LookFromAbove(PointCloudVisualWidget& view, const PointCloudDataSet& shown) {
    vtkCamera* camera = view.GetRenderer()->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(0, 1, 0);
    camera->SetViewUp(0, 0, -1);
    // Fitted to the whole cloud: the drawn cloud may be the part of it the
    // camera before saw, and a fit to that leaves the rest out.
    double bounds[6];
    view.GetRenderer()->ComputeVisiblePropBounds(bounds);
    for (int k = 0; k < 3; ++k) {
        bounds[2 * k] = std::min<double>(bounds[2 * k], shown.minimum[k]);
        bounds[2 * k + 1] = std::max<double>(bounds[2 * k + 1], shown.maximum[k]);
    }
    view.GetRenderer()->ResetCamera(bounds);
    view.ReRenderScene();
    QApplication::processEvents();
}

// The page on screen showing a finished 2048 x 2048 data set per frame: with
// fitted 0 under the camera the page starts with (a corner of the cloud in
// view), with fitted 1 the camera fitted to the whole cloud, seen from above.
void BM_PageFramesPerSecond(benchmark::State& state) {
    ui::RegisterHubMetaTypes();
    ui::UISignalsAndSlots::StartUp();
    {
        ui::PointCloundRenderVisualViewWarp page;
        page.resize(1280, 800);
        page.show();
        QApplication::processEvents();
        std::uint64_t number = 0;
        std::vector<std::shared_ptr<PointCloudDataSet>> sets;
        for (int i = 0; i < 2; ++i) {
            auto set = std::make_shared<PointCloudDataSet>();
            PointCloudPreProcessLogic::RunFrameJob(Frame(), *set);
            sets.push_back(set);
        }
        if (state.range(0) != 0) {
            PointCloudVisualWidget& view = *page.GetVisualWidget();
            view.UpdatePointPostProcessedInfo(sets[1]);
            LookFromAbove(view, *sets[1]);
            // The frames that follow are decoded as the view's jobs decode
            // them: with the tile side it drew the whole cloud at, unless
            // the reference (worker 0) decimates on the GUI thread.
            if (state.range(1) != 0) {
                for (auto& set : sets) {
                    set = std::make_shared<PointCloudDataSet>();
                    set->whole_view_tile_side = view.GetWholeViewTileSide();
                    PointCloudPreProcessLogic::RunFrameJob(Frame(), *set);
                }
            }
        }
        // The renders the frames cost (the widget's paint may render as well).
        vtkNew<vtkCallbackCommand> countRenders;
        std::int64_t renders = 0;
        countRenders->SetClientData(&renders);
        countRenders->SetCallback(
            [](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<std::int64_t*>(count); });
        vtkRenderWindow* window = page.GetVisualWidget()->GetRenderWidget().renderWindow();
        const unsigned long observer = window->AddObserver(vtkCommand::StartEvent, countRenders);
        const double cpuBefore = ProcessCpuSeconds();
        for (auto _ : state) {
            auto set = sets[number % 2];
            set->sequence_number = ++number;
            page.GetVisualWidget()->UpdatePointPostProcessedInfo(set);
            QApplication::processEvents();
        }
        // The renderer's own threads included: under load the frame rate
        // says little, the processor time a frame more.
        state.counters["process_cpu_ms"] = 1000.0 * (ProcessCpuSeconds() - cpuBefore) /
                                           static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
        state.counters["frames_per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        window->RemoveObserver(observer);
        state.counters["renders_per_frame"] =
            static_cast<double>(renders) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
        state.counters["drawn_points"] = static_cast<double>(page.GetVisualWidget()->GetDrawnCloudPoints());
        state.counters["tile_side"] = page.GetVisualWidget()->GetShownTileSide();
    }
    ui::UISignalsAndSlots::ShutDown();
}
BENCHMARK(BM_PageFramesPerSecond)
    ->ArgNames({"fitted", "worker"})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// The surface page fed live: 50 raw frames a second of 500 x 2048 cells
// through the hub (as the program's frame stream arrives), decoded by the
// page's own jobs on the task executor and shown. Process processor seconds
// per second (workers and the renderer's threads included). With page 0 the
// reference: the same frames decoded by the jobs alone, nothing shown.
constexpr int kFeedRows = 500;
constexpr int kFeedRate = 50;

const std::vector<std::shared_ptr<std::string>>& FeedFrames() {
    static const std::vector<std::shared_ptr<std::string>> frames = {
        testing::GridFrame(kFeedRows, kSide, true, 1), testing::GridFrame(kFeedRows, kSide, true, 2)};
    return frames;
}

// Runs the event loop until the deadline (steady clock), sleeping between events.
void PumpUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(left.count()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Feeds the frames at kFeedRate a second, one per iteration.
void FeedFrames(benchmark::State& state,
                const std::function<void(const std::shared_ptr<std::string>&)>& offer) {
    const auto period = std::chrono::microseconds(1000000 / kFeedRate);
    auto next = std::chrono::steady_clock::now();
    std::uint64_t number = 0;
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state) {
        offer(FeedFrames()[number++ % 2]);
        next += period;
        PumpUntil(next);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    state.counters["cpu_cores"] = wall > 0 ? (ProcessCpuSeconds() - cpuBefore) / wall : 0.0;
}

void BM_SurfacePageFeed(benchmark::State& state) {
    FeedFrames();
    ui::RegisterHubMetaTypes();
    ui::UISignalsAndSlots::StartUp();
    TaskFlowManager::StartUp();
    {
        auto& hub = ui::UISignalsAndSlots::Instance();
        if (state.range(0) != 0) {
            ui::PointCloundRenderVisualViewWarp page;
            page.resize(1280, 800);
            page.show();
            QApplication::processEvents();
            PointCloudVisualWidget& view = *page.GetVisualWidget();
            const std::uint64_t shownBefore = view.GetShownFrames();
            FeedFrames(state, [&](const std::shared_ptr<std::string>& raw) {
                emit hub.UpdatePointCloudRawInfo(raw);
            });
            view.GetPreProcessLogic().WaitForAllJobs();
            QApplication::processEvents();
            state.counters["shown_per_s"] = benchmark::Counter(
                static_cast<double>(view.GetShownFrames() - shownBefore), benchmark::Counter::kIsRate);
            state.counters["drawn_points"] = static_cast<double>(view.GetDrawnCloudPoints());
        } else {
            PointCloudPreProcessLogic logic;
            FeedFrames(state, [&](const std::shared_ptr<std::string>& raw) {
                auto set = std::make_shared<PointCloudDataSet>();
                logic.SubmitFrameJob(raw, set);
            });
            logic.WaitForAllJobs();
            QApplication::processEvents();
        }
    }
    TaskFlowManager::ShutDown();
    ui::UISignalsAndSlots::ShutDown();
}
BENCHMARK(BM_SurfacePageFeed)
    ->ArgNames({"page"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5 * kFeedRate);

// One 4096-point profile for the 2-D page.
std::shared_ptr<command::FrameProfileDataInfo> SineProfile() {
    auto frame = std::make_shared<command::FrameProfileDataInfo>();
    auto profile = std::make_shared<command::FrameProfileDataInfo::ProfileDataInfo>();
    for (int i = 0; i < 4096; ++i) {
        const float x = -18.0f + 36.0f * static_cast<float>(i) / 4095.0f;
        profile->x_values.push_back(x);
        profile->z_values.push_back(std::sin(x));
    }
    frame->top_profile = {{profile}, "Top"};
    frame->src_profiles.push_back({profile, 0, 0, "Sensor-00"});
    return frame;
}

// The process's resident memory in MB (VmRSS), 0 when unreadable.
double ResidentMegabytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0.0;
    }
    char line[256];
    double kb = 0.0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %lf", &kb) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kb / 1024.0;
}

// The resident memory before the surface page, after frames shown on it (as
// BM_SurfacePageFeed feeds them) and once it is gone and the event loop ran.
// from_profile:1 is the program's road: the 2-D profile page shown first (its
// OpenGL and fonts loaded, a profile drawn), deleted for the surface page and
// made again after it, as the main window switches scan modes;
// from_profile:0 starts from a process that has drawn nothing, so the
// software renderer's own libraries count as left.
void BM_SurfacePageMemory(benchmark::State& state) {
    FeedFrames();
    ui::RegisterHubMetaTypes();
    ui::UISignalsAndSlots::StartUp();
    TaskFlowManager::StartUp();
    const bool fromProfile = state.range(0) != 0;
    const QString folder = QDir::currentPath();
    std::unique_ptr<visual::ProfilerVisualView> profile;
    const auto showProfilePage = [&profile] {
        profile = std::make_unique<visual::ProfilerVisualView>();
        profile->resize(1280, 800);
        profile->SetDisplayMode(1);
        profile->show();
        emit ui::UISignalsAndSlots::Instance().UpdateProfileData(SineProfile());
        PumpUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
    };
    if (fromProfile) {
        QDir::setCurrent(QUORVANE_FONT_PARENT_DIR);  // the page's fonts
        scan::ScanParameterManager::StartUp();
        showProfilePage();
    }
    QApplication::processEvents();
    const double before = ResidentMegabytes();
    double onPage = 0.0;
    {
        profile.reset();
        auto page = std::make_unique<ui::PointCloundRenderVisualViewWarp>();
        page->resize(1280, 800);
        page->show();
        QApplication::processEvents();
        auto& hub = ui::UISignalsAndSlots::Instance();
        FeedFrames(state,
                   [&](const std::shared_ptr<std::string>& raw) { emit hub.UpdatePointCloudRawInfo(raw); });
        page->GetVisualWidget()->GetPreProcessLogic().WaitForAllJobs();
        QApplication::processEvents();
        onPage = ResidentMegabytes();
        page.reset();
        if (fromProfile) {
            showProfilePage();
        }
    }
    PumpUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));
    const double after = ResidentMegabytes();
    state.counters["rss_before_mb"] = before;
    state.counters["rss_on_page_mb"] = onPage;
    state.counters["rss_after_mb"] = after;
    state.counters["rss_left_mb"] = after - before;
    // What stays is the allocator's free memory (held, not used) or memory in use.
    const struct mallinfo2 heap = mallinfo2();
    state.counters["heap_in_use_mb"] = static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0;
    state.counters["heap_free_mb"] = static_cast<double>(heap.fordblks) / 1048576.0;
    if (fromProfile) {
        profile.reset();
        scan::ScanParameterManager::ShutDown();
        QDir::setCurrent(folder);
    }
    TaskFlowManager::ShutDown();
    ui::UISignalsAndSlots::ShutDown();
}
BENCHMARK(BM_SurfacePageMemory)
    ->ArgNames({"from_profile"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kFeedRate);
BENCHMARK(BM_SurfacePageMemory)
    ->ArgNames({"from_profile"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10 * kFeedRate);

// A finished data set of side x side points from a synthetic grid.
std::shared_ptr<PointCloudDataSet> GridSet(int side, std::uint8_t displayKind) {
    auto set = std::make_shared<PointCloudDataSet>();
    set->display_kind = displayKind;
    PointCloudPreProcessLogic::RunFrameJob(side == kSide ? Frame() : testing::GridFrame(side, side, true),
                                           *set);
    return set;
}

// Runs body with the 3-D view on screen (1280 x 800), the hub running.
template <class Body>
void WithShownView(Body body) {
    ui::RegisterHubMetaTypes();
    ui::UISignalsAndSlots::StartUp();
    {
        PointCloudVisualWidget view;
        view.resize(1280, 800);
        view.show();
        QApplication::processEvents();
        body(view);
    }
    ui::UISignalsAndSlots::ShutDown();
}

void Show(PointCloudVisualWidget& view, const std::shared_ptr<PointCloudDataSet>& set) {
    set->sequence_number = 1;
    view.UpdatePointPostProcessedInfo(set);
    view.GetVisualizer().resetCamera();
    view.GetRenderWidget().renderWindow()->Render();
}

// The GUI thread's part of decimating the whole 2048 x 2048 cloud in view at
// a tile side of range(0): scanning the cells (pyramid 0) or reading the
// frame job's pyramid (pyramid 1).
void BM_DecimateWholeCloud(benchmark::State& state) {
    PointCloudDataSet set;
    PointCloudPreProcessLogic::RunFrameJob(Frame(), set);
    const auto selection =
        CloudDisplayDecimation::Select(*set.grid, static_cast<int>(state.range(0)), nullptr, 0, 0);
    const CloudTilePyramid* tiles = state.range(1) != 0 ? set.tiles.get() : nullptr;
    std::size_t drawn = 0;
    for (auto _ : state) {
        const auto shown = CloudDisplayDecimation::Decimate(*set.grid, *set.cloud, selection, tiles);
        drawn = shown ? shown->size() : 0;
    }
    state.counters["drawn_points"] = static_cast<double>(drawn);
}
BENCHMARK(BM_DecimateWholeCloud)
    ->ArgNames({"side", "pyramid"})
    ->ArgsProduct({{4, 5, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Renders per second with one data set shown.
void RenderShown(benchmark::State& state, const std::shared_ptr<PointCloudDataSet>& set) {
    WithShownView([&](PointCloudVisualWidget& view) {
        Show(view, set);
        for (auto _ : state) {
            view.GetRenderWidget().renderWindow()->Render();
        }
        state.counters["frames_per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["points"] = static_cast<double>(set->cloud->points.size());
        state.counters["drawn_points"] = static_cast<double>(view.GetDrawnCloudPoints());
    });
}

void BM_ViewRenderPoints(benchmark::State& state) {
    RenderShown(state, GridSet(kSide, 0));
}
BENCHMARK(BM_ViewRenderPoints)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ViewRenderMesh(benchmark::State& state) {
    RenderShown(state, GridSet(kSide, 1));
}
BENCHMARK(BM_ViewRenderMesh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Qt pixel of a scene point in the view's render widget.
QPoint ProjectToWidget(PointCloudVisualWidget& view, const pcl::PointXYZRGB& p) {
    vtkNew<vtkCoordinate> c;
    c->SetCoordinateSystemToWorld();
    c->SetValue(p.x, p.y, p.z);
    const double* d = c->GetComputedDoubleDisplayValue(view.GetRenderer());
    return {static_cast<int>(std::lround(d[0])),
            view.GetRenderWidget().height() - 1 - static_cast<int>(std::lround(d[1]))};
}

// One mouse move over the shown cloud (side x side cells, a tenth without value:
// about 1e6 and 4e6 points), seen from above: the style's hover pick and the
// marker. The moves go to pixels that points of the cloud project to, so every
// move times a hit.
// With grid 0 the reference row: the whole cloud drawn and VTK's point
// picker, which tests every point.
void BM_HoverPick(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    WithShownView([&](PointCloudVisualWidget& view) {
        auto set = GridSet(side, 0);
        Show(view, set);
        LookFromAbove(view, *set);
        if (state.range(1) == 0) {
            // The cloud drawn whole, without its grid, as before.
            PclVtkVisualizer& scene = view.GetVisualizer();
            scene.removePointCloud(PointCloudVisualWidget::kCloudId);
            scene.addPointCloud(set->cloud, PointCloudColorHandlerRGBField(set->cloud),
                                PointCloudVisualWidget::kCloudId);
            vtkNew<vtkPointPicker> perPoint;
            perPoint->UseCellsOn();
            perPoint->SetTolerance(InteractorStyleTrackballCamera::kPickTolerance);
            view.GetRenderWidget().renderWindow()->GetInteractor()->SetPicker(perPoint);
        }
        const auto& points = set->cloud->points;
        const QPoint targets[] = {ProjectToWidget(view, points[points.size() / 2]),
                                  ProjectToWidget(view, points[points.size() / 3])};
        std::int64_t moves = 0;
        std::int64_t hits = 0;
        auto counter =
            QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::PointCloudPickNotify,
                             &view, [&](bool hit, double, double, double) { hits += hit ? 1 : 0; });
        for (auto _ : state) {
            const QPoint at = targets[moves++ % 2];
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view.GetRenderWidget(), &move);
        }
        QObject::disconnect(counter);
        state.counters["points"] = static_cast<double>(points.size());
        state.counters["hit_share"] =
            moves > 0 ? static_cast<double>(hits) / static_cast<double>(moves) : 0.0;
        if (hits < moves) {
            state.SkipWithError("a move missed the cloud: the figure would mix in the miss path");
        }
    });
}
BENCHMARK(BM_HoverPick)
    ->ArgNames({"side", "grid"})
    ->ArgsProduct({{1054, 2108}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

primitive::PrimitiveObject MixedBatch(int count) {
    primitive::PrimitiveObject batch;
    for (int i = 0; i < count; ++i) {
        const std::string id = "p" + std::to_string(i);
        const float f = static_cast<float>(i);
        std::shared_ptr<primitive::Primitive> p;
        if (i % 4 == 0) {
            auto k = std::make_shared<primitive::Line3DPrimitive>(id);
            k->start_point = {f, 0, 0};
            k->end_point = {f, 10, 0};
            p = k;
        } else if (i % 4 == 1) {
            auto k = std::make_shared<primitive::PointMarker3DPrimitive>(id);
            k->position = {f, 5, 1};
            p = k;
        } else if (i % 4 == 2) {
            auto k = std::make_shared<primitive::Cube3DPrimitive>(id);
            k->base_point = {f, 5, 1};
            p = k;
        } else {
            auto k = std::make_shared<primitive::Polygon3DPrimitive>(id);
            k->points = {{f, 0, 0}, {f + 1, 0, 0}, {f + 1, 1, 0}};
            p = k;
        }
        p->SetPin(true);
        batch.primitives.push_back(p);
    }
    return batch;
}

// A batch of 200 primitives of the usual kinds drawn anew.
void BM_Redraw200Primitives(benchmark::State& state) {
    WithShownView([&](PointCloudVisualWidget& view) {
        // The batches need a frame; this one decodes to nothing.
        ui::UISignalsAndSlots::Instance().UpdatePointCloudRawInfo(std::make_shared<std::string>("x"));
        const primitive::PrimitiveObject batch = MixedBatch(200);
        for (auto _ : state) {
            view.UpdateToolPrimitivs(batch);
        }
        state.counters["primitives"] = 200;
    });
}
BENCHMARK(BM_Redraw200Primitives)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return bench_offscreen::RunWidgetBenchmarks(argc, argv);
}
