/*
 * Measures the signed distance of a point feature from a plane feature and draws both with the
 * value. CacheParamers binds the two inputs through slots, Vek reads them, writes the distance and
 * stores a copy of the point and plane, and UpdatePrimitiveBatch draws from that copy. The copy
 * counts only while drawn_ is set, which Vek clears at its start and sets again only after a valid
 * result.
 */
#include "Quorvane/Tools/PointCloud/FeaturePointToPlane.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

namespace Quorvane::tools {

FeaturePointToPlane::FeaturePointToPlane(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature PointToPlane");
    SetShowNameIdentify("Feature PointToPlane");
}

void FeaturePointToPlane::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[PointInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Point");
    inputs[PlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    ResultValues::AddOutput(*this, 0, "Distance", true);
}

void FeaturePointToPlane::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    // Existing slots are skipped, since adding one again clears its binding.
    if (!IsFeatureReferenceExisted(0)) {
        AddFeatureReference(0, FeatureChoice::List(*this, PointInput), {{Point3DFeature::kFeatureType, 1}},
                            [this](Feature* f) { point_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, PlaneInput), {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* f) { plane_.Bind(f); });
    }
    output_ = ResultValues::OutputValue(*this, 0);
}

std::int32_t FeaturePointToPlane::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    ResultValues::Invalidate(output_.get());
    drawn_ = false;
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    // A run without a cloud goes on, because the distance comes from the two features only.
    if (status == kPointCloudStatusAnchoringFailed) {
        return status;
    }
    const auto point = point_.Read();
    const auto plane = plane_.Read();
    // With either feature missing or unreadable the output stays invalid, though the returned
    // status can still be 0.
    if (!point || !plane) {
        return status;
    }
    // The result is positive on the side the normal points to. For a level plane at 2.5, a point
    // at z = 7 gives 4.5 and one at z = 1 gives -1.5.
    ResultValues::Write(
        output_.get(), PlaneGeometry::SignedDistance(plane->normal, plane->distance / plane->length, *point));
    // Both are stored so that drawing shows the values that were measured, even if the features
    // change afterwards.
    drawn_plane_ = plane->values;
    drawn_point_ = {static_cast<float>((*point)[0]), static_cast<float>((*point)[1]),
                    static_cast<float>((*point)[2])};
    drawn_ = output_ && output_->GetValid() == 0;
    return status;
}

bool FeaturePointToPlane::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    const CloudToolDrawing::MeasureArea area = CloudToolDrawing::ReadMeasureArea();
    // A switched-off output hides marker, plane and text together, yet the update still succeeds.
    if (!output_ || !output_->IsActive()) {
        return true;
    }
    const std::string& guid = output_->GetRunTimeGuid();
    // The marker goes in before the plane and the text comes last; the test finds the polygon by
    // this order.
    if (drawn_ && output_->GetValid() == 0) {
        CloudToolDrawing::AddMarker(*batch, drawn_point_, 2, guid);
        PlaneGeometry::Angles angles{drawn_plane_[0], drawn_plane_[1], drawn_plane_[2]};
        CloudToolDrawing::AddPlane(*batch, angles, area, GetRunTimeGuid(),
                                   CloudToolDrawing::PlaneHeights::Feature);
    }
    CloudToolDrawing::AddValueText(*batch, *output_, "Z:", area.Centre(), guid);
    return true;
}

}  // namespace Quorvane::tools
