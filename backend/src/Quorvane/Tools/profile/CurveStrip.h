#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

class LinePolyGet;

// Profile Curve Strip tool: a raised strip on a curved surface, measured
// against a polynomial base curve fitted in the region: its end points,
// middle, chord width and the direction of the normal to the curve's chord
// between its ends. Used on the thread that runs the job.
class CurveStrip : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 79;
    enum Input : std::uint32_t {
        RegionInput = 1,
        OrderInput,
        WidthInput,
        HeightThresholdInput,
        OutlierInput,
        GapThresholdInput,
        IterationsInput
    };
    enum Output : std::uint32_t {
        MiddleX = 0,
        MiddleZ,
        LeftX,
        LeftZ,
        RightX,
        RightZ,
        Width,
        Angle,
        OutputCount
    };

    // Degrees of the base curve the tool fits.

    CurveStrip(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose "Region" lacks its four children is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const LinePolyGet& Fitter() const { return *fitter_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    void HandRegionToFitter();
    void MarkAll(bool keepValues);

    MeasuringRegion region_{RegionInput};
    std::int32_t order_ = 6;
    std::int32_t iterations_ = 10;
    float width_ = 5.0F;
    float height_threshold_ = 1.0F;
    float outlier_ = 5.0F;
    float gap_threshold_ = 0.0F;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    primitive::Point2d middle_point_{kNone, kNone};
    primitive::Point2d left_point_{kNone, kNone};
    primitive::Point2d right_point_{kNone, kNone};
    std::shared_ptr<LinePolyGet> fitter_;
};

}  // namespace Quorvane::tools
