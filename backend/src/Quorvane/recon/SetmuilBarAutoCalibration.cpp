#include "Quorvane/recon/SetmuilBarAutoCalibration.h"

#include "Quorvane/Tools/profile/algorithms/Groove.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>

namespace Quorvane::scan {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The levelling of the profile at place `place` along the bar.
SetmuilBarAutoCalibration::Levelling LevelOne(const ProfileData* profile, double place,
                                              const SetmuilBarAutoCalibration::Parameters& parameters) {
    double angle = 0.0;
    double xTranslation = 0.0;
    double zTranslation = 0.0;
    tools::Groove::BarList grooves;
    bool found = false;
    if (profile != nullptr) {
        tools::Groove::executeBar(*profile, parameters[3] * 0.5, angle, xTranslation, zTranslation, grooves,
                                  found);
    }
    zTranslation += parameters[1];
    if (!found) {
        return {angle, place, zTranslation};
    }
    xTranslation += place;
    // The groove whose width is closest to the expected one (closer than
    // that width itself) goes onto the profile's place along the bar.
    const double radians = angle * kRadiansPerDegree;
    double best = parameters[3];
    for (const auto& [centre, width] : grooves) {
        const double miss = std::fabs(width - parameters[3]);
        if (miss < best) {
            xTranslation = place + std::sin(radians) * centre[1] - std::cos(radians) * centre[0];
            best = miss;
        }
    }
    return {angle, xTranslation, zTranslation};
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
    for (std::size_t j = 0; j < profiles.size(); ++j) {
        levelling.push_back(LevelOne(profiles[j].get(), static_cast<double>(j) * parameters[4], parameters));
    }
}

void SetmuilBarAutoCalibration::Vek(const ProfileGroups& frame, const Parameters& parameters,
                                    LevellingGroups& output) {
    VekGroup(std::get<0>(frame), parameters, std::get<0>(output));
    VekGroup(std::get<1>(frame), parameters, std::get<1>(output));
}

}  // namespace Quorvane::scan
