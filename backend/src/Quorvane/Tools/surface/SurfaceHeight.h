#pragma once

#include "Quorvane/Tools/PointCloud/CloudHeight.h"
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/surface/SurfaceToolRegion.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface height tool: a box cut into columns and rows of cells; in every
// cell, for up to six height regions, the deviation of a measurement
// square from the mean level of a reference square beside it, judged
// against two thresholds. Its one output is 2 while every cell lies within
// them, 3 otherwise. Used on the thread that runs the job.
class SurfaceHeight : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 54;
    enum Input : std::uint32_t {
        RegionInput = 1,
        ColumnsInput = 2,
        RowsInput = 3,
        HeightPositionInput = 4,
        HeightFeatureInput = 5,
        DataFilteringInput = 6,
        MaxThresholdInput = 7,
        MinThresholdInput = 8
    };
    static constexpr std::int32_t kMostRegions = CloudHeight::kMostRegions;
    using Corners = CloudHeight::Corners;

    SurfaceHeight(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceHeight() override;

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

    const CloudHeight::InputParm& GetInputParm() const { return input_parm_; }
    bool IsHeightOk() const { return height_ok_; }
    const std::vector<Corners>& GetCellOutlines() const { return cell_outlines_; }
    const std::vector<std::vector<std::pair<bool, Corners>>>& GetMeasuredSquares() const {
        return measured_squares_;
    }
    const std::vector<std::vector<double>>& GetCellValues() const { return cell_values_; }

private:
    struct HeightRegion {
        bool enabled = false;
        double topDistance = 5.0;
        double size = 10.0;
        double baseDistance = 10.0;
    };

    void UpdateHeightPositions();
    void CopySquares();
    void SetRegion();
    void DrawGrid(primitive::PrimitiveBatch& batch) const;

    SurfaceToolRegion region_{RegionInput, true};
    std::int32_t region_count_ = 0;
    std::array<HeightRegion, kMostRegions> height_regions_{};
    std::int32_t columns_ = 8;
    std::int32_t rows_ = 10;
    bool data_filtering_used_ = false;
    double high_percentile_ = 95.0;
    double low_percentile_ = 5.0;
    double default_size_ = 2.0;
    double default_top_distance_ = 1.0;
    double default_base_distance_ = 3.0;
    double max_threshold_ = 1.0;
    double min_threshold_ = 0.0;
    std::int32_t height_feature_ = 0;
    CloudHeight::InputParm input_parm_;
    std::shared_ptr<parameter::DoubleValueParameter> output_;
    bool output_active_ = false;
    bool output_pinned_ = false;
    std::string output_guid_;
    bool height_ok_ = false;
    std::vector<Corners> cell_outlines_;
    std::vector<std::vector<std::pair<bool, Corners>>> measured_squares_;
    std::vector<std::vector<Corners>> reference_squares_;
    std::vector<std::vector<double>> cell_values_;
};

}  // namespace Quorvane::tools
