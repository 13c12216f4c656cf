#include "Quorvane/recon/InteractiveStateManager.h"

#include <algorithm>

namespace Quorvane {

void InteractiveStateManager::PublishJobIndices(const std::vector<std::uint32_t>& indices) {
    const auto published = std::atomic_load(&job_indices_);
    const auto listed = [&](std::uint32_t index) {
        return std::binary_search(published->begin(), published->end(), index);
    };
    if (published && published->size() == indices.size() && std::all_of(indices.begin(), indices.end(), listed)) {
        return;
    }
    auto sorted = std::make_shared<std::vector<std::uint32_t>>(indices);
    std::sort(sorted->begin(), sorted->end());
    std::atomic_store(&job_indices_, std::shared_ptr<const std::vector<std::uint32_t>>(std::move(sorted)));
}

bool InteractiveStateManager::HasJobIndex(std::uint32_t index) const {
    const auto published = std::atomic_load(&job_indices_);
    return !published || std::binary_search(published->begin(), published->end(), index);
}

}  // namespace Quorvane
