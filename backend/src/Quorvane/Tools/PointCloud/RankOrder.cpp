#include "Quorvane/Tools/PointCloud/RankOrder.h"

#include "Quorvane/core/ParallelBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Quorvane::tools {
namespace {

constexpr unsigned kDigitBits = 8;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
constexpr std::size_t kPlaces = (64 + kDigitBits - 1) / kDigitBits;
constexpr std::size_t kValuesPerBlock = std::size_t{1} << 16;
// Below this many values a merge sort is quicker than the digit passes.
constexpr std::size_t kFewestRadixed = std::size_t{1} << 12;
constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000;

// Keys compare as unsigned numbers in the values' order; both zeros share
// one key, and so do all NaNs, above +inf.
std::uint64_t KeyOf(double value) {
    std::uint64_t bits = 0;
    if (std::isnan(value)) {
        bits = kQuietNaN;
    } else if (value != 0.0) {
        std::memcpy(&bits, &value, sizeof bits);
    }
    return (bits & kSign) != 0 ? ~bits : bits | kSign;
}

double ValueOf(std::uint64_t key) {
    const std::uint64_t bits = (key & kSign) != 0 ? key & ~kSign : ~key;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::size_t Digit(std::uint64_t key, std::size_t place) {
    return static_cast<std::size_t>(key >> (place * kDigitBits)) & (kBuckets - 1);
}

}  // namespace

double RankOrder::ValueAt(std::size_t rank) const {
    return ValueOf(keys_[rank]);
}

void RankOrder::Rank(const double* values, std::size_t count, const std::uint32_t* ids) {
    keys_.resize(count);
    ids_.resize(count);
    const auto idOf = [ids](std::size_t i) {
        return ids != nullptr ? ids[i] : static_cast<std::uint32_t>(i);
    };
    if (count < kFewestRadixed) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs(count);
        for (std::size_t i = 0; i < count; ++i) {
            pairs[i] = {KeyOf(values[i]), idOf(i)};
        }
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < count; ++i) {
            keys_[i] = pairs[i].first;
            ids_[i] = pairs[i].second;
        }
        return;
    }
    const std::size_t blocks = BlockCount(count, kValuesPerBlock);
    const auto blockEnd = [count](std::size_t block) {
        return std::min(count, (block + 1) * kValuesPerBlock);
    };
    counts_.assign(blocks * kPlaces * kBuckets, 0);
    const auto countsOf = [this](std::size_t block, std::size_t place) {
        return counts_.data() + (block * kPlaces + place) * kBuckets;
    };
    ForEachBlock(blocks, [&](std::size_t block) {
        std::uint32_t* counts = countsOf(block, 0);
        for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
            const std::uint64_t key = KeyOf(values[i]);
            keys_[i] = key;
            ids_[i] = idOf(i);
            for (std::size_t place = 0; place < kPlaces; ++place) {
                ++counts[place * kBuckets + Digit(key, place)];
            }
        }
    });
    // A place where every key has the same digit leaves the order as it is.
    std::vector<std::size_t> places;
    for (std::size_t place = 0; place < kPlaces; ++place) {
        std::vector<std::size_t> totals(kBuckets, 0);
        for (std::size_t block = 0; block < blocks; ++block) {
            const std::uint32_t* counts = countsOf(block, place);
            for (std::size_t digit = 0; digit < kBuckets; ++digit) {
                totals[digit] += counts[digit];
            }
        }
        if (std::none_of(totals.begin(), totals.end(),
                         [count](std::size_t total) { return total == count; })) {
            places.push_back(place);
        }
    }
    spareKeys_.resize(count);
    spareIds_.resize(count);
    for (std::size_t pass = 0; pass < places.size(); ++pass) {
        const std::size_t place = places[pass];
        if (pass != 0) {
            // The counts of the first pass's place were taken on this order.
            ForEachBlock(blocks, [&](std::size_t block) {
                std::uint32_t* counts = countsOf(block, place);
                std::fill(counts, counts + kBuckets, 0U);
                for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
                    ++counts[Digit(keys_[i], place)];
                }
            });
        }
        // Each block's first place for each digit: digits in order, and
        // within a digit the blocks in order, which keeps the sort stable.
        std::uint32_t next = 0;
        for (std::size_t digit = 0; digit < kBuckets; ++digit) {
            for (std::size_t block = 0; block < blocks; ++block) {
                std::uint32_t& slot = countsOf(block, place)[digit];
                const std::uint32_t here = slot;
                slot = next;
                next += here;
            }
        }
        ForEachBlock(blocks, [&](std::size_t block) {
            std::uint32_t* to = countsOf(block, place);
            for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
                const std::uint64_t key = keys_[i];
                const std::uint32_t at = to[Digit(key, place)]++;
                spareKeys_[at] = key;
                spareIds_[at] = ids_[i];
            }
        });
        keys_.swap(spareKeys_);
        ids_.swap(spareIds_);
    }
}

}  // namespace Quorvane::tools
