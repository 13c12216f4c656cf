#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/algorithms/AdvancedArea.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Profile advanced area tool: splits a profile into parts inside an
// optional region and measures the widest part against the chord between
// its ends: the area above, below, and both. Used on the thread that runs
// the job.
class AdvancedAreaTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 6;
    static constexpr std::uint32_t kRegionInput = 1;
    enum Output : std::uint32_t { AreaUp = 0, AreaDown, AreaAdd, OutputCount };

    AdvancedAreaTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    bool HasResult() const { return result_present_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    void DrawAreas(primitive::PrimitiveBatch& batch, bool pinned) const;

    float gap_width_ = 0.0F;
    float gap_height_ = 0.0F;
    float min_width_ = 0.0F;
    bool ready_ = true;
    MeasuringRegion region_{kRegionInput};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    // The last frame with a result, for the display.
    std::vector<std::array<double, 4>> up_strips_;
    std::vector<std::array<double, 4>> down_strips_;
    primitive::Point2d chord_start_{0.0, 0.0};
    primitive::Point2d chord_end_{0.0, 0.0};
    double step_ = 0.0;
    bool result_present_ = false;
};

}  // namespace Quorvane::tools
