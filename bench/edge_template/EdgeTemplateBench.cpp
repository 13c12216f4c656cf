// Gap and flush, template match and one job frame of the three edge and
// template tools, each on profiles of 4096 points; items are profile points.

#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/PanelTool.h"
#include "Quorvane/Tools/profile/RoundCornerTool.h"
#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/Tools/profile/TemplateMatchingTool.h"
#include "Quorvane/Tools/profile/algorithms/GapAndFlash.h"
#include "Quorvane/Tools/profile/algorithms/PanelProfileTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/TemplateMatch.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

// Both profile builders and the three item counts share this, so the rates follow a change by
// themselves. The 40.95 in NoisyPanels does not: it is (4096 - 1) * 0.01 written out and has to be
// changed along with it.
constexpr std::size_t kPoints = 4096;

// Panels at 0.01 mm (X 0 .. 40.95) with 5 µm of noise; edges 7 mm in from
// either end.
scan::ProfileData NoisyPanels() {
    return tools::testing::PanelPair(0.0, 0.01, kPoints, 7.0, 40.95 - 7.0, 2.0, -0.5, 0.005, 3);
}

// A periodic profile at 0.02 mm (X 0 .. 81.9).
scan::ProfileData Periodic(double shift) {
    // The sine repeats every 4 * pi, about 12.57 mm, while the ramp adds about 0.25 over that
    // length, so neighbouring periods differ in height. The shift moves only the sine, not the
    // ramp.
    return tools::testing::UniformProfile(0.0, 0.02, kPoints,
                                          [&](double x) { return 2.0 * std::sin((x - shift) * 0.5) + 0.02 * x; });
}

// Unlike assert, this stays active in builds with NDEBUG, so a call passed as the argument always
// runs.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

void BM_GapAndFlash(benchmark::State& state) {
    const scan::ProfileData profile = NoisyPanels();
    tools::GapAndFlash measure;
    auto result = std::make_shared<tools::GapAndFlash::GapAndFlashResult>();
    // One checked run ahead of the timing; the loop below does not look at the returned flag.
    Require(measure.compute(profile, result), "gap and flush found nothing on the bench panels");
    for (auto _ : state) {
        // Each iteration starts from an empty result, so its allocation is part of the measured
        // time.
        auto fresh = std::make_shared<tools::GapAndFlash::GapAndFlashResult>();
        benchmark::DoNotOptimize(measure.compute(profile, fresh));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPoints));
}
BENCHMARK(BM_GapAndFlash);

void BM_TemplateMatch(benchmark::State& state) {
    tools::TemplateMatch match;
    match.master = Periodic(0.0);
    match.master_valid = true;
    match.param->x_shift_window = 20.0;
    // Needs master and region to be set already, since window_master is filled from them. Done
    // once here, it stays out of the timed loop.
    match.window_master_valid =
        tools::TemplateMatch::LinearInterpolation(match.master, match.window_master, match.param->region);
    const scan::ProfileData measured = Periodic(0.3);
    auto result = std::make_shared<tools::TemplateMatch::TemplateMatchResult>();
    Require(match.compute(measured, result), "template match refused the bench profile");
    for (auto _ : state) {
        benchmark::DoNotOptimize(match.compute(measured, result));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPoints));
}
BENCHMARK(BM_TemplateMatch);

void BM_JobFrameWithEdgeAndTemplateTools(benchmark::State& state) {
    testing::TestFolder root;
    // The working directory belongs to the whole process, so the old one is kept to be put back at
    // the end.
    const std::string previous = utility::filesystem::GetWorkingDirectory();
    utility::filesystem::SetWorkingDirectory(root.Path());
    tools::TemplateMasterStore::Forget();
    {
        tools::testing::EdgeToolJob job;
        auto round = job.Add<tools::RoundCornerTool>("6EF95653-949F-4954-9028-7A2CFFF7DD36");
        auto panel = job.Add<tools::PanelTool>("A97A6314-B19E-48F1-8675-6B894FCAB068");
        auto matching = job.Add<tools::TemplateMatchingTool>("D0258448-DF76-407A-B0C4-989FC94DB264");
        // The first three are nested in a group of their tool, the fourth is an input itself. The
        // list holds them as plain parameters, hence the cast in the body.
        for (const auto& group : {std::dynamic_pointer_cast<parameter::GroupParameter>(round->GetInputParameterByIndex(2))
                                      ->GetParameter(7),
                                  std::dynamic_pointer_cast<parameter::GroupParameter>(panel->GetInputParameterByIndex(3))
                                      ->GetParameter(7),
                                  std::dynamic_pointer_cast<parameter::GroupParameter>(panel->GetInputParameterByIndex(4))
                                      ->GetParameter(7),
                                  matching->GetInputParameterByIndex(3)}) {
            std::dynamic_pointer_cast<parameter::GroupParameter>(group)->SetChecked(false);
        }
        for (std::uint32_t index : {4u, 5u, 9u}) {
            std::dynamic_pointer_cast<parameter::GroupParameter>(matching->GetInputParameterByIndex(index))
                ->SetChecked(true);
        }
        // The casts give the braced list one element type, without which it would not compile.
        for (auto* tool : {static_cast<tools::Tool*>(round.get()), static_cast<tools::Tool*>(panel.get()),
                           static_cast<tools::Tool*>(matching.get())}) {
            job.Edited(*tool);
        }
        const auto profile = std::make_shared<scan::ProfileData>(NoisyPanels());
        job.Frame(profile);
        // The master is taught by a frame, not by the selection alone: select Save, report the
        // edit, then run the profile.
        std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(matching->GetInputParameterByIndex(2))
            ->ActiveListItemByKey(tools::TemplateMatchingTool::Save);
        job.Edited(*matching);
        job.Frame(profile);
        // Stops the run here, as the loop would otherwise time frames without a valid master.
        Require(matching->Match().master_valid, "the bench master was not taught");
        for (auto _ : state) {
            job.Frame(profile);
        }
    }
    tools::TemplateMasterStore::Forget();
    // The job is already destroyed by the inner scope, and root, declared first, is destroyed
    // after this line, when the process has left its folder.
    utility::filesystem::SetWorkingDirectory(previous);
    // A frame counts 4096 points once, though three tools work on it.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPoints));
}
BENCHMARK(BM_JobFrameWithEdgeAndTemplateTools);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
