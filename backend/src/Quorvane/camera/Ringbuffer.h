#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Quorvane::utility {

// Fixed-capacity single-producer single-consumer ring without locks and
// without allocation after construction. Both indexes run freely and wrap
// at the end of IndexType; the stored count is their difference. With
// BarrierFree false one producer thread and one consumer thread may use the
// ring at once; with BarrierFree true it is used by one thread at a time.
template <class T, std::uint32_t N, bool BarrierFree = false, std::size_t A = 8,
          class IndexType = std::uint32_t>
class Ringbuffer {
    static_assert(N > 0 && (N & (N - 1)) == 0, "Ringbuffer capacity must be a power of two");
    static_assert(std::is_unsigned<IndexType>::value, "Ringbuffer indexes are unsigned");
    // The difference of the indexes must be able to express a full ring.
    static_assert(N <= static_cast<std::uint64_t>(static_cast<IndexType>(~IndexType(0))),
                  "Ringbuffer capacity does not fit the index type");

public:
    Ringbuffer() = default;
    Ringbuffer(const Ringbuffer&) = delete;
    Ringbuffer& operator=(const Ringbuffer&) = delete;

    // Producer side.
    std::uint32_t writeBuff(const T* source, std::uint32_t count) {
        const IndexType write = write_index_.load(std::memory_order_relaxed);
        const IndexType read = read_index_.load(kOtherSideLoad);
        const std::uint32_t free = N - Stored(write, read);
        const std::uint32_t k = std::min(count, free);
        for (std::uint32_t i = 0; i < k; ++i) {
            slots_[Slot(write + i)] = source[i];
        }
        write_index_.store(static_cast<IndexType>(write + k), kOwnSideStore);
        return k;
    }

    bool pushOne(const T& element) { return writeBuff(&element, 1) == 1; }

    // Consumer side.
    std::uint32_t readBuff(T* destination, std::uint32_t count) {
        const IndexType read = read_index_.load(std::memory_order_relaxed);
        const IndexType write = write_index_.load(kOtherSideLoad);
        const std::uint32_t k = std::min(count, Stored(write, read));
        for (std::uint32_t i = 0; i < k; ++i) {
            destination[i] = slots_[Slot(read + i)];
        }
        read_index_.store(static_cast<IndexType>(read + k), kOwnSideStore);
        return k;
    }

    bool popOne(T& destination) { return readBuff(&destination, 1) == 1; }

    T* front() { return elementAt(0); }

    T* elementAt(std::uint32_t index) {
        const IndexType read = read_index_.load(std::memory_order_relaxed);
        const IndexType write = write_index_.load(kOtherSideLoad);
        if (index >= Stored(write, read)) {
            return nullptr;
        }
        return &slots_[Slot(read + index)];
    }

    // Removed elements stay referenced by their slots until overwritten.
    void discardAll() { read_index_.store(write_index_.load(kOtherSideLoad), kOwnSideStore); }

    // Either side.
    std::uint32_t size() const {
        return Stored(write_index_.load(kOtherSideLoad), read_index_.load(kOtherSideLoad));
    }
    bool isEmpty() const { return size() == 0; }
    bool isFull() const { return size() == N; }

    // Empties the ring and overwrites every slot with a default element, so
    // nothing stays referenced; only while neither side is in use elsewhere.
    void resetAll() {
        discardAll();
        while (pushOne(T{})) {
        }
        discardAll();
    }

private:
    static constexpr std::memory_order kOtherSideLoad =
        BarrierFree ? std::memory_order_relaxed : std::memory_order_acquire;
    static constexpr std::memory_order kOwnSideStore =
        BarrierFree ? std::memory_order_relaxed : std::memory_order_release;

    static std::uint32_t Stored(IndexType write, IndexType read) {
        return static_cast<std::uint32_t>(static_cast<IndexType>(write - read));
    }
    static std::size_t Slot(IndexType index) { return static_cast<std::size_t>(index & (N - 1)); }

    alignas(A) std::atomic<IndexType> write_index_{0};
    alignas(A) std::atomic<IndexType> read_index_{0};
    alignas(A) T slots_[N]{};
};

}  // namespace Quorvane::utility
