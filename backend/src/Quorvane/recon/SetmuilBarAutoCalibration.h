#pragma once

#include "Quorvane/camera/MergeProfile.h"
#include "Quorvane/recon/CalPlaneParam.h"

#include <array>
#include <tuple>
#include <vector>

namespace Quorvane::scan {

// Levelling of each profile of a frame that shows a calibration bar with
// grooves: the rotation that makes the bar's line horizontal and the X and
// Z translation that put it on the bar's height and its groove on the
// sensor's place along the bar.
class SetmuilBarAutoCalibration {
public:
    // p0 .. p4 of the stationary alignment block; p1 (Z offset), p3
    // (expected groove width) and p4 (pitch between profiles along the bar) are used.
    using Parameters = std::array<double, 5>;
    // (angle in degrees, X translation, Z translation) per profile.
    using Levelling = std::tuple<double, double, double>;
    using LevellingGroup = std::tuple<bool, std::vector<Levelling>>;
    using LevellingGroups = std::tuple<LevellingGroup, LevellingGroup>;

    // Top group, then bottom: a group is present in the output when it is in
    // the frame and its first profile lies on a uniform grid.
    static void Vek(const ProfileGroups& frame, const Parameters& parameters, LevellingGroups& output);

    // The sensors' transforms from their bar profiles: the layout's top row
    // (side A) is placed along the bar by column times the pitch and
    // lifted by the Z offset; the bottom row (side B) faces it, so its transform is
    // turned by 180 degrees. False, with the results emptied, when a profile
    // shows no bar or side A's first profile is not on a uniform grid.
    static bool compute(const CalPlaneParam::Input& profiles, const Parameters& parameters,
                        CalPlaneParam::Output& results);

private:
    static void VekGroup(const ProfileGroup& group, const Parameters& parameters, LevellingGroup& output);
};

}  // namespace Quorvane::scan
