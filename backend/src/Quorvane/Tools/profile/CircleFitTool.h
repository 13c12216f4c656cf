#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/algorithms/Circle.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::parameter {
class GroupParameter;
}

namespace Quorvane::tools {

// What the circle tools share: a circle through all valid points or the
// points of up to sixteen regions, its centre, radius and error statistics
// as outputs, the circle and its centre as features, and their drawing. The
// tool decides its own inputs after the regions and how it fits. Used on the
// thread that runs the job.
class CircleFitTool : public CommonProfileTool {
public:
    static constexpr std::int32_t kMaxRegions = 16;
    enum : std::uint32_t { RegionInput = 1 };
    enum Output : std::uint32_t {
        X = 0,
        Z,
        Radius,
        StandardDeviation,
        MinError,
        MaxError,
        MinErrorX,
        MinErrorZ,
        MaxErrorX,
        MaxErrorZ,
        OutputCount
    };

    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const Circle& Fitter() const { return *circle_; }

    // The kept result the display draws from.
    struct Kept {
        double center_x = std::numeric_limits<double>::quiet_NaN();
        double center_z = std::numeric_limits<double>::quiet_NaN();
        double radius = std::numeric_limits<double>::quiet_NaN();
        double std_dev = std::numeric_limits<double>::quiet_NaN();
        double min_error = std::numeric_limits<double>::quiet_NaN();
        double min_error_x = std::numeric_limits<double>::quiet_NaN();
        double min_error_z = std::numeric_limits<double>::quiet_NaN();
        double max_error = std::numeric_limits<double>::quiet_NaN();
        double max_error_x = std::numeric_limits<double>::quiet_NaN();
        double max_error_z = std::numeric_limits<double>::quiet_NaN();
        double end_x = std::numeric_limits<double>::quiet_NaN();
        double end_z = std::numeric_limits<double>::quiet_NaN();
    };

protected:
    CircleFitTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType toolType,
                  const std::string& name);

    // The tool's inputs after "Region", declared, read and kept in step.
    virtual void DeclareFitInputs() = 0;
    virtual void CacheFitInputs() = 0;
    virtual void UpdateFitInputs() {}
    // False when no circle is found; profiles hold no null entry.
    virtual bool Fit(const Circle::ProfileList& profiles, Circle::CircleResult& result) = 0;
    // Errors are distance minus radius (true) or radius minus distance.
    virtual bool ErrorsOutward() const { return true; }
    // Every run begins with every output invalid and not a number (true),
    // or an output holds its value until a run writes it.
    virtual bool ClearsOutputsEachRun() const { return true; }

    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;
    Circle& FitterInUse() { return *circle_; }

private:
    using Rect = std::array<double, 4>;  // x, z, width, height

    std::shared_ptr<parameter::GroupParameter> RegionGroup() const;
    void BindRegion(std::uint32_t region, const std::shared_ptr<parameter::GroupParameter>& group);
    void HandRegionsToFitter(bool takeDraggers);
    void WriteFailure();
    // The outputs asked for, and the kept values, from the result.
    void WriteResult(const Circle::CircleResult& result, std::uint8_t valid);
    void WriteFeatures();
    void WriteFeaturesFromOutputs();
    bool GroupWanted(std::uint32_t first, std::uint32_t second, std::uint32_t third) const;

    std::int32_t region_count_ = 0;
    bool regions_in_use_ = false;
    std::array<Rect, kMaxRegions> rects_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    Kept kept_;
    DoubleValueHandle circle_x_;
    DoubleValueHandle circle_z_;
    DoubleValueHandle circle_radius_;
    DoubleValueHandle point_x_;
    DoubleValueHandle point_z_;
    std::string circle_guid_;
    std::string point_guid_;
    std::shared_ptr<Circle> circle_;
};

}  // namespace Quorvane::tools
