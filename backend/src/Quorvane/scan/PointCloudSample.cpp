/*
 * Copies 16-bit heights, and intensity where the cloud has enough of it, from a grid cloud into a
 * mesh. One path takes the first rows of the cloud, the other the box around one part. Both test
 * their input before the first write, so a refused cloud leaves the mesh untouched. The adapter
 * runs one of them over a map of clouds and joins the results into one flag.
 */
#include "Quorvane/scan/PointCloudSample.h"

#include <algorithm>

namespace Quorvane::scan {
namespace {

// Negative counts become 0 before the cast, since a negative number cast to size_t would turn into
// a huge one. The product is formed in size_t, not in 32 bits.
std::size_t Cells(std::int32_t rows, std::int32_t columns) {
    return static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0));
}

// The intensity flag set here is provisional: both callers overwrite it once they have compared
// the length of the intensity array.
void CopyHeader(const ScanProPointCloud& cloud, ScanPointCloudMesh& mesh) {
    mesh.is_16bit_type_ = true;
    mesh.x_pitch_ = cloud.x_pitch_;
    mesh.y_pitch_ = cloud.y_pitch_;
    mesh.z_pitch_ = cloud.z_pitch_;
    mesh.z_min_ = cloud.z_min_;
    mesh.z_max_ = cloud.z_max_;
    mesh.z_offset_ = cloud.offset_z_;
    mesh.has_intensity_ = cloud.has_intensity_;
}

// A turn about y alone does not count, so such a cloud is still mirrored and copied by runs.
bool RotatedCloud(const ScanProPointCloud& cloud) {
    return cloud.rotate_x_ != 0.0 || cloud.rotate_z_ != 0.0;
}

}  // namespace

bool PointCloudSample::SampleRows16(const ScanProPointCloud& cloud, ScanPointCloudMesh& mesh,
                                    std::int32_t rows) const {
    const std::size_t width = static_cast<std::size_t>(std::max(cloud.x_count_, 0));
    const std::size_t cells = Cells(rows, cloud.x_count_);
    // The length test keeps the row copies below inside heights16_. Zero rows pass and give a mesh
    // with a width but no cells.
    if (!cloud.is_grid_ || cloud.y_pitch_ == 0.0 || rows < 0 || rows > cloud.y_count_ ||
        cloud.heights16_.size() < cells) {
        return false;
    }
    CopyHeader(cloud, mesh);
    mesh.x_origin_ = cloud.x_min_;
    mesh.x_end_ = cloud.x_max_;
    mesh.y_origin_ = cloud.y_min_;
    // The end lies one pitch past the start of the last row: 2 rows of pitch 2 from 100 end at
    // 104.
    mesh.y_end_ = cloud.y_min_ + rows * cloud.y_pitch_;
    mesh.width_ = cloud.x_count_;
    mesh.height_ = rows;
    mesh.heights16_.assign(cells, SInvalidValue16);
    // A short intensity array does not fail the call; the mesh is then marked as having none.
    const bool intensity = cloud.has_intensity_ && cloud.intensity_.size() >= cells;
    mesh.has_intensity_ = intensity;
    if (intensity) {
        mesh.intensity_.assign(cells, 0);
    }
    // Mirroring happens within the rows taken, not within the whole cloud: with 2 rows, source row
    // 0 goes to row 1 and row 1 to row 0.
    const bool mirrored = cloud.rows_reversed_ && !RotatedCloud(cloud);
    for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r) {
        const std::size_t target = (mirrored ? static_cast<std::size_t>(rows) - 1 - r : r) * width;
        const auto from = static_cast<std::ptrdiff_t>(r * width);
        std::copy_n(cloud.heights16_.begin() + from, width,
                    mesh.heights16_.begin() + static_cast<std::ptrdiff_t>(target));
        if (intensity) {
            std::copy_n(cloud.intensity_.begin() + from, width,
                        mesh.intensity_.begin() + static_cast<std::ptrdiff_t>(target));
        }
    }
    return true;
}

