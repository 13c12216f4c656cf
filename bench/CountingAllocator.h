#pragma once

// Every heap allocation of a benchmark program, counted. Include from
// exactly one source file of the program: it replaces the global operator
// new and delete.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace quorvane_bench {

inline std::atomic<std::size_t> g_allocations{0};

inline std::size_t Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace quorvane_bench

void* operator new(std::size_t size) {
    quorvane_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
