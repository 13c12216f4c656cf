#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/MeasuringRegion.h"
#include "Quorvane/Tools/profile/StepSearchInputs.h"
#include "Quorvane/Tools/profile/algorithms/ToolEdge.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

namespace Quorvane::tools {

// Profile edge groove tool: a groove as the pair of a falling and a rising
// step edge (its walls), or else as the first run of missing points wider
// than the width threshold; reports its left and right top points, their
// middle, their distance and the groove's width. Used on the thread that
// runs the job.
class EdgeGrooveTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 21;
    enum Input : std::uint32_t {
        RegionInput = 1,
        WidthThresholdInput,
        HeightThresholdInput,
        StepThresholdInput,
        SmoothingInput,
        StepWidthInput,
        MaxGapInput,
        NullEdgesInput,
        ShowDetailInput
    };
    enum Output : std::uint32_t {
        MiddleX = 0,
        MiddleZ,
        LeftX,
        LeftZ,
        RightX,
        RightZ,
        Distance,
        Width,
        OutputCount
    };

    EdgeGrooveTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose "Region" lacks its four children is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const ToolEdge::edge& SearchSettings() const { return settings_; }

protected:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

private:
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    // What the display reads of the last measured groove.
    struct Kept {
        double middle_x = kNone, middle_z = kNone;
        double left_x = kNone, left_z = kNone;
        double right_x = kNone, right_z = kNone;
        double width = kNone;
        // The falling edge's feet, for the detail line.
        double foot_left_x = kNone, foot_left_z = kNone;
        double foot_right_x = kNone, foot_right_z = kNone;
    };

    void Fail();
    // The groove between two points, with the falling edge's feet.
    void Report(double leftX, double leftZ, double rightX, double rightZ,
                const ToolEdge::edge_result& falling, bool gap = false);
    bool FindWalls(const scan::ProfileData& profile, ToolEdge::edge_result& falling);
    bool FindMissingFloor(const scan::ProfileData& profile, const ToolEdge::edge_result& falling);

    float width_threshold_ = 5.0F;
    float height_threshold_ = 10.0F;
    StepSearchInputs step_inputs_;
    bool outputs_ready_ = true;
    MeasuringRegion region_{RegionInput};
    ToolEdge::edge settings_;
    Kept kept_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
};

}  // namespace Quorvane::tools
