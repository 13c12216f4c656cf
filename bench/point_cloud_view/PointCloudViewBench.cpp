#include "../OffscreenBenchMain.h"

#include "Quorvane/core/TaskFlowManager.h"
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/PclVtkVisualizer.h"
#include "Visual/PointCloundVisualView/VTKBackend/QtVTKOpenGLNativeWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <vtkRenderWindow.h>

#include <memory>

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

// The page on screen showing a finished 2048 x 2048 data set per frame.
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
        for (auto _ : state) {
            auto set = sets[number % 2];
            set->sequence_number = ++number;
            page.GetVisualWidget()->UpdatePointPostProcessedInfo(set);
            QApplication::processEvents();
        }
        state.counters["frames_per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
    ui::UISignalsAndSlots::ShutDown();
}
BENCHMARK(BM_PageFramesPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return bench_offscreen::RunWidgetBenchmarks(argc, argv);
}
