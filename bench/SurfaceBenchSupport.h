#pragma once

// What the surface tool benchmarks share: square clouds from a height
// function, a tool taken through its parameters as a job does, the frame
// loop with its per-cell rate, and an abort for a set-up that went wrong
// (a benchmark of a broken run would time nothing); the one-pass bound
// printed beside every benchmark's rows, and the core count a row runs on.

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/core/ParallelBlocks.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/runtime/TaskFlowManager.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace quorvane_bench {

inline void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

// cells x cells at `pitch` from (0, 0), filled row by row with f(x, y).
template <class Height>
std::shared_ptr<Quorvane::scan::ScanPointCloudMesh> SquareCloud(std::int32_t cells, double pitch,
                                                                Height&& f) {
    auto mesh = Quorvane::tools::testing::MakeFlatMesh(cells, cells, pitch, pitch, 0.0, 0.0, 0.0F);
    for (std::int32_t row = 0; row < cells; ++row) {
        for (std::int32_t column = 0; column < cells; ++column) {
            mesh->heights_[static_cast<std::size_t>(row) * cells + column] =
                static_cast<float>(f(column * pitch, row * pitch));
        }
    }
    return mesh;
}

// One edit as the framework applies it.
inline void Refresh(Quorvane::tools::Tool& tool) {
    tool.CacheParamers();
    tool.UpdateParams();
    tool.CacheParamers();
}

// Edits until a layout change has settled.
inline void Settle(Quorvane::tools::Tool& tool) {
    for (int i = 0; i < 3; ++i) {
        tool.CacheParamers();
        tool.UpdateParams();
    }
    tool.CacheParamers();
}

template <class Kind>
std::shared_ptr<Kind> MakeTool(const char* guid) {
    auto tool = std::make_shared<Kind>(guid, Quorvane::utility::UUID::GenerateUUID());
    tool->InitTool();
    Refresh(*tool);
    return tool;
}

// The same, appended to the job.
template <class Kind>
std::shared_ptr<Kind> MakeTool(Quorvane::tools::testing::TestJobScope& job, const char* guid) {
    auto tool = MakeTool<Kind>(guid);
    job.AppendTool(tool);
    return tool;
}

inline void SetFloat(Quorvane::parameter::Parameter& parameter, float value) {
    std::get<1>(dynamic_cast<Quorvane::parameter::FloatValueParameter&>(parameter).Value().first) = value;
}

// The first N values of a box group.
template <std::size_t N>
void SetBox(Quorvane::parameter::Parameter& group, const std::array<double, N>& box) {
    auto& region = dynamic_cast<Quorvane::parameter::GroupParameter&>(group);
    for (std::uint32_t child = 0; child < N; ++child) {
        Quorvane::tools::testing::RawValueOf(*region.GetParameter(child)) = box[child];
    }
}

// The timed frames over `top`; `counter` is the time per one of `cells`.
inline void RunFrameLoop(benchmark::State& state, Quorvane::tools::Tool& tool,
                         const Quorvane::tools::Tool::MeshGroup& top, const char* counter, double cells) {
    for (auto _ : state) {
        tool.PreVek();
        benchmark::DoNotOptimize(tool.Vek(top, Quorvane::tools::Tool::MeshGroup()));
        tool.PostVek();
    }
    state.counters[counter] = benchmark::Counter(
        cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A cell that holds a height: finite and below the empty marks.
inline bool FiniteHeight(float h) {
    return std::isfinite(h) && h < 1e8F;
}

// The lower bound of one pass: the sum of the finite heights, in eight
// running sums so the pass is held by memory and not by one chain of adds.
inline double FiniteHeightSum(const Quorvane::scan::ScanPointCloudMesh& mesh) {
    constexpr std::size_t kLanes = 8;
    double lanes[kLanes] = {};
    const std::size_t n = mesh.heights_.size(), whole = n - n % kLanes;
    const float* h = mesh.heights_.data();
    for (std::size_t i = 0; i < whole; i += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            lanes[lane] += FiniteHeight(h[i + lane]) ? static_cast<double>(h[i + lane]) : 0.0;
        }
    }
    double sum = 0.0;
    for (std::size_t i = whole; i < n; ++i) {
        sum += FiniteHeight(h[i]) ? static_cast<double>(h[i]) : 0.0;
    }
    for (const double lane : lanes) {
        sum += lane;
    }
    return sum;
}

// The lower bound of one fitting pass: a plane fit's nine sums, each in two
// running sums (even and odd columns).
inline std::array<double, 9> PlaneFitSums(const Quorvane::scan::ScanPointCloudMesh& mesh) {
    std::array<std::array<double, 2>, 9> s{};
    for (std::int32_t row = 0; row < mesh.height_; ++row) {
        const double y = mesh.y_origin_ + row * mesh.y_pitch_;
        const float* line = mesh.heights_.data() + static_cast<std::size_t>(row) * mesh.width_;
        for (std::int32_t column = 0; column + 1 < mesh.width_; column += 2) {
            for (int lane = 0; lane < 2; ++lane) {
                const float h = line[column + lane];
                const double w = FiniteHeight(h) ? 1.0 : 0.0;
                const double x = mesh.x_origin_ + (column + lane) * mesh.x_pitch_,
                             z = w * (w != 0.0 ? h : 0.0F);
                const double wx = w * x, wy = w * y;
                s[0][lane] += wx, s[1][lane] += wy, s[2][lane] += z;
                s[3][lane] += wx * x, s[4][lane] += wx * y, s[5][lane] += wy * y;
                s[6][lane] += x * z, s[7][lane] += y * z, s[8][lane] += z * z;
            }
        }
    }
    std::array<double, 9> sums{};
    for (std::size_t k = 0; k < sums.size(); ++k) {
        sums[k] = s[k][0] + s[k][1];
    }
    return sums;
}

// Registers "OnePassBound/heights_sum" and "OnePassBound/plane_sums" over
// the cloud, on the calling core, so each benchmark prints its bound in the
// same run; "per_point" is the bound's time per cell. Call at namespace
// scope before the BENCHMARK lines: `const bool kBounds = ...;`.
inline bool RegisterOnePassBounds(std::function<const Quorvane::scan::ScanPointCloudMesh&()> cloud) {
    const auto perPoint = [](benchmark::State& state, const Quorvane::scan::ScanPointCloudMesh& mesh) {
        state.counters["per_point"] =
            benchmark::Counter(static_cast<double>(mesh.CellCount()),
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    };
    benchmark::RegisterBenchmark("OnePassBound/heights_sum", [cloud, perPoint](benchmark::State& state) {
        const auto& mesh = cloud();
        for (auto _ : state) {
            benchmark::DoNotOptimize(FiniteHeightSum(mesh));
        }
        perPoint(state, mesh);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OnePassBound/plane_sums", [cloud, perPoint](benchmark::State& state) {
        const auto& mesh = cloud();
        for (auto _ : state) {
            benchmark::DoNotOptimize(PlaneFitSums(mesh));
        }
        perPoint(state, mesh);
    })->Unit(benchmark::kMillisecond);
    return true;
}

// The task executor for one benchmark run, its block loops held to `lanes`
// threads (0: all); labels the row with its core count.
class LanesScope {
public:
    LanesScope(benchmark::State& state, std::int64_t lanes)
        : owns_executor_(!Quorvane::TaskFlowManager::IsStartedUp().load()) {
        if (owns_executor_) {
            Quorvane::TaskFlowManager::StartUp();
        }
        Quorvane::LimitParallelLanes(static_cast<std::size_t>(lanes));
        const std::size_t used = Quorvane::ParallelLanes();
        label_ = lanes == 0 ? "all " + std::to_string(used) + " cores" : std::to_string(used) + " cores";
        state_ = &state;
    }
    ~LanesScope() {
        Quorvane::LimitParallelLanes(0);
        if (owns_executor_) {
            Quorvane::TaskFlowManager::ShutDown();
        }
    }
    LanesScope(const LanesScope&) = delete;
    LanesScope& operator=(const LanesScope&) = delete;

    // Sets the row's label: the core count, then `more`.
    void Label(const std::string& more = std::string()) const {
        state_->SetLabel(more.empty() ? label_ : label_ + ", " + more);
    }

private:
    bool owns_executor_;
    std::string label_;
    benchmark::State* state_ = nullptr;
};

// The core counts of the heavy tools' rows: 1, 4 and all.
inline void CoreCounts(benchmark::internal::Benchmark* bench) {
    bench->ArgName("cores");
    for (const std::int64_t lanes : {1, 4, 0}) {
        bench->Arg(lanes);
    }
}

}  // namespace quorvane_bench
