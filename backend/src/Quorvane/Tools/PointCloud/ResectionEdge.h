#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Quorvane::tools {

// Resection Edge: cuts the inside of a part out of the first input cloud.
// Four edge lines (1 low Y, 2 low X, 3 high Y, 4 high X) bound a
// quadrilateral that "Side Length" (along Y) and "Side width" (along X)
// shrink; the cells inside are copied into the tool's own cloud, every
// other cell is empty. The cloud is announced for display each run and,
// with "Resection Cloud" on, offered to the other 3-D tools as a stream.
// Used on the thread that runs the job; consumers read the cloud on that
// thread after this tool's run.
class ResectionEdge : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 82;
    static constexpr std::uint32_t kLineCount = 4;
    enum Input : std::uint32_t { SideLengthInput = 5, SideWidthInput = 6, PublishInput = 7 };
    static constexpr std::uint64_t kStreamTag = 0x10000;

    using Corners = std::array<std::array<double, 2>, 4>;

    ResectionEdge(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    void UpdateToolsConfluence() override;
    void ClearRealTimeResource() override;

    // The shrunk quadrilateral A, B, C, D of four edge lines; none when an
    // edge is missing, consecutive edges are not within 10 degrees of
    // perpendicular or a corner is not finite.
    static std::optional<Corners> CornersOf(const std::array<XYLine, kLineCount>& lines, double sideLength,
                                            double sideWidth);
    // Makes target the source's grid with every cell empty, then copies the
    // cells of the source inside the corners (when given).
    static void Cut(const scan::ScanPointCloudMesh& source, const std::optional<Corners>& corners,
                    scan::ScanPointCloudMesh& target);

    std::shared_ptr<scan::ScanPointCloudMesh> GetPublishedCloud() const { return published_; }

private:
    std::array<BoundLine, kLineCount> lines_{};
    float side_length_ = 0.0F;
    float side_width_ = 0.0F;
    bool publish_ = false;
    std::shared_ptr<scan::ScanPointCloudMesh> published_;
    std::shared_ptr<std::string> packed_;
    std::shared_ptr<scan::ScanPointCloudMesh> working_;
};

}  // namespace Quorvane::tools
