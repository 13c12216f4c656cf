#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/MergeArea.h"

#include <memory>
#include <tuple>
#include <vector>

namespace Quorvane::scan {

class ProfileData;

using ProfileDataPtr = std::shared_ptr<ProfileData>;
// Present flag and the group's profiles.
using ProfileGroup = std::tuple<bool, std::vector<ProfileDataPtr>>;
// Upper group (row 0) first, then the lower group.
using ProfileGroups = std::tuple<ProfileGroup, ProfileGroup>;
// A synchronised frame's profiles: sensor id to (row, column, profile).
using SensorProfileMap = MatchedProfileType::second_type;

// Joins the profiles of each row of a synchronised frame into one profile on
// a common X grid spanning the layout's main measurement area. The area
// arrives on the settings thread and is swapped whole;
// Compute works on its own copy.
class MergeProfile {
public:
    // Steps are never bridged above this height difference (mm).
    static constexpr double kMaxBridgedStep = 2.0;
    // A grid of more points than this is no profile; the frame is refused.
    static constexpr double kMaxGridPoints = 1 << 20;

    // Applies a valid area and enables the merge; false (nothing changed) otherwise.
    bool SetCoordinate(const setting::MainMeasurementAreaSetting& area);
    MergeArea GetArea() const { return area_.Get(); }

    // False, with the output untouched, while disabled, for an empty map or
    // when the profiles give no usable grid. Otherwise both groups are
    // rewritten: a group without profiles in this frame is absent and empty.
    bool Compute(const SensorProfileMap& input, ProfileGroups& output) const;

    static bool XAscend(const ProfileDataPtr& a, const ProfileDataPtr& b);

private:
    bool Resample(const MergeArea& area, const ProfileData& reference,
                  std::vector<ProfileDataPtr>& upper, std::vector<ProfileDataPtr>& lower,
                  ProfileGroups& output) const;

    SharedMergeArea area_;
};

}  // namespace Quorvane::scan
