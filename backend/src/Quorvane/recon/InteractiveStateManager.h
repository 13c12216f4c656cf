#pragma once

#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>

namespace Quorvane {

// Two status bytes that the core module writes every frame and the output
// protocols' workers read: live acquisition, and the low byte of the default
// job's index.
class InteractiveStateManager : public utility::Module<InteractiveStateManager> {
public:
    std::atomic<std::uint8_t> live_acquisition{0};
    std::atomic<std::uint8_t> default_job_index{0};
};

}  // namespace Quorvane
