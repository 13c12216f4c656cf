#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/ReferenceLineRegions.h"
#include "Quorvane/Tools/profile/algorithms/Strip.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

class FitLine;

// Profile strip tool: finds the stretches of one profile that stand above a
// fitted reference line (or between a left and a right line), reports the
// position, width, height and area of the chosen one and offers its point
// as a feature. Used on the thread that runs the job.
class StripTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 24;
    enum Input : std::uint32_t {
        RegionInput = 1,
        ReferenceLineInput,
        StripLocationInput,
        ThresholdInput,
        MaxGapInput,
        MinWidthInput,
        MinHeightInput,
        NullFillInput
    };
    enum Output : std::uint32_t { X = 0, Z, Width, Height, Area, OutputCount };

    StripTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose "Region" lacks its four children is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const Par& SearchSettings() const { return par_; }
    const line_result& ReferenceLines() const { return display_.lines; }

private:
    using Rect = Par::Rect;
    using Point = tool_result::Point;
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    // What the display reads of the last frame.
    struct Display {
        line_result lines;
        Point left_point{kNone, kNone}, left_foot{kNone, kNone};
        Point centre_point{kNone, kNone}, centre_foot{kNone, kNone};
        Point right_point{kNone, kNone}, right_foot{kNone, kNone};
        Point reported{kNone, kNone}, reported_foot{kNone, kNone};
        std::vector<tool_result::Segment> points;
        float x_step = std::numeric_limits<float>::quiet_NaN();
    };

    std::shared_ptr<parameter::GroupParameter> Group(std::uint32_t input) const;
    void UpdateLocationChildren();
    void CacheReferenceLine();
    void CacheOutputs();
    void RefreshCropRegion();
    void RefreshFitRegions();
    void ChooseStrip(const std::vector<tool_result>& results, const line_result& lines);
    void NoFrameResult(bool keepLines);
    void WriteFeature();
    void DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const;
    void DrawReferenceLines(BoundDrawing& drawing, const DisplayRange& range) const;
    void DrawOutputFigure(std::uint32_t index, BoundDrawing& drawing, const DisplayRange& range) const;
    double BaseSlope() const;

    // Run settings.
    bool region_enabled_ = false;
    Rect crop_region_{0.0, 0.0, 0.0, 0.0};
    std::int32_t strip_type_ = 0;
    std::int32_t select_type_ = 0;
    std::int32_t location_point_ = 0;
    std::int32_t index_ = 0;
    std::int32_t remembered_index_ = 0;
    float threshold_ = 0.2F;
    float max_gap_ = 0.2F;
    float min_width_ = 1.0F;
    float min_height_ = 1.0F;
    bool null_fill_ = false;
    float null_fill_value_ = 0.0F;
    std::int32_t base_type_ = 0;
    // False while a selected region's rect dragger is missing: no result then.
    bool regions_complete_ = true;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    bool any_output_active_ = true;
    PointFeatureView feature_{};
    Par par_;
    std::array<std::shared_ptr<FitLine>, 3> fits_{};  // same plane, left, right
    ReferenceLineRegions fit_regions_;
    Display display_{};
};

}  // namespace Quorvane::tools
