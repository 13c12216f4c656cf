// One steel plate measurement per iteration on a profile of 4096 points at
// 0.02 mm pitch; items are profile points, so the rate reads as points per
// second.

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/MachineSteelPlateCustom.h"
#include "Quorvane/records/ProfileData.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;
using tools::CommonProfileTool;
using tools::FeatureFactory;
using tools::MachineSteelPlateCustom;
using tools::ParameterUtility;
using tools::PointFeature;
using tools::Tool;

constexpr int kPoints = 4096;
constexpr double kPitch = 0.02;  // X 0 .. 81.9

// Publishes the two bend positions as point features.
class BendPoints : public CommonProfileTool {
public:
    BendPoints() : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {}
    void InitTool() override {
        CommonProfileTool::InitTool();
        const double xs[2] = {20.0, 60.0};
        for (std::uint32_t index = 0; index < 2; ++index) {
            auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
            point->InitFeature();
            point->SetActive(true);
            const auto x = point->GetSpecialParmeterByIndex(0);
            tools::testing::RawValueOf(*x) = xs[index];
            x->SetValid(0);
            GetOutputFeatures()[index] = point;
        }
    }
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }
};

// Faces of slope 0.8, 0.05 and -0.6 bent at X 20 and 60, lightly rippled.
std::shared_ptr<scan::ProfileData> Plate() {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution = kPitch;
    for (int i = 0; i < kPoints; ++i) {
        const double x = i * kPitch;
        double z = 0.05 * x + 10.0;
        if (x < 20.0) {
            z = 0.8 * (x - 20.0) + 11.0;
        } else if (x > 60.0) {
            z = -0.6 * (x - 60.0) + 13.0;
        }
        profile->profile_data_x32.push_back(x);
        profile->profile_data_z32.push_back(z + 0.002 * ((i * 7919) % 13 - 6));
    }
    return profile;
}

void SteelPlateRun(benchmark::State& state) {
    tools::testing::ToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto source = std::make_shared<BendPoints>();
    source->InitTool();
    source->CacheParamers();
    job.AppendTool(source);
    auto tool = std::make_shared<MachineSteelPlateCustom>("F96113CF-7915-4871-BCCE-01D34BED3D02",
                                                          utility::UUID::GenerateUUID());
    tool->InitTool();
    tool->CacheParamers();
    job.AppendTool(tool);
    tool->UpdateParams();
    tools::testing::RunConfluence(job);
    for (std::uint32_t index = 0; index < 2; ++index) {
        std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(tool->GetInputParameterByIndex(100 + index))
            ->ActiveListItemByKey(source->GetOutputFeatures().at(index)->GetRunTimeGuid());
    }
    tools::testing::RunConfluence(job);
    const Tool::ProfileGroup top{true, {Plate()}};
    const Tool::ProfileGroup bottom;
    tool->Vek(top, bottom);
    const auto distance = ParameterUtility::GetOutputValueParameter(
        tool->GetOutputParameters().at(MachineSteelPlateCustom::Distance));
    if (distance->GetValid() != 0) {
        state.SkipWithError("the plate gave no measurement");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(tool->Vek(top, bottom));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPoints);
}
BENCHMARK(SteelPlateRun);

}  // namespace

BENCHMARK_MAIN();
