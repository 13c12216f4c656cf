#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/SphereFit.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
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

// Surface sphere tool: a sphere fitted to the cloud's valid points (inside
// its box region when that is on) gives centre, radius and the points'
// root-mean-square radial deviation, published as a 3-D point ("Center")
// and a 3-D circle ("Sphere"). Used on the thread that runs the job.
class SurfaceSphere : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 46;
    static constexpr std::uint32_t kOutputCount = 5;
    enum Output : std::uint32_t { CenterX = 0, CenterY, CenterZ, Radius, Deviation };
    enum FeatureIndex : std::uint32_t { CenterFeature = 0, SphereFeature = 1 };

    SurfaceSphere(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceSphere() override;

    // A stored tree without the region's six values is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    // Features follow the outputs once their decisions are made.
    void PostVek() override;
    void PostConfluenceProcess() override;

    const SurfaceToolRegion& GetRegion() const { return region_; }
    const SphereFit::InputParm& GetFitInput() const { return fit_input_; }

private:
    void FillFitInput();
    void Invalidate();
    void MarkOutputsNotValid();
    void AddOutputShapes(primitive::PrimitiveBatch& batch, bool pinned) const;
    std::string FeatureGuid(std::uint32_t index) const;

    SurfaceToolRegion region_{1, false};
    SphereFit::InputParm fit_input_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
    // Centre x, y, z, radius and deviation of the last run, for drawing.
    std::array<double, kOutputCount> drawn_{};
    std::vector<DoubleValueHandle> center_feature_;
    std::vector<DoubleValueHandle> sphere_feature_;
};

}  // namespace Quorvane::tools
