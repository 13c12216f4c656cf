#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/BoundPointFeature.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/StepSearchInputs.h"
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace Quorvane::tools {

// Profile edge tool: one height step (best, first or last; rising, falling
// or either) in a profile or a region of it, with its centre and signed step
// height as outputs and its centre as the point feature "Edge Center Point".
// Used on the thread that runs the job.
class EdgeTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 20;
    enum Input : std::uint32_t {
        RegionInput = 1,
        SelectionInput,
        DirectionInput,
        ThresholdInput,
        SmoothingInput,
        StepWidthInput,
        MaxGapInput,
        NullEdgesInput,
        ShowDetailInput
    };
    enum Output : std::uint32_t { X = 0, Z, StepHeight, OutputCount };

    EdgeTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const ToolEdge::edge& SearchSettings() const { return settings_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    void Fail();

    std::int32_t selection_ = 0;
    std::int32_t direction_ = 0;  // 0 rising, 1 falling, 2 either
    StepSearchInputs step_inputs_;
    MeasuringRegion region_{RegionInput};
    ToolEdge::edge settings_;
    ToolEdge::edge_result kept_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    bool outputs_ready_ = true;
    BoundPointFeature center_point_;
};

}  // namespace Quorvane::tools
