#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"
#include "Quorvane/Tools/PointCloud/PlaneGeometry.h"
#include "Quorvane/Tools/PointCloud/PointSetMeasure.h"
#include "Quorvane/Tools/framework/ValueHandle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Point Set To Plane: for each of up to 200 box regions, takes the point
// that other tools published (the run-time point list) nearest the
// region's centre, averages the cloud heights in a square around it and
// reports how far the surface stands from a plane: a referenced plane
// feature, or a plane fitted around each point when none is referenced.
// Used on the thread that runs the job.
class PointSetToPlane : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 66;
    static constexpr std::uint32_t kMaxPoints = 200;
    // The fit region of point j is cube dragger j + kFitDraggerBase.
    static constexpr std::uint32_t kFitDraggerBase = 200;
    static constexpr std::uint32_t kPlaneReference = 1;
    enum Input : std::uint32_t {
        PointSizeInput = 1,
        FilterNumberInput = 2,
        PlaneInput = 3,
        PointCountInput = 4,
        RegionInput = 5,
        FitRegionInput = 6
    };
    // x, y, z, width, length, height, z angle.
    using Record = std::array<double, 7>;
    using MeasuredPoint = std::array<float, 3>;

    PointSetToPlane(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

    std::uint32_t GetPointCount() const { return point_count_; }
    const Record& GetRegionRecord(std::uint32_t point) const { return regions_.at(point); }
    const Record& GetFitRecord(std::uint32_t point) const { return fits_.at(point); }
    bool IsPlaneBound() const;
    const std::vector<MeasuredPoint>& GetMeasuredPoints() const { return measured_; }

private:
    struct Settings {
        float point_size = 2.0F;
        std::int32_t filter = 5;
        double z_from = 0.0;
        double z_to = 0.0;
    };
    struct ReferencePlane {
        PlaneGeometry::Vector normal{0.0, 0.0, 1.0};
        double distance = 0.0;
    };
    // What one region measured: max distance, average, greatest height.
    struct RegionResult {
        double max_distance = 0.0;
        double average = 0.0;
        double greatest_height = 0.0;
    };

    void BindPlane(Feature* feature);
    void UpdateRegionChildren(std::uint32_t input, const std::string& prefix, std::uint32_t draggerBase,
                              const std::array<Record, kMaxPoints>& records,
                              const std::array<float, kMaxPoints>& sizes);
    void CacheRegions(std::uint32_t input, std::uint32_t draggerBase, std::array<Record, kMaxPoints>& records,
                      std::array<float, kMaxPoints>& sizes);
    void RemoveDraggersFrom(std::uint32_t first, std::uint32_t draggerBase);
    void CacheOutputs();
    void RefreshRegions();
    // State 1 on every output, the values left as they were.
    void MarkAllNotValid();
    void WritePoint(std::uint32_t point, const RegionResult& result, double radius);
    bool MeasureReferenced(const scan::ScanPointCloudMesh& mesh, const PointSetMeasure::Point& point,
                           const Settings& settings, const ReferencePlane& plane, RegionResult& result) const;
    bool MeasureLocalFit(const scan::ScanPointCloudMesh& mesh, const PointSetMeasure::Point& point,
                         std::uint32_t index, const Settings& settings, RegionResult& result) const;

    std::array<Record, kMaxPoints> regions_{};
    std::array<float, kMaxPoints> region_sizes_{};
    std::array<Record, kMaxPoints> fits_{};
    std::array<float, kMaxPoints> fit_sizes_{};
    bool fit_regions_on_ = false;
    float point_size_ = 2.0F;
    std::int32_t filter_number_ = 5;
    std::uint32_t point_count_ = 1;
    std::array<DoubleValueHandle, 3> plane_{};  // x angle, y angle, distance
    std::array<float, 3> plane_copy_{};
    std::vector<std::shared_ptr<parameter::DoubleValueParameter>> outputs_;
    std::vector<std::string> output_guids_;
    std::vector<MeasuredPoint> measured_;
};

}  // namespace Quorvane::tools
