#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

namespace Quorvane::scan {

class ProfileData;

// Levelling parameters of each sensor of a multi-sensor system from one
// profile of a flat calibration bar per sensor: the rotation that makes the
// bar's line horizontal and the X and Z translation that put it on height 0.
class CalPlaneParam {
public:
    // Sensor id to (frame number, row, column, profile).
    using Input = std::unordered_map<std::string,
                                     std::tuple<std::uint64_t, std::uint32_t, std::uint32_t, std::shared_ptr<ProfileData>>>;
    // Sensor id to (angle in degrees, X translation, Z translation).
    using Output = std::map<std::string, std::tuple<double, double, double>>;

    // A sensor whose profile gives no line gets (0, 0, 0); an id already in
    // the output keeps its entry.
    static void compute(const Input& input, Output& output);
    // The orthogonal line of the profile's usable points, rebuilt from its
    // codes on a copy; false with fewer than six points or no line.
    static bool fitline16(const std::shared_ptr<ProfileData>& profile, double& slope, double& intercept);
    // The same on the profile's millimetre values as they are.
    static bool fitline2(const std::shared_ptr<ProfileData>& profile, double& slope, double& intercept);
};

}  // namespace Quorvane::scan
