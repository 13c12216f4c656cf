/*
 * Publishes a plane that is typed in as two angles and a distance instead of being fitted to the
 * cloud. InitTool builds the inputs, the outputs and the plane feature; CacheParamers copies the
 * typed numbers into typed_ and collects the handles to write through; Vek publishes them and
 * remembers the plane in drawn_plane_ for UpdatePrimitiveBatch. The cloud only decides whether a
 * run publishes: it must not be empty and the base run must succeed. An edited input reaches a run
 * only after CacheParamers has copied it.
 */
#include "Quorvane/Tools/PointCloud/FeatureCreatePlane.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <limits>

namespace Quorvane::tools {

namespace {

// Indexed by output key, so the order has to follow the Output enum.
constexpr std::array<const char*, FeatureCreatePlane::OutputCount> kOutputNames{"X Angle", "Y Angle",
                                                                                "distance"};

// A typed input starts at 1. Angles also get the bounds -90 and 90; the distance keeps what its
// type starts with.
std::shared_ptr<parameter::FloatValueParameter> MakeTyped(const std::string& name, const std::string& unit,
                                                          bool angle) {
    auto typed = ToolReferenceChoice::MakeNamed<parameter::FloatValueParameter>(name);
    std::get<1>(typed->Value().first) = 1.0F;
    if (angle) {
        typed->Value().second = {true, -90.0F, 90.0F, false};
    }
    typed->SetUnitFlag(unit);
    return typed;
}

// The decision limits of an angle output are in degrees.
void SetDecisionUnit(const std::shared_ptr<parameter::Parameter>& output, const std::string& unit) {
    // The decision is a group nested in the output's own group. When either of them is absent or
    // of another type, the output is left as it is.
    const auto group = ToolReferenceChoice::TypedAs<parameter::GroupParameter>(output);
    const auto decision = group ? ToolReferenceChoice::TypedAs<parameter::GroupParameter>(
                                      group->GetParameter(ParameterUtility::GetDecisionParameterIndex()))
                                : nullptr;
    if (!decision) {
        return;
    }
    for (std::uint32_t limit = 0; limit < 2; ++limit) {
        if (const auto child = decision->GetParameter(limit)) {
            child->SetUnitFlag(unit);
        }
    }
}

}  // namespace

FeatureCreatePlane::FeatureCreatePlane(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature CreatePlane");
    SetShowNameIdentify("Feature CreatePlane");
}

void FeatureCreatePlane::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    auto type = ToolReferenceChoice::MakeNamed<parameter::Int32ListOneActiveValueParameter>("Type");
    type->AddListValue(0, "AutoPlane", " AutoPlane");
    type->ActiveListItemByKey(0);
    inputs[TypeInput] = type;
    inputs[XAngleInput] = MakeTyped("x角度", "deg", true);
    inputs[YAngleInput] = MakeTyped("y角度", "deg", true);
    inputs[DistanceInput] = MakeTyped("距离", "mm", false);
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        ResultValues::AddOutput(*this, key, kOutputNames[key], key == XAngleOutput);
        if (key != DistanceOutput) {
            // Has to follow AddOutput, which sets up the output whose limits are changed here.
            SetDecisionUnit(GetOutputParameters()[key], "°");
        }
    }
    auto feature = FeatureFactory::CreateFeatureFromType(PlaneFeature::kFeatureType);
    feature->SetName("Plane");
    feature->InitFeature();
    GetOutputFeatures()[0] = feature;
}

void FeatureCreatePlane::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const std::array<std::uint32_t, 3> inputs{XAngleInput, YAngleInput, DistanceInput};
    for (std::size_t slot = 0; slot < inputs.size(); ++slot) {
        // An input that is missing or of another type leaves the earlier number in typed_.
        if (const auto typed = ToolReferenceChoice::TypedAs<parameter::FloatValueParameter>(
                ToolReferenceChoice::At(GetInputParameters(), inputs[slot]))) {
            typed_[slot] = std::get<1>(typed->Value().first);
        }
    }
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
    // Holds no handles while the feature is inactive, so activating the feature takes effect with
    // the next CacheParamers.
    feature_ = ResultValues::ActiveFeatureValues(*this, 0, 3);
}

std::int32_t FeatureCreatePlane::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Checked ahead of the base run, so that an empty cloud returns before anything published is
    // touched.
    if (GetVekPointCloudData(top, bottom).empty()) {
        // The typed plane stays as it was, outputs, feature and drawing.
        SetResult(kPointCloudStatusNoInput);
        return kPointCloudStatusNoInput;
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status != kPointCloudStatusOk) {
        // The feature is not written: it keeps the typed plane.
        drawn_plane_ = {kNaN, kNaN, kNaN};
        for (std::uint32_t key = 0; key < OutputCount; ++key) {
            ResultValues::Invalidate(outputs_[key].get());
        }
        return status;
    }
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        drawn_plane_[key] = typed_[key];
        // Write comes before CopyOutput because the feature takes its value from the output. With
        // 0, 0 and 7.5 typed in, the distance output becomes 7.5 and then the feature's third
        // value does too.
        ResultValues::Write(outputs_[key].get(), typed_[key]);
        // False for every key when the feature is inactive; the outputs are written all the same.
        if (key < feature_.size()) {
            ResultValues::CopyOutput(feature_[key], outputs_[key].get());
        }
    }
    return status;
}

bool FeatureCreatePlane::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    // Draws the plane of the last run and not typed_, so inputs that were cached but not yet run
    // do not move the drawing.
    const PlaneGeometry::Angles plane{drawn_plane_[0], drawn_plane_[1], drawn_plane_[2]};
    CloudToolDrawing::AddPlane(*batch, plane, CloudToolDrawing::ReadMeasureArea(), GetRunTimeGuid(),
                               CloudToolDrawing::PlaneHeights::Typed);
    return true;
}

}  // namespace Quorvane::tools
