// A frame of part clouds keyed by their data source, run by the project's
// default job: the non-uniform point-cloud tools measure the map, the
// gridded ones run with no meshes.

#include "Quorvane/Tools/PointCloud/CommonNonUniformPointCloudTool.h"
#include "Quorvane/Tools/job_tests/CloudJobTestSupport.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <gtest/gtest.h>

#include <map>

namespace Quorvane::tools::testing {
namespace {

// What a non-uniform tool was handed: each key with its cloud.
class KeyedMapRecorder : public CommonNonUniformPointCloudTool {
public:
    KeyedMapRecorder(const std::string& typeGuid, const std::string& runTimeGuid)
        : CommonNonUniformPointCloudTool(typeGuid, runTimeGuid, 201) {}

    std::int32_t Vek(const RawCloudMap& clouds) override {
        ++runs;
        seen.clear();
        for (const auto& [key, entry] : clouds) {
            seen[key] = std::get<2>(entry).get();
        }
        return CommonNonUniformPointCloudTool::Vek(clouds);
    }
    using CommonNonUniformPointCloudTool::Vek;

    int runs = 0;
    std::map<std::string, const scan::ScanProPointCloud*> seen;
};

// What a gridded tool's point-cloud run was handed.
class GridRunRecorder : public CommonPointCloudTool {
public:
    GridRunRecorder(const std::string& typeGuid, const std::string& runTimeGuid)
        : CommonPointCloudTool(typeGuid, runTimeGuid, 200) {}

    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        ++runs;
        present = std::get<0>(top) || std::get<0>(bottom);
        meshes = std::get<1>(top).size() + std::get<1>(bottom).size();
        return CommonPointCloudTool::Vek(top, bottom);
    }
    using CommonPointCloudTool::Vek;

    int runs = 0;
    bool present = true;
    std::size_t meshes = 1;
};

TEST(KeyedCloudFrameJob, TheMapReachesTheNonUniformToolsAndTheOthersRunWithoutMeshes) {
    CloudJob job(geometry::SensorGeometry::MeasuringArea{}, kJobCloudLength);
    auto keyed = job.Add<KeyedMapRecorder>();
    auto grid = job.Add<GridRunRecorder>("6D3F9A20-1C4B-4E8D-9F75-0A2B3C4D5E6F");

    const auto top = std::make_shared<scan::ScanProPointCloud>();
    const auto bottom = std::make_shared<scan::ScanProPointCloud>();
    Tool::RawCloudMap clouds;
    clouds["00000000"] = std::make_tuple(1u, 2u, top);
    clouds["00000001"] = std::make_tuple(3u, 4u, bottom);
    job.job->Vek(clouds);

    EXPECT_EQ(keyed->runs, 1);
    EXPECT_EQ(keyed->seen, (std::map<std::string, const scan::ScanProPointCloud*>{
                               {"00000000", top.get()}, {"00000001", bottom.get()}}));
    EXPECT_EQ(grid->runs, 1);
    EXPECT_FALSE(grid->present);
    EXPECT_EQ(grid->meshes, 0u);

    // A gridded frame runs the gridded tool on its mesh and leaves the map's tool out of it.
    const auto mesh = MakeFlatMesh(2, 2, 1.0, 1.0, 0.0, 0.0, 1.0F);
    job.Frame(mesh);
    EXPECT_EQ(grid->runs, 2);
    EXPECT_TRUE(grid->present);
    EXPECT_EQ(grid->meshes, 1u);
    EXPECT_EQ(keyed->runs, 1);
}

}  // namespace
}  // namespace Quorvane::tools::testing
