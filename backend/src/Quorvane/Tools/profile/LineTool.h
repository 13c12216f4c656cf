#pragma once

#include "Quorvane/Tools/framework/FeatureProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/BoundPointFeature.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/LineFeatureLinks.h"
#include "Quorvane/Tools/profile/algorithms/StraightLine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools {

// Profile line tool: fits a line to the profile (all points, or one or two
// fit regions), or takes a line another tool publishes, and measures how
// straight the profile of its region lies around it. Publishes the line and
// the two extreme points. Used on the thread that runs the job.
class LineTool : public FeatureProfileTool {
public:
    static constexpr ToolType kToolType = 14;
    static constexpr std::uint32_t g_line_ref_input_param_index_ = 101;
    static constexpr std::uint32_t kRegionInput = 1;
    static constexpr std::uint32_t kFitRegionInput = 2;
    // Rect dragger 1 is the region; a fit region's is kFitRegionInput plus its child index.
    static constexpr std::uint32_t kRegionDragger = 1;
    enum FitMode : std::uint8_t { AllData = 0, OneRegion = 1, TwoRegions = 2 };
    enum Output : std::uint32_t {
        StandardDeviation = 0,
        MinError,
        MaxError,
        Percentile,
        Offset,
        Angle,
        MinErrorX,
        MinErrorZ,
        MaxErrorX,
        MaxErrorZ,
        OutputCount
    };
    enum OwnFeature : std::uint32_t { LineFeatureIndex = 0, MinPointIndex = 1, MaxPointIndex = 2 };

    LineTool(const std::string& typeGuid, const std::string& runTimeGuid);

    // A stored tool whose region groups lack X, Z, Width or Height is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;
    void PostConfluenceProcess() override;

    const StraightLine& GetStraightLine() const { return *straight_line_; }
    const StraightLine::StraightLineResult& LastResult() const { return last_; }
    std::uint8_t GetFitMode() const { return fit_mode_; }

private:
    void HandOverRegions();
    void MakeFitRegionGroup(std::uint32_t child);
    void RemoveFitRegionGroup(std::uint32_t child);
    bool Measure(const FitLine::ProfileList& profiles, StraightLine::StraightLineResult& result) const;
    void WriteResult(const StraightLine::StraightLineResult& result);
    void WriteNoResult();
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;
    void DrawSection(std::uint32_t index, primitive::PrimitiveBatch& batch, const OutputView& view,
                     const DisplayRange& range) const;
    void DrawFeatures(primitive::PrimitiveBatch& batch, const DisplayRange& range) const;

    std::shared_ptr<StraightLine> straight_line_;
    double percentile_ = 100.0;
    std::uint8_t fit_mode_ = OneRegion;
    bool region_enabled_ = false;
    FitLine::Region region_{0.0, 0.0, 0.0, 0.0};
    bool fit_regions_enabled_ = false;
    std::array<FitLine::Region, 2> fit_regions_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    StraightLine::StraightLineResult last_{kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue,
                                           kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
    BoundLineFeature line_feature_;
    BoundPointFeature min_point_;
    BoundPointFeature max_point_;
    LineReference input_line_;
    std::weak_ptr<parameter::StringListOneActiveValueParameter> input_list_;
};

}  // namespace Quorvane::tools
