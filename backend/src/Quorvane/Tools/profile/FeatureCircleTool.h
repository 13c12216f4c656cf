#pragma once

#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Feature Circle: compares two 3-D circles that other tools publish: the
// smaller and the larger side gap between them along the line through
// their centres, and the offsets of the centres. Reads no cloud. Used on
// the thread that runs the job.
class FeatureCircleTool : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 32;
    static constexpr std::uint32_t g_circle_feature_ref_input_param_index1_ = 100;
    static constexpr std::uint32_t g_circle_feature_ref_input_param_index2_ = 101;
    enum Output : std::uint32_t {
        MinDistance = 0,
        MaxDistance,
        DiffX,
        DiffY,
        DiffCenter,
        DiffZ,
        OutputCount
    };
    using Point = std::array<float, 2>;
    // Centre x, centre y, radius, centre z.
    struct Circle {
        double x = 0.0;
        double y = 0.0;
        double r = 0.0;
        double z = 0.0;
    };
    struct Gaps {
        float min_distance = 0.0F;
        float max_distance = 0.0F;
        std::array<Point, 2> min_pair{};
        std::array<Point, 2> max_pair{};
    };

    FeatureCircleTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;

    // The side gaps of two circles along the line through their centres.
    static Gaps SideGaps(const Circle& first, const Circle& second);

    const Gaps& LastGaps() const { return gaps_; }
    const std::array<Point, 2>& Centres() const { return centres_; }

private:
    struct CircleReference {
        std::array<DoubleValueHandle, 4> values;  // x, y, r, z
        bool IsBound() const;
    };
    // The circle, when all four values are finite and measured and the radius is not negative.
    static bool ReadCircle(const CircleReference& reference, Circle& circle);
    void DrawGap(primitive::PrimitiveBatch& batch, std::uint32_t output) const;

    std::array<CircleReference, 2> circles_{};
    std::array<std::weak_ptr<parameter::StringListOneActiveValueParameter>, 2> lists_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    Gaps gaps_;
    std::array<Point, 2> centres_{};
    std::array<double, 2> radii_{};
};

}  // namespace Quorvane::tools
