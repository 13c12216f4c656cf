#pragma once

#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quorvane {

// The state the output protocols' workers read without a lock: live
// acquisition and the low byte of the default job's index (written by the
// core module every frame), whether the hub's run-time state is handling
// a request (the workers post no play or job request while it does), and the
// indices the project's jobs have (so a switch to none of them is refused
// by the worker, not carried out as a camera restart that changes nothing).
class InteractiveStateManager : public utility::Module<InteractiveStateManager> {
public:
    std::atomic<std::uint8_t> live_acquisition{0};
    std::atomic<std::uint8_t> default_job_index{0};
    std::atomic<bool> request_in_progress{false};

    // Core module: the indices of the project's jobs, in any order; a new
    // list is published only when it differs from the one before.
    void PublishJobIndices(const std::vector<std::uint32_t>& indices);
    // Any thread: true when a job has the index, or before any list was published.
    bool HasJobIndex(std::uint32_t index) const;

private:
    // Sorted; read and replaced only through std::atomic_load / atomic_store.
    std::shared_ptr<const std::vector<std::uint32_t>> job_indices_;
};

}  // namespace Quorvane
