#pragma once

#include "Quorvane/core/CallbackList.h"
#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Quorvane::scan {
class ScanPointCloudMesh;
}  // namespace Quorvane::scan

namespace Quorvane::event {

// Hooks shared by modules that do not know each other: the core module, the
// reconstruction module, the scan parameter models, the point-cloud tools,
// the motion calibration and the output protocols. Members are used directly.
class EventManager : public utility::Module<EventManager> {
public:
    // Row of the series' function-screen table.
    using FuncScreenIndex = std::int32_t;

    using MeshSerializerCallbacks =
        CallbackList<void(const scan::ScanPointCloudMesh*, std::shared_ptr<std::string>&)>;
    using ResolutionCallbacks = CallbackList<void(const double&)>;
    using FuncScreenQuery = std::function<bool(const FuncScreenIndex&)>;
    using PotentiometerQuery = std::function<std::pair<std::uint32_t, std::uint32_t>()>;

    EventManager() = default;

    // Serialises a regenerated point cloud for the point-cloud tools.
    MeshSerializerCallbacks mesh_serializer_callbacks;
    // Encoder resolution handed from the motion calibration to the outputs.
    ResolutionCallbacks resolution_callbacks;

    // Filled once by the core module when its main loop begins, before any
    // reader runs; calling one still empty throws std::bad_function_call.
    FuncScreenQuery func_screen_query;
    PotentiometerQuery potentiometer_query;

    // Written once by the module that owns each; atomic because the writer
    // and the readers are different threads.
    std::atomic<bool> external_bound{false};
    // True when the series strategy in force is the series-24 strategy.
    std::atomic<bool> series24_flag{false};
    std::atomic<bool> intensity_flag{false};
};

}  // namespace Quorvane::event

// One instantiation of the module storage, in EventManager.cpp.
extern template class Quorvane::utility::Module<Quorvane::event::EventManager>;
