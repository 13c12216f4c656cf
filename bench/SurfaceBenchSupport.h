#pragma once

// What the surface tool benchmarks share: square clouds from a height
// function, a tool taken through its parameters as a job does, the frame
// loop with its per-cell rate, and an abort for a set-up that went wrong
// (a benchmark of a broken run would time nothing).

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>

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

}  // namespace quorvane_bench
