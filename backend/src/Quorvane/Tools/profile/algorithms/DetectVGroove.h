#pragma once

#include <cstdint>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// V-groove search on one profile: the profile's slope angles are cut into
// runs of nearly constant slope by a penalised change-point search, and the
// pattern left corner, bottom, right corner is measured. A groove is a dip.
// The object keeps only its settings; used by one tool on its job's thread.
class DetectVGroove {
public:
    // Prefix sums of the slope angles between the first and last valid point.
    struct IntegralData {
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::vector<double> angle_sum;     // end - start + 2 entries, entry 0 is 0
        std::vector<double> angle_sq_sum;  // the same with the squared angle
        std::vector<double> z_sum;         // the same with the filled z
    };

    struct VGrooveResult {
        double left_x = 0.0;
        double left_z = 0.0;
        double bottom_x = 0.0;
        double bottom_z = 0.0;
        double right_x = 0.0;
        double right_z = 0.0;
        double width = 0.0;
        double depth = 0.0;
        double foot_x = 0.0;
        double foot_z = 0.0;
    };

    // Copies the profile's z into filled and closes the runs of missing
    // points between valid ones; false when the profile is too short.
    bool LinearInterpolation(const scan::ProfileData& profile, std::vector<double>& filled, int& first,
                             int& last) const;
    // The integral record of the filled z between first and last; empty
    // sums when the range or the pitch cannot be used.
    static IntegralData MakeIntegralData(const std::vector<double>& filled, int first, int last,
                                         double xStep);
    // Change points, ascending, from start to end; z is the profile's own.
    void pelt(const IntegralData& integral, std::vector<std::int32_t>& changePoints,
              const std::vector<double>& z) const;
    bool FindVGroove(const IntegralData& integral, VGrooveResult& result, const scan::ProfileData& profile,
                     const std::vector<double>& filled, const std::vector<std::int32_t>& changePoints) const;
    // Orthogonal line fit over first .. last - 1; NaN for an empty range.
    static bool fitline2(const std::vector<double>& x, const std::vector<double>& z, double& slope,
                         double& intercept, int first, int last);

    bool use_roi_ = false;
    double z_max_ = 0.0;
    double z_min_ = 0.0;
    double x_max_ = 0.0;
    double x_min_ = 0.0;
    double max_width_ = 0.0;  // 0: no upper limit
    double min_width_ = 0.0;
    double min_depth_ = 0.0;
    std::int32_t select_type_ = 0;  // 0 deepest, 1 index from the left, 2 index from the right
    std::int32_t select_index_ = 0;
    std::int32_t min_points_ = 10;
    double penalty_ = 2.0;
    std::int32_t jump_ = 2;
    double corner_threshold_ = 0.7853981633974483;

private:
    bool ValidForInterpolation(double z) const;
    bool MissingNeighbour(double z) const;
    bool ValidForCandidate(double z) const;
    bool ValidForRefinement(double z) const;
    bool SkippedInWalk(double z) const;
    void Refine(const IntegralData& integral, std::vector<std::int32_t>& changePoints,
                const std::vector<double>& z) const;
    bool Accept(const VGrooveResult& candidate, bool bottomBelowCorners) const;
    void Keep(const VGrooveResult& candidate, std::vector<VGrooveResult>& kept, VGrooveResult& result,
              bool& stored) const;
    bool WalkChangePoints(const IntegralData& integral, const scan::ProfileData& profile,
                          const std::vector<double>& filled, const std::vector<std::int32_t>& changePoints,
                          std::vector<VGrooveResult>& kept, VGrooveResult& result) const;
    bool WalkPoints(const IntegralData& integral, const scan::ProfileData& profile,
                    std::vector<VGrooveResult>& kept, VGrooveResult& result) const;
};

}  // namespace Quorvane::tools
