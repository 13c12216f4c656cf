#include "Quorvane/Tools/PointCloud/RankOrder.h"

#include "Quorvane/core/ParallelBlocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Quorvane::tools {
namespace {

// Bits a pass takes (fewer places written at once keep the passes quick).
constexpr unsigned kDigitBits = 8;
constexpr std::size_t kValuesPerBlock = std::size_t{1} << 16;
// Below this many a part is sorted by insertion.
constexpr std::size_t kFewestCounted = 32;
// From this many a part's passes go in blocks over the task executor.
constexpr std::size_t kFewestInBlocks = 2 * kValuesPerBlock;
constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietNaN = 0x7FF8000000000000;

using Item = RankOrder::Item;
using Key = RankOrder::Key;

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

// How many bits v needs.
unsigned BitWidth(std::uint64_t v) {
    return v == 0 ? 0U : static_cast<unsigned>(64 - __builtin_clzll(v));
}

template <class T>
void InsertionSort(T* x, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        const T item = x[i];
        std::size_t j = i;
        for (; j > 0 && x[j - 1].key > item.key; --j) {
            x[j] = x[j - 1];
        }
        x[j] = item;
    }
}

// Sorts src[0 .. n - 1] stably by key from the highest bit in which the
// keys differ, at most 8 bits a pass; the result is left in dst when
// intoDst, else in src. Both hold n items, n below kFewestInBlocks.
template <class T>
void SortPart(T* src, T* dst, std::size_t n, bool intoDst) {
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
    // About four keys a digit.
    const auto top = BitWidth(differ);
    const auto wanted = BitWidth(n) - 2;
    const unsigned bits = std::min({wanted, kDigitBits, top});
    const unsigned shift = top - bits;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::size_t buckets = std::size_t{1} << bits;
    // Only the digits in use are cleared: a short part takes few.
    std::array<std::uint32_t, (std::size_t{1} << kDigitBits) + 1> starts;
    std::fill(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(buckets + 1), 0U);
    for (std::size_t i = 0; i < n; ++i) {
        ++starts[((src[i].key >> shift) & mask) + 1];
    }
    for (std::size_t digit = 0; digit < buckets; ++digit) {
        starts[digit + 1] += starts[digit];
    }
    std::array<std::uint32_t, std::size_t{1} << kDigitBits> next;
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

// A long part sorted as SortPart does, each pass in fixed blocks over the
// task executor; its long parts the same way one after the other, its
// short ones side by side.
// known, when given, is the bits in which the keys differ.
template <class T>
void SortLongPart(T* src, T* dst, std::size_t n, bool intoDst, const std::uint64_t* known = nullptr) {
    const std::size_t blocks = BlockCount(n, kValuesPerBlock);
    if (n < kFewestInBlocks) {
        SortPart(src, dst, n, intoDst);
        return;
    }
    const auto blockEnd = [n](std::size_t block) { return std::min(n, (block + 1) * kValuesPerBlock); };
    std::uint64_t differ = known != nullptr ? *known : 0;
    if (known == nullptr) {
        std::vector<std::uint64_t> differs(blocks, 0);
        ForEachBlock(blocks, [&](std::size_t block) {
            std::uint64_t here = 0;
            for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
                here |= src[i].key ^ src[0].key;
            }
            differs[block] = here;
        });
        for (const std::uint64_t d : differs) {
            differ |= d;
        }
    }
    if (differ == 0) {
        if (intoDst) {
            ForEachBlock(blocks, [&](std::size_t block) {
                std::copy(src + block * kValuesPerBlock, src + blockEnd(block),
                          dst + block * kValuesPerBlock);
            });
        }
        return;
    }
    const auto top = BitWidth(differ);
    const unsigned bits = std::min(kDigitBits, top);
    const unsigned shift = top - bits;
    const std::size_t buckets = std::size_t{1} << bits;
    const auto digitOf = [&](std::size_t i) {
        return static_cast<std::size_t>(src[i].key >> shift) & (buckets - 1);
    };
    // Counted per block; each block's first place for a digit follows the
    // digits in order and, within a digit, the blocks in order: stable.
    // Places are full-width: a list may hold 2^32 values or more.
    std::vector<std::size_t> counts(blocks * buckets, 0);
    ForEachBlock(blocks, [&](std::size_t block) {
        std::size_t* here = counts.data() + block * buckets;
        for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
            ++here[digitOf(i)];
        }
    });
    std::vector<std::size_t> starts(buckets + 1, 0);
    std::size_t next = 0;
    for (std::size_t digit = 0; digit < buckets; ++digit) {
        starts[digit] = next;
        for (std::size_t block = 0; block < blocks; ++block) {
            std::size_t& slot = counts[block * buckets + digit];
            const std::size_t here = slot;
            slot = next;
            next += here;
        }
    }
    starts[buckets] = n;
    ForEachBlock(blocks, [&](std::size_t block) {
        std::size_t* to = counts.data() + block * buckets;
        for (std::size_t i = block * kValuesPerBlock; i < blockEnd(block); ++i) {
            dst[to[digitOf(i)]++] = src[i];
        }
    });
    // The parts now lie in dst; each is sorted there or back into src.
    std::vector<std::size_t> shortParts;
    for (std::size_t digit = 0; digit < buckets; ++digit) {
        const std::size_t at = starts[digit], size = starts[digit + 1] - at;
        if (size >= kFewestInBlocks) {
            SortLongPart(dst + at, src + at, size, !intoDst);
        } else if (size > 0) {
            shortParts.push_back(digit);
        }
    }
    ForEachBlock(shortParts.size(), [&](std::size_t part) {
        const std::size_t at = starts[shortParts[part]], size = starts[shortParts[part] + 1] - at;
        SortPart(dst + at, src + at, size, !intoDst);
    });
}

