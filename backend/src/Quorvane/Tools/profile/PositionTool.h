#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/RegionPointPicker.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Profile position tool: one point per frame (an extreme, the mean, the
// median or a corner) of the profiles in its region, as the outputs X and Z
// and the point feature "Point". Used on the thread that runs the job.
class PositionTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 1;
    static constexpr std::uint32_t kModeIndex = 1;
    static constexpr std::uint32_t kRegionIndex = 2;
    enum Output : std::uint32_t { X = 0, Z = 1, OutputCount };

    PositionTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const RegionPointPicker& Picker() const { return picker_; }
    std::int32_t Mode() const { return mode_; }

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    void WriteResult(bool found, double x, double z);
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

    RegionPointPicker picker_;
    std::int32_t mode_ = kMaxZPoint;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    double last_x_ = kNone;
    double last_z_ = kNone;
    DoubleValueHandle feature_x_;
    DoubleValueHandle feature_z_;
    std::string feature_guid_;
};

}  // namespace Quorvane::tools
