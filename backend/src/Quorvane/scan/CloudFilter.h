#pragma once

// The mesh filter of the pre-processing: gap fill, median, mean and
// decimation on the 16-bit heights of a gridded cloud, each switchable
// along X (columns) and Y (rows).

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::scan {

class ScanPointCloudMesh;

class CloudFilter {
public:
    struct FilterMethod {
        bool gap_x_on = false, gap_y_on = false;
        double gap_x_size = 0.0, gap_y_size = 0.0;
        bool median_x_on = false, median_y_on = false;
        double median_x_size = 0.0, median_y_size = 0.0;
        bool mean_x_on = false, mean_y_on = false;
        double mean_x_size = 0.0, mean_y_size = 0.0;
        bool decimation_x_on = false, decimation_y_on = false;
        double decimation_x_size = 0.0, decimation_y_size = 0.0;
        bool any_on = false;  // recomputed by SetFilterMethod
    };

    // Window sizes are round(size / pitch) cells; a pitch that is no
    // positive finite number switches its direction off.
    void SetFilterMethod(const FilterMethod& method, const double& xPitch, const double& yPitch);
    const FilterMethod& GetFilterMethod() const { return method_; }
    // Window sizes in cells: gap X, gap Y, median X, median Y, mean X, mean Y, decimation X, decimation Y.
    const std::array<std::int32_t, 8>& WindowSizes() const { return windows_; }
    // Some step is switched on.
    bool valid() const { return method_.any_on; }
    // Some switched-on step spans at least the given spacing of its direction.
    bool isValid(const double& xSpacing, const double& ySpacing) const;
    // The switched-on steps from in into out, which holds a copy of in. Only
    // the 16-bit heights, the shape and the intensities change: the caller
    // rebuilds the float heights. A grid without float heights, without one
    // 16-bit height per cell, or with a pitch or z unit that is no finite
    // non-zero number (pitches positive) gets no step.
    void Filter(const ScanPointCloudMesh& in, ScanPointCloudMesh& out) const;

    // The steps. Copy forms read in and write out; in-place forms read a copy
    // of what they need. A window below 2 switches its direction off.
    static void GapFull(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                        const std::int32_t& ny);
    static void MedianFiler(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                            const std::int32_t& ny);
    static void MedianFiler(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny);
    // X and Y only or a cross window smooth; Y alone empties cells more than
    // 0.5 mm off the mean of their square window instead.
    static void MeanFilter(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                           const std::int32_t& ny);
    static void MeanFilter(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny);
    static void Decimation(const ScanPointCloudMesh& in, ScanPointCloudMesh& out, const std::int32_t& nx,
                           const std::int32_t& ny);
    static void Decimation(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny);

    // On the float heights (1e9 empty): the median with untruncated means
    // and no limit on the half-windows; and a median of the first row only.
    static void MedianFiler1(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny);
    static void MedianFiler3(ScanPointCloudMesh& mesh, const std::int32_t& nx, const std::int32_t& ny);
    // Float heights sorted ascending.
    static void Sort0(ScanPointCloudMesh& mesh);
    static void Sortq(ScanPointCloudMesh& mesh);
    static void SortQuick(ScanPointCloudMesh& mesh);

private:
    FilterMethod method_;
    std::array<std::int32_t, 8> windows_{};
    bool x_pitch_usable_ = false;
    bool y_pitch_usable_ = false;
};

// Quick sort of values[low .. high]; partition takes values[low] as pivot and
// returns its final index; getmid partitions until the pivot lands on
// mid = (low + high) / 2 and gives the middle value (the mean of mid and
// mid + 1 for an even count).
void Qsort(std::vector<float>& values, std::int32_t& low, std::int32_t& high);
std::int32_t partition(std::vector<float>& values, std::int32_t& low, std::int32_t& high);
float getmid(std::vector<float> values, std::int32_t& low, std::int32_t& high, std::int32_t& mid);

}  // namespace Quorvane::scan
