// A full profile record (2048 frames) encoded as the scan-data stream of a
// project data upload, with 2 to 4 thousand points per profile, heights
// spread over the 16-bit range and one intensity byte per point. Reports the
// stream's and the text's bytes and the process's peak resident memory, from
// which the stream's byte budget is set.

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/job_system/ProjectDataUploadVekResultToFrontend.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;

std::vector<MatchedProfileTypePtr> RecordedFrames(std::uint32_t points) {
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> height(-20000, 31999);
    std::uniform_int_distribution<int> brightness(0, 255);
    std::vector<MatchedProfileTypePtr> frames;
    for (std::uint32_t f = 0; f < DataRecordManager::kProfileCapacity; ++f) {
        auto profile = std::make_shared<scan::ProfileData>();
        profile->uniform_sampling = true;
        profile->resolution = 0.02;
        profile->has_intensity = true;
        for (std::uint32_t p = 0; p < points; ++p) {
            profile->profile_data_z.push_back(static_cast<std::int16_t>(height(generator)));
            profile->intensity.push_back(static_cast<std::uint8_t>(brightness(generator)));
        }
        auto frame = std::make_shared<MatchedProfileType>();
        frame->first = FrameKey{f, f * 1000ull, -static_cast<std::int64_t>(f)};
        frame->second["SENSOR"] = std::make_tuple(0u, 0u, std::move(profile));
        frames.push_back(std::move(frame));
    }
    return frames;
}

// Peak resident memory of the process so far, in MiB.
double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0.0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0.0;
}

void BM_EncodeFullProfileRecord(benchmark::State& state) {
    const auto frames = RecordedFrames(static_cast<std::uint32_t>(state.range(0)));
    ProjectDataUploadVekResultToFrontend::ScanDataSource source;
    source.scan_mode = 1;
    source.recorded_profile = [&](std::uint32_t i) { return i < frames.size() ? frames[i] : nullptr; };
    std::size_t textBytes = 0;
    std::uint32_t leftOut = 0;
    for (auto _ : state) {
        ProjectDataUploadVekResultToFrontend visitor("BENCH");
        visitor.SetDeviceIdMap({{"SENSOR", "01234567"}});
        const std::string text = visitor.BuildScanDataStream(source);
        textBytes = text.size();
        leftOut = visitor.GetFramesLeftOut();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_MiB"] = static_cast<double>(textBytes) / (1 << 20);
    state.counters["stream_MiB"] = static_cast<double>(textBytes) * 3.0 / 4.0 / (1 << 20);
    state.counters["frames_left_out"] = leftOut;
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_EncodeFullProfileRecord)->Arg(2048)->Arg(3072)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
