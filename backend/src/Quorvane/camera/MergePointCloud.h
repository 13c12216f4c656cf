#pragma once

#include "Quorvane/camera/MergeArea.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <map>
#include <utility>

namespace Quorvane::scan {

class ScanPointCloudMesh;
class ScanProPointCloud;

using MeshPtr = std::shared_ptr<ScanPointCloudMesh>;
using ProCloudPtr = std::shared_ptr<ScanProPointCloud>;
// Sensor id to (row, column, cloud), as the point-cloud frame holds them.
using SensorMeshMap = std::map<std::string, std::tuple<std::uint32_t, std::uint32_t, MeshPtr>>;
using SensorProCloudMap = std::map<std::string, std::tuple<std::uint32_t, std::uint32_t, ProCloudPtr>>;
// Upper (row 0) first; an empty pointer means the group has no cloud.
using MeshPair = std::tuple<MeshPtr, MeshPtr>;
using ProCloudPair = std::tuple<ProCloudPtr, ProCloudPtr>;

// Joins the point clouds of each group of sensors into one, for meshes and
// for processed clouds. The area is swapped whole.
class MergePointCloud {
public:
    // A merged grid of more cells than this is refused.
    static constexpr double kMaxMergedCells = 1 << 28;

    bool SetCoordinate(const setting::MainMeasurementAreaSetting& area);

    // False, with the output untouched, while disabled, for an empty map or
    // when the clouds give no usable grid.
    bool Compute(const SensorMeshMap& input, MeshPair& output) const;
    bool Compute(const SensorProCloudMap& input, ProCloudPair& output) const;

    static bool XAscend(const std::pair<std::uint32_t, MeshPtr>& a, const std::pair<std::uint32_t, MeshPtr>& b);

private:
    MergeArea GetArea() const { return area_.Get(); }

    SharedMergeArea area_;
};

}  // namespace Quorvane::scan
