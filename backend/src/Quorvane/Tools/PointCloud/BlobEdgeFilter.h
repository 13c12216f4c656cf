#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Blob Edge Filter: keeps the blob points of the run-time point list that
// lie farther than "Side Length" (in XY) from each of four edge lines, and
// reports the first three as x, y and the cloud's height there, as outputs
// and as three 3-D point features. Used on the thread that runs the job.
class BlobEdgeFilter : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 77;
    static constexpr std::uint32_t kLineCount = 4;
    static constexpr std::uint32_t kPointCount = 3;
    static constexpr std::uint32_t kSideLengthInput = 5;

    BlobEdgeFilter(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;

private:
    std::array<BoundLine, kLineCount> lines_{};
    float side_length_ = 0.0F;
    // [point][x, y, z]
    std::array<std::array<std::shared_ptr<parameter::DoubleValueParameter>, 3>, kPointCount> outputs_{};
    std::array<std::vector<DoubleValueHandle>, kPointCount> features_{};
};

}  // namespace Quorvane::tools
