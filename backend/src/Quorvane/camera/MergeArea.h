#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"

#include <mutex>

namespace Quorvane::scan {

// The part of the main measurement area the merges use. Disabled until a
// valid area has been applied.
struct MergeArea {
    bool enabled = false;
    double x_begin = 0.0;
    double x_end = 0.0;
    double z_minimum = 0.0;
    double z_maximum = 0.0;

    // Corners 0 (X minimum), 2 (X maximum), 1 (Z minimum) and 7 (Z maximum) of
    // a valid area; false, with nothing changed, for an invalid one.
    bool Apply(const setting::MainMeasurementAreaSetting& area) {
        if (!area.first) {
            return false;
        }
        enabled = true;
        x_begin = area.second[0];
        z_minimum = area.second[1];
        x_end = area.second[2];
        z_maximum = area.second[7];
        return true;
    }
};

// The area as a merge holds it: written on the settings thread, copied whole
// by the frame's thread.
class SharedMergeArea {
public:
    bool Apply(const setting::MainMeasurementAreaSetting& area) {
        std::lock_guard<std::mutex> lock(mutex_);
        return area_.Apply(area);
    }
    MergeArea Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return area_;
    }

private:
    mutable std::mutex mutex_;
    MergeArea area_;  // guarded by mutex_
};

}  // namespace Quorvane::scan
