#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/LineFeatureLinks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

class ParameterProcess;
class SpecialParameterCallback;
class SafeDrawing;

// Feature Dimension: width, height and distance from a point that another
// tool publishes to a reference point or line, and the middle of two
// points. Width, Length and Height may be judged as absolute values. Reads
// no profile. Used on the thread that runs the job.
class FeatureDimensionTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 29;
    static constexpr std::uint32_t g_point_feature_ref_input_param_index_ = 100;
    static constexpr std::uint32_t g_reference_feature_ref_input_param_index_ = 101;
    enum Output : std::uint32_t {
        Width = 0,
        Length,
        Height,
        Distance,
        PlaneDistance,
        CenterX,
        CenterZ,
        OutputCount
    };
    enum ReferenceKind : std::uint8_t { PointKind = 0, LineKind = 1, NoKind = 2 };
    enum DisplayPoint : std::size_t { A = 0, B, C, F };

    FeatureDimensionTool(const std::string& typeGuid, const std::string& runTimeGuid);
    ~FeatureDimensionTool() override;

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;

    const std::array<primitive::Point2d, 4>& DisplayPoints() const { return points_; }

private:
    void InstallAbsolute(std::uint32_t output);
    void Measure();
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;
    void DrawGeometry(std::uint32_t output, SafeDrawing& pinned, SafeDrawing& plain,
                      const DisplayRange& range) const;

    PointReference point_;
    ReferenceKind reference_kind_ = NoKind;
    PointReference reference_point_;
    LineReference reference_line_;
    std::array<std::weak_ptr<parameter::StringListOneActiveValueParameter>, 2> lists_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    std::array<std::shared_ptr<SpecialParameterCallback>, 3> absolute_{};
    std::array<std::weak_ptr<ParameterProcess>, 3> absolute_process_{};
    std::array<primitive::Point2d, 4> points_{};
};

}  // namespace Quorvane::tools
