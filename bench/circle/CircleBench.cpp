// One job frame of the circle tool and of the circle radii tool, each on a
// profile of 4096 points; items are profile points, and "per_point" is the
// time per point.

#include "Quorvane/Tools/profile/CircleRadiiTool.h"
#include "Quorvane/Tools/profile/CircleTool.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "Quorvane/Tools/profile/algorithms/ProfileAlgorithmsTestSupport.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

constexpr std::size_t kPoints = 4096;
constexpr double kBenchPi = 3.14159265358979323846;
constexpr double kArcCentreX = 20.475;
constexpr double kArcCentreZ = -10.0;
constexpr double kArcRadius = 25.0;

// An arc of radius 25 about (20.475, -10) over the whole grid of 0.01 mm
// (X 0 .. 40.95), with 5 µm of noise.
scan::ProfileData NoisyArc() {
    tools::testing::Jitter jitter(11);
    return tools::testing::UniformProfile(0.0, 0.01, kPoints, [&](double x) {
        const double d = x - kArcCentreX;
        return kArcCentreZ + std::sqrt(kArcRadius * kArcRadius - d * d) + jitter.Next(0.005);
    });
}

// A ring of radius 10 around (15, 0) with 5 µm of noise, off the grid.
scan::ProfileData NoisyRing() {
    tools::testing::Jitter jitter(5);
    std::vector<double> xs;
    std::vector<double> zs;
    for (std::size_t i = 0; i < kPoints; ++i) {
        const double t = 2.0 * kBenchPi * static_cast<double>(i) / kPoints;
        const double r = 10.0 + jitter.Next(0.005);
        xs.push_back(15.0 + r * std::cos(t));
        zs.push_back(r * std::sin(t));
    }
    return tools::testing::PointProfile(xs, zs);
}

void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

void CountPoints(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kPoints));
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(kPoints),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::shared_ptr<parameter::GroupParameter> GroupOf(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<parameter::GroupParameter>(parameter);
}

void Choose(const std::shared_ptr<parameter::Parameter>& list, int key) {
    const auto items = std::dynamic_pointer_cast<parameter::Int32ListOneActiveValueParameter>(list);
    Require(items && items->ActiveListItemByKey(key), "a bench choice is missing");
}

void SetDoubles(const std::shared_ptr<parameter::GroupParameter>& group,
                std::initializer_list<double> values) {
    std::uint32_t child = 0;
    for (const double value : values) {
        const auto parameter =
            std::dynamic_pointer_cast<parameter::DoubleValueParameter>(group->GetParameter(child++));
        Require(parameter != nullptr, "a bench region value is missing");
        std::get<1>(std::get<0>(parameter->Value())) = value;
    }
}

void SetFloat(const std::shared_ptr<parameter::Parameter>& parameter, float value) {
    const auto number = std::dynamic_pointer_cast<parameter::FloatValueParameter>(parameter);
    Require(number != nullptr, "a bench number is missing");
    std::get<1>(number->Value().first) = value;
}

void BM_CircleToolSixteenRegionsStatisticsRansac(benchmark::State& state) {
    tools::testing::EdgeToolJob job;
    auto circle = job.Add<tools::CircleTool>("03147DFF-DEBE-410F-9999-CF4E0E021801");
    Choose(circle->GetInputParameterByIndex(tools::CircleTool::TypeInput), 1);
    const auto regions = GroupOf(circle->GetInputParameterByIndex(tools::CircleTool::RegionInput));
    Choose(regions->GetParameter(0), tools::CircleFitTool::kMaxRegions);
    job.Edited(*circle);
    // RANSAC draws from the first region, the whole grid; fifteen slices of
    // the grid follow, each over the whole arc's height.
    SetDoubles(GroupOf(regions->GetParameter(1)), {0.0, 0.0, 41.0, 20.0});
    for (std::uint32_t region = 2; region <= tools::CircleFitTool::kMaxRegions; ++region) {
        SetDoubles(GroupOf(regions->GetParameter(region)), {2.73 * (region - 2), 0.0, 2.73, 20.0});
    }
    for (std::uint32_t output = 0; output < tools::CircleFitTool::OutputCount; ++output) {
        tools::testing::OutputValue(*circle, output).SetActive(true);
    }
    job.Edited(*circle);
    const auto profile = std::make_shared<scan::ProfileData>(NoisyArc());
    job.Frame(profile);
    Require(tools::testing::OutputValue(*circle, tools::CircleFitTool::StandardDeviation).GetValid() == 0,
            "the circle tool measured nothing on the bench arc");
    for (auto _ : state) {
        job.Frame(profile);
    }
    CountPoints(state);
}
BENCHMARK(BM_CircleToolSixteenRegionsStatisticsRansac);

void BM_CircleRadiiToolThreeHundredSixtyAnglesAveraged(benchmark::State& state) {
    tools::testing::EdgeToolJob job;
    auto radii = job.Add<tools::CircleRadiiTool>("7170BA46-06CE-4AC2-A88B-486EEB746020");
    GroupOf(radii->GetInputParameterByIndex(tools::CircleRadiiTool::RegionInput))->SetChecked(false);
    SetFloat(radii->GetInputParameterByIndex(tools::CircleRadiiTool::AngleStepInput), 1.0F);
    const auto tolerance =
        GroupOf(radii->GetInputParameterByIndex(tools::CircleRadiiTool::ToleranceTypeInput));
    Choose(tolerance->GetParameter(0), 1);
    const auto averaging = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
        radii->GetInputParameterByIndex(tools::CircleRadiiTool::AveragingSizeInput));
    Require(averaging != nullptr, "the averaging size is missing");
    std::get<0>(averaging->Value()) = 3;
    Choose(radii->GetInputParameterByIndex(tools::CircleRadiiTool::SelectionInput),
           tools::CircleRadiiTool::EnableAll);
    job.Edited(*radii);
    Require(radii->GetOutputParameters().size() == 360, "the radii tool has not 360 outputs");
    const auto profile = std::make_shared<scan::ProfileData>(NoisyRing());
    job.Frame(profile);
    Require(tools::testing::OutputValue(*radii, 359).GetValid() == 0,
            "the radii tool measured nothing on the ring");
    for (auto _ : state) {
        job.Frame(profile);
    }
    CountPoints(state);
}
BENCHMARK(BM_CircleRadiiToolThreeHundredSixtyAnglesAveraged);

}  // namespace

BENCHMARK_MAIN();
