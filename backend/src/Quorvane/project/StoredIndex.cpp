/*
 * Turns the index values read from a file into unique 32-bit indexes for its entries. Reading
 * folds every unusable value into -1, and assigning keeps the first holder of each index and gives
 * the others new numbers, in the order of their positions.
 */
#include "Quorvane/project/StoredIndex.h"

#include <limits>
#include <set>

namespace Quorvane::job {

std::int64_t ReadStoredIndex(const Json::Value& value) {
    if (!value.isIntegral()) {
        return -1;
    }
    if (value.isUInt64()) {
        const auto index = value.asUInt64();
        return index <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::int64_t>(index) : -1;
    }
    return -1;  // negative
}

std::vector<std::uint32_t> AssignStoredIndexes(const std::vector<std::int64_t>& stored,
                                               const std::function<void(std::size_t, std::uint32_t)>& renumbered) {
    std::set<std::uint32_t> used;
    for (const auto index : stored) {
        if (index >= 0) {
            used.insert(static_cast<std::uint32_t>(index));
        }
    }
    // Starts on the highest stored index itself; the loop below steps past it while it is in use.
    // Stored {5, -1, 5} gives {5, 6, 7}, with positions 1 and 2 announced as renumbered.
    std::uint32_t next = used.empty() ? 1 : *used.rbegin();
    std::set<std::uint32_t> given;
    std::vector<std::uint32_t> result;
    result.reserve(stored.size());
    for (std::size_t position = 0; position < stored.size(); ++position) {
        auto index = static_cast<std::uint32_t>(stored[position]);
        if (stored[position] < 0 || !given.insert(index).second) {
            while (used.count(next) != 0 && next != std::numeric_limits<std::uint32_t>::max()) {
                ++next;
            }
            index = next;
            used.insert(index);
            given.insert(index);
            if (renumbered) {
                renumbered(position, index);
            }
        }
        result.push_back(index);
    }
    return result;
}

}  // namespace Quorvane::job
