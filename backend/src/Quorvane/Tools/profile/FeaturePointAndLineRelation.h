#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/LineFeatureLinks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

// Feature Point And Line Relation: the distance of a published point from a
// published line, or the profile point of a region farthest from (or
// nearest to) a published line or point. Used on the thread that runs the job.
class FeaturePointAndLineRelation : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 91;
    static constexpr std::uint32_t kTypeInput = 1;
    static constexpr std::uint32_t g_point_feature_ref_input_param_index_ = 2;
    static constexpr std::uint32_t g_line_ref_input_param_index_ = 3;
    static constexpr std::uint32_t kRegionInput = 4;
    static constexpr std::uint32_t kFilterInput = 5;
    static constexpr std::uint32_t kSearchDirectionInput = 6;
    static constexpr std::uint32_t kRegionDragger = 1;
    enum MeasurementType : std::uint8_t { PointToLine = 0, PointsToLine = 1, PointToPoints = 2 };
    enum SearchDirection : std::uint8_t { MaxDistance = 0, MinDistance = 1 };
    enum Output : std::uint32_t { Distance = 0, X, Z, OutputCount };

    FeaturePointAndLineRelation(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose "Region" lacks X, Z, Width or Height is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    std::uint8_t GetMeasurementType() const { return type_; }
    std::int32_t GetFilter() const { return filter_; }
    const std::array<double, 4>& Region() const { return region_; }

private:
    // Distance of (x, z) from the line z = k x + b.
    static double LineDistance(double k, double b, double x, double z);
    void MeasurePointToLine();
    // The region's farthest or nearest point by the given distance.
    template <class Distance>
    void SearchRegion(const scan::ProfileData& profile, Distance&& distance);
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

    std::uint8_t type_ = PointToLine;
    std::uint8_t direction_ = MaxDistance;
    std::int32_t filter_ = 10;
    std::array<double, 4> region_{0.0, 0.0, 0.0, 0.0};
    PointReference point_;
    LineReference line_;
    std::array<std::weak_ptr<parameter::StringListOneActiveValueParameter>, 2> lists_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
};

}  // namespace Quorvane::tools
