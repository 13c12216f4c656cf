#pragma once

#include "Quorvane/Tools/PointCloud/BoundFeatureValues.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"
#include "Quorvane/Tools/PointCloud/FeaturePointCloudTool.h"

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

// Surface Section Intersec tool: heights sampled along a vertical section
// through a 3-D point of an earlier tool; a line fitted (perpendicular least
// squares) to the samples in one region is met with the X axis, the Z axis
// or a second line fitted in another region: the meeting point's section
// coordinate, height and the angle. Used on the thread that runs the job.
class SurfaceSectionIntersec : public FeaturePointCloudTool {
public:
    static constexpr ToolType kToolType = 71;
    static constexpr std::uint32_t kPointInput = 1;
    static constexpr std::uint32_t kAngleInput = 2;
    static constexpr std::uint32_t kLengthInput = 3;
    static constexpr std::uint32_t kReferenceTypeInput = 4;
    static constexpr std::uint32_t kLineRegionInput = 5;
    static constexpr std::uint32_t kSectionRegionInput = 6;
    static constexpr std::uint32_t kLineDragger = 5;
    static constexpr std::uint32_t kSectionDragger = 6;
    enum Output : std::uint32_t { X = 0, Z, Angle, OutputCount };
    enum Reference : std::uint8_t { XAxis = 0, ZAxis = 1, Line = 2 };

    // A line z = a + b u in the section plane.
    struct SectionLine {
        double a = 0.0;
        double b = 0.0;
    };
    // (u, z) of the samples in a box, by perpendicular least squares; none
    // for fewer than three.
    static std::optional<SectionLine> FitLine(const std::vector<std::array<double, 2>>& samples);

    SurfaceSectionIntersec(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceSectionIntersec() override;

    // A stored tree without the regions' six values is refused with a log line.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;

    const CubeDraggerLogic::Box& GetSectionRegion() const { return section_region_; }
    std::size_t GetSampleCount() const { return sample_count_; }

private:
    void BindPoint(Feature* feature);
    // The referenced point's x and y, or none (unbound, gone, not good).
    std::optional<std::array<double, 2>> ReadPoint();
    void RefreshRegions();
    // State 1 on every output, the values left as they were.
    void MarkOutputsNotValid();

    BoundPoint3D point_;
    std::string point_owner_;
    float section_angle_ = 0.0F;
    float section_length_ = 10.0F;
    std::uint8_t reference_type_ = XAxis;
    bool line_region_enabled_ = false;
    CubeDraggerLogic::Box line_region_{};
    CubeDraggerLogic::Box section_region_{};
    std::array<std::shared_ptr<parameter::DoubleValueParameter>, OutputCount> outputs_{};
    // The section drawn: its centre of the last run with a point.
    std::optional<std::array<double, 2>> drawn_centre_;
    std::size_t sample_count_ = 0;
};

}  // namespace Quorvane::tools
