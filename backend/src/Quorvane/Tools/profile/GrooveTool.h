#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/BoundPointFeature.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/ReferenceLineRegions.h"
#include "Quorvane/Tools/profile/algorithms/Groove.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

class FitLine;

// Profile groove tool: finds the grooves of one profile below a fitted base
// line (or between a left and a right plane), reports the one chosen by its
// index from the left or the right: its located point, edge points, width,
// depth, area and depth-weighted centre, and offers its edge points as the
// features "Left Point" and "Right Point". Used on the thread that runs the job.
class GrooveTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 19;
    enum Input : std::uint32_t {
        RegionInput = 1,
        ReferenceLineInput,
        GrooveLocationInput,
        ThresholdInput,
        MaxGapInput,
        MinWidthInput,
        MinDepthInput,
        NullFillInput
    };
    enum Output : std::uint32_t {
        MiddleX = 0,
        MiddleZ,
        LeftX,
        LeftZ,
        RightX,
        RightZ,
        Width,
        Depth,
        Area,
        WeigthX,
        WeigthXWidth,
        OutputCount
    };

    GrooveTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose "Region" lacks its four children is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const Par& SearchSettings() const { return par_; }
    const line_result& FittedLines() const { return lines_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    using Rect = Par::Rect;
    using Point = tool_result::Point;
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    // What the display reads of the last measured groove.
    struct Drawn {
        Point located_point{kNone, kNone}, located_foot{kNone, kNone};
        Point located_left_point{kNone, kNone}, located_left_foot{kNone, kNone};
        Point located_right_point{kNone, kNone}, located_right_foot{kNone, kNone};
        Point left_point{kNone, kNone}, left_foot{kNone, kNone};
        Point bottom_point{kNone, kNone}, bottom_foot{kNone, kNone};
        Point right_point{kNone, kNone}, right_foot{kNone, kNone};
        std::vector<tool_result::Segment> groove_points;
        float x_step = std::numeric_limits<float>::quiet_NaN();
    };

    std::shared_ptr<parameter::GroupParameter> Group(std::uint32_t input) const;
    void UpdateLocationChildren();
    void CacheLocation();
    void FillSearchSettings();
    void RefreshSearchRegion();
    void RefreshFitRegions();
    void NoResult();
    void InvalidateLines();
    // The edge points keep their numbers, marked invalid.
    void KeepFeaturesInvalid();
    void FailFrame();
    void ReportGroove(const std::vector<tool_result>& grooves, double xStep);
    void WriteFeatures();
    void DrawFittedLines(BoundDrawing& drawing, const DisplayRange& range) const;
    void DrawBlock(std::uint32_t index, BoundDrawing& drawing, const DisplayRange& range) const;
    void DrawWidth(BoundDrawing& drawing) const;
    void DrawDepth(BoundDrawing& drawing) const;
    void DrawArea(primitive::PrimitiveBatch& batch, BoundDrawing& drawing, const OutputView& view,
                  const DisplayRange& range) const;
    bool JoinsBothPlanes() const { return groove_type_ == 1 && base_type_ == 2; }
    double BaseSlope() const;

    bool region_enabled_ = false;
    Rect region_{0.0, 0.0, 0.0, 0.0};
    std::int32_t groove_type_ = 0;
    std::int32_t select_type_ = 0;
    std::int32_t location_point_ = 3;
    std::int32_t base_type_ = 0;
    std::int32_t groove_index_ = 0;
    std::int32_t remembered_index_ = 0;
    float groove_threshold_ = 0.2F;
    float max_gap_ = 0.2F;
    float min_width_ = 1.0F;
    float min_depth_ = 1.0F;
    bool null_fill_ = false;
    float null_fill_value_ = 0.0F;
    // False while a counted fit region has no rect dragger (a stored tool
    // lacking its group): the frame then has no result.
    bool regions_complete_ = true;
    ReferenceLineRegions fit_regions_;
    Par par_;
    std::shared_ptr<FitLine> base_fitter_;
    std::shared_ptr<FitLine> left_fitter_;
    std::shared_ptr<FitLine> right_fitter_;
    line_result lines_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    bool any_output_active_ = true;
    BoundPointFeature left_feature_;
    BoundPointFeature right_feature_;
    Drawn drawn_{};
};

}  // namespace Quorvane::tools
