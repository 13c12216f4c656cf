#pragma once

// The rank order of a list of doubles: ascending, equal values (either
// zero) in list order, NaN after every number. A stable radix sort of the
// values' bits in fixed blocks over the task executor, so the order is the
// same on any core count; the storage is kept from one ranking to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane::tools {

class RankOrder {
public:
    // Ranks values[0 .. count - 1] (count below 2^32). ids, when given,
    // names each value (count of them); else a value is named by its place.
    void Rank(const double* values, std::size_t count, const std::uint32_t* ids = nullptr);

    std::size_t Size() const { return ids_.size(); }
    // The names of the values in rank order.
    const std::vector<std::uint32_t>& Ids() const { return ids_; }
    // The value at a rank; a zero reads as +0, a NaN as the quiet NaN.
    double ValueAt(std::size_t rank) const;

private:
    std::vector<std::uint64_t> keys_, spareKeys_;
    std::vector<std::uint32_t> ids_, spareIds_;
    // Per block, per digit place, per digit: how many.
    std::vector<std::uint32_t> counts_;
};

}  // namespace Quorvane::tools
