/*
 * Fits a line to a profile of a flat surface and turns its slope and height into the y angle and
 * the x and z shifts of the static calibration. The three forms that take points clear the
 * calibration first, so the profile is built with zeros in place and not with an earlier
 * levelling. They differ in how they build that profile, then share Level, which fits inside the
 * reconstruction's rotated_bounds_ and stores the result.
 */
#include "Quorvane/recon/AutoStaticCalibration.h"

#include "Quorvane/recon/ReconstructionImgLightLine.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace Quorvane::scan {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr std::int32_t kSampleUniform = 1;
constexpr std::int32_t kStrategyBrightest = 0;
constexpr std::int32_t kStrategyContinuity = 3;

// Failing paths end in this state, so no angle or shift from an earlier levelling stays in force.
void Clear(ReconstructionImgLightLine& reconstruction) {
    reconstruction.SetStaticCalibration(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
}

// Prefers the stored x and otherwise derives it from the index: with x_begin -10 and resolution
// 0.05, index 100 gives -5. Without uniform sampling the index tells nothing about x, and
// InvalidValue makes the fit skip the point.
double XOf(const ProfileData& profile, std::size_t i) {
    if (i < profile.profile_data_x32.size()) {
        return profile.profile_data_x32[i];
    }
    return profile.uniform_sampling ? profile.x_begin + i * profile.resolution : InvalidValue;
}

}  // namespace

bool AutoStaticCalibration::FitLevellingLine(const ProfileData& profile, const std::array<double, 4>& bounds,
                                             double& yAngle, double& xShift, double& zShift) {
    const auto [xMin, xMax, zMin, zMax] = bounds;
    double k = 0, sx = 0, sz = 0, szz = 0, sxz = 0, sxx = 0;
    for (std::size_t i = 0; i < profile.profile_data_z32.size(); ++i) {
        const double x = XOf(profile, i), z = profile.profile_data_z32[i];
        // Written as inclusions so that a NaN coordinate stays out of the fit.
        if (x == InvalidValue || z == InvalidValue || !(x >= xMin && x <= xMax && z >= zMin && z <= zMax)) {
            continue;
        }
        ++k, sx += x, sz += z, szz += z * z, sxz += x * z, sxx += x * x;
    }
    // Too few points measure no surface: zeros would pass for a level head.
    if (k <= 5) {
        return false;
    }
    // The sums become means, variances and the covariance. smallest is the lesser eigenvalue of
    // the covariance matrix, that is the variance across the line, so the fit minimises distances
    // at right angles to the line rather than in z alone.
    const double mx = sx / k, mz = sz / k;
    const double vx = sxx / k - mx * mx, vz = szz / k - mz * mz, cxz = sxz / k - mx * mz;
    const double smallest = (vx + vz - std::sqrt((vx - vz) * (vx - vz) + 4 * cxz * cxz)) / 2;
    // When x is 1 for all points, vx, cxz and smallest are all 0, and 0 / 0 gives a NaN for the
    // check below to catch.
    const double b = cxz / (vx - smallest);
    const double a = mz - mx * b;
    // Points on one x (a vertical line) leave the slope undefined.
    if (!std::isfinite(a) || !std::isfinite(b)) {
        return false;
    }
    // The angle undoes the slope, and the shifts undo where the rotation carries the point (0, a).
    // A tilt of 5 degrees at height 3 gives yAngle -5, xShift -3 sin 5 = -0.261 and zShift -3 cos
    // 5 = -2.989.
    yAngle = std::atan(b) * -kDegreesPerRadian;
    xShift = -a * std::sin(yAngle * -kRadiansPerDegree);
    zShift = -a * std::cos(yAngle * kRadiansPerDegree);
    return true;
}

bool AutoStaticCalibration::Level(ReconstructionImgLightLine& reconstruction, const ProfileData& profile,
                                  double& yAngle, double& xShift, double& zShift) {
    double angle = 0, x = 0, z = 0;
    if (!FitLevellingLine(profile, reconstruction.rotated_bounds_, angle, x, z)) {
        Clear(reconstruction);
        return false;
    }
    // Reached only after a successful fit, so a caller's earlier values survive a failure. The
    // calibration is set from the same numbers that are handed back.
    yAngle = angle, xShift = x, zShift = z;
    reconstruction.SetStaticCalibration(0.0, yAngle, 0.0, xShift, 0.0, zShift);
    return true;
}

