#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/surface/SurfaceToolRegion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface Bounds 1 tool: the bounding box of the cloud's points inside its
// region (axis-aligned or of minimum area), its centre, the points'
// centroid, the sides, the height and the angle of the longer side; draws
// the box. Used on the thread that runs the job.
class SurfaceBounds : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 75;
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kTypeInput = 2;
    static constexpr std::uint32_t kDirectionInput = 3;
    static constexpr std::uint32_t kRegionDragger = kRegionInput;
    static constexpr std::uint32_t kOutputCount = 10;
    using Corner = std::array<float, 2>;

    SurfaceBounds(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceBounds() override;

    // A stored tree without the region's seven values or the two lists is
    // refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostConfluenceProcess() override;

    bool IsRegionEnabled() const { return region_.IsUsed(); }
    const SurfaceToolRegion& GetRegion() const { return region_; }
    const std::vector<Corner>& GetCorners() const { return corners_; }

private:
    void InvalidateOutputs();
    void MarkOutputsNotValid();
    double OutputValue(std::uint32_t key) const;

    std::uint8_t box_type_ = 1;
    std::uint8_t angle_direction_ = 0;
    SurfaceToolRegion region_{kRegionInput, true};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
    std::vector<Corner> corners_;
};

}  // namespace Quorvane::tools
