/*
 * Fits a straight line in the XY plane through the usable ones of its referenced 3D points and
 * publishes it as an angle, an offset and a line feature. InitTool creates the point choices, the
 * outputs and the feature, and CacheParamers binds the references and collects handles to the
 * values. Vek writes through those handles, so it depends on CacheParamers having run. It clears
 * the results before fitting, which leaves them invalid when FitLine finds no line.
 */
#include "Quorvane/Tools/PointCloud/FeatureCreateLine3D.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <cmath>

namespace Quorvane::tools {

namespace {

constexpr std::array<const char*, FeatureCreateLine3D::kPointCount> kPointNames{"Point 1", "Point 2",
                                                                                "Point 3"};

}  // namespace

FeatureCreateLine3D::FeatureCreateLine3D(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Create Line 3D");
    SetShowNameIdentify("Feature Create Line 3D");
}

void FeatureCreateLine3D::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    for (const char* name : kPointNames) {
        // Numbering from the current size puts the points after the inputs already present, so the
        // base InitTool has to run first.
        const auto index = static_cast<std::uint32_t>(inputs.size());
        inputs[index] = ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>(name);
    }
    const std::array<const char*, 2> outputs{"Z Angle", "Offset"};
    for (std::uint32_t key = 0; key < outputs.size(); ++key) {
        ResultValues::AddOutput(*this, key, outputs[key], false);
    }
    auto feature = FeatureFactory::CreateFeatureFromType(LineFeature::kFeatureType);
    feature->SetName("Line");
    feature->InitFeature();
    GetOutputFeatures()[0] = feature;
}

void FeatureCreateLine3D::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    for (std::uint32_t slot = 0; slot < kPointCount; ++slot) {
        // Keeps a repeated call from adding a second reference for the same slot.
        if (!IsFeatureReferenceExisted(slot)) {
            AddFeatureReference(slot, FeatureChoice::List(*this, slot + 1),
                                {{Point3DFeature::kFeatureType, 1}},
                                [this, slot](Feature* f) { points_[slot].Bind(f); });
        }
    }
    outputs_ = {ResultValues::OutputValue(*this, ZAngleOutput),
                ResultValues::OutputValue(*this, OffsetOutput)};
    // Cleared first, so an absent or inactive feature leaves an empty handle, which Vek tests
    // before writing.
    feature_exists_ = {};
    feature_ = ResultValues::ActiveFeatureValues(*this, 0, 3);
    const auto found = GetOutputFeatures().find(0);
    if (found != GetOutputFeatures().end() && found->second->IsActive()) {
        feature_exists_ = BoolValueHandle(ToolReferenceChoice::TypedAs<parameter::BooleanValueParameter>(
            found->second->GetSpecialParmeterByIndex(0)));
    }
}

// Takes the direction of greatest spread from the covariances, so distances count at right angles
// to the line and steep lines fit as well as flat ones. For (0,0) and (1,3): sxx 0.25, sxy 0.75,
// syy 2.25, spread -2, root 2.5, slope (2 + 2.5) / 1.5 = 3 and intercept 1.5 - 0.5 * 3 = 0.
std::optional<XYLine> FeatureCreateLine3D::FitLine(const std::vector<std::array<double, 2>>& points) {
    if (points.size() < 2) {
        return std::nullopt;
    }
    const double n = static_cast<double>(points.size());
    double meanX = 0.0;
    double meanY = 0.0;
    for (const auto& point : points) {
        meanX += point[0];
        meanY += point[1];
    }
    meanX /= n;
    meanY /= n;
    double sxx = 0.0;
    double sxy = 0.0;
    double syy = 0.0;
    for (const auto& point : points) {
        const double dx = point[0] - meanX;
        const double dy = point[1] - meanY;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    sxx /= n;
    sxy /= n;
    syy /= n;
    const double spread = sxx - syy;
    const double root = std::sqrt(spread * spread + 4.0 * sxy * sxy);
    // Also zero when the spread is equal in all directions, as for the four corners of a square.
    if (root == 0.0) {
        // No direction is preferred: coinciding points.
        return std::nullopt;
    }
    // The slope of the principal direction, in the form that does not
    // cancel: along X when the points spread more in X, else along Y.
    if (spread >= 0.0) {
        // The denominator is at least root, which is above zero here, so sxy = 0 simply gives a
        // flat line.
        const double slope = 2.0 * sxy / (spread + root);
        return XYLine::Sloped(slope, meanY - meanX * slope);
    }
    // Points such as (1,0) and (1,4) spread along Y alone; the division below would be by zero.
    if (sxy == 0.0) {
        return XYLine::ParallelToY(meanX);
    }
    const double slope = (-spread + root) / (2.0 * sxy);
    // A tiny sxy can overflow the quotient, and the line is then taken as vertical.
    if (!std::isfinite(slope)) {
        return XYLine::ParallelToY(meanX);
    }
    return XYLine::Sloped(slope, meanY - meanX * slope);
}

std::int32_t FeatureCreateLine3D::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // Old results go first, because the return without a line writes nothing more.
    for (const auto& output : outputs_) {
        ResultValues::Invalidate(output.get());
    }
    for (const auto& value : feature_) {
        ResultValues::Invalidate(value);
    }
    if (bool* exists = feature_exists_.Get()) {
        *exists = false;
    }
    // The line is fitted whatever the anchoring gave: it reads no region.
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    std::vector<std::array<double, 2>> usable;
    for (const auto& point : points_) {
        // Only x and y take part: a point whose z is missing still counts.
        if (const auto value = point.ReadXY()) {
            usable.push_back(*value);
        }
    }
    const auto line = FitLine(usable);
    if (!line) {
        // Too few or coinciding points do not alter the status; they show only in the invalid
        // outputs.
        return status;
    }
    ResultValues::Write(outputs_[ZAngleOutput].get(), line->AngleDegrees());
    bool* exists = feature_exists_.Get();
    if (exists != nullptr) {
        *exists = line->has_slope;
    }
    // A line parallel to Y has no single crossing with the Y axis, so Offset stays invalid
    // although the angle is written.
    if (line->has_slope) {
        ResultValues::Write(outputs_[OffsetOutput].get(), line->b);
    }
    if (feature_.size() == 3) {
        // Without a slope this entry stays invalid, while b is written in either case.
        if (line->has_slope) {
            ResultValues::Write(feature_[1], line->k);
        }
        ResultValues::Write(feature_[2], line->b);
    }
    return status;
}

}  // namespace Quorvane::tools
