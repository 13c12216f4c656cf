#pragma once

#include "Quorvane/Tools/PointCloud/CloudVolume.h"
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

// Surface volume tool: the volume between the cloud and height 0, the area
// its valid cells cover and the thickness at a chosen location, in a box
// region or over the whole cloud, in millimetres or centimetres; with
// "IsUseEdge" half the cells of the part's outline are added. Used on the
// thread that runs the job.
class SurfaceVolume : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 40;
    enum Input : std::uint32_t { RegionInput = 1, UnitInput = 2, UseEdgeInput = 3 };
    enum Output : std::uint32_t { VolumeOutput = 0, AreaOutput = 1, ThickOutput = 2 };
    static constexpr std::uint32_t kOutputCount = 3;

    SurfaceVolume(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceVolume() override;

    // A stored tree without the region's seven values is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostConfluenceProcess() override;

    const CloudVolume::InputParm& GetInputParm() const { return volume_input_; }
    // Thickness in millimetres and its x, y; NaN without a valid Thick.
    const std::array<double, 3>& GetDrawnLocation() const { return drawn_; }

    // Boundary points of the cells inside the region (or the whole cloud)
    // whose height lies in the band (lower, upper]: the outline count the
    // correction adds half of.
    static std::int32_t OutlinePoints(const scan::ScanPointCloudMesh& mesh, bool useRegion,
                                      const scan::RegionInform::Rectangle& region, double lower,
                                      double upper);

private:
    void SetRegion();
    void Invalidate(std::uint32_t from);
    void MarkOutputsNotValid();
    void Draw(primitive::PrimitiveBatch& batch, bool pinned) const;

    std::uint8_t location_type_ = CloudVolume::kMaxZ;
    SurfaceToolRegion region_{RegionInput, true};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
    std::array<bool, kOutputCount> output_active_{};
    std::array<bool, kOutputCount> output_pinned_{};
    std::array<std::string, kOutputCount> output_guids_{};
    std::array<double, 3> drawn_{};
    CloudVolume::InputParm volume_input_;
    std::int32_t unit_type_ = 1;
    bool use_edge_ = false;
    double band_lower_ = 0.0;
    double band_upper_ = 0.0;
};

}  // namespace Quorvane::tools
