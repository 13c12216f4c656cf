/*
 * Maps a series number to its class and holds the one instance selected for the process. The first
 * successful initialisation wins, and later ones leave it alone. One mutex guards the stored
 * pointer, while creation itself touches no shared state of the factory.
 */
#include "stripcam/SeriesLogic/SeriesLogicFactory.h"

#include "stripcam/SeriesLogic/SeriesLogic21.h"
#include "stripcam/SeriesLogic/SeriesLogic22.h"
#include "stripcam/SeriesLogic/SeriesLogic23.h"
#include "stripcam/SeriesLogic/SeriesLogic24.h"
#include "stripcam/SeriesLogic/SeriesLogic25.h"

namespace QuorvaneSDK {

std::mutex SeriesLogicFactory::mutex_;
std::shared_ptr<SeriesLogic> SeriesLogicFactory::series_logic_;

std::shared_ptr<SeriesLogic> SeriesLogicFactory::CreateSeriesLogic(SeriesNumber n) {
    switch (n) {
        case 0:
            return std::make_shared<SeriesLogic21>();
        case 1:
            return std::make_shared<SeriesLogic22>();
        case 2:
            return std::make_shared<SeriesLogic22tx48>();
        case 3:
            return std::make_shared<SeriesLogic22tx48Arm>();
        case 4:
            return std::make_shared<SeriesLogic23>();
        case 5:
            return std::make_shared<SeriesLogic2320>();
        case 6:
            return std::make_shared<SeriesLogic24>();
        case 7:
            return std::make_shared<SeriesLogic24ArmRebuild>();
        case 8:
            return std::make_shared<SeriesLogic25>();
        case 9:
            return std::make_shared<SeriesLogicArmRebuild>();
        default:
            return nullptr;
    }
}

bool SeriesLogicFactory::InitSeriesLogicBySeries(SeriesNumber n) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Succeeds even if n names another series or none, so true does not mean that n was selected.
    if (series_logic_) {
        return true;
    }
    // Runs under the lock, so no series constructor may call GetSeriesLogicInstance: the mutex is
    // not recursive. An unknown number stores an empty pointer, which leaves a later call free to
    // select.
    series_logic_ = CreateSeriesLogic(n);
    return series_logic_ != nullptr;
}

// Empty until an initialisation has succeeded. The returned copy shares ownership with the
// factory.
std::shared_ptr<SeriesLogic> SeriesLogicFactory::GetSeriesLogicInstance() {
    std::lock_guard<std::mutex> guard(mutex_);
    return series_logic_;
}

}  // namespace QuorvaneSDK
