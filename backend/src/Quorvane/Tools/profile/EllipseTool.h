#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// Profile ellipse fit tool: an ellipse through the points of a region, after
// dropping a share of the worst-fitting ones, with its highest point, centre,
// semi-axes and angle as outputs. Used on the thread that runs the job.
class EllipseTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 8;
    enum Input : std::uint32_t { RegionInput = 1, OutlierFractionInput = 2 };
    enum Output : std::uint32_t {
        ExtremeX = 0,
        ExtremeZ,
        EllipseX,
        EllipseZ,
        MajorAxis,
        MinorAxis,
        Angle,
        OutputCount
    };

    EllipseTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const std::vector<std::pair<double, double>>& RemovedPoints() const { return removed_points_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    void Fail();

    float outlier_fraction_ = 0.0F;
    MeasuringRegion region_{RegionInput};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    bool any_output_active_ = true;
    std::vector<std::pair<double, double>> removed_points_;
    std::array<double, OutputCount> kept_{};
};

}  // namespace Quorvane::tools
