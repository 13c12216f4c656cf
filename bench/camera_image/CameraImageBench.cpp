#include "Visual/LaserLinePoints.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace Quorvane::visual;

constexpr int kWidth = 2048, kHeight = 1088;

// A line wandering over the rows on a noisy background.
const std::vector<std::uint8_t>& Image() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> image(std::size_t{kWidth} * kHeight);
        std::mt19937 random(3);
        std::uniform_int_distribution<int> noise(0, 12);
        for (int r = 0; r < kHeight; ++r) {
            for (int c = 0; c < kWidth; ++c) {
                const double d = r - (500.0 + 200.0 * std::sin(c / 300.0));
                const double v = noise(random) + 220.0 * std::exp(-d * d / 8.0);
                image[std::size_t(r) * kWidth + c] = static_cast<std::uint8_t>(std::min(255.0, v));
            }
        }
        return image;
    }();
    return bytes;
}

void BM_DetectColumnSpots(benchmark::State& state) {
    const auto& image = Image();
    std::vector<ColumnSpot> spots;
    const LaserSpotSettings settings{20, 40, 0, 0};
    for (auto _ : state) {
        DetectColumnSpots({kWidth, kHeight}, image.data(), image.size(), spots, settings);
        benchmark::DoNotOptimize(spots.data());
    }
    state.counters["spots"] = static_cast<double>(spots.size());
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DetectColumnSpots)->Unit(benchmark::kMillisecond);

void BM_DetectImageSpotsByMode(benchmark::State& state) {
    const auto& image = Image();
    std::vector<ColumnPoint> result;
    const LaserSpotSettings settings{20, 40, static_cast<std::int32_t>(state.range(0)), 0};
    for (auto _ : state) {
        DetectImageSpots({kWidth, kHeight}, image.data(), image.size(), result, settings);
        benchmark::DoNotOptimize(result.data());
    }
}
BENCHMARK(BM_DetectImageSpotsByMode)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
