#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CloudCircleEdge.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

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

// Surface Circle Edge tool: a ring of calipers on the circle inscribed in
// its region finds the edge points of a bore or boss; a circle fitted to
// them (least squares, minimum circumscribed or minimum zone) gives centre,
// radius, roundness and the extreme residuals, published as a 3-D circle
// and a 3-D point. Mask boxes drop points; a plane of an earlier tool
// levels the points first. Used on the thread that runs the job.
class SurfaceCircleEdge : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 39;
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kCaliperCountInput = 2;
    static constexpr std::uint32_t kCaliperLengthInput = 3;
    static constexpr std::uint32_t kCaliperWidthInput = 4;
    static constexpr std::uint32_t kEdgeSourceInput = 5;
    static constexpr std::uint32_t kStepDirectionInput = 6;
    static constexpr std::uint32_t kSearchDirectionInput = 7;
    static constexpr std::uint32_t kSelectionInput = 8;
    static constexpr std::uint32_t kOutlierInput = 9;
    static constexpr std::uint32_t kAdvancedInput = 10;
    static constexpr std::uint32_t kMeasureTypeInput = 11;
    // Children of "Show Advanced Parameters".
    static constexpr std::uint32_t kRelativeChild = 5;
    static constexpr std::uint32_t kNullFillChild = 9;
    static constexpr std::uint32_t kMaskChild = 10;
    static constexpr std::uint32_t kFitChild = 11;
    static constexpr std::uint32_t kPlaneChild = 12;
    static constexpr std::uint32_t kRingDragger = 1;
    static constexpr std::uint32_t kMostMasks = 4;
    static constexpr std::uint32_t kOutputCount = 6;
    enum Output : std::uint32_t { X = 0, Y, Radius, Roundness, MinError, MaxError };
    enum FitKey : std::uint8_t { FitLsc = 0, FitMic = 1, FitMzc = 2, FitMcc = 3 };

    SurfaceCircleEdge(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceCircleEdge() override;

    // A stored tree without the region's seven values or one of the lists
    // is refused with a log line.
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

    const CloudEdge::MyStruct& GetEdgeRecord() const { return edge_record_; }
    const CloudCircleEdge::CaliperPar& GetCaliperRecord() const { return caliper_record_; }
    const CloudEdge::Points& GetEdgePoints() const { return edge_points_; }
    const std::vector<CloudCircleEdge::Rectangle>& GetCaliperBoxes() const { return caliper_boxes_; }
    const std::vector<bool>& GetOutlierFlags() const { return outlier_flags_; }
    std::uint32_t GetMaskRegionCount() const { return mask_count_; }

private:
    void CacheAdvanced(const parameter::GroupParameter& advanced);
    void CacheMasks(const parameter::GroupParameter& masks);
    void UpdateAdvanced(parameter::GroupParameter& advanced);
    void UpdateMasks(parameter::GroupParameter& masks);
    void UpdateFitType(parameter::GroupParameter& fit);
    void FillRecords();
    // The boxes from their anchored regions, into the lists the search reads.
    void RefreshRegions();
    // False when the chosen plane can give no tilt this run (its tool is
    // gone); an unchosen or unmarked plane leaves the cloud's own plane.
    bool ReadPlaneTilt();
    void BindPlane(Feature* feature);
    void InvalidateOutputs();
    void AddLabels(primitive::PrimitiveBatch& batch, bool pinned) const;
    double OutputValueOf(std::uint32_t key) const;

    CubeDraggerLogic::Area ring_region_{};
    std::array<CubeDraggerLogic::Area, kMostMasks> mask_regions_{};
    std::uint32_t mask_count_ = 0;
    std::uint8_t mask_num_ = 0;
    std::int32_t caliper_count_ = 6;
    float caliper_length_ = 6.0F;
    float caliper_width_ = 3.0F;
    std::uint8_t edge_source_ = 0;
    std::uint8_t step_direction_ = 0;
    std::uint8_t search_direction_ = 0;
    std::uint8_t selection_ = 0;
    float outlier_fraction_ = 0.0F;
    bool show_advanced_ = false;
    std::int32_t angle_start_ = 0;
    std::int32_t angle_span_ = 360;
    float path_spacing_ = 0.0F;
    float path_width_ = 0.0F;
    float absolute_threshold_ = 0.0F;
    bool relative_on_ = false;
    float relative_threshold_ = 50.0F;
    float step_smoothing_ = 0.0F;
    float step_width_ = 0.0F;
    float max_gap_ = 0.0F;
    bool null_fill_on_ = false;
    float null_fill_value_ = 0.0F;
    std::uint8_t fit_type_ = FitLsc;
    std::uint8_t zone_circle_ = 0;
    std::uint8_t measure_type_ = 1;

    CloudEdge::MyStruct edge_record_;
    CloudCircleEdge::CaliperPar caliper_record_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
    std::vector<DoubleValueHandle> circle_feature_;
    std::vector<DoubleValueHandle> point_feature_;
    BoundPlane plane_;
    // The plane's tool, when the job knew it at binding.
    std::string plane_owner_;
    // The levelled frame of the last run's plane: its rotation angles.
    bool levelled_ = false;
    double level_x_ = 0.0;
    double level_y_ = 0.0;

    CloudEdge::Points edge_points_;
    std::vector<CloudCircleEdge::Rectangle> caliper_boxes_;
    std::vector<bool> outlier_flags_;
    bool found_ = false;
    // The height the last fit left (NaN when it gave none).
    double centre_height_ = 0.0;
    // The centre of the last circle found; the origin before any.
    std::array<double, 2> last_centre_{0.0, 0.0};
};

}  // namespace Quorvane::tools
