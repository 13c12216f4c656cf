#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/DetectVGroove.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Profile V-groove tool: measures one V-shaped groove of a profile (its
// bottom or a corner, the corner distance and the depth below the corner
// line) and offers the chosen point as a feature. Used on the thread that
// runs the job.
class VShapeGrooveTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 28;
    enum Input : std::uint32_t {
        RegionInput = 1,
        LocationInput,
        MinDepthInput,
        MinWidthInput,
        MaxWidthInput
    };
    enum Output : std::uint32_t { X = 0, Z, Width, Depth, OutputCount };
    // The kept measurement, by position in the result values.
    enum ResultValue : std::size_t {
        ChosenX = 0,
        ChosenZ,
        GrooveWidth,
        GrooveDepth,
        LeftX,
        LeftZ,
        RightX,
        RightZ,
        BottomX,
        BottomZ,
        FootX,
        FootZ,
        ResultCount
    };

    VShapeGrooveTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose "Region" lacks its four children is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const DetectVGroove& Detector() const { return *detector_; }
    const std::array<double, ResultCount>& ResultValues() const { return result_values_; }

private:
    // False when the selected region has no rect dragger.
    bool RefreshWindow();
    bool Measure(const scan::ProfileData& profile, DetectVGroove::VGrooveResult& groove) const;
    void NoGroove();
    void WriteFeature();
    void DrawOutputs(primitive::PrimitiveBatch& batch, bool pinned) const;
    void DrawSection(std::uint32_t index, BoundDrawing& drawing, const DisplayRange& range) const;

    bool region_enabled_ = false;
    RectDraggerLogic::Rect region_rect_{0.0, 0.0, 0.0, 0.0};
    std::int32_t location_point_ = 0;
    std::int32_t selection_type_ = 0;
    std::int32_t selection_index_ = 0;
    std::array<float, 3> limit_values_{};  // min depth, min width, max width
    std::shared_ptr<DetectVGroove> detector_;
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    bool any_output_active_ = true;
    PointFeatureView feature_{};
    // NaN until a groove is measured, so nothing is drawn before.
    std::array<double, ResultCount> result_values_;
};

}  // namespace Quorvane::tools
