/*
 * Crosses two line features in XY, lifts the crossing onto a plane feature and publishes X, Y, Z
 * and the angle between the lines. CacheParamers ties line_, reference_line_ and plane_ to the
 * chosen features; Vek clears the old results, lets Measure fill the outputs and then copies the
 * first three into the point feature. Measure writes all four outputs or none, and drawn_ records
 * which it was. UpdatePrimitiveBatch relies on that flag and on the lines kept by Measure, so it
 * shows the last run and not the present state of the sources.
 */
#include "Quorvane/Tools/PointCloud/FeatureIntersec3D.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

// Both arrays are indexed by output key and have to keep the order of the Output enum.
constexpr std::array<const char*, FeatureIntersec3D::OutputCount> kOutputNames{"X", "Y", "Z", "Angle"};
constexpr std::array<std::uint64_t, FeatureIntersec3D::OutputCount> kOutputTags{0x1000, 0x2000, 0x4000, 0};
// Lines closer to parallel than this (degrees) do not cross.
constexpr double kSmallestAngle = 0.001;
constexpr double kDegrees = 0.017453292519943295;

// The line across the measure area: between the y bounds when it is at
// least as steep as the area's diagonal, else between the x bounds.
std::array<CloudToolDrawing::Point, 2> LineAcross(const XYLine& line,
                                                  const CloudToolDrawing::MeasureArea& area) {
    // For an area from -20 to 20 both ways the diagonal is 1. A line with k = 3 is then cut at the
    // y bounds, so it stays inside the area: y = -20 gives x = -20 / 3. Cut at the x bounds it
    // would run out to y = -60.
    const double diagonal = (area.y_to - area.y_from) / (area.x_to - area.x_from);
    if (!line.has_slope || diagonal <= std::fabs(line.k)) {
        const auto at = [&line](double y) {
            // A line without slope stores its X in b. The division is reached with |k| at least as
            // large as the diagonal, so k is not zero in an area with a positive diagonal.
            const double x = line.has_slope ? (y - line.b) / line.k : line.b;
            return CloudToolDrawing::Point{static_cast<float>(x), static_cast<float>(y), 0.0F};
        };
        return {at(area.y_from), at(area.y_to)};
    }
    const auto at = [&line](double x) {
        return CloudToolDrawing::Point{static_cast<float>(x), static_cast<float>(line.b + line.k * x), 0.0F};
    };
    return {at(area.x_from), at(area.x_to)};
}

}  // namespace

FeatureIntersec3D::FeatureIntersec3D(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Intersec 3D");
    SetShowNameIdentify("Feature Intersec 3D");
}

void FeatureIntersec3D::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[LineInput] = ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Line");
    inputs[ReferenceLineInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Reference Line");
    inputs[PlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        if (const auto value = ResultValues::AddOutput(*this, key, kOutputNames[key], true)) {
            value->SetTag(kOutputTags[key]);
        }
    }
    auto feature = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
    feature->SetName("Point");
    feature->InitFeature();
    GetOutputFeatures()[0] = feature;
}

