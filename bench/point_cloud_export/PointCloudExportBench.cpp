/*
 * Measures how long it takes to save a point cloud frame in each export format, and how soon a
 * running export returns after a cancel request. Both benchmarks build an encoded frame in memory
 * and pass it to the same save function, which writes into a temporary folder removed afterwards.
 * The cancel benchmark reports its own times, taken from the moment of the request.
 */
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/PointCloudExport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace Quorvane::visual;
namespace fs = std::filesystem;

// Each entry is both the end of the file name and the format passed to the export. The benchmark's
// range 0 to 7 indexes this table, so the two must change together.
const char* const kKinds[] = {".stl",          ".tiff",         "brightness.bmp", "brightness.tiff",
                              "depth.tiff-16", "depth.tiff-32", ".pcd",           ".ply"};

class Folder {
public:
    Folder() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/quorvane-export-bench-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { fs::remove_all(path_); }
    std::string File(const std::string& kind) const { return path_ + "/frame" + kind; }

private:
    std::string path_;
};

void BM_ExportByKind(benchmark::State& state) {
    static const auto frame = testing::GridFrame(2048, 2048, true);
    const std::string kind = kKinds[state.range(0)];
    state.SetLabel(kind);
    Folder folder;
    for (auto _ : state) {
        const auto outcome = SavePointCloudData(folder.File(kind), frame, kind);
        if (!outcome.Succeeded()) {
            state.SkipWithError(outcome.problem.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_ExportByKind)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(2);

// Four 1024 x 1024 clouds as PCD; the cancel comes from another thread 5 ms
// into the second cloud, the time runs from the request to the return (the
// cloud being written is finished first).
void BM_CancelToStop(benchmark::State& state) {
    testing::MessageWriter writer;
    const int side = 1024;
    std::vector<std::int16_t> heights(std::size_t(side) * side, 100);
    writer.Envelope().Key("seq", 4, 1, 1, true, true, true, 2);
    for (int k = 0; k < 4; ++k) {
        if (k >= 2) {
            writer.Text("named");
        }
        writer.GridBody(side, side, heights);
    }
    const auto frame = writer.Bytes();
    Folder folder;
    for (auto _ : state) {
        std::atomic<bool> cancel{false};
        std::chrono::steady_clock::time_point asked;
        std::thread canceller;
        PointCloudExportOptions options;
        options.cancel = &cancel;
        // The thread is started when the first cloud is reported done. This relies on that report
        // coming once, since assigning to a thread that is still joinable ends the program.
        options.progress = [&](std::size_t done, std::size_t) {
            if (done == 1) {
                canceller = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    // The time is stored before the flag is set, and read only after the join
                    // below, so it needs no lock.
                    asked = std::chrono::steady_clock::now();
                    cancel = true;
                });
            }
        };
        SavePointCloudData(folder.File(".pcd"), frame, ".pcd", options);
        if (canceller.joinable()) {
            // The join must come before the iteration ends, because the thread uses cancel and
            // asked by reference.
            canceller.join();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
    }
}
BENCHMARK(BM_CancelToStop)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace
