#pragma once

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/PointCloud/CubeDraggerLogic.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter {
class DoubleValueParameter;
}

namespace Quorvane {

// The taught outline of the match shapes tool, kept in
// "cloud_match_shapes.data" of the working folder (one file for every
// instance): {"points":[[x,y],...]} in pixels of the grid it was found in.
using MatchShapesPoints = std::vector<std::array<std::int32_t, 2>>;

// The template file's path in the working folder.
std::string MatchShapesFilePath();
// Appends the file's points; false (nothing appended) for no template: no
// file, not JSON, no "points" array, a point that is not two integers of
// an image, or fewer than 3 points.
bool GetMatchShapsesFile(MatchShapesPoints& points);
// The reader of the file's text, as GetMatchShapsesFile applies it.
bool ParseMatchShapesTemplate(const std::string& text, MatchShapesPoints& points);
std::string MatchShapesTemplateText(const MatchShapesPoints& points);
// Saves the points whole (never a torn file); false when it cannot.
bool SaveMatchShapsesFile(const MatchShapesPoints& points);
// True when a file was there and is gone.
bool DelMatchShapesFile();

}  // namespace Quorvane

namespace Quorvane::tools {

class CloudMatchShapes;

// Surface Match Shapes tool: teaches itself the outline of a sample that
// stands out of a flat reference surface, then counts the outlines that
// match it and checks each matching sample's top for height, flatness and
// tilt. Used on the thread that runs the job.
class SurfaceMatchShapes : public CommonPointCloudTool {
public:
    static constexpr ToolType kToolType = 49;
    enum Input : std::uint32_t {
        RegionInput = 1,
        OpenXInput,
        OpenYInput,
        CloseXInput,
        CloseYInput,
        AreaFilterInput,
        AspectFilterInput,
        SampleHighInput,
        PlaneHighInput,
        PlaneLowInput,
        SampleNumberInput,
        ConfidenceInput,
        ClearTemplateInput,
        PointThresholdInput,
        PlaneThresholdInput,
        AngleThresholdInput
    };
    enum Output : std::uint32_t { PositionNumOutput = 0, SampleNumOutput = 1, FirstHeightOutput = 2 };
    static constexpr std::uint32_t kRegionDragger = 1;
    // Samples reported at most: a stored count beyond it would build that many outputs.
    static constexpr std::int32_t kMostSamples = 1000;
    // Element sides at most (cells): a larger one would only allocate.
    static constexpr std::int32_t kLargestKernel = 1000;
    using Polyline = std::vector<std::array<double, 2>>;

    struct Settings {
        double maxArea = 999.0;
        double minArea = 5.0;
        double maxAspect = 1.0;
        double minAspect = 0.2;
        std::int32_t openX = 3, openY = 3, closeX = 3, closeY = 3;
        std::int32_t sampleNumber = 6;
        float sampleHigh = 5.0F;
        float planeHigh = 0.2F;
        float planeLow = -0.2F;
        float confidence = 0.3F;
        bool clearTemplate = false;
        float pointThreshold = 0.2F;
        float planeThreshold = 0.1F;
        float angleThreshold = 10.0F;
    };

    SurfaceMatchShapes(const std::string& typeGuid, const std::string& runTimeGuid);
    ~SurfaceMatchShapes() override;

    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void InitDeviceContextValues() override {}
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override;
    using CommonPointCloudTool::Vek;
    bool UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    bool UpdatePinPrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) override;
    void PostConfluenceProcess() override;
    void ClearRealTimeResource() override;

    const Settings& GetSettings() const { return settings_; }
    bool HasTemplate() const;
    MatchShapesPoints GetTemplate() const;
    bool IsRegionUsed() const { return region_used_; }
    const CubeDraggerLogic::Area& GetRegion() const { return region_; }
    const std::vector<Polyline>& GetAccepted() const { return accepted_; }
    const std::vector<Polyline>& GetRejected() const { return rejected_; }
    const std::vector<double>& GetHeights() const { return heights_; }
    const CloudMatchShapes& GetMatcher() const { return *matcher_; }

private:
    void ReadDefaultRegion();
    void ResizeOutputs();
    void CacheOutputs();
    void InvalidateOutputs();
    void CopyToMatcher();
    bool RenderMask(const scan::ScanPointCloudMesh& cloud, double& base);
    void Teach();
    void Match(const scan::ScanPointCloudMesh& cloud, double base);
    bool Draw(primitive::PrimitiveBatch& batch, bool pinned) const;

    std::unique_ptr<CloudMatchShapes> matcher_;
    Settings settings_;
    bool region_used_ = false;
    CubeDraggerLogic::Area region_{};
    double base_height_ = 0.0;
    std::vector<Polyline> accepted_;
    std::vector<Polyline> rejected_;
    std::vector<double> heights_;
    std::shared_ptr<parameter::DoubleValueParameter> position_num_;
    std::shared_ptr<parameter::DoubleValueParameter> sample_num_;
    std::vector<std::shared_ptr<parameter::DoubleValueParameter>> sample_heights_;
    bool position_active_ = false;
    bool position_pinned_ = false;
    std::string position_guid_;
};

}  // namespace Quorvane::tools
