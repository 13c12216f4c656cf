#pragma once

#include "Quorvane/Tools/framework/StatusStaticsInterface.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {
class Tool;
}

namespace Quorvane::staticstics {

// The run time of one tool over the frames: current, minimum, maximum and
// mean in microseconds. Holds its tool weakly, so a tool removed between
// frames is never touched. Used on the thread that runs the job.
class ToolPerformanceStatics : public StatusStaticsInterface {
public:
    static constexpr std::uint8_t kStatusType = 4;

    explicit ToolPerformanceStatics(const std::shared_ptr<tools::Tool>& tool);

    void VekFrameStatusStatics() override;
    // The display name becomes the tool's show name.
    void VekUpdateStatusStatics() override;
    bool NeedToDelete() const override { return tool_.expired(); }
    std::uint8_t GetStatusType() const override { return status_type_; }

    std::uint64_t GetCurrent() const { return current_; }
    std::uint64_t GetMinimum() const { return minimum_; }
    std::uint64_t GetMaximum() const { return maximum_; }
    std::uint64_t GetMean() const { return mean_; }
    std::uint64_t GetCount() const { return count_; }
    const std::string& GetDisplayName() const { return display_name_; }
    const std::string& GetKey() const { return key_; }

private:
    std::uint8_t status_type_ = kStatusType;
    std::uint64_t current_ = 0;
    std::uint64_t minimum_ = 0;
    std::uint64_t maximum_ = 0;
    std::uint64_t mean_ = 0;
    std::uint64_t sum_ = 0;
    std::uint64_t count_ = 0;
    std::string display_name_;
    std::weak_ptr<tools::Tool> tool_;
    std::string key_;
};

}  // namespace Quorvane::staticstics
