#pragma once

#include "Quorvane/Tools/PointCloud/CloudCurvature.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/scan/RegionInform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
class GroupParameter;
}  // namespace Quorvane::parameter

namespace Quorvane::tools {

// Surface Curvature tool: fits a polynomial surface of order 0 to 8 to the
// frame's cloud (optionally inside up to eight box regions, with outlier
// rejection), shows the fitted surface and, when asked, publishes the
// residual cloud to later tools. Its outputs are the fit's times in ms.
// Used on the thread that runs the job.
class SurfaceCurvature : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 41;
    static constexpr std::uint32_t kOrderInput = 1;
    static constexpr std::uint32_t kAdvancedInput = 2;
    static constexpr std::uint32_t kShowDiffInput = 3;
    static constexpr std::int32_t kMaxRegions = 8;
    static constexpr std::uint64_t kShowDiffTag = 0x10000;

    SurfaceCurvature(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceCurvature() override;

    // A stored tree whose region groups lack a value, or whose fixed inputs
    // are missing, is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void UpdateToolsConfluence() override;
    void PostConfluenceProcess() override { CommonPointCloudTool::PostConfluenceProcess(); }
    void ClearRealTimeResource() override;
    void PreToolDestory() override;

    const CloudCurvature& GetCurvature() const { return curvature_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetSharedCloud() const { return shared_cloud_; }
    bool IsLastFitOk() const { return last_fit_ok_; }
    const std::vector<scan::RegionInform::Rectangle>& GetRegionRectangles() const { return rectangles_; }

private:
    void ReadDefaultRegions();
    void UpdateExcludeFeatures(parameter::GroupParameter& exclude);
    void UpdateRegionSetting(parameter::GroupParameter& setting);
    std::shared_ptr<parameter::GroupParameter> MakeRegionGroup(std::int32_t region);
    void RegisterRegion(std::int32_t region, const parameter::GroupParameter& group);
    void CacheAdvanced(const parameter::GroupParameter& advanced);
    void WriteTimes(double whole, double accumulate, double solve, bool valid);
    void PublishResidual();

    CloudCurvature curvature_;
    std::vector<scan::RegionInform::Rectangle> rectangles_;
    std::int32_t negative_area_ = 5;
    std::int32_t positive_area_ = 5;
    std::int32_t sample_spacing_ = 1;
    std::int32_t iterative_steps_ = 0;
    std::int32_t region_num_ = 0;
    std::int32_t polynomial_order_ = 0;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, 3> outputs_{};
    bool last_fit_ok_ = true;
    bool show_diff_ = false;
    std::int32_t exclude_method_ = 0;
    std::int32_t previous_exclude_method_ = 0;
    std::int32_t max_iterator_num_ = 1;
    double negative_distance_ = 0.5;
    double positive_distance_ = 0.5;
    std::int32_t use_negative_or_positive_ = 0;
    std::shared_ptr<scan::ScanPointCloudMesh> shared_cloud_;
    std::shared_ptr<std::string> shared_text_;
};

}  // namespace Quorvane::tools
