// Profiles through the point-cloud generation module and its resample
// thread while a consumer drains the meshes: software trigger at 0.1 mm a
// row, fixed length 100 mm (1000 rows a buffer), part detection off and on
// (bars along the travel, so parts stay open until the buffer is full), with
// profiles in millimetres (encoded on the way) or, as the reconstruction
// hands them over, already in 16-bit codes. The clock of a batch runs until
// its clouds are out (the resample thread idle and the consumer holding
// every cloud it emitted), and the rates count what the consumer got: the
// points of the delivered meshes, and as profiles a profile's width of
// them (with part detection only the bars are parts, about half of each
// profile).

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "Quorvane/scan/generation/PointCloudResampleThread.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;

constexpr std::size_t kBatch = 1000;

// Clouds the resample thread has emitted and not dropped at its queue.
std::uint64_t CloudsSent() {
    return point_cloud_count_value_.load() -
           TrackStatisManager::Instance().point_cloud_enq_job_drop_trigger.load();
}

void GenerateClouds(benchmark::State& state) {
    const double width = static_cast<double>(state.range(0)) * 0.05;
    const bool detection = state.range(1) != 0;
    const bool coded = state.range(2) != 0;
    testing::CameraModules modules("Q2105");
    PointCloudGenModule module(SensorLayoutInfoType{false, "A", {"A", 0, 0, 0}, {}, {false, false}});
    module.BeginMainLoop();
    module.measurement_area_table_["A"] = {0.0, 0.0, width, 0.0, 0.0, 60.0, 0.0, 0.0};
    module.image_size_table_["A"] = {static_cast<std::int32_t>(state.range(0)), 1};
    module.x_spacing_ = 0.05;
    setting::TriggerSourceSetting trigger;
    trigger.source.triggerSource = 3;
    trigger.software.ySpacing.value = 0.1f;
    module.SetTriggerSrc(trigger);
    setting::SurfaceGenSetting surface;
    surface.mode = 1;
    surface.fixedLength = 100.0;
    module.SetSurfaceGenType(surface);
    auto detect = setting::DefaultPartDetectionSetting();
    std::get<0>(detect) = detection;
    std::get<2>(detect) = 1.0f;
    std::get<9>(detect) = 1000.0f;
    module.SetPartDetectionInfo(detect);
    module.SwitchGeneration(true, 1000);
    module.DirtyUpdate();
    const auto columns = static_cast<std::size_t>(module.ColumnTable().at("A"));

    std::vector<MatchedProfileTypePtr> frames(kBatch);
    for (auto& frame : frames) {
        auto profile = std::make_shared<scan::ProfileData>();
        profile->uniform_sampling = true;
        profile->resolution_x = 0.05;
        profile->resolution_z = 0.001;
        for (std::size_t c = 0; c < columns; ++c) {
            const bool bar = (c / 64) % 2 == 0;
            if (coded) {
                profile->profile_data_z.push_back(static_cast<std::int16_t>(bar ? 5000 : 0));
            } else {
                profile->profile_data_z32.push_back(bar ? 5.0 : 0.0);
            }
        }
        frame = std::make_shared<MatchedProfileType>();
        frame->second["A"] = std::make_tuple(0u, 0u, std::move(profile));
    }
    auto& memory = modules.Memory();
    std::atomic<bool> draining{true};
    std::atomic<std::size_t> clouds{0};
    std::atomic<std::size_t> points{0};
    std::thread consumer([&] {
        std::shared_ptr<FrameMemoryManager::PointCloudFrame> cloud;
        while (draining.load()) {
            if (memory.sampled_point_cloud_queue_->try_dequeue(cloud)) {
                std::size_t cells = 0;
                for (const auto& [key, mesh] : std::get<1>(*cloud)) {
                    if (const auto& grid = std::get<2>(mesh)) {
                        cells += grid->CellCount();
                    }
                }
                points.fetch_add(cells);
                clouds.fetch_add(1);
                cloud.reset();
            } else {
                std::this_thread::yield();
            }
        }
    });
    PointCloudResampleThread& resample = *PointCloudResampleThread::GetIns();
    const std::uint64_t sentBefore = CloudsSent();
    std::uint64_t number = 0;
    std::int64_t dropped = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        for (const auto& frame : frames) {
            frame->first = FrameKey{number++, 0, 0};
            memory.point_cloud_frame_queue_->enqueue(frame);
        }
        const std::size_t before = quorvane_bench::Allocations();
        while (memory.point_cloud_frame_queue_->size_approx() != 0) {
            module.FixedUpdate();
        }
        allocations += quorvane_bench::Allocations() - before;
        dropped += module.GetCurFramePeriodInfo().droped_profile;
        // An entry leaves the thread's list only after it is counted, so an
        // empty list and every counted cloud taken mean the clouds are out.
        while (resample.GetListSize() != 0 || clouds.load() != CloudsSent() - sentBefore) {
            std::this_thread::yield();
        }
    }
    draining.store(false);
    consumer.join();
    module.EndMainLoop();
    const auto fed = static_cast<double>(state.iterations() * kBatch);
    const auto delivered = static_cast<double>(points.load());
    state.SetItemsProcessed(static_cast<std::int64_t>(delivered / static_cast<double>(columns)));
    state.counters["points_per_s"] = benchmark::Counter(delivered, benchmark::Counter::kIsRate);
    state.counters["columns"] = static_cast<double>(columns);
    state.counters["dropped_rows"] = static_cast<double>(dropped);
    state.counters["clouds"] = static_cast<double>(clouds.load());
    state.counters["clouds_per_batch"] =
        static_cast<double>(clouds.load()) / static_cast<double>(state.iterations());
    state.counters["allocs_per_profile"] = static_cast<double>(allocations) / fed;
}

BENCHMARK(GenerateClouds)
    ->ArgsProduct({{2048, 4096}, {0, 1}, {0, 1}})
    ->ArgNames({"points", "detection", "coded"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
