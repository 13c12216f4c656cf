#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class ProfileData;

// Target description of a moving alignment.
struct InputPara {
    std::int32_t target_type = 0;  // 0 raised round target, 1 hole
    std::int32_t reserved = 1;
    double target_width = 0.0;
    double x_spacing = 0.0;  // not used by the calibration
    double y_spacing = 0.0;  // travel per profile
    double target_height = 0.0;
    double target_radius = 0.0;
    std::int32_t degrees_of_freedom = 2;  // the Z angle is reported only for 2
    bool speed_factor_on = false;
    std::int32_t reserved2 = 0;
};

// Calibrates a sensor against a round target travelling through the laser
// line: the reference surface of the first usable profile gives the Y angle
// and the Z offset; the target's edges over the run give an ellipse whose
// shape yields the Z angle and the speed factor and whose centre the X
// translation. Used from one thread at a time.
class MovingCalibration {
public:
    using Point = std::array<double, 2>;
    using Points = std::vector<Point>;
    using Line = std::pair<double, double>;                 // slope k, intercept m of y = k x + m
    using LineABC = std::tuple<double, double, double>;     // A x + B y + C = 0
    using Slices = std::vector<Points>;
    // Speed factor, Z angle (degrees), Z translation, Y angle (degrees), X translation.
    using Result = std::tuple<double, double, double, double, double>;

    MovingCalibration() = default;
    explicit MovingCalibration(const InputPara& input) : input_(input) {}

    void SetInputPara(const InputPara& input) { input_ = input; }
    void SetyDirection(bool forward) { y_direction_ = forward; }
    bool YDirectionForward() const { return y_direction_; }
    // Expected number of profiles; 0 when the Y spacing gives none.
    std::int32_t MaxNumofFrame() const;

    // (finished, success): (false, false) nothing usable, (false, true)
    // progress, (true, false) the run failed, (true, true) call ComputeZAngle.
    std::pair<bool, bool> HandleSingleProfile(ProfileData& profile, double travel);

    // Empty when the edges give no ellipse or its shape no valid angle
    // (square root or arcsine of an out-of-range value, a degenerate fit).
    std::optional<Result> ComputeZAngle();

    // Geometry on points.
    static Points rotate(const Points& points, double angle);
    static Point rotate(const Point& point, double angle);
    static Line linefit(const Points& points);
    static LineABC linebytwopoint(const Point& p1, const Point& p2);
    static Point pointbyX(double x, const Line& line);
    static Point linecentroid(const Points& points);
    static double pointLineSideAndDis(const Point& point, const LineABC& line);
    Points CorrectByYangleAndZoffset(const Points& points) const;
    static std::pair<std::size_t, double> findkink(const Points& points);

    // Reference surface.
    static void findnodelist(const Points& points, std::vector<std::size_t>& nodes, std::size_t base);
    Slices segment(const Points& points, std::vector<std::size_t> nodes);
    Slices split2(const Slices& slices) const;
    Slices split(const Slices& slices) const;
    static Slices filter(const Slices& slices);
    bool GetYangle(const Points& points);
    bool GetYangle_hole(const Points& points);

    // Edges of one levelled profile.
    bool ExtractEdgePointPair(const Points& points, double travel);
    bool CheckIsTopMost(const Points& points) const;
    bool ExtractEdgePointPairHole(const Points& points, double travel);

    bool ellipseFit();
    bool ellipsePointFilter();

    double YAngle() const { return y_angle_; }
    double ZOffset() const { return z_offset_; }
    const Points& EdgePoints() const { return edge_points_; }
    const std::array<double, 6>& Conic() const { return conic_; }

private:
    // Slices of the lower (true) or upper level.
    Slices SplitLevels(const Slices& slices, bool lower) const;
    bool FitReference(const Slices& kept);
    std::pair<bool, bool> EdgeCountDecision() const;

    InputPara input_;
    double y_angle_ = 0.0;  // radians
    double z_offset_ = 0.0;
    double x_centre_ = 0.0;
    double z_angle_ = 0.0;  // radians
    bool target_seen_ = false;
    bool target_seen_before_ = false;
    Points edge_points_;
    std::int32_t point_count_ = 0;
    double start_distance_ = -1.0;
    std::array<double, 6> conic_{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    std::vector<double> residuals_;
    double mean_x_ = 0.0;
    double mean_y_ = 0.0;
    bool y_direction_ = true;
    bool y_angle_known_ = false;
};

}  // namespace Quorvane::scan
