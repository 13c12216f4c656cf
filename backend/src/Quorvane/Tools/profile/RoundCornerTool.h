/*
 * Holds the state that carries a rounded edge measurement from parameter edits through the frame
 * to the drawing. CacheParamers fills the handles, views and search settings, so it has to run
 * before Vek, which writes through them. Vek leaves its result in display_ for the drawing
 * methods, which are const and change nothing here.
 */
#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/RoundEdgeInputs.h"
#include "Quorvane/Tools/profile/algorithms/FindRoundCorner.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Profile round corner tool: one rounded edge per frame, its edge point,
// surface angle and free-fit circle as outputs, the edge point and arc
// centre as point features. Used on the thread that runs the job.
class RoundCornerTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 16;
    // Index of the region's rect dragger; the edge group has the same number among the input
    // parameters.
    static constexpr std::uint32_t kRegionIndex = 2;
    // These values index outputs_, views_ and the name and label tables, so a new output needs an
    // entry in each, and OutputCount stays last.
    enum Output : std::uint32_t { X = 0, Z, Angle, MeasureRadius, MeasureCenterX, MeasureCenterZ, OutputCount };
    enum FeatureIndex : std::uint32_t { EdgePoint = 0, CenterPoint = 1 };

    RoundCornerTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const FindRoundCorner& Search() const { return *search_; }

private:
    // The last result as the display reads it.
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // Vek fills this by position, so keep the member order. A default copy is all NaN, meaning no
    // result.
    struct DisplayCopy {
        double center_x = kNone, center_z = kNone, line_start_x = kNone, line_start_z = kNone, line_end_x = kNone,
               line_end_z = kNone, arc_start_x = kNone, arc_start_z = kNone, arc_end_x = kNone, arc_end_z = kNone,
               k = kNone, b = kNone, edge_x = kNone, edge_z = kNone, measure_radius = kNone,
               measure_center_x = kNone, measure_center_z = kNone;
    };
    struct FeatureView {
        DoubleValueHandle x;
        DoubleValueHandle z;
        std::string guid;
    };

    void MarkOutputsInvalid();
    void WriteOutput(std::uint32_t index, double value);
    void WriteFeatures();
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;
    void DrawCornerFigure(BoundDrawing& drawing, const DisplayRange& range) const;

    // 0 searches from the left, 1 from the right.
    std::int32_t reference_type_ = 1;
    // X, Z, width and height; the last rectangle stays here while the region is off.
    std::array<double, 4> cached_region_{};
    std::array<OutputView, OutputCount> views_{};
    RoundEdgeInputs edge_inputs_;
    std::shared_ptr<FindRoundCorner> search_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    DisplayCopy display_{};
    std::array<FeatureView, 2> features_{};
};

}  // namespace Quorvane::tools
