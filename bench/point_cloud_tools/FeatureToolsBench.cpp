// The 3-D feature tools on a 2048 x 2048 mesh of 0.05 mm pitch: point to
// plane over the whole region with percentile filtering (at 1, 4 and all
// cores: its distances are ranked over the task executor), point to plane
// custom (three passes and a fit) and one resection cut; "per_cell" is the
// time per cell of the mesh.
#include "../SurfaceBenchSupport.h"
#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/PointCloud/PointToPlane.h"
#include "Quorvane/Tools/PointCloud/PointToPlaneCustom.h"
#include "Quorvane/Tools/PointCloud/ResectionEdge.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace {

using namespace Quorvane;

constexpr std::int32_t kCells = 2048;
constexpr double kPitch = 0.05;

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG and a broken setup
// never yields a timing.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::cerr << what << '\n';
        std::abort();
    }
}

// Replaces the flat heights with a slope of 0.01 mm per mm along the columns, about 1.02 mm over
// the mesh, plus a 0.05 mm wave along the rows. Heights stay between 2.95 and about 4.08, well
// inside the z range that CoverMesh sets.
std::shared_ptr<scan::ScanPointCloudMesh> TiltedMesh() {
    auto mesh = tools::testing::MakeFlatMesh(kCells, kCells, kPitch, kPitch, 0.0, 0.0, 0.0F);
    for (std::int32_t row = 0; row < kCells; ++row) {
        for (std::int32_t column = 0; column < kCells; ++column) {
            mesh->heights_[static_cast<std::size_t>(row) * kCells + column] =
                static_cast<float>(3.0 + 0.01 * column * kPitch + 0.05 * std::sin(row * 0.02));
        }
    }
    return mesh;
}

// The mesh is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const scan::ScanPointCloudMesh& BoundCloud() {
    static const auto cloud = TiltedMesh();
    return *cloud;
}
// Exists for its initializer, which registers during static initialization. The function is
// passed, not the mesh, so the callee decides when the cloud is built.
[[maybe_unused]] const bool kBounds = quorvane_bench::RegisterOnePassBounds(BoundCloud);

// A tool of the job publishing one active feature.
class FeatureSource : public tools::testing::TestTool {
public:
    explicit FeatureSource(tools::Feature::FeatureType type) : type_(type) {}
    // Has to run before Set or BindSource, since both read the feature stored here in output slot
    // 0.
    void InitTool() override {
        TestTool::InitTool();
        auto feature = tools::FeatureFactory::CreateFeatureFromType(type_);
        feature->InitFeature();
        feature->SetActive(true);
        GetOutputFeatures()[0] = feature;
    }
    // Writes past the parameter's typed interface and then updates its validity, so the index must
    // name a parameter that holds a number.
    void Set(std::uint32_t index, double value) {
        auto& parameter = *GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(index);
        tools::testing::RawValueOf(parameter) = value;
        parameter.SetValid(0);
    }

private:
    tools::Feature::FeatureType type_;
};

// Parameters are cached before UpdateParams and again after it, so that changes the update makes
// are cached too. The tool joins the job only when this is done, and each call gives it a fresh
// instance id.
template <class T>
std::shared_ptr<T> MakeTool(tools::testing::TestJobScope& job) {
    auto tool = std::make_shared<T>("E4A1C2B3-7D65-4F8E-9A0B-1C2D3E4F5A6B", utility::UUID::GenerateUUID());
    tool->InitTool();
    tool->CacheParamers();
    tool->UpdateParams();
    tool->CacheParamers();
    job.AppendTool(tool);
    return tool;
}

// The first confluence lets the tool's input list see the new source, and only then can its
// feature be chosen by run-time guid. The second one carries the choice through the job. The
// source must therefore be initialized and appended before either of them.
std::shared_ptr<FeatureSource> BindSource(tools::testing::TestJobScope& job, tools::Tool& tool,
                                          std::uint32_t input, tools::Feature::FeatureType type) {
    auto source = std::make_shared<FeatureSource>(type);
    source->InitTool();
    source->CacheParamers();
    job.AppendTool(source);
    tools::testing::RunConfluence(job);
    const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
        tool.GetInputParameters().at(input));
    Check(list && list->ActiveListItemByKey(source->GetOutputFeatures().at(0)->GetRunTimeGuid()),
          "feature offered");
    tools::testing::RunConfluence(job);
    return source;
}

// The region over the whole mesh.
void CoverMesh(tools::Tool& tool) {
    auto& region = dynamic_cast<parameter::GroupParameter&>(*tool.GetInputParameters().at(1));
    // Three origins followed by three sizes, not two corners: x and y run from -1 to 103.4 mm
    // around a mesh of 102.4 mm, and z from -10 to 20.
    const double box[] = {-1.0, -1.0, -10.0, kCells * kPitch + 2.0, kCells * kPitch + 2.0, 30.0};
    for (std::uint32_t child = 0; child < 6; ++child) {
        tools::testing::RawValueOf(*region.GetParameter(child)) = box[child];
    }
    tool.CacheParamers();
}

