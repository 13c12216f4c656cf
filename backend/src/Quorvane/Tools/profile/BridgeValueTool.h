#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/Bridgevalue.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Profile roughness tool: inside a region (or over the whole profile) the
// bridge value ("Offset") of a band of heights, the tilt, the standard and
// average deviation and the peak-to-valley height, optionally measured
// against a fitted line. Measures profiles that are not on a grid only.
// Used on the thread that runs the job.
class BridgeValueTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 25;
    static constexpr std::uint32_t kRegionInput = 6;
    enum Output : std::uint32_t { Offset = 0, Angle, StdDev, AverageDeviation, MaxHeightDifference, OutputCount };

    BridgeValueTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const BridgeValue& Settings() const { return param_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    void ApplyRegion();
    void NoResult();
    void DrawGeometry(BoundDrawing& drawing, std::uint32_t index, const DisplayRange& range) const;

    BridgeValue param_;
    MeasuringRegion region_{kRegionInput};
    std::shared_ptr<Bridgevalue> bridge_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    MeasureResult shown_{kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone};
};

}  // namespace Quorvane::tools
