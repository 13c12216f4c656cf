#pragma once

// The rank order of a list of doubles: ascending, equal values (either
// zero) in list order, NaN after every number. A stable radix sort of the
// values' bits from the highest bit in which they differ: long parts pass
// in fixed blocks over the task executor, short ones side by side, so the
// order is the same on any core count. The storage is kept from one
// ranking to the next.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane::tools {

class RankOrder {
public:
    // Ranks values[0 .. count - 1] (count below 2^32). ids, when given,
    // names each value (count of them); else a value is named by its place.
    void Rank(const double* values, std::size_t count, const std::uint32_t* ids = nullptr);

    // Ranks the values alone, in half the storage: IdAt has nothing to read.
    // Any count.
    void RankValues(const double* values, std::size_t count);

    std::size_t Size() const { return named_ ? items_.size() : keys_.size(); }
    // The name of the value at a rank (after Rank).
    std::uint32_t IdAt(std::size_t rank) const { return items_[rank].id; }
    // The value at a rank; a zero reads as +0, a NaN as the quiet NaN.
    double ValueAt(std::size_t rank) const;

    struct Item {
        std::uint64_t key;
        std::uint32_t id;
    };
    struct Key {
        std::uint64_t key;
    };

private:
    bool named_ = true;
    std::vector<Item> items_, spare_;
    std::vector<Key> keys_, spareKeys_;
};

}  // namespace Quorvane::tools
