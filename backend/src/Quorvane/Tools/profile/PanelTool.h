/*
 * Declares the tool that turns two rounded panel edges into gap, flush and the points behind them.
 * The inputs are cached in members, GapAndFlash does the measuring, and the last corners are kept
 * apart from the outputs so that drawing can run after the measurement. Per-side arrays hold left
 * at 0 and right at 1.
 */
#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/RoundEdgeInputs.h"
#include "Quorvane/Tools/profile/algorithms/GapAndFlash.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

class ParameterProcess;
class SpecialParameterCallback;

// Profile panel tool: gap and flush between two panels on one profile, from
// the rounded edges of both, with the edge points and surface middles shared
// for anchoring. Used on the thread that runs the job.
class PanelTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 17;
    static constexpr std::uint32_t kLeftRegion = 3;
    static constexpr std::uint32_t kRightRegion = 4;
    // The five right outputs must follow the five left ones in the same order, because drawing
    // maps a right output to its left twin by subtracting 5. The name and tag tables also depend
    // on this order.
    enum Output : std::uint32_t {
        Gap = 0,
        Flush,
        LeftGapX,
        LeftGapZ,
        LeftFlushX,
        LeftFlushZ,
        LeftSurfaceAngle,
        RightGapX,
        RightGapZ,
        RightFlushX,
        RightFlushZ,
        RightSurfaceAngle,
        OutputCount
    };

    PanelTool(const std::string& typeGuid, const std::string& runTimeGuid);
    ~PanelTool() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const GapAndFlash& Measurement() const { return *gap_and_flash_; }

private:
    struct Panel {
        RoundEdgeInputs edge_inputs;
        // X and Z of the corner, then width and height.
        std::array<double, 4> region{};
    };
    struct Shown {
        FindRoundCorner::RoundCornerResult corner;
        // Set per side, so one corner can be shown even when the measurement as a whole failed.
        bool found = false;
    };

    void ApplyRegions();
    void MarkOutputsInvalid();
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;
    void DrawCorners(BoundDrawing& drawing) const;
    void DrawGap(BoundDrawing& drawing, const DisplayRange& range) const;
    void DrawFlush(BoundDrawing& drawing, const DisplayRange& range) const;

    std::int32_t reference_side_ = 0;
    float max_gap_width_ = 0.0F;
    std::array<Panel, 2> panels_{};
    // 0 follows the reference edge, 1 the reference surface, 2 the direct distance.
    std::int32_t measurement_axis_ = 0;
    std::shared_ptr<GapAndFlash> gap_and_flash_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    std::array<Shown, 2> shown_{};
    std::shared_ptr<SpecialParameterCallback> abs_callback_;
    // Remembers which process already has the callback, without keeping it alive.
    std::weak_ptr<ParameterProcess> abs_process_;
};

}  // namespace Quorvane::tools
