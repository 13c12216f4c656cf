#pragma once

#include "Quorvane/Tools/PointCloud/CloudDimension.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

class ParameterProcess;
class SpecialParameterCallback;

// Surface dimension tool: one position found in each of two regions (an
// extreme in X, Y or Z, the average, median or centroid) and the signed
// differences, distances and centre between them; "Width", "Length" and
// "Height" can be judged by their magnitude. Used on the thread that runs
// the job.
class SurfaceDimension : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 36;
    static constexpr std::uint32_t kFeature1Input = 1;
    static constexpr std::uint32_t kRegion1Input = 2;
    static constexpr std::uint32_t kFeature2Input = 3;
    static constexpr std::uint32_t kRegion2Input = 4;
    enum Output : std::uint32_t {
        Width = 0,
        Length,
        Height,
        Distance,
        PlaneDistance,
        CenterX,
        CenterY,
        CenterZ,
        OutputCount
    };
    // ΔX, ΔY, ΔZ, distance, plane distance, centre X, Y, Z, X1, Y1, Z1, X2, Y2, Z2.
    using Result = std::array<double, 14>;

    SurfaceDimension(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceDimension() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostConfluenceProcess() override;

    const CloudDimension::InputParm& GetInputParm() const { return input_; }
    const Result& GetLastResult() const { return last_result_; }

private:
    struct Region {
        std::uint32_t input = 0;  // also its box's index
        bool enabled = false;
        // Switched on but without the box its group should give.
        bool missing = false;
        CubeDraggerLogic::Area rectangle{};
    };
    void CacheRegion(Region& region, scan::RegionInform& target, bool& used);
    // The region's box as it stands now (anchoring and edits).
    void RefreshRegion(Region& region, scan::RegionInform& target) const;
    void Invalidate(bool positionsToo);
    void DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const;

    std::uint8_t feature1_kind_ = CloudPosition::kMaxZ;
    std::uint8_t feature2_kind_ = CloudPosition::kMaxZ;
    Region region1_{kRegion1Input};
    Region region2_{kRegion2Input};
    CloudDimension::InputParm input_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    std::array<bool, OutputCount> output_active_{};
    std::array<bool, OutputCount> output_pin_{};
    std::array<std::string, OutputCount> output_guids_{};
    // The "Absolute" steps of Width, Length and Height and the processes
    // they went into.
    std::array<std::shared_ptr<SpecialParameterCallback>, 3> absolute_{};
    std::array<std::weak_ptr<ParameterProcess>, 3> absolute_process_{};
    Result last_result_{};
};

}  // namespace Quorvane::tools
