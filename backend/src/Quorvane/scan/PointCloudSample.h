#pragma once

// Turns the profile-built clouds into gridded meshes: the first rows of a
// whole buffer, or the box of one segmented part, copied cell for cell as
// 16-bit heights.

#include "Quorvane/scan/PointCloudScanNew.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace Quorvane::scan {

// One cloud into one mesh; holds no state.
class PointCloudSample {
public:
    // The part's box (one column and one row more) with the part's cells;
    // false for a scattered cloud, a zero row pitch or a box outside the cloud.
    bool SamplePointCloud16(const ScanProPointCloud& cloud, ScanPointCloudMesh& mesh,
                            const PointCloudScanNew::ConnectInform& part) const;
    // The first rows of the cloud; false for a scattered cloud, a zero row
    // pitch or a row count outside 0 .. y_count_.
    bool SampleRows16(const ScanProPointCloud& cloud, ScanPointCloudMesh& mesh, std::int32_t rows) const;
};

class PointCloudSampleAdapter {
public:
    using CloudMap =
        std::unordered_map<std::string,
                           std::tuple<std::uint32_t, std::uint32_t, std::shared_ptr<ScanProPointCloud>>>;
    using MeshMap =
        std::unordered_map<std::string,
                           std::tuple<std::uint32_t, std::uint32_t, std::shared_ptr<ScanPointCloudMesh>>>;

    PointCloudSampleAdapter();
    ~PointCloudSampleAdapter();
    PointCloudSampleAdapter(const PointCloudSampleAdapter&) = delete;
    PointCloudSampleAdapter& operator=(const PointCloudSampleAdapter&) = delete;

    // Every entry gets a fresh mesh under its key before any test, so a
    // failed entry leaves an empty mesh. True only when the map is not
    // empty and every entry succeeded.
    bool SamplePointCloud16(const CloudMap& clouds, MeshMap& meshes, const std::int32_t& rows);
    bool SamplePointCloud16(const CloudMap& clouds, MeshMap& meshes,
                            const PointCloudScanNew::ConnectInform& part);

private:
    std::unique_ptr<PointCloudSample> sample_;
};

}  // namespace Quorvane::scan
