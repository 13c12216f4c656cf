#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
#include "Quorvane/Tools/surface/StreamCloudOffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// Surface pointcloud cut tool: the cloud of its data source with every
// point inside one of up to ten boxes (area and height band) made empty,
// offered to later tools as "PointCloud Cut". Measures nothing. Used on
// the thread that runs the job.
class CloudCut : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 50;
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kCutCloudInput = 2;
    static constexpr std::uint64_t kCutCloudTag = 0x10000;
    static constexpr std::int32_t kMaxRegions = 10;
    using Box = CubeDraggerLogic::Box;
    // x, y, z, width, length, height.
    using CutBox = std::tuple<double, double, double, double, double, double>;
    using CutList = std::pair<bool, std::vector<CutBox>>;

    CloudCut(const std::string& typeGuid, const std::string& runTimeGuid);
    ~CloudCut() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    void UpdateToolsConfluence() override;
    void ClearRealTimeResource() override;
    void PreToolDestory() override;

    bool IsCutEnabled() const { return cut_enabled_; }
    bool IsPublishing() const { return publish_cloud_; }
    std::int32_t GetRegionNumber() const { return region_number_; }
    const CutList& GetCutList() const { return cut_list_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetCutCloud() const { return cut_cloud_; }
    std::shared_ptr<scan::ScanPointCloudMesh> GetStreamCloud() const { return offer_.Cloud(); }
    std::shared_ptr<std::string> GetStreamText() const { return offer_.Packed(); }

private:
    void ReadDefaultRegion();
    void BindRegion(std::uint32_t index, bool create);
    void RefreshCutList();

    bool cut_enabled_ = false;
    std::int32_t region_number_ = 0;
    std::array<Box, kMaxRegions> regions_{};
    bool publish_cloud_ = false;
    CutList cut_list_{false, {}};
    std::shared_ptr<scan::ScanPointCloudMesh> cut_cloud_;
    StreamCloudOffer offer_;
};

}  // namespace Quorvane::tools
