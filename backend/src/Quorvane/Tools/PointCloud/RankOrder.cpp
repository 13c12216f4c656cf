#include "Quorvane/Tools/PointCloud/RankOrder.h"

#include "Quorvane/core/ParallelBlocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Quorvane::tools {
namespace {

// The first pass over the whole list takes 11 bits, a part 8 at a time.
constexpr unsigned kWideDigit = 11;
constexpr unsigned kNarrowDigit = 8;
constexpr std::size_t kValuesPerBlock = std::size_t{1} << 16;
// Below this many a part is sorted by insertion.
constexpr std::size_t kFewestCounted = 32;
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
    // A set top bit was a clear sign: drop it; else every bit was flipped.
    const std::uint64_t bits = key ^ (kSign | ((key >> 63) - 1));
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

using Item = RankOrder::Item;

// How many bits v needs.
unsigned BitWidth(std::uint64_t v) {
    return v == 0 ? 0U : static_cast<unsigned>(64 - __builtin_clzll(v));
}

void InsertionSort(Item* x, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        const Item item = x[i];
        std::size_t j = i;
        for (; j > 0 && x[j - 1].key > item.key; --j) {
            x[j] = x[j - 1];
        }
        x[j] = item;
    }
}

// Sorts src[0 .. n - 1] stably by key from the highest bit in which the
// keys differ, 11 bits at a time in long parts, 8 in short ones; the result
// is left in dst when intoDst, else in src. Both hold n items.
void SortPart(Item* src, Item* dst, std::size_t n, bool intoDst) {
    const auto finish = [&] {
        if (intoDst) {
            std::copy(src, src + n, dst);
        }
    };
    if (n < kFewestCounted) {
        InsertionSort(src, n);
        finish();
        return;
    }
    std::uint64_t differ = 0;
    for (std::size_t i = 1; i < n; ++i) {
        differ |= src[i].key ^ src[0].key;
    }
    if (differ == 0) {
        finish();
        return;
    }
    // About four keys a digit, at most 8 bits in a short part, 11 in a long one.
    const auto top = BitWidth(differ);
    const auto wanted = BitWidth(n) - 2;
    const unsigned bits = std::min({wanted, n < kValuesPerBlock ? kNarrowDigit : kWideDigit, top});
    const unsigned shift = top - bits;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::size_t buckets = std::size_t{1} << bits;
    // Only the digits in use are cleared: a short part takes few.
    std::array<std::uint32_t, (std::size_t{1} << kWideDigit) + 1> starts;
    std::fill(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(buckets + 1), 0U);
    for (std::size_t i = 0; i < n; ++i) {
        ++starts[((src[i].key >> shift) & mask) + 1];
    }
    for (std::size_t digit = 0; digit < buckets; ++digit) {
        starts[digit + 1] += starts[digit];
    }
    std::array<std::uint32_t, std::size_t{1} << kWideDigit> next;
    std::copy(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(buckets), next.begin());
    for (std::size_t i = 0; i < n; ++i) {
        dst[next[(src[i].key >> shift) & mask]++] = src[i];
    }
    // The parts now lie in dst; each is sorted there or back into src.
    for (std::size_t digit = 0; digit < buckets; ++digit) {
        const std::size_t at = starts[digit], size = starts[digit + 1] - at;
        if (size >= kFewestCounted) {
            SortPart(dst + at, src + at, size, !intoDst);
            continue;
        }
        InsertionSort(dst + at, size);
        if (!intoDst) {
            std::copy(dst + at, dst + at + size, src + at);
        }
    }
}

}  // namespace

double RankOrder::ValueAt(std::size_t rank) const {
    return ValueOf(items_[rank].key);
}

void RankOrder::Rank(const double* values, std::size_t count, const std::uint32_t* ids) {
    items_.resize(count);
    spare_.resize(count);
    if (count == 0) {
        return;
    }
    const auto idOf = [ids](std::size_t i) {
        return ids != nullptr ? ids[i] : static_cast<std::uint32_t>(i);
    };
    const std::size_t blocks = BlockCount(count, kValuesPerBlock);
    const auto blockEnd = [count](std::size_t block) {
        return std::min(count, (block + 1) * kValuesPerBlock);
    };
    // The bits in which any key differs from the first.
    const std::uint64_t firstKey = KeyOf(values[0]);
    std::vector<std::uint64_t> differs(blocks, 0);
    ForEachBlock(blocks, [&](std::size_t block) {
        std::uint64_t differ = 0;
        for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
            const std::uint64_t key = KeyOf(values[i]);
            items_[i] = {key, idOf(i)};
            differ |= key ^ firstKey;
        }
        differs[block] = differ;
    });
    std::uint64_t differ = 0;
    for (const std::uint64_t d : differs) {
        differ |= d;
    }
    if (differ == 0) {
        return;
    }
    if (blocks == 1) {
        SortPart(items_.data(), spare_.data(), count, false);
        return;
    }
    // The first pass: the highest 11 bits in which the keys differ.
    const auto top = BitWidth(differ);
    const unsigned bits = std::min(kWideDigit, top);
    const unsigned shift = top - bits;
    const std::size_t buckets = std::size_t{1} << bits;
    const auto digitOf = [&](std::size_t i) {
        return static_cast<std::size_t>(items_[i].key >> shift) & (buckets - 1);
    };
    // Counted per block; each block's first place for a part follows the
    // parts in order and, within a part, the blocks in order: stable.
    counts_.assign(blocks * buckets, 0);
    ForEachBlock(blocks, [&](std::size_t block) {
        std::uint32_t* counts = counts_.data() + block * buckets;
        for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
            ++counts[digitOf(i)];
        }
    });
    std::vector<std::size_t> starts(buckets + 1, 0);
    std::uint32_t next = 0;
    for (std::size_t digit = 0; digit < buckets; ++digit) {
        starts[digit] = next;
        for (std::size_t block = 0; block < blocks; ++block) {
            std::uint32_t& slot = counts_[block * buckets + digit];
            const std::uint32_t here = slot;
            slot = next;
            next += here;
        }
    }
    starts[buckets] = count;
    ForEachBlock(blocks, [&](std::size_t block) {
        std::uint32_t* to = counts_.data() + block * buckets;
        for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
            spare_[to[digitOf(i)]++] = items_[i];
        }
    });
    // Then every part on its own.
    ForEachBlock(buckets, [&](std::size_t digit) {
        const std::size_t size = starts[digit + 1] - starts[digit];
        if (size > 1) {
            SortPart(spare_.data() + starts[digit], items_.data() + starts[digit], size, false);
        }
    });
    items_.swap(spare_);
}

}  // namespace Quorvane::tools
