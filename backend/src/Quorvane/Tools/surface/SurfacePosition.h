#pragma once

#include "Quorvane/Tools/PointCloud/CloudPosition.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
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

// Surface position tool: one characteristic point of the cloud in a box
// region (or of the whole cloud): the extreme in x, y or z, the mean, the
// median or the |z|-weighted centroid, as the outputs "X", "Y", "Z" and
// the 3-D point feature "Point". Used on the thread that runs the job.
class SurfacePosition : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 35;
    enum Input : std::uint32_t { FeatureInput = 1, RegionInput = 2 };
    static constexpr std::uint32_t kOutputCount = 3;

    SurfacePosition(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfacePosition() override;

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
    // The feature follows the outputs once their decisions are made.
    void PostVek() override;
    void PostConfluenceProcess() override;

    const CloudPosition::InputParm& GetInputParm() const { return input_parm_; }
    const std::array<double, 3>& GetLastPosition() const { return last_position_; }

private:
    void SetRegion();
    void Draw(primitive::PrimitiveBatch& batch, bool pinned) const;
    // Whether output feature 0 is active now.
    bool FeatureActive() const;

    std::uint8_t position_type_ = CloudPosition::kMaxZ;
    SurfaceToolRegion region_{RegionInput, true};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
    std::array<bool, kOutputCount> output_active_{};
    std::array<bool, kOutputCount> output_pinned_{};
    std::array<std::string, kOutputCount> output_guids_{};
    std::array<double, 3> last_position_{};
    CloudPosition::InputParm input_parm_;
    std::vector<DoubleValueHandle> feature_values_;
    std::string feature_guid_;
    // What this frame's run leaves the feature: nothing (no cloud), its
    // numbers marked not valid (failed anchoring), or the outputs.
    enum class FeatureUpdate { Keep, NotValid, Outputs };
    FeatureUpdate feature_update_ = FeatureUpdate::Keep;
};

}  // namespace Quorvane::tools
