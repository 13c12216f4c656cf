#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"
#include "Quorvane/Tools/surface/StreamCloudOffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::tools {

// Surface Circle Region: cuts a disc or a ring around a typed centre or a
// 3-D point of an earlier tool out of the cloud and offers it to later
// tools as "OutPut Cloud". Measures nothing. Used on the thread that runs
// the job.
class SurfaceCircleRegion : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 92;
    enum Input : std::uint32_t {
        PointTypeInput = 1,
        PointInput,
        XInput,
        YInput,
        RadiusInput,
        InnerRadiusInput,
        OutputCloudInput
    };
    enum PointType : std::uint8_t { Custom = 0, FeaturePoint = 1 };
    static constexpr std::uint64_t kOutputCloudTag = 0x10000;

    SurfaceCircleRegion(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceCircleRegion() override;

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void UpdateToolsConfluence() override;
    void ClearRealTimeResource() override;
    void PreToolDestory() override;

    // The cells of the source within [inner, outer] of (a, b) on a grid
    // over the circle's bounding box (the rest empty, intensity 0); a
    // window off the grid has no cells.
    static std::shared_ptr<scan::ScanPointCloudMesh> Cut(const scan::ScanPointCloudMesh& source, double a,
                                                         double b, double outer, double inner);

    std::uint8_t GetPointType() const { return point_type_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetCircleCloud() const { return circle_cloud_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetStreamCloud() const { return offer_.Cloud(); }
    std::shared_ptr<std::string> GetStreamText() const { return offer_.Packed(); }

private:
    void BindPoint(Feature* feature);
    // The centre of this run, or none (a referenced point without a result).
    std::optional<std::array<double, 2>> Centre();

    std::uint8_t point_type_ = FeaturePoint;
    BoundPoint3D point_;
    std::string point_owner_;
    float custom_x_ = 0.0F;
    float custom_y_ = 0.0F;
    float outer_radius_ = 10.0F;
    float inner_radius_ = 0.0F;
    bool output_cloud_ = false;
    std::shared_ptr<scan::ScanPointCloudMesh> circle_cloud_;
    StreamCloudOffer offer_;
};

}  // namespace Quorvane::tools
