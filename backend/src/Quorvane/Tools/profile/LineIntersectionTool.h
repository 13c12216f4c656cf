#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ValueHandle.h"
#include "Quorvane/Tools/profile/BoundPointFeature.h"
#include "Quorvane/Tools/profile/EdgeToolDrawing.h"
#include "Quorvane/Tools/profile/IntersectMath.h"
#include "Quorvane/Tools/profile/LineFeatureLinks.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::scan {
class ProfileData;
}
namespace Quorvane::parameter {
class Int32ListOneActiveValueParameter;
}

namespace Quorvane::tools {

class SafeDrawing;

// What the intersect and feature point tools share: a line fitted in one
// or two regions ("Line(L)") met with the X axis, the Z axis or a second
// fitted line ("Ref Line(RL)"), the outputs X, Z, Angle, Point X and
// Point Z, the published "Intersect Point", "Line" and "BaseLine", and the
// drawing of lines, labels and features. Used on the thread that runs the job.
class LineIntersectionTool : public CommonProfileTool {
public:
    enum ReferenceType : std::uint8_t { XAxisReference = 0, ZAxisReference = 1, LineReferenceType = 2 };
    enum Output : std::uint32_t { X = 0, Z, Angle, PointX, PointZ, OutputCount };
    enum OwnFeature : std::uint32_t { IntersectPointIndex = 0, LineFeatureIndex = 1, BaseLineIndex = 2 };
    static constexpr std::uint32_t kReferenceTypeInput = 1;
    static constexpr std::uint32_t kLineInput = 2;
    static constexpr std::uint32_t kRefLineInput = 3;
    // Rect draggers of "Region 1(L)", "Region 2(L)", "Region 1(RL)", "Region 2(RL)".
    static constexpr std::uint32_t kFirstDragger = 4;

    // A stored tool whose region groups lack X, Z, Width or Height is refused.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    void InitTool() override;
    void CacheParamers() override;
    void UpdateParams() override;
    void PostConfluenceProcess() override;

    // The "Angle Range" list of an angle output.
    static std::shared_ptr<parameter::Int32ListOneActiveValueParameter> MakeAngleRangeList(int active);
    // Index of x on the profile's grid, within [0, n]; false for an x that
    // is not a number or lies a billion steps off, or a grid that gives no index.
    static bool GridIndex(const scan::ProfileData& profile, double x, int& index);
    // The present profile point nearest the index (a third of the way
    // between two present points or less takes the nearer one, the middle
    // third their midpoint); the scans down stop at index 1. False when
    // there is none.
    static bool NearestPresentPoint(const scan::ProfileData& profile, int index, double& x, double& z);

    std::uint8_t GetReferenceType() const { return reference_type_; }
    const intersectPamResult& LastIntersection() const { return last_; }
    const IntersectMath& MeasuredLine() const { return *maths_[0]; }
    const IntersectMath& ReferenceLine() const { return *maths_[1]; }

protected:
    LineIntersectionTool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type,
                         std::uint8_t referenceType, bool referenceTypeActive);

    // The fit regions from the rect draggers where anchoring put them.
    void ApplyFitRegions();
    // The intersection of the reference type; false when there is none.
    bool Intersect(const FitLine::ProfileList& profiles, intersectPamResult& record) const;
    // Outputs X, Z, Angle from the record (Point X and Point Z left to the caller).
    void WriteIntersection(const intersectPamResult& record);
    // Without a point, Point X and Point Z keep their numbers with state 1.
    void WritePoint(bool found, double x, double z);
    // No meeting this frame: X, Z, Angle and the last record NaN, every
    // output with state 1; the features are left to the caller.
    void WriteNoMeeting();
    // Nothing this frame: X, Z, Angle and every feature NaN with state 1.
    void WriteFailure();
    // Anchoring failed: every output and feature keeps its value with state 1.
    void WriteAnchoringFailure();
    void PublishFeatures();

    // The X, Z and Angle sections and, in the normal display, the features.
    // `markMeeting` adds a marker at the intersection to X and Z;
    // `pinnedArc` draws the arc in both displays with the output's pin flag,
    // else only in the normal display with none.
    void DrawSections(primitive::PrimitiveBatch& batch, bool pinned, bool markMeeting, bool pinnedArc) const;

    std::array<std::shared_ptr<IntersectMath>, 2> maths_;
    std::uint8_t reference_type_;
    bool reference_type_active_;
    std::array<std::uint8_t, 2> region_counts_{0, 0};
    int angle_range_ = 0;
    int angle_mode_ = 0;
    // Line region 1, 2, reference region 1, 2.
    std::array<FitLine::Region, 4> regions_{};
    std::array<DoubleValueHandle, OutputCount> outputs_{};
    std::array<OutputView, OutputCount> views_{};
    intersectPamResult last_{kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue, kNoValue};
    BoundPointFeature intersect_point_;
    BoundLineFeature line_feature_;
    BoundLineFeature base_line_;

private:
    void DrawMeasuredAndReference(SafeDrawing& drawing, const DisplayRange& range) const;
    void DrawLabel(SafeDrawing& drawing, std::uint32_t output, const DisplayRange& range) const;
    void DrawAngleArc(SafeDrawing& drawing, const DisplayRange& range) const;
    void DrawFeatures(primitive::PrimitiveBatch& batch, const DisplayRange& range) const;
    void CacheRegionGroups(std::uint32_t input, std::uint32_t firstDragger, std::uint8_t& count);
    void KeepRegionGroups(std::uint32_t input, std::uint32_t firstDragger, std::uint8_t count,
                          const char* suffix);
    void MakeRegionGroup(std::uint32_t input, std::uint32_t child, std::uint32_t dragger, const char* suffix);
    void RemoveRegionGroup(std::uint32_t input, std::uint32_t child, std::uint32_t dragger);
};

}  // namespace Quorvane::tools