bool PointCloudSample::SamplePointCloud16(const ScanProPointCloud& cloud, ScanPointCloudMesh& mesh,
                                          const PointCloudScanNew::ConnectInform& part) const {
    const std::int32_t c0 = part.minColumn, c1 = part.maxColumn, r0 = part.minRow, r1 = part.maxRow;
    const std::size_t cloudCells = Cells(cloud.y_count_, cloud.x_count_);
    // Box limits are inclusive, hence >= against the counts. The heights must fill the grid
    // exactly here, while SampleRows16 accepts a longer array.
    if (!cloud.is_grid_ || cloud.y_pitch_ == 0.0 || c0 < 0 || r0 < 0 || c1 < c0 || r1 < r0 ||
        c1 >= cloud.x_count_ || r1 >= cloud.y_count_ || cloud.heights16_.size() != cloudCells) {
        return false;
    }
    CopyHeader(cloud, mesh);
    mesh.x_centred_ = part.partFrameOfReference;
    // Inclusive limits would need + 1; the second one adds an empty border column, and the next
    // line a border row. Columns 1 to 2 give a width of 3.
    mesh.width_ = c1 - c0 + 2;
    mesh.height_ = r1 - r0 + 2;
    const double x0 = cloud.x_min_ + c0 * cloud.x_pitch_;
    const double y0 = cloud.y_min_ + r0 * cloud.y_pitch_;
    const double halfHeight = mesh.height_ * cloud.y_pitch_ / 2.0;
    // The y range is relative to the box centre, border row included. For row 3 alone, with y_min_
    // 100 and pitch 2, y0 is 106, the half height 2 and the centre 108.
    mesh.y_centre_ = y0 + halfHeight;
    mesh.y_origin_ = -halfHeight;
    mesh.y_end_ = halfHeight;
    // In the part's own frame x is centred too: 3 columns of 0.5 start at -0.75. Otherwise x keeps
    // the cloud's coordinates.
    mesh.x_origin_ = part.partFrameOfReference ? -mesh.width_ * cloud.x_pitch_ / 2.0 : x0;
    mesh.x_end_ = mesh.x_origin_ + mesh.width_ * cloud.x_pitch_;
    const std::size_t cells = mesh.CellCount();
    const auto width = static_cast<std::size_t>(mesh.width_);
    const auto cloudWidth = static_cast<std::size_t>(cloud.x_count_);
    mesh.heights16_.assign(cells, SInvalidValue16);
    const bool intensity = cloud.has_intensity_ && cloud.intensity_.size() == cloudCells;
    mesh.has_intensity_ = intensity;
    if (intensity) {
        mesh.intensity_.assign(cells, 0);
    }
    // Rotated clouds are copied from the part's cell list, one by one and without mirroring. A
    // cell outside the box is skipped and does not fail the call.
    if (RotatedCloud(cloud)) {
        for (const auto& [row, column] : part.cells) {
            if (row < r0 || row > r1 || column < c0 || column > c1) {
                continue;
            }
            const std::size_t from =
                static_cast<std::size_t>(row) * cloudWidth + static_cast<std::size_t>(column);
            const std::size_t to =
                static_cast<std::size_t>(row - r0) * width + static_cast<std::size_t>(column - c0);
            mesh.heights16_[to] = cloud.heights16_[from];
            if (intensity) {
                mesh.intensity_[to] = cloud.intensity_[from];
            }
        }
    } else {
        for (const auto& [row, first, last] : part.runs) {
            // A run that leaves the box is dropped whole, not clipped; copying it would spill into
            // neighbouring mesh rows.
            if (row < r0 || row > r1 || first < c0 || last > c1 || first > last) {
                continue;
            }
            // Mirrored rows land in 1 to r1 - r0 + 1, so the empty border is row 0. For rows 1 to
            // 2, row 1 goes to mesh row 2 and row 2 to mesh row 1.
            const std::int32_t meshRow = cloud.rows_reversed_ ? (r1 - r0 + 1) - (row - r0) : row - r0;
            const std::size_t from =
                static_cast<std::size_t>(row) * cloudWidth + static_cast<std::size_t>(first);
            const std::size_t to =
                static_cast<std::size_t>(meshRow) * width + static_cast<std::size_t>(first - c0);
            const auto count = static_cast<std::size_t>(last - first + 1);
            std::copy_n(cloud.heights16_.begin() + static_cast<std::ptrdiff_t>(from), count,
                        mesh.heights16_.begin() + static_cast<std::ptrdiff_t>(to));
            if (intensity) {
                std::copy_n(cloud.intensity_.begin() + static_cast<std::ptrdiff_t>(from), count,
                            mesh.intensity_.begin() + static_cast<std::ptrdiff_t>(to));
            }
        }
    }
    mesh.connected_part_ = true;
    return true;
}

PointCloudSampleAdapter::PointCloudSampleAdapter() : sample_(std::make_unique<PointCloudSample>()) {}

PointCloudSampleAdapter::~PointCloudSampleAdapter() = default;

bool PointCloudSampleAdapter::SamplePointCloud16(const CloudMap& clouds, MeshMap& meshes,
                                                 const std::int32_t& rows) {
    bool result = !clouds.empty();
    for (const auto& [key, entry] : clouds) {
        auto mesh = std::make_shared<ScanPointCloudMesh>();
        // Replaces an earlier mesh under the same key; entries under other keys stay in the map.
        meshes[key] = std::make_tuple(std::get<0>(entry), std::get<1>(entry), mesh);
        const auto& cloud = std::get<2>(entry);
        // The sampling call stands before result, so one failed entry does not keep the later ones
        // from being sampled.
        result = cloud && sample_->SampleRows16(*cloud, *mesh, rows) && result;
    }
    return result;
}

bool PointCloudSampleAdapter::SamplePointCloud16(const CloudMap& clouds, MeshMap& meshes,
                                                 const PointCloudScanNew::ConnectInform& part) {
    bool result = !clouds.empty();
    for (const auto& [key, entry] : clouds) {
        auto mesh = std::make_shared<ScanPointCloudMesh>();
        meshes[key] = std::make_tuple(std::get<0>(entry), std::get<1>(entry), mesh);
        const auto& cloud = std::get<2>(entry);
        result = cloud && sample_->SamplePointCloud16(*cloud, *mesh, part) && result;
    }
    return result;
}

}  // namespace Quorvane::scan
