#pragma once

#include <array>
#include <vector>

namespace Quorvane {

// After a new job every sensor's measuring area starts again from the
// sensor's own factory area, and what follows from it (the main measurement
// area of the whole system and the point spacing the job shows) follows.
class JobControlUtility {
public:
    using Area = std::array<double, 8>;

    // Runs on the core module's thread.
    static void PostProcessAfterNewJobInCoreModule();

    // Per value, the one of largest magnitude among the areas (the first of
    // equal magnitudes); all 0 without any area.
    static Area CombineMainMeasurementArea(const std::vector<Area>& areas);
};

}  // namespace Quorvane
