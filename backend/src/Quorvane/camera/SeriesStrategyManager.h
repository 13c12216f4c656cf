#pragma once

#include "Quorvane/camera/SeriesStrategy.h"
#include "common/utility/Module.h"

#include <memory>
#include <string>

namespace Quorvane {

// Holds the process's one series strategy, chosen at start-up from the
// device serial number of the application settings.
class SeriesStrategyManager : public utility::Module<SeriesStrategyManager> {
public:
    // A shared copy that the caller holds for the length of its use.
    std::shared_ptr<SeriesStrategy> GetSeriesStrategy() const { return series_strategy_; }

    // The strategy for a serial number, created and initialised; throws
    // std::runtime_error "Unsupported device serial number." for an unknown one.
    static std::shared_ptr<SeriesStrategy> CreateSeriesStrategy(const std::string& serialNumber);

protected:
    void OnStartUp() override;
    void OnShutDown() override {}

private:
    friend class utility::Module<SeriesStrategyManager>;
    SeriesStrategyManager() = default;

    std::shared_ptr<SeriesStrategy> series_strategy_;
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::SeriesStrategyManager>;
