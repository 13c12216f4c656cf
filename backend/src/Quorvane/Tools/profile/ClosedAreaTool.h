#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/ClosedAreaMath.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/PointFeatureCentre.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Profile closedarea tool: the area of the polygon that the valid points of
// the chosen profiles describe around a centre (the centre of their
// extremes or a point feature of another tool), inside an optional region,
// with an optional longest edge. Measures profiles off the grid only. Used
// on the thread that runs the job.
class ClosedAreaTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 27;
    enum Input : std::uint32_t {
        RegionInput = 1,
        CenterSelectionInput = 2,
        InputCenterInput = 3,
        UseMaxGapInput = 4,
        SampleSpacingInput = 5
    };

    ClosedAreaTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const ClosedAreaMath::ClosedAreaInput& Settings() const { return input_; }
    bool HasPolygon() const { return polygon_present_; }
    const ClosedAreaMath::Result& ShownPolygon() const { return shown_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    void RefreshCentre();
    void NoArea();

    std::int32_t center_mode_ = 0;
    bool use_max_gap_ = false;
    float max_gap_width_ = 1.0F;
    float sample_spacing_ = 1.0F;
    MeasuringRegion region_{RegionInput};
    ClosedAreaMath::ClosedAreaInput input_;
    DoubleValueHandle area_;
    OutputView view_;
    PointFeatureCentre centre_feature_;
    // The polygon of the last frame that built one.
    ClosedAreaMath::Result shown_;
    bool polygon_present_ = false;
};

}  // namespace Quorvane::tools
