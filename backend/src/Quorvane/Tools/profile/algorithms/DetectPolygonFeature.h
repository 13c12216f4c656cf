#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class ProfileData;

// Corner of a polygonal target in one profile: the profile is split where its
// slope angle stops changing linearly, the straight pieces are kept, and the
// two with the most measured points are intersected. Used by the scan alignment.
class DetectPolygonFeature {
public:
    struct IntegralData {
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::vector<double> angle_sum;
        std::vector<double> angle_square_sum;
        std::vector<double> position_angle_sum;
    };

    struct PolygonFeatureResult {
        double intersect_x = 0.0;
        double intersect_z = 0.0;
        double left_angle = 0.0;
        double right_angle = 0.0;
    };

    struct LineParam {
        double k = 0.0;
        double b = 0.0;
    };

    using Piece = std::pair<int, int>;

    // False when no corner of two straight, non-parallel pieces was found;
    // the result is then left as it was.
    bool compute(const ProfileData& profile, PolygonFeatureResult& result) const;
    static bool LinearInterpolation(ProfileData& profile, int& first, int& last);
    double acccostfunction(const IntegralData& data, int i, int j) const;
    void pelt(const IntegralData& data, std::vector<int>& change_points) const;
    bool FindLineRegion(const IntegralData& data, std::vector<Piece>& pieces) const;
    bool CalInersect(const ProfileData& profile, PolygonFeatureResult& result, const std::vector<Piece>& pieces) const;
    static bool FitLine(const ProfileData& profile, LineParam& line, const Piece& range);
    static bool NDscend(const std::pair<int, Piece>& a, const std::pair<int, Piece>& b);

    double line_variance_threshold = 0.2;
    double penalty = 0.5;
    std::int32_t step = 3;
};

}  // namespace Quorvane::scan