void FeatureIntersec3D::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const AcceptedKinds lines{{LineFeature::kFeatureType, 1}};
    // CacheParamers can run again, so each reference is added once and later calls leave it alone.
    // The callback binds the chosen feature to the member that Measure reads.
    if (!IsFeatureReferenceExisted(0)) {
        AddFeatureReference(0, FeatureChoice::List(*this, LineInput), lines,
                            [this](Feature* f) { line_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, ReferenceLineInput), lines,
                            [this](Feature* f) { reference_line_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(2)) {
        AddFeatureReference(2, FeatureChoice::List(*this, PlaneInput), {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* f) { plane_.Bind(f); });
    }
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
    // The first three values of the point feature, X, Y and Z, or none while the feature is
    // inactive.
    feature_ = ResultValues::ActiveFeatureValues(*this, 0, 3);
}

void FeatureIntersec3D::MarkNotValid() {
    for (const auto& output : outputs_) {
        ResultValues::NotValid(output.get());
    }
    for (const auto& value : feature_) {
        ResultValues::NotValid(value);
    }
}

// Unlike MarkNotValid this also discards the numbers, which read as NaN afterwards.
void FeatureIntersec3D::InvalidateAll() {
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
    for (const auto& value : feature_) {
        ResultValues::Invalidate(value);
    }
}

std::int32_t FeatureIntersec3D::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // Reset first, so that every early return below leaves nothing to draw.
    drawn_ = false;
    if (GetVekPointCloudData(top, bottom).empty()) {
        // Last frame's point is not this frame's: not valid, values kept.
        MarkNotValid();
        SetResult(kPointCloudStatusNoInput);
        return GetResult();
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    // The outputs lose their values, but the point feature keeps its last ones marked not valid.
    // Any other status goes on to Measure and is returned at the end.
    if (status == kPointCloudStatusAnchoringFailed) {
        for (const auto& output : outputs_) {
            ResultValues::Invalidate(output.get());
        }
        for (const auto& value : feature_) {
            ResultValues::NotValid(value);
        }
        return status;
    }
    // Measure returns without writing when there is no crossing, so the old results have to be
    // cleared before it.
    InvalidateAll();
    Measure();
    // The point feature follows the outputs, measured or not.
    for (std::uint32_t axis = 0; axis < feature_.size(); ++axis) {
        // The copy carries the decision as well as the value and state, so it is made even when
        // nothing was measured. feature_ has at most three entries, which leaves the angle out.
        ResultValues::CopyOutput(feature_[axis], outputs_[axis].get());
    }
    return status;
}

void FeatureIntersec3D::Measure() {
    const auto first = line_.Read();
    const auto second = reference_line_.Read();
    const auto plane = plane_.Read();
    if (!first || !second || !plane) {
        return;
    }
    // Both lines need a slope: a line without one crosses nothing here.
    if (!first->has_slope || !second->has_slope) {
        return;
    }
    // The plain difference of the two inclinations, not folded to the smaller angle: slopes 3 and
    // -3 give about 143.13 degrees.
    const double angle = std::fabs(first->AngleDegrees() - second->AngleDegrees());
    // Written as a negation so that a NaN angle is turned away too. It also keeps the slopes
    // apart, which the divisions below need.
    if (!(angle > kSmallestAngle)) {
        return;
    }
    // For y = 0.5x + 1 and y = -x + 4: x = (1 - 4) / (-1 - 0.5) = 2 and y = -3 * 0.5 / -1.5 + 1 =
    // 2.
    const double x = (first->b - second->b) / (second->k - first->k);
    const double y = (first->b - second->b) * first->k / (second->k - first->k) + first->b;
    // The plane's height at (x, y): (d - nx x - ny y) s, s = 1 / nz's length.
    const double xTan = std::tan(plane->values[0] * kDegrees);
    // u / s and -xTan / s are the normal's x and y parts. With an X angle of 20 degrees, a Y angle
    // of 0 and d = 3, u is 0 and s is 1.0642, so at y = 1 the height is 3 * 1.0642 + 0.3640 =
    // 3.5565.
    const double u = -std::tan(plane->values[1] * kDegrees) / std::cos(plane->values[0] * kDegrees);
    const double s = std::sqrt(1.0 + xTan * xTan + u * u);
    const double z = (plane->values[2] - (u / s) * x - (-xTan / s) * y) * s;
    if (!std::isfinite(z)) {
        return;
    }
    const std::array<double, OutputCount> values{x, y, z, angle};
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        ResultValues::Write(outputs_[key].get(), values[key]);
    }
    // Copied, so that the drawing matches this run even if the sources change before the batch is
    // filled.
    drawn_lines_ = {*first, *second};
    drawn_ = true;
}

bool FeatureIntersec3D::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    const auto& z = outputs_[ZOutput];
    if (!drawn_ || !z || z->GetValid() != 0) {
        return true;
    }
    const auto value = [this](std::uint32_t key) {
        return static_cast<float>(std::get<1>(std::get<0>(outputs_[key]->Value())));
    };
    // The marker goes in ahead of the lines, giving the batch the fixed order point, line,
    // reference line.
    CloudToolDrawing::AddMarker(*batch, {value(XOutput), value(YOutput), value(ZOutput)}, 0,
                                GetRunTimeGuid());
    const CloudToolDrawing::MeasureArea area = CloudToolDrawing::ReadMeasureArea();
    for (const XYLine& line : drawn_lines_) {
        const auto ends = LineAcross(line, area);
        CloudToolDrawing::AddLine(*batch, ends[0], ends[1], 2, 0, GetRunTimeGuid());
    }
    return true;
}

}  // namespace Quorvane::tools
