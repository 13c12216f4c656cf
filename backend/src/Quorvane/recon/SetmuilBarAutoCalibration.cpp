/*
 * Finds the transform of each sensor that looks at a grooved bar from one of its two sides.
 * LevelAt handles one profile: Groove supplies the line and the grooves, and the best matching
 * groove fixes the place along the bar. compute sorts a device map into two sides by row and
 * column, turns the second side round, and drops all results if one used profile shows no line.
 * Vek and VekGroup take profiles that are already grouped and keep a levelling for each, found or
 * not.
 */
#include "Quorvane/recon/SetmuilBarAutoCalibration.h"

#include "Quorvane/Tools/profile/algorithms/Groove.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Quorvane::scan {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The levelling of the profile at place `place` along the bar, lifted by
// zOffset; false when the profile shows no bar line.
bool LevelAt(const ProfileData* profile, double place, double zOffset,
             const SetmuilBarAutoCalibration::Parameters& parameters,
             SetmuilBarAutoCalibration::Levelling& levelling) {
    double angle = 0.0;
    double xTranslation = 0.0;
    double zTranslation = 0.0;
    tools::Groove::BarList grooves;
    bool found = false;
    if (profile != nullptr) {
        tools::Groove::executeBar(*profile, parameters[3] * 0.5, angle, xTranslation, zTranslation, grooves,
                                  found);
    }
    zTranslation += zOffset;
    if (!found) {
        // Without a line the levelling still gets its nominal place, since LevelOne passes it on
        // without looking at the return value.
        levelling = {angle, place, zTranslation};
        return false;
    }
    // This sum stands only if no groove below matches.
    xTranslation += place;
    // The groove whose width is closest to the expected one (closer than
    // that width itself) goes onto the profile's place along the bar.
    const double radians = angle * kRadiansPerDegree;
    // With an expected width of 10, grooves of 12 and 9 miss by 2 and 1, so the second wins; one
    // of 25 misses by 15 and is ignored. On a tie the earlier groove stays.
    double best = parameters[3];
    for (const auto& [centre, width] : grooves) {
        const double miss = std::fabs(width - parameters[3]);
        if (miss < best) {
            // The centre is turned by the angle and its x taken off the place: at 0 degrees, place
            // 100 and centre x 3 give 97.
            xTranslation = place + std::sin(radians) * centre[1] - std::cos(radians) * centre[0];
            best = miss;
        }
    }
    levelling = {angle, xTranslation, zTranslation};
    return true;
}

SetmuilBarAutoCalibration::Levelling LevelOne(const ProfileData* profile, double place,
                                              const SetmuilBarAutoCalibration::Parameters& parameters) {
    SetmuilBarAutoCalibration::Levelling levelling;
    LevelAt(profile, place, parameters[1], parameters, levelling);
    return levelling;
}

// One side of the bar: (device id, (column along the bar, profile)).
using BarSide = std::vector<std::pair<std::string, std::pair<std::uint32_t, const ProfileData*>>>;

// Calls front(), so the side must not be empty; both callers test that first.
bool FirstIsUniform(const BarSide& side) {
    return side.front().second.second != nullptr && side.front().second.second->uniform_sampling;
}

}  // namespace

void SetmuilBarAutoCalibration::VekGroup(const ProfileGroup& group, const Parameters& parameters,
                                         LevellingGroup& output) {
    const auto& [present, profiles] = group;
    auto& [outputPresent, levelling] = output;
    if (!present || profiles.empty() || !profiles.front() || !profiles.front()->uniform_sampling) {
        outputPresent = false;
        return;
    }
    outputPresent = true;
    // A later null profile still adds an entry, which keeps the index in the list equal to the
    // position along the bar.
    for (std::size_t j = 0; j < profiles.size(); ++j) {
        levelling.push_back(LevelOne(profiles[j].get(), static_cast<double>(j) * parameters[4], parameters));
    }
}

void SetmuilBarAutoCalibration::Vek(const ProfileGroups& frame, const Parameters& parameters,
                                    LevellingGroups& output) {
    VekGroup(std::get<0>(frame), parameters, std::get<0>(output));
    VekGroup(std::get<1>(frame), parameters, std::get<1>(output));
}

bool SetmuilBarAutoCalibration::compute(const CalPlaneParam::Input& profiles, const Parameters& parameters,
                                        CalPlaneParam::Output& results) {
    results.clear();
    BarSide sides[2];
    for (const auto& [id, entry] : profiles) {
        const std::uint32_t row = std::get<2>(entry);
        // Only rows 0 and 1 name a side; entries with a higher row get no transform.
        if (row < 2) {
            sides[row].push_back({id, {std::get<1>(entry), std::get<3>(entry).get()}});
        }
    }
    for (BarSide& side : sides) {
        // The lowest column must come first, because FirstIsUniform judges a side by its front
        // entry.
        std::stable_sort(side.begin(), side.end(),
                         [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
    }
    // Side A carries the bar's reference; without a usable first profile no
    // transform of the layout can be trusted.
    if (!sides[0].empty() && !FirstIsUniform(sides[0])) {
        return false;
    }
    for (const auto& [id, placed] : sides[0]) {
        Levelling levelling;
        // The place is column times pitch: column 2 at a pitch of 50 is 100. One failure discards
        // the sensors already done, so a caller gets no partial layout.
        if (!LevelAt(placed.second, placed.first * parameters[4], parameters[1], parameters, levelling)) {
            results.clear();
            return false;
        }
        results.emplace(id, levelling);
    }
    // An absent or unusable second side is no failure; the transforms of the first side stand.
    if (sides[1].empty() || !FirstIsUniform(sides[1])) {
        return true;
    }
    for (const auto& [id, placed] : sides[1]) {
        Levelling levelling;
        if (!LevelAt(placed.second, placed.first * parameters[4], 0.0, parameters, levelling)) {
            results.clear();
            return false;
        }
        const auto& [angle, x, z] = levelling;
        // The second side faces the first, so its levelling is turned by half a turn: (1, 50, 2)
        // becomes (181, -50, -2).
        results.emplace(id, Levelling{angle + 180.0, -x, -z});
    }
    return true;
}

}  // namespace Quorvane::scan
