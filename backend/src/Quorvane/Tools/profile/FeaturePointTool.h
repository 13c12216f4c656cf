#pragma once

#include "Quorvane/Tools/profile/LineIntersectionTool.h"
#include "Quorvane/Tools/profile/algorithms/DetectCorner.h"

#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::tools {

// Profile feature point tool: the intersection of the measured line with an
// axis or a reference line, and from it a point on the profile itself,
// moved to the middle of nearby gaps, to a corner or to the darkest spot of
// the line, then onto a nearby step edge.
class FeaturePointTool : public LineIntersectionTool {
public:
    static constexpr ToolType kToolType = 11;
    static constexpr std::uint32_t kFeatureTypeInput = 4;
    static constexpr std::uint32_t kStepThresholdInput = 5;
    enum FeatureKind : int { Corner = 0, Bright = 1 };

    FeaturePointTool(const std::string& typeGuid, const std::string& runTimeGuid);

    void InitTool() override;
    void CacheParamers() override;
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override;

    const DetectCorner& GetDetectCorner() const { return *corner_; }

    // The runs of missing points inside [index - 50, index + 50): (last
    // present point before, first present point after).
    static std::vector<std::pair<int, int>> FindGaps(const scan::ProfileData& profile, int index);

    struct Placed {
        double x = kNoValue;
        double z = kNoValue;
    };
    // Onto the largest step within 20 points of c when it exceeds the
    // threshold: half a pitch past the step's first point, at the top of the
    // higher side (angle > 0) or the foot of the lower one.
    static void RefineAtStep(const scan::ProfileData& profile, int c, double angle, double threshold,
                             Placed& point);
    // The darkest spot of the line within 50 points of c (mean intensity of
    // the present points around each), its x on the grid; a missing point
    // there takes the height of the nearest present one.
    static void FindDarkestSpot(const scan::ProfileData& profile, int c, Placed& point);

private:
    void DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const override;

    std::shared_ptr<DetectCorner> corner_;
    int feature_type_ = Corner;
    float step_threshold_ = 0.1F;
};

}  // namespace Quorvane::tools
