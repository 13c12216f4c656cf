#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/surface/SurfaceToolRegion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface Cone tool: a cone fitted to the cloud inside its box region (or
// to the whole cloud) gives its apex and full opening angle; the apex is
// marked. Used on the thread that runs the job.
class SurfaceCone : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 58;
    static constexpr std::uint32_t kOutputCount = 4;
    enum Output : std::uint32_t { X = 0, Y, Z, Angle };

    SurfaceCone(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceCone() override;

    // A stored tree without the region's seven values is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostConfluenceProcess() override;

    const SurfaceToolRegion& GetRegion() const { return region_; }

private:
    void Invalidate();
    void MarkOutputsNotValid();

    SurfaceToolRegion region_{1, true};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
};

}  // namespace Quorvane::tools