void RunFrames(benchmark::State& state, tools::Tool& tool,
               const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
    const tools::Tool::MeshGroup top(true, {mesh});
    // One run before the clock starts proves that the setup works and keeps first-run costs out of
    // the loop.
    Check(tool.Vek(top, tools::Tool::MeshGroup()) == 0, "run succeeds");
    for (auto _ : state) {
        tool.PreVek();
        benchmark::DoNotOptimize(tool.Vek(top, tools::Tool::MeshGroup()));
        tool.PostVek();
    }
    // Cells times iterations over time, inverted: a run of 42 ms over 4,194,304 cells reads as
    // about 10 ns.
    state.counters["per_cell"] =
        benchmark::Counter(static_cast<double>(kCells) * kCells,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PointToPlaneFiltered(benchmark::State& state) {
    const quorvane_bench::LanesScope lanes(state, state.range(0));
    lanes.Label();
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::PointToPlane>(job);
    auto plane = BindSource(job, *tool, tools::PointToPlane::PlaneInput, tools::PlaneFeature::kFeatureType);
    plane->Set(1, 0.5);
    CoverMesh(*tool);
    // Filtering is a checkable group, so it takes effect through the same cache, update, cache
    // sequence as in MakeTool.
    dynamic_cast<parameter::GroupParameter&>(
        *tool->GetInputParameters().at(tools::PointToPlane::FilteringInput))
        .SetChecked(true);
    tool->CacheParamers();
    tool->UpdateParams();
    tool->CacheParamers();
    RunFrames(state, *tool, TiltedMesh());
}

void BM_PointToPlaneCustom(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::PointToPlaneCustom>(job);
    BindSource(job, *tool, tools::PointToPlaneCustom::PlaneInput, tools::PlaneFeature::kFeatureType);
    CoverMesh(*tool);
    RunFrames(state, *tool, TiltedMesh());
}

void BM_ResectionCut(benchmark::State& state) {
    tools::testing::CloudToolModulesScope modules;
    tools::testing::TestJobScope job;
    auto tool = MakeTool<tools::ResectionEdge>(job);
    // A part turned by 10 degrees inside the mesh.
    const double t = 10.0 * M_PI / 180.0;
    // The centre is at 51.2 mm and half is 35.84 mm. Turned by 10 degrees, the corners reach about
    // 41.5 mm from the centre along each axis, so the square stays inside the mesh.
    const double centre = kCells * kPitch / 2.0;
    const double half = centre * 0.7;
    const double k = std::tan(t);
    // The edges are given as slope and intercept, which cannot express a vertical line. The angle
    // must therefore not be a multiple of 90 degrees.
    const double kNormal = -1.0 / k;
    // Edges through the centre moved by half along -v, -u, +v and +u.
    const double ux = std::cos(t), uy = std::sin(t), vx = -std::sin(t), vy = std::cos(t);
    // Each row holds a slope and a point on the edge. The order matters, because row n feeds tool
    // input n + 1 below.
    const double through[4][3] = {{k, centre - half * vx, centre - half * vy},
                                  {kNormal, centre - half * ux, centre - half * uy},
                                  {k, centre + half * vx, centre + half * vy},
                                  {kNormal, centre + half * ux, centre + half * uy}};
    double lines[4][2];
    for (int edge = 0; edge < 4; ++edge) {
        lines[edge][0] = through[edge][0];
        // Intercept = y - slope * x. Edge 0 passes through about (57.42, 15.90) with slope 0.1763,
        // which gives about 5.78.
        lines[edge][1] = through[edge][2] - through[edge][0] * through[edge][1];
    }
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        auto line = BindSource(job, *tool, slot + 1, tools::LineFeature::kFeatureType);
        // Parameter 0 of the line is a boolean and is set through its own type, while Set handles
        // the numeric slope (1) and intercept (2).
        dynamic_cast<parameter::BooleanValueParameter&>(
            *line->GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(0))
            .Value() = true;
        line->Set(1, lines[slot][0]);
        line->Set(2, lines[slot][1]);
    }
    RunFrames(state, *tool, TiltedMesh());
    std::size_t copied = 0;
    for (const float height : tool->GetPublishedCloud()->heights_) {
        // Heights of 1e8 and above count as cells without a value.
        copied += height < 1e8F ? 1 : 0;
    }
    // The square covers 0.7 * 0.7 = 49% of the mesh, so a quarter leaves ample margin while still
    // catching an empty or badly misplaced cut.
    Check(copied > static_cast<std::size_t>(kCells) * kCells / 4, "the part is cut");
}

// CoreCounts supplies the argument that the benchmark reads as its lane count; the other two take
// none.
BENCHMARK(BM_PointToPlaneFiltered)->Apply(quorvane_bench::CoreCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointToPlaneCustom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResectionCut)->Unit(benchmark::kMillisecond);

}  // namespace
