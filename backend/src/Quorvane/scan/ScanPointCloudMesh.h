#pragma once

// The gridded point cloud that every 3-D tool reads.

#include "Quorvane/records/LightPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace Quorvane::scan {

class ProfileData;
class RegionInform;

// A regular grid of heights, row after row (index = column + row x width_):
// float heights (1e9 empty) and 16-bit heights (32000 and above empty;
// height = z_offset_ + value x z_pitch_), with optional 8-bit intensity.
class ScanPointCloudMesh {
public:
    // Extremes and mean of the points a region collection gathered.
    struct Position {
        using Point = std::tuple<double, double, double>;
        bool valid_ = false;
        Point x_max_point_{};
        Point x_min_point_{};
        Point y_max_point_{};
        Point y_min_point_{};
        Point z_max_point_{};
        Point z_min_point_{};
        Point centre_{};
    };

    // One section line across the mesh.
    struct SectionInformation {
        std::int64_t reserved_ = 0;
        double start_x_ = 0.0;
        double start_y_ = 0.0;
        double end_x_ = 0.0;
        double end_y_ = 0.0;
        double reserved_a_ = 0.0;
        double reserved_b_ = 0.0;
        double dir_x_ = 0.0;
        double dir_y_ = 0.0;
    };

    using Points = std::vector<std::tuple<double, double, double>>;
    using Profiles = std::vector<std::shared_ptr<ProfileData>>;

    // Cell lookups (no rotation unless said): true when a valid height was
    // delivered. Indices outside the grid, or arrays that do not hold the
    // grid, answer false.
    bool GetPoint(std::int32_t index, double& x, double& y, double& z) const;
    bool GetPoint(std::int32_t column, std::int32_t row, double& x, double& y, double& z) const;
    // Position of a cell through rotation_; true inside the grid whatever its height.
    bool GetPoint(std::int32_t column, std::int32_t row, double& x, double& y) const;
    bool GetPoint(std::int32_t column, std::int32_t row, double& z) const;
    bool GetZPosition(std::int32_t column, std::int32_t row, double& z) const;

    // Interpolated heights at a metric position (no rotation).
    bool GetPoint(double x, double y, double& z) const;
    bool GetPoint(double x, double y, double& z, std::uint8_t& intensity) const;
    bool GetPoint16(double x, double y, std::int16_t& z16) const;
    bool GetPoint16(double x, double y, std::int16_t& z16, std::uint8_t& intensity) const;

    // Float heights from the 16-bit heights; false for a mesh whose 16-bit
    // flag is clear.
    bool TransToPoints32();

    // Every valid cell as a point (no rotation); position gathers extremes and mean.
    std::uint32_t SetRegion(Points& points, Position& position) const;
    // The valid cells inside a region.
    std::uint32_t SetRegion(Points& points, const RegionInform& region, Position& position) const;
    // A grid aligned with the region, resampled from this mesh; the rows are
    // spread over the task executor's workers when it runs. False, and out
    // empty, for a region of more cells than this mesh's size allows (or
    // unusable pitches, out then untouched).
    bool SetRegion(const RegionInform& region, ScanPointCloudMesh& out) const;
    // The same with a given number of row blocks (1: on the caller's thread).
    bool SetRegion(const RegionInform& region, ScanPointCloudMesh& out, std::size_t threads) const;
    // The same with a turned region resampled at turnedPitch on both axes
    // (the coarser grid pitch when it is not positive).
    bool SetRegion(const RegionInform& region, ScanPointCloudMesh& out, std::size_t threads,
                   double turnedPitch) const;
    // Profiles along parallel section lines across the region; returns their
    // count, 0 (and no profiles) for more samples than this mesh's size allows.
    std::int32_t SetRegion(const RegionInform& region, Profiles& profiles) const;
    // False, and no profiles, for more samples than this mesh's size allows.
    bool GenSection(const std::vector<SectionInformation>& sections, Profiles& profiles) const;
    void GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count, const double& low,
                      const double& high, std::int32_t& first, std::int32_t& last) const;

    std::size_t CellCount() const {
        return width_ > 0 && height_ > 0
                   ? static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)
                   : 0;
    }

    std::int32_t width_ = 0;   // columns (x)
    std::int32_t height_ = 0;  // rows (y)
    bool is_16bit_type_ = true;
    double angle_ = 0.0;      // rotation of a region-aligned mesh, degrees
    bool x_centred_ = false;  // x counts from the part's centre
    double y_pitch_ = 0.0;
    double x_pitch_ = 0.0;
    double z_pitch_ = 0.0;
    // cos, sin, -sin, cos: cell (c, r) lies at x_origin_ + c x_pitch_ m0 + r y_pitch_ m2,
    // y_origin_ + c x_pitch_ m1 + r y_pitch_ m3.
    std::array<double, 4> rotation_{1.0, 0.0, 0.0, 1.0};
    double y_centre_ = 0.0;  // y centre of a sampled part in its source cloud
    double z_offset_ = 0.0;  // height of the 16-bit value 0
    double x_origin_ = 0.0;
    double x_end_ = 0.0;
    double y_origin_ = 0.0;
    double y_end_ = 0.0;
    double z_min_ = 0.0;
    double z_max_ = 0.0;
    double header_reserved_ = 0.0;  // carried with the header, set by nothing here
    std::vector<float> heights_;
    std::vector<std::int16_t> heights16_;
    bool has_intensity_ = false;
    std::vector<std::uint8_t> intensity_;
    std::array<double, 3> count_limits_{60000.0, 60000.0, 60000.0};
    // Set by part sampling: the mesh holds one connected part, not a whole
    // buffer. Neither stored nor packed.
    bool connected_part_ = false;
    // Rows of its source buffer that frames lost on the way left empty: a
    // measurement of this mesh may miss what they held. Neither stored nor
    // packed.
    std::int32_t rows_lost_ = 0;

private:
    void ResampleRows(const RegionInform& region, ScanPointCloudMesh& out, std::int32_t firstRow,
                      std::int32_t endRow, double xs, double ys) const;
    template <class Value, class Out>
    bool Interpolate(const std::vector<Value>& values, double x, double y, Out& out,
                     std::uint8_t* intensity) const;
    bool CellIndex(std::int64_t column, std::int64_t row, std::size_t& index) const;
};

// Index range [first, last] of the grid nodes origin + k pitch within
// [low, high], held to 0 .. count - 1 (first may exceed last); a pitch of 0
// or no finite number gives the empty range 0, -1.
void GetRectIndex(const double& origin, const double& pitch, const std::int32_t& count, const double& low,
                  const double& high, std::int32_t& first, std::int32_t& last);

}  // namespace Quorvane::scan
