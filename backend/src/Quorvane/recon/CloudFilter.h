#pragma once

// The grid filter belongs to the point-cloud algorithms; until they land this
// holds its configuration, so that the pre-processing can keep it current,
// and applies no step: isValid stays false, so no cloud is reported filtered.

#include <array>
#include <cstdint>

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

    void SetFilterMethod(const FilterMethod& method, const double& xPitch, const double& yPitch);
    const FilterMethod& GetFilterMethod() const { return method_; }
    // Window sizes in cells: gap X, gap Y, median X, median Y, mean X, mean Y, decimation X, decimation Y.
    const std::array<std::int32_t, 8>& WindowSizes() const { return windows_; }
    bool valid() const { return method_.any_on; }
    // No step is applied in this build.
    bool isValid(const double&, const double&) const { return false; }
    void Filter(const ScanPointCloudMesh&, ScanPointCloudMesh&) const {}

private:
    FilterMethod method_;
    std::array<std::int32_t, 8> windows_{};
};

}  // namespace Quorvane::scan
