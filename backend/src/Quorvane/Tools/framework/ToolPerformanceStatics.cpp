/*
 * Reads the tool's last run time once per frame and folds it into running figures, with no list of
 * past values kept.
 */
#include "Quorvane/Tools/framework/ToolPerformanceStatics.h"

#include "Quorvane/Tools/framework/Tool.h"

namespace Quorvane::staticstics {

ToolPerformanceStatics::ToolPerformanceStatics(const std::shared_ptr<tools::Tool>& tool)
    : tool_(tool), key_(tool ? tool->GetRunTimeGuid() : std::string()) {}

void ToolPerformanceStatics::VekFrameStatusStatics() {
    ++count_;
    const auto tool = tool_.lock();
    if (!tool) {
        return;
    }
    // A negative measure (a clock that went back) counts as 0.
    const std::int64_t measure = tool->GetTimePerformanceMeasure();
    current_ = measure > 0 ? static_cast<std::uint64_t>(measure) : 0;
    sum_ += current_;
    // The first frame sets the minimum directly; compared with its initial 0, it would never rise.
    if (count_ == 1) {
        minimum_ = maximum_ = mean_ = current_;
        return;
    }
    if (current_ < minimum_) {
        minimum_ = current_;
    }
    if (current_ > maximum_) {
        maximum_ = current_;
    }
    // Integer division drops the fraction: runs of 1 and 2 give 3 / 2 = 1.
    mean_ = sum_ / count_;
}

void ToolPerformanceStatics::VekUpdateStatusStatics() {
    if (const auto tool = tool_.lock()) {
        display_name_ = tool->GetShowName();
    }
}

}  // namespace Quorvane::staticstics
