#pragma once

#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>

namespace Quorvane {

// The state the output protocols' workers read without a lock: live
// acquisition and the low byte of the default job's index (written by the
// core module every frame), and whether the hub's run-time state is handling
// a request (the workers post no play or job request while it does).
class InteractiveStateManager : public utility::Module<InteractiveStateManager> {
public:
    std::atomic<std::uint8_t> live_acquisition{0};
    std::atomic<std::uint8_t> default_job_index{0};
    std::atomic<bool> request_in_progress{false};
};

}  // namespace Quorvane