// Fills the items from the values (make(i, key)) and sorts them.
template <class T, class Make>
void RankInto(const double* values, std::size_t count, std::vector<T>& items, std::vector<T>& spare,
              Make&& make) {
    items.resize(count);
    spare.resize(count);
    if (count == 0) {
        return;
    }
    // The bits in which any key differs from the first, taken with the keys.
    const std::uint64_t firstKey = KeyOf(values[0]);
    const std::size_t blocks = BlockCount(count, kValuesPerBlock);
    std::vector<std::uint64_t> differs(blocks, 0);
    ForEachBlock(blocks, [&](std::size_t block) {
        std::uint64_t differ = 0;
        for (std::size_t i = block * kValuesPerBlock; i < std::min(count, (block + 1) * kValuesPerBlock);
             ++i) {
            const std::uint64_t key = KeyOf(values[i]);
            items[i] = make(i, key);
            differ |= key ^ firstKey;
        }
        differs[block] = differ;
    });
    std::uint64_t differ = 0;
    for (const std::uint64_t d : differs) {
        differ |= d;
    }
    SortLongPart(items.data(), spare.data(), count, false, &differ);
}

}  // namespace

double RankOrder::ValueAt(std::size_t rank) const {
    return ValueOf(named_ ? items_[rank].key : keys_[rank].key);
}

void RankOrder::Rank(const double* values, std::size_t count, const std::uint32_t* ids) {
    named_ = true;
    keys_.clear();
    RankInto(values, count, items_, spare_, [ids](std::size_t i, std::uint64_t key) {
        return Item{key, ids != nullptr ? ids[i] : static_cast<std::uint32_t>(i)};
    });
}

void RankOrder::RankValues(const double* values, std::size_t count) {
    named_ = false;
    items_.clear();
    RankInto(values, count, keys_, spareKeys_, [](std::size_t, std::uint64_t key) { return Key{key}; });
}

}  // namespace Quorvane::tools
