#pragma once

// The point selection that the line and circle fits share: the valid points
// of several profiles, restricted to axis-parallel boxes. Included by the
// fits' sources only.

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Quorvane::tools {

struct FitBox {
    double x_min = 0.0;
    double x_max = 0.0;
    double z_min = 0.0;
    double z_max = 0.0;
    bool Holds(double x, double z) const { return x_min <= x && x <= x_max && z_min <= z && z <= z_max; }
    bool HoldsZ(double z) const { return z_min <= z && z <= z_max; }
};

// Calls visit(profile number, point index, x, z, box) for every examined
// point with a valid measurement, in examination order; box is the number of
// the box that takes the point, -1 when none does (0 without boxes).
//
// With boxes on a uniform first profile the boxes become index windows of
// that profile's grid (clamped to each profile's length), walked in list
// order; a box's scan starts at the last index where an earlier box found a
// measured point, so that point is examined (and may be taken) once more.
// A box whose window ends before that index is passed over, also one that
// ends at it when `skipBoxEndingAtLast` is set. A point that its own box's
// Z band rejects is offered to the later boxes whose window holds it.
// Otherwise every point is tested against the boxes in list order.
//
// False when the list is empty or the one or two windows miss the grid
// (both on the same side for two).
template <class Visit>
bool WalkRegionPoints(const std::vector<const scan::ProfileData*>& profiles, bool regionEnabled,
                      const std::vector<FitBox>& boxes, bool skipBoxEndingAtLast, Visit&& visit) {
    if (profiles.empty() || profiles.front() == nullptr) {
        return false;
    }
    const scan::ProfileData& gridProfile = *profiles.front();
    if (regionEnabled && IsUniformGrid(gridProfile)) {
        const std::size_t count = PointCount(gridProfile);
        std::vector<IndexWindow> windows;
        windows.reserve(boxes.size());
        for (const FitBox& box : boxes) {
            windows.push_back(
                ProfileIndexWindow(gridProfile.x_begin, gridProfile.resolution, count, box.x_min, box.x_max));
        }
        const auto beyondEnd = [count](const IndexWindow& w) {
            return static_cast<std::size_t>(w.first) >= count;
        };
        const auto beforeStart = [](const IndexWindow& w) { return w.last < 0; };
        if (windows.size() == 1 && (beyondEnd(windows[0]) || beforeStart(windows[0]))) {
            return false;
        }
        if (windows.size() == 2 && ((beyondEnd(windows[0]) && beyondEnd(windows[1])) ||
                                    (beforeStart(windows[0]) && beforeStart(windows[1])))) {
            return false;
        }
        int lastExamined = 0;
        for (std::size_t box = 0; box < boxes.size(); ++box) {
            const bool scanned =
                skipBoxEndingAtLast ? windows[box].last > lastExamined : windows[box].last >= lastExamined;
            if (!scanned) {
                continue;
            }
            const int start = std::max(windows[box].first, lastExamined);
            for (std::size_t p = 0; p < profiles.size(); ++p) {
                if (profiles[p] == nullptr) {
                    continue;
                }
                const scan::ProfileData& profile = *profiles[p];
                const int end =
                    std::min<long long>(windows[box].last, static_cast<long long>(PointCount(profile)) - 1);
                for (int i = start; i <= end; ++i) {
                    const double x = profile.profile_data_x32[static_cast<std::size_t>(i)];
                    const double z = profile.profile_data_z32[static_cast<std::size_t>(i)];
                    if (!IsMeasured(z) || !std::isfinite(x)) {
                        continue;
                    }
                    int taker = boxes[box].HoldsZ(z) ? static_cast<int>(box) : -1;
                    for (std::size_t later = box + 1; taker < 0 && later < boxes.size(); ++later) {
                        if (windows[later].first <= i && i <= windows[later].last && boxes[later].HoldsZ(z)) {
                            taker = static_cast<int>(later);
                        }
                    }
                    visit(p, i, x, z, taker);
                    lastExamined = i;
                }
            }
        }
        return true;
    }
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        if (profiles[p] == nullptr) {
            continue;
        }
        const scan::ProfileData& profile = *profiles[p];
        const std::size_t count = PointCount(profile);
        for (std::size_t i = 0; i < count; ++i) {
            const double x = profile.profile_data_x32[i];
            const double z = profile.profile_data_z32[i];
            if (!IsMeasured(z) || !std::isfinite(x)) {
                continue;
            }
            int taker = regionEnabled ? -1 : 0;
            for (std::size_t box = 0; regionEnabled && taker < 0 && box < boxes.size(); ++box) {
                if (boxes[box].Holds(x, z)) {
                    taker = static_cast<int>(box);
                }
            }
            visit(p, static_cast<int>(i), x, z, taker);
        }
    }
    return true;
}

}  // namespace Quorvane::tools
