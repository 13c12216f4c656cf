#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"
#include "Quorvane/Tools/PointCloud/XYLine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane::tools {

// Surface photovoltaic panel tool: up to three points of a panel (3-D point
// features) judged against four edge lines (line features) by their XY
// distances, each flagged for removal or not, and reported in a turned and
// shifted XY frame with the counts and a "Direction". It reads nothing of
// the cloud. Used on the thread that runs the job.
class SurfacePhotovoltaicPanel : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 74;
    static constexpr std::uint32_t kPointCount = 3;
    static constexpr std::uint32_t kLineCount = 4;
    enum Input : std::uint32_t {
        FirstPointInput = 1,  // 1 .. 3
        FirstLineInput = 4,   // 4 .. 7
        LeftXInput = 8,
        LeftCornerXInput = 9,
        LeftCornerYInput = 10,
        RightCornerXInput = 11,
        RightCornerYInput = 12,
        RotationAngleInput = 13,
        TranslationXInput = 14,
        TranslationYInput = 15
    };
    enum Output : std::uint32_t {
        DirectionOutput = 0,
        FirstPointOutput = 1,  // x, y, remove of point n at 1 + 3 n .. 3 + 3 n
        NumberOutput = 10,
        RemoveNumberOutput = 11,
        RemaindNumberOutput = 12
    };
    static constexpr std::uint32_t kOutputCount = 13;

    struct Bands {
        float leftX = 0.0F;
        float leftCornerX = 0.0F;
        float leftCornerY = 0.0F;
        float rightCornerX = 0.0F;
        float rightCornerY = 0.0F;
        float rotationAngle = 0.0F;
        float translationX = 0.0F;
        float translationY = 0.0F;
    };
    // The points in their order, each x and y in the output frame and 1 when
    // it is to be removed.
    struct Judgement {
        double direction = 0.0;
        std::vector<std::array<double, 3>> points;
        std::int32_t removed = 0;
    };

    SurfacePhotovoltaicPanel(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfacePhotovoltaicPanel() override;

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using FeaturePointCloudTool::Vek;

    // The judgement of the usable points (x, y, in the order 1, 2, 3).
    static Judgement Judge(const std::vector<std::array<double, 2>>& points,
                           const std::array<XYLine, kLineCount>& lines, const Bands& bands);
    const Bands& GetBands() const { return bands_; }

private:
    std::array<BoundPoint3D, kPointCount> points_{};
    std::array<BoundLine, kLineCount> lines_{};
    Bands bands_;
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, kOutputCount> outputs_{};
};

}  // namespace Quorvane::tools
