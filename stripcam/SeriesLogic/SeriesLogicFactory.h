#pragma once

#include <memory>

#include "stripcam/SeriesLogic/SeriesLogic.h"

namespace QuorvaneSDK {

// Creates the process's one series logic and hands it out.
class SeriesLogicFactory {
public:
    // Keeps an existing series logic; false for a number outside 0 to 9.
    static bool InitSeriesLogicBySeries(SeriesNumber n);
    static std::shared_ptr<SeriesLogic> GetSeriesLogicInstance();
    // A new series logic of the class for n, not stored; empty outside 0 to 9.
    static std::shared_ptr<SeriesLogic> CreateSeriesLogic(SeriesNumber n);

private:
    static std::mutex mutex_;
    static std::shared_ptr<SeriesLogic> series_logic_;  // guarded by mutex_
};

}  // namespace QuorvaneSDK
