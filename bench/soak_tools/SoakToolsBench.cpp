// One job frame of the profile tools the soak gives the default job
// (position, dimension, advanced height, area and line), each with the
// settings a fresh tool has, alone and all five together, on a 4096-point
// profile of the simulated head's measurement area: the belt with a plate
// and a stepped part on it, noise and a few missing points. Items are
// profile points, and "per_point" is the time per point.

#include "Quorvane/Tools/profile/AdvancedHeightTool.h"
#include "Quorvane/Tools/profile/AreaTool.h"
#include "Quorvane/Tools/profile/DimensionTool.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/LineTool.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/records/LightPoint.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

constexpr std::size_t kPoints = 4096;

// X -40 .. 40, Z -10 .. 90: the simulated head's measurement area.
scan::ProfileData SoakProfile() {
    tools::testing::Jitter jitter(31);
    const double pitch = 80.0 / static_cast<double>(kPoints);
    std::size_t index = 0;
    return tools::testing::UniformProfile(-40.0, pitch, kPoints, [&](double x) {
        ++index;
        if (x < -38.0 || index % 97 == 0) {
            return scan::InvalidValue;
        }
        double z = 0.0;
        if (x > -35.0 && x < -5.0) {
            z = 40.0;
        } else if (x > 2.0 && x < 30.0) {
            z = x < 16.0 ? 5.0 : 35.0;
        }
        return z + jitter.Next(0.01);
    });
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

struct SoakJob {
    SoakJob() {
        auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
        dimension[0] = -40, dimension[1] = 40, dimension[2] = -10, dimension[3] = 90;
    }
    // Each kind by its tool type; `which` picks one (0 .. 4) or all (5).
    void Add(int which) {
        if (which == 0 || which == 5) {
            job.Add<tools::PositionTool>("FF2B4261-4CD2-453F-A197-DD67AD1935AF");
        }
        if (which == 1 || which == 5) {
            job.Add<tools::DimensionTool>("7C15B885-540B-4E00-B86D-CC0088E4A52B");
        }
        if (which == 2 || which == 5) {
            job.Add<tools::AdvancedHeightTool>("ED48A47B-9551-431A-A76D-671FF742D2EC");
        }
        if (which == 3 || which == 5) {
            job.Add<tools::AreaTool>("6958CA86-EC85-4580-981C-1D9A77DFB7B3");
        }
        if (which == 4 || which == 5) {
            job.Add<tools::LineTool>("293494BC-9B60-4D42-9278-AC7F86D991D9");
        }
    }
    tools::testing::EdgeToolJob job;
};

void BM_SoakTools(benchmark::State& state) {
    SoakJob soak;
    soak.Add(static_cast<int>(state.range(0)));
    const auto profile = std::make_shared<scan::ProfileData>(SoakProfile());
    soak.job.Frame(profile);
    // A fresh advanced height tool has no master and no window switched on:
    // it runs its corrections and measures nothing.
    for (const auto& tool : soak.job.job.Tools()) {
        bool measured = std::dynamic_pointer_cast<tools::AdvancedHeightTool>(tool) != nullptr;
        for (std::uint32_t index = 0; index < tool->GetOutputParameters().size(); ++index) {
            measured = measured || tools::testing::OutputValue(*tool, index).GetValid() == 0;
        }
        Require(measured, "a tool measured nothing");
    }
    for (auto _ : state) {
        soak.job.Frame(profile);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPoints));
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(kPoints),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoakTools)->ArgName("tool")->DenseRange(0, 5);

}  // namespace

BENCHMARK_MAIN();
