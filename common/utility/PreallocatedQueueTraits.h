#pragma once

#include <concurrentqueue/concurrentqueue.h>

#include <cstddef>

namespace Quorvane::utility {

// Traits of a queue whose blocks are all allocated up front and whose
// producers use the non-allocating enqueue. That enqueue never grows a
// token-less producer's block index, so with the library's default of 32
// entries one producer is refused at 32 blocks however many were allocated
// (1024 elements of a 5120-element queue of 32-element blocks). The index
// here has room for every queue of the tree: up to 256 blocks.
template <std::size_t Block>
struct PreallocatedQueueTraits : moodycamel::ConcurrentQueueDefaultTraits {
    static const std::size_t BLOCK_SIZE = Block;
    static const std::size_t INITIAL_IMPLICIT_PRODUCER_HASH_SIZE = 32;
    static const std::size_t IMPLICIT_INITIAL_INDEX_SIZE = 256;
    static const int MAX_SEMA_SPINS = 10000;
};

}  // namespace Quorvane::utility