bool AutoStaticCalibration::SetAutoStaticCalibration(ReconstructionImgLightLine& reconstruction,
                                                     const ImgLightPointList& points,
                                                     const std::uint32_t& columns, const double& step,
                                                     double& yAngle, double& xShift, double& zShift) {
    Clear(reconstruction);
    auto profile = std::make_shared<ProfileData>();
    ReconstructionImgLightLine::LightPointLine line{0, std::vector<LightPoint>(columns)};
    reconstruction.ReconstructionLightLine4(points, line, columns, kStrategyBrightest);
    // No second Clear is needed on this exit, since the calibration was zeroed on entry and Level
    // has not run.
    if (reconstruction.SampleLightLine(line, profile, columns, step, kSampleUniform, false) == 0) {
        return false;
    }
    // Counts the light points put in, whereas the fit's own minimum of six counts profile samples
    // inside the bounds. Both must be met.
    if (points.size() < 3) {
        Clear(reconstruction);
        return false;
    }
    return Level(reconstruction, *profile, yAngle, xShift, zShift);
}

bool AutoStaticCalibration::SetAutoStaticCalibration(ReconstructionImgLightLine& reconstruction,
                                                     const std::vector<ImgLinePointPacket>& frames,
                                                     const std::uint32_t& columns, const double& step,
                                                     double& yAngle, double& xShift, double& zShift) {
    Clear(reconstruction);
    auto profile = std::make_shared<ProfileData>();
    const std::int32_t mode = kStrategyContinuity;
    std::vector<ReconstructionImgLightLine::LightPointLine> lines(frames.size());
    std::size_t pointCount = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const ImgLightPointList& points = std::get<3>(frames[k]);
        pointCount += points.size();
        lines[k] = {0, std::vector<LightPoint>(columns)};
        reconstruction.ReconstructionLightLine4(points, lines[k], columns, mode);
    }
    // One point per column: the first frame that has one, or under
    // continuity the first from there on whose row is within 5 of the
    // previous column's.
    ReconstructionImgLightLine::LightPointLine merged{0, std::vector<LightPoint>(columns)};
    // Runs parallel to merged: each column keeps the index of the frame its point came from, or
    // InvalidExposureIndex when no frame has one.
    std::vector<std::uint32_t> frameIndexes(columns, InvalidExposureIndex);
    bool havePrevious = false;
    int previousRow = 0;
    const auto usable = [](const LightPoint& p) { return p.x != 1e9f && p.z != 1e9f; };
    for (std::size_t j = 0; j < columns; ++j) {
        bool filled = false;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const LightPoint& point = lines[k].second[j];
            if (!usable(point)) {
                continue;
            }
            // The first usable point is stored provisionally. With no filled column before it
            // there is no row to compare, so it is final; otherwise the search goes on, starting
            // with this same point.
            if (!filled) {
                merged.second[j] = point;
                frameIndexes[j] = static_cast<std::uint32_t>(k);
                ++merged.first;
                filled = true;
                if (mode != kStrategyContinuity || !havePrevious) {
                    break;
                }
            }
            // With previous row 400, a point at row 700 in frame 0 is stored first and then
            // replaced by one at row 402 in frame 1. If no frame comes within 5 rows, the
            // provisional point stays. merged.first was raised once already and must not count the
            // replacement.
            if (std::abs(static_cast<int>(point.row) - previousRow) <= 5) {
                merged.second[j] = point;
                frameIndexes[j] = static_cast<std::uint32_t>(k);
                break;
            }
        }
        // An empty column breaks the continuity, so the next column starts afresh with its first
        // usable frame.
        havePrevious = filled;
        previousRow = filled ? static_cast<int>(merged.second[j].row) : 0;
    }
    // The sampled count is not tested in this form; a profile with too few usable points is turned
    // down by the fit in Level, which clears the calibration.
    reconstruction.SampleLightLine(merged, profile, frameIndexes, columns, step, kSampleUniform, false);
    if (pointCount < 3) {
        Clear(reconstruction);
        return false;
    }
    return Level(reconstruction, *profile, yAngle, xShift, zShift);
}

bool AutoStaticCalibration::SetAutoStaticCalibration(ReconstructionImgLightLine& reconstruction,
                                                     const std::vector<FpgaLinePointPacket>& frames,
                                                     const std::uint32_t& columns, const double& step,
                                                     double& yAngle, double& xShift, double& zShift) {
    Clear(reconstruction);
    auto profile = std::make_shared<ProfileData>();
    if (reconstruction.GenProfileStrategyFPGA(frames, profile, step, columns, kSampleUniform, kStrategyContinuity,
                                              {false, 0}) == 0) {
        return false;
    }
    // The minimum applies to the sum over the frames, so two frames with one point each still
    // fail.
    std::size_t count = 0;
    for (const auto& frame : frames) {
        count += std::get<3>(frame).size();
    }
    if (count < 3) {
        Clear(reconstruction);
        return false;
    }
    return Level(reconstruction, *profile, yAngle, xShift, zShift);
}

}  // namespace Quorvane::scan
