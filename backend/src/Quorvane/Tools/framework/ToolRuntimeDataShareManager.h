#pragma once

#include "common/utility/Module.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane::tools {

// What the tools of the running job hand each other per frame besides
// features and shared values: a list of 3-D points (the blob tool's, read
// by the point-set tools after it) and the count of finished job runs.
// The point list is used on the thread that runs the job only; the counter
// is also read by the Modbus worker and is atomic.
class ToolRuntimeDataShareManager : public utility::Module<ToolRuntimeDataShareManager> {
public:
    using Point = std::array<float, 3>;

    void ResetRuntimeData() { points_.clear(); }
    void AppendPoint(const Point& point) { points_.push_back(point); }
    std::size_t GetPointCount() const { return points_.size(); }
    // Checked access: throws std::out_of_range past the end.
    const Point& GetPoint(std::size_t index) const { return points_.at(index); }
    const std::vector<Point>& GetPoints() const { return points_; }

    // One more finished job run; wraps at 2^64.
    void IncreaseResultCount() { result_count_.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t GetResultCount() const { return result_count_.load(std::memory_order_relaxed); }

private:
    std::vector<Point> points_;
    std::atomic<std::uint64_t> result_count_{0};
};

}  // namespace Quorvane::tools
