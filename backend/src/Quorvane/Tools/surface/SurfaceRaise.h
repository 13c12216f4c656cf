#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/surface/StreamCloudOffer.h"
#include "Quorvane/Tools/surface/SurfaceRaiseFilter.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Surface Raise Filter: keeps only the parts of the cloud that stand above
// (or sink below) their surroundings by a height in a range, and offers
// the result to later tools as "Raise Cloud". Measures nothing. Used on the
// thread that runs the job.
class SurfaceRaise : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 70;
    enum Input : std::uint32_t {
        HeightMinInput = 1,
        HeightMaxInput,
        GapInput,
        NullEdgesInput,
        SpaceWidthInput,
        RaiseCloudInput,
        DirectionInput
    };
    static constexpr std::uint64_t kRaiseCloudTag = 0x10000;

    SurfaceRaise(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceRaise() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void UpdateToolsConfluence() override;
    void ClearRealTimeResource() override;
    void PreToolDestory() override;

    const SurfaceRaiseFilter::Settings& GetSettings() const { return settings_; }
    bool IsPublishing() const { return raise_cloud_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetRaisedCloud() const { return raised_cloud_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetStreamCloud() const { return offer_.Cloud(); }
    std::shared_ptr<std::string> GetStreamText() const { return offer_.Packed(); }

private:
    SurfaceRaiseFilter::Settings settings_;
    bool raise_cloud_ = false;
    std::shared_ptr<scan::ScanPointCloudMesh> raised_cloud_;
    StreamCloudOffer offer_;
};

}  // namespace Quorvane::tools
