#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/surface/SurfaceToolRegion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface Cylinder tool: the radius of a cylindrical surface inside its box
// region, measured across the axis that small local planes give. Used on
// the thread that runs the job.
class SurfaceCylinder : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 57;
    static constexpr std::uint32_t kSampleXInput = 2;
    static constexpr std::uint32_t kSampleYInput = 3;
    static constexpr std::uint32_t kWindowSizeInput = 4;
    // Sample X, Sample Y, Window Size (cells), as the axis search takes them.
    using Sampling = std::tuple<int, int, int>;

    SurfaceCylinder(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceCylinder() override;

    // A stored tree without the region's seven values or the three counts
    // is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostConfluenceProcess() override;

    const SurfaceToolRegion& GetRegion() const { return region_; }
    const Sampling& GetSampling() const { return sampling_; }

private:
    // The radius of this run, NaN when there is none.
    double Measure(const scan::ScanPointCloudMesh& cloud) const;

    SurfaceToolRegion region_{1, true};
    Sampling sampling_{3, 3, 3};
    std::shared_ptr<parameter::DoubleValueParameter> radius_;
};

}  // namespace Quorvane::tools
