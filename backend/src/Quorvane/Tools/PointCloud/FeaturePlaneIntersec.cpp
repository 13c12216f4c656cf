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
    inputs[FirstPlaneInput] = ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    inputs[SecondPlaneInput] = ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    GetOutputParameters()[0] = ParameterUtility::MakeOutputParameter("Angle");
    if (const auto value = ResultValues::OutputValue(*this, 0)) {
        value->SetActive(true);
        value->SetValid(0);
    }
}

void FeaturePlaneIntersec::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const AcceptedKinds planes{{PlaneFeature::kFeatureType, 1}};
    const auto list = [this](std::uint32_t input) {
        return ToolReferenceChoice::TypedAs<parameter::StringListOneActiveValueParameter>(
            ToolReferenceChoice::At(GetInputParameters(), input));
    };
    if (!IsFeatureReferenceExisted(0)) {
        AddFeatureReference(0, list(FirstPlaneInput), planes, [this](Feature* f) { first_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, list(SecondPlaneInput), planes, [this](Feature* f) { second_.Bind(f); });
    }
    angle_ = ResultValues::OutputValue(*this, 0);
}

std::int32_t FeaturePlaneIntersec::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    ResultValues::Invalidate(angle_.get());
    if (GetVekPointCloudData(top, bottom).empty()) {
        SetResult(kPointCloudStatusNoInput);
        return GetResult();
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        return status;
    }
    const auto first = first_.Read();
    const auto second = second_.Read();
    if (!first || !second) {
        return status;
    }
    double cosine = 0.0;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        cosine += first->normal[axis] * second->normal[axis];
    }
    // Both normals are unit vectors; rounding may still step past 1.
    cosine = std::clamp(cosine, -1.0, 1.0);
    ResultValues::Write(angle_.get(), std::acos(cosine) * kRadiansToDegrees);
    return status;
}

}  // namespace Quorvane::tools
