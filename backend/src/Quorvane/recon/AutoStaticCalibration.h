#pragma once

#include "Quorvane/records/LightPoint.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::scan {

class ProfileData;
class ReconstructionImgLightLine;

// Levels the profile automatically: one profile of a flat reference surface
// is fitted with a straight line, and the static calibration gets the y angle
// and the x and z shifts that turn this line into z = 0. Each form leaves the
// calibration either cleared (false) or set to the fitted values with every
// other parameter zero (true); the outputs are written only on true.
class AutoStaticCalibration {
public:
    // The orthogonal line fit over the points inside the bounds (x min, x
    // max, z min, z max): y angle (degrees), x and z shift (mm). False when 5
    // or fewer points are usable or the points give no line (all on one x).
    static bool FitLevellingLine(const ProfileData& profile, const std::array<double, 4>& bounds, double& yAngle,
                                 double& xShift, double& zShift);

    // From the light points of one image.
    static bool SetAutoStaticCalibration(ReconstructionImgLightLine& reconstruction,
                                         const ImgLightPointList& points, const std::uint32_t& columns,
                                         const double& step, double& yAngle, double& xShift, double& zShift);
    // From the light points of one or more image frames, merged column by
    // column (continuity across the frames).
    static bool SetAutoStaticCalibration(ReconstructionImgLightLine& reconstruction,
                                         const std::vector<ImgLinePointPacket>& frames, const std::uint32_t& columns,
                                         const double& step, double& yAngle, double& xShift, double& zShift);
    // From FPGA line points of one or more frames.
    static bool SetAutoStaticCalibration(ReconstructionImgLightLine& reconstruction,
                                         const std::vector<FpgaLinePointPacket>& frames, const std::uint32_t& columns,
                                         const double& step, double& yAngle, double& xShift, double& zShift);

private:
    // Steps after the profile is made: the fit, then the calibration.
    static bool Level(ReconstructionImgLightLine& reconstruction, const ProfileData& profile, double& yAngle,
                      double& xShift, double& zShift);
};

}  // namespace Quorvane::scan
