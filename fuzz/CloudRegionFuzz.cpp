// A tool's region as a stored job carries it (x, y, z, sizes and angle) and
// a resampling pitch, read from the bytes: the region resampled from a small
// cloud, and its section profiles. Whatever the numbers, nothing is asked of
// memory past what the cloud's own size allows, and nothing throws.

#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Quorvane::scan::RegionInform;
using Quorvane::scan::ScanPointCloudMesh;

// 40 x 30 cells at 0.5 mm, a tilted plane.
const ScanPointCloudMesh& Cloud() {
    static const ScanPointCloudMesh mesh = [] {
        ScanPointCloudMesh m;
        m.width_ = 40, m.height_ = 30;
        m.x_pitch_ = m.y_pitch_ = 0.5;
        m.x_end_ = 19.5, m.y_end_ = 14.5;
        for (int r = 0; r < m.height_; ++r) {
            for (int c = 0; c < m.width_; ++c) {
                m.heights_.push_back(static_cast<float>(0.1 * c - 0.2 * r));
            }
        }
        return m;
    }();
    return mesh;
}

double Next(const std::uint8_t*& data, std::size_t& size) {
    double value = 0.0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RegionInform::Rectangle rectangle{};
    rectangle.x_ = Next(data, size);
    rectangle.y_ = Next(data, size);
    rectangle.z_ = Next(data, size);
    rectangle.size_x_ = Next(data, size);
    rectangle.size_y_ = Next(data, size);
    rectangle.size_z_ = Next(data, size);
    rectangle.angle_ = Next(data, size);
    const double turnedPitch = Next(data, size);
    RegionInform region;
    region.SetRegionInform(rectangle);
    const ScanPointCloudMesh& cloud = Cloud();
    // The floor small clouds get: far below what a runaway region asks.
    constexpr std::size_t kMostCells = std::size_t{1} << 20;
    ScanPointCloudMesh grid;
    cloud.SetRegion(region, grid, 1, turnedPitch);
    if (grid.CellCount() > kMostCells || grid.heights_.size() > kMostCells) {
        std::abort();
    }
    ScanPointCloudMesh::Profiles profiles;
    cloud.SetRegion(region, profiles);
    std::size_t samples = 0;
    for (const auto& profile : profiles) {
        samples += profile->profile_data_z32.size();
    }
    if (samples > kMostCells) {
        std::abort();
    }
    return 0;
}
