#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/BoundingBoxMath.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/PointFeatureCentre.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools {

// Profile circle radii tool: around a centre (the centre of the points'
// extremes in the region, or a point feature of another tool) a fan of
// angles, each giving the distance of the profile point in that direction
// (radius) and that plus the one opposite (diameter) as outputs named after
// the angle. Used on the thread that runs the job.
class CircleRadiiTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 26;
    enum Input : std::uint32_t {
        RegionInput = 1,
        CenterSelectionInput = 2,
        InputCenterInput = 3,
        AngleStartInput = 4,
        AngleStepInput = 5,
        AngleEndInput = 6,
        ToleranceTypeInput = 7,
        AveragingSizeInput = 8,
        OutputKindInput = 9,
        SelectionInput = 10
    };
    enum OutputKind : std::uint8_t { RadiusKind = 0, DiameterKind = 1, RadiusAndDiameterKind = 2 };
    enum Selection : std::uint8_t { Custom = 0, EnableAll = 1, DisableAll = 2 };

    CircleRadiiTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose region group lacks its four values is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const BoundingBoxMath::CircleRadiiInput& MeasurementInput() const { return input_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    using Point = BoundingBoxMath::Point;
    // One output: its name template and the angle it stands for.
    struct OutputEntry {
        const char* name_template;
        std::string angle_text;
    };

    std::vector<double> Angles() const;
    std::vector<OutputEntry> OutputEntries() const;
    void MatchOutputs(const std::vector<OutputEntry>& entries);
    void FillInput();
    void RefreshCentre();
    void NoResult();
    // The angle index and whether output k is a diameter, for the output kind.
    std::pair<std::size_t, bool> AngleOf(std::size_t k) const;
    void DrawOutput(primitive::PrimitiveBatch& batch, std::size_t k, const DisplayRange& range) const;

    std::uint8_t centre_selection_ = 0;
    std::uint8_t tolerance_type_ = 0;
    std::uint8_t output_kind_ = RadiusKind;
    std::uint8_t output_selection_ = Custom;
    float angle_start_ = 0.0F;
    float angle_step_ = 90.0F;
    float angle_end_ = 360.0F;
    float tolerance_ = 1.0F;
    std::int32_t averaging_size_ = 0;
    MeasuringRegion region_{RegionInput};
    BoundingBoxMath::CircleRadiiInput input_;
    PointFeatureCentre centre_feature_;
    std::vector<DoubleValueHandle> outputs_;
    std::vector<OutputView> views_;
    // What the last run that measured left for the display.
    std::vector<double> angles_;
    Point kept_centre_{0.0, 0.0};
    std::vector<Point> kept_radius_points_;
    std::vector<std::array<Point, 2>> kept_diameter_points_;
};

}  // namespace Quorvane::tools
