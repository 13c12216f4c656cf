// One run of the point set to plane tool: 200 published points, each with
// its own region, on a 2048 x 2048 mesh of 0.05 mm pitch; "per_point" is
// the time per measured point.
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/PointCloud/PointSetToPlane.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2048;
constexpr double kPitch = 0.05;
constexpr int kPoints = 200;
constexpr int kPointsPerRow = 20;
// 102.4 mm over 20 points gives 5.12 mm, so the 4 mm wide regions do not overlap. The 200 points
// fill 10 rows, which is the lower half of the mesh in y.
constexpr double kSpacing = kCells * kPitch / kPointsPerRow;

// Stops the program in all build types, so no figure is reported for a tool that was not set up or
// did not run.
void Require(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

// A gently waved surface, so the fits have work to do.
std::shared_ptr<scan::ScanPointCloudMesh> WavedMesh() {
    auto mesh = tools::testing::MakeFlatMesh(kCells, kCells, kPitch, kPitch, 0.0, 0.0, 0.0F);
    for (std::int32_t row = 0; row < kCells; ++row) {
        for (std::int32_t column = 0; column < kCells; ++column) {
            // Heights stay within 2.0 +/- 0.5 mm, inside the z range of -5 to 10 that each point's
            // region covers.
            mesh->heights_[static_cast<std::size_t>(row) * kCells + column] =
                static_cast<float>(2.0 + 0.3 * std::sin(column * 0.01) + 0.2 * std::cos(row * 0.013));
        }
    }
    return mesh;
}

// A plane feature published by a tool of the job.
class PlaneSource : public tools::testing::TestTool {
public:
    // The feature must be in output slot 0 before the source joins the job, because RunPointSet
    // picks it from there by its guid.
    void InitTool() override {
        TestTool::InitTool();
        auto feature = tools::FeatureFactory::CreateFeatureFromType(tools::PlaneFeature::kFeatureType);
        feature->InitFeature();
        feature->SetActive(true);
        GetOutputFeatures()[0] = feature;
    }
};

// Both variants share the points, regions and mesh. They differ only in whether a plane feature is
// bound to the tool, so their times can be compared directly.
void RunPointSet(benchmark::State& state, bool referenced) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    // Matches the mesh extent of 2048 * 0.05 = 102.4 mm and is set before the tool is created and
    // initialized.
    setting::CoreSettingManager::Instance().PointCloudMeasureArea = {0.0, 102.4, 0.0, 102.4, -10.0, 20.0};
    auto tool = std::make_shared<tools::PointSetToPlane>("C9B306D0-3C01-4E7A-97CD-D8898C890500",
                                                         utility::UUID::GenerateUUID());
    tool->InitTool();
    // The count has to be written, cached and applied before the loop below, which reaches region
    // children up to index 398.
    std::get<0>(dynamic_cast<parameter::Int32ValueParameter&>(
                    *tool->GetInputParameters().at(tools::PointSetToPlane::PointCountInput))
                    .Value()) = kPoints;
    tool->CacheParamers();
    tool->UpdateParams();
    job.AppendTool(tool);
    auto& shared = tools::ToolRuntimeDataShareManager::Instance();
    auto& regions = dynamic_cast<parameter::GroupParameter&>(
        *tool->GetInputParameters().at(tools::PointSetToPlane::RegionInput));
    for (int point = 0; point < kPoints; ++point) {
        // The half step centres each point in its grid square: point 0 lies at (2.56, 2.56) and
        // point 21, in column 1 of row 1, at (7.68, 7.68).
        const double x = (point % kPointsPerRow + 0.5) * kSpacing;
        const double y = (point / kPointsPerRow + 0.5) * kSpacing;
        shared.AppendPoint({static_cast<float>(x), static_cast<float>(y), 1.0F});
        // The region of point n is child 2n of the group, so points must be appended in the same
        // order as the regions are filled.
        auto& region = dynamic_cast<parameter::GroupParameter&>(*regions.GetParameter(2 * point));
        // Origin, then size: a 4 x 4 mm square around the point, with z from -5 to 10.
        const double box[] = {x - 2.0, y - 2.0, -5.0, 4.0, 4.0, 15.0};
        for (std::uint32_t child = 0; child < 6; ++child) {
            tools::testing::RawValueOf(*region.GetParameter(child)) = box[child];
        }
    }
    tool->CacheParamers();
    if (referenced) {
        auto source = std::make_shared<PlaneSource>();
        source->InitTool();
        source->CacheParamers();
        job.AppendTool(source);
        // The source's plane is offered in the tool's list only after this pass; the second pass
        // below makes the selection a binding, which IsPlaneBound confirms.
        tools::testing::RunConfluence(job);
        const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            tool->GetInputParameters().at(tools::PointSetToPlane::PlaneInput));
        Require(list->ActiveListItemByKey(source->GetOutputFeatures().at(0)->GetRunTimeGuid()),
                "plane offered");
        tools::testing::RunConfluence(job);
        Require(tool->IsPlaneBound(), "plane bound");
    }
    const auto mesh = WavedMesh();
    const tools::Tool::MeshGroup top(true, {mesh});
    // An untimed first run that must succeed before anything is measured.
    Require(tool->Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    for (auto _ : state) {
        tool->PreVek();
        benchmark::DoNotOptimize(tool->Vek(top, tools::Tool::MeshGroup()));
        tool->PostVek();
    }
    // The time of one run divided by 200, so a run of 1 ms reads as 5 us per point.
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(kPoints),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(referenced ? "referenced plane" : "local fit");
}

void BM_PointSetToPlaneReferenced(benchmark::State& state) {
    RunPointSet(state, true);
}
void BM_PointSetToPlaneLocalFit(benchmark::State& state) {
    RunPointSet(state, false);
}

BENCHMARK(BM_PointSetToPlaneReferenced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointSetToPlaneLocalFit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
