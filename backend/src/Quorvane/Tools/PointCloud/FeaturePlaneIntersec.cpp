/*
 * Measures the angle in degrees between two plane features that other tools publish. InitTool
 * creates the two choice lists and the angle output, CacheParamers ties each list to a slot whose
 * callback hands the chosen feature to first_ or second_, and Vek reads both and compares their
 * normals. Vek takes the old angle out of the valid state before any return, so a run without a
 * result cannot pass off an earlier one.
 */
#include "Quorvane/Tools/PointCloud/FeaturePlaneIntersec.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;

}  // namespace

FeaturePlaneIntersec::FeaturePlaneIntersec(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature Plane Intersec");
    SetShowNameIdentify("Feature Plane Intersec");
}

void FeaturePlaneIntersec::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[FirstPlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    inputs[SecondPlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    ResultValues::AddOutput(*this, 0, "Angle", true);
}

void FeaturePlaneIntersec::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const AcceptedKinds planes{{PlaneFeature::kFeatureType, 1}};
    // Adding a slot clears its binding, so a repeated call must leave an existing slot alone.
    if (!IsFeatureReferenceExisted(0)) {
        AddFeatureReference(0, FeatureChoice::List(*this, FirstPlaneInput), planes,
                            [this](Feature* f) { first_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, SecondPlaneInput), planes,
                            [this](Feature* f) { second_.Bind(f); });
    }
    angle_ = ResultValues::OutputValue(*this, 0);
}

std::int32_t FeaturePlaneIntersec::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // The angle needs no cloud points, yet a run without a cloud ends here, before the base class
    // tries its anchoring.
    if (GetVekPointCloudData(top, bottom).empty()) {
        // Last frame's angle is not this frame's measurement.
        ResultValues::NotValid(angle_.get());
        SetResult(kPointCloudStatusNoInput);
        return GetResult();
    }
    ResultValues::Invalidate(angle_.get());
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        return status;
    }
    const auto first = first_.Read();
    const auto second = second_.Read();
    if (!first || !second) {
        return status;
    }
    // A level plane (0, 0, 1) and one at x angle 30, (0, -0.5, 0.866), give a dot product of 0.866
    // and so 30 degrees. The sign is kept, so opposite normals give 180, not 0.
    double dot = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        dot += first->normal[axis] * second->normal[axis];
    }
    // Rounding may step past 1 for two equal planes.
    const double cosine = std::clamp(dot / (first->length * second->length), -1.0, 1.0);
    ResultValues::Write(angle_.get(), std::acos(cosine) * kRadiansToDegrees);
    return status;
}

}  // namespace Quorvane::tools
