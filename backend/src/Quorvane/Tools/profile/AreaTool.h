#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/AreaMath.h"
#include "Quorvane/Tools/profile/BoundPointFeature.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Profile area tool: the area of a profile above or below a base line (the
// X axis or a line fitted through all of it, one or two regions), or between
// the top and the bottom profile, with its centroid as outputs and as the
// point feature "Center Point". Used on the thread that runs the job.
class AreaTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 4;
    enum Output : std::uint32_t { Area = 0, CenterX, CenterZ, OutputCount };
    enum Input : std::uint32_t {
        RegionInput = 1,
        TypeInput = 2,
        BaseLineInput = 3,
        LineInput = 4,
        FitRegion1Input = 5,
        FitRegion2Input = 6,
        MaxGapInput = 10
    };

    AreaTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const AreaMath& Math() const { return *math_; }
    const std::vector<AreaMath::Segment>& LastSegments() const { return last_segments_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    using Rect = MeasuringRegion::Rect;

    void HandOverSettings();
    void UpdateFitRegionGroup(std::uint32_t input, bool wanted);
    void Fail();

    std::int32_t side_ = 0;
    std::int32_t baseline_choice_ = 0;  // 0 fitted line, 1 X axis
    std::int32_t fit_mode_ = 1;         // 0 all data, 1 one region, 2 two regions
    float max_gap_ = 0.2F;
    MeasuringRegion region_{RegionInput};
    std::array<Rect, 2> fit_rects_{};
    std::shared_ptr<AreaMath> math_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    BoundPointFeature center_point_;
    double last_area_ = kNone;
    double last_center_x_ = kNone;
    double last_center_z_ = kNone;
    double last_slope_ = kNone;
    double last_intercept_ = kNone;
    double last_step_ = 0.0;
    std::vector<AreaMath::Segment> last_segments_;
    std::vector<AreaMath::Segment> spare_segments_;  // the list the next frame fills
};

}  // namespace Quorvane::tools
