#pragma once

// Block loops over the task executor for work that splits by rows, regions
// or cells. The blocks are fixed by the caller, never by the thread count,
// so a caller that joins per-block results in block order gets the same
// answer on one core as on fifteen.

#include <cstddef>
#include <functional>

namespace Quorvane {

// Threads a block loop may use: the executor's workers (1 while it is not
// running), held to the lane limit.
std::size_t ParallelLanes();

// Holds ParallelLanes() to at most `lanes`; 0 lifts the limit. For measuring
// a tool's speed by core count.
void LimitParallelLanes(std::size_t lanes);

// Calls work(block) once for every block in [0, blocks): the caller and up
// to ParallelLanes() - 1 executor tasks take blocks in turn. Returns once
// every block has finished; rethrows the first exception a block threw.
// Never waits for a task that has not started, so it may be called from an
// executor task too.
void ForEachBlock(std::size_t blocks, const std::function<void(std::size_t)>& work);

// The blocks of `count` items, `grain` items each (the last one shorter).
inline std::size_t BlockCount(std::size_t count, std::size_t grain) {
    return grain == 0 ? 0 : (count + grain - 1) / grain;
}

}  // namespace Quorvane
