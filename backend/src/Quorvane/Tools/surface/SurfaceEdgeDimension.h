#pragma once

#include "Quorvane/Tools/PointCloud/CloudEdge.h"
#include "Quorvane/Tools/PointCloud/CloudEdgeDimension.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface Edge Dimension tool: parallel paths across its region split into
// runs of valid cells (parts) and the gaps between them; N part heights and
// the N - 1 gap widths between them, each averaged over the paths, with one
// line per measured gap. Used on the thread that runs the job.
class SurfaceEdgeDimension : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 53;
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kPathWidthInput = 2;
    static constexpr std::uint32_t kMaxGapInput = 3;
    static constexpr std::uint32_t kHeightInput = 4;
    static constexpr std::uint32_t kWidthInput = 5;
    static constexpr std::uint32_t kNumberInput = 6;
    static constexpr std::uint32_t kRegionDragger = 1;
    // More parts than this are taken as this many: each makes two outputs.
    static constexpr std::int32_t kMostParts = 100;

    SurfaceEdgeDimension(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceEdgeDimension() override;

    // A stored tree without the region's seven values is refused with a
    // log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void PostConfluenceProcess() override;

    std::int32_t GetPartCount() const { return part_count_; }
    const CloudEdgeDimension::parm& GetEdgeParm() const { return edge_parm_; }
    const std::vector<CloudEdge::Points>& GetEdgePoints() const { return edge_points_; }
    const std::vector<std::vector<double>>& GetPathWidths() const { return path_widths_; }

private:
    void RebuildOutputs();
    // State 1 on every output, the values left as they were.
    void MarkOutputsNotValid();

    CubeDraggerLogic::Area region_box_{};
    float path_width_ = 0.5F;
    float max_gap_ = 1.0F;
    float edge_height_ = 4.0F;
    float nominal_width_ = 2.0F;
    std::int32_t part_count_ = 3;
    CloudEdgeDimension::parm edge_parm_;
    std::vector<std::shared_ptr<parameter::DoubleValueParameter>> outputs_;
    std::vector<CloudEdge::Points> edge_points_;
    std::vector<std::vector<double>> path_widths_;
};

}  // namespace Quorvane::tools
