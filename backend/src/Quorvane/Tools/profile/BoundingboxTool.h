#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/BoundPointFeature.h"
#include "Quorvane/Tools/profile/BoundingBoxMath.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Profile boundingbox tool: the box around the valid points of the chosen
// profiles (axis-aligned on a grid, the minimum-area rectangle otherwise),
// optionally inside a region, with its centre, size and upper corners as
// outputs and four point features. Used on the thread that runs the job.
class BoundingboxTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 2;
    static constexpr std::uint32_t kRegionInput = 1;
    enum Output : std::uint32_t {
        X = 0,
        Z,
        Width,
        Height,
        GlobalX,
        GlobalY,
        GlobalAngle,
        LeftTopX,
        LeftTopZ,
        RightTopX,
        RightTopZ,
        OutputCount
    };
    enum FeatureIndex : std::uint32_t { CenterPoint = 0, CornerPoint, LeftTopPoint, RightTopPoint, FeatureCount };

    BoundingboxTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    // The last box as the display and the features read it; NaN without one.
    struct Geometry {
        double center_x = kNone, center_z = kNone, width = kNone, height = kNone;
        primitive::Point2d left_mid{kNone, kNone}, right_mid{kNone, kNone}, top_mid{kNone, kNone},
            bottom_mid{kNone, kNone}, left_top{kNone, kNone}, right_top{kNone, kNone}, left_bottom{kNone, kNone},
            right_bottom{kNone, kNone};
    };

    void NoBox();
    void WriteFeatures() const;
    void DrawOutput(BoundDrawing& drawing, std::uint32_t index, const DisplayRange& range) const;

    MeasuringRegion region_{kRegionInput};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    std::array<BoundPointFeature, FeatureCount> features_{};
    Geometry geometry_{};
};

}  // namespace Quorvane::tools
