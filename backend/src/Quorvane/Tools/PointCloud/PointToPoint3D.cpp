/*
 * Computes the straight distance between two bound 3-D points and their mid-point, and hands the
 * mid-point on as a point feature. InitTool creates the inputs, outputs and feature, CacheParamers
 * ties them to members, Vek fills these on a run and UpdatePrimitiveBatch draws from them. Drawing
 * uses float copies of the points kept by the last Vek, with a flag telling whether they may be
 * shown. A run ends measured, with a point that has no reading, or with failed anchoring, and each
 * ending treats the outputs and the feature differently.
 */
#include "Quorvane/Tools/PointCloud/PointToPoint3D.h"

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

// Indexed by the Output keys, so the order here must follow that enum. A missing name would still
// compile and leave a null pointer at the end.
constexpr std::array<const char*, PointToPoint3D::OutputCount> kOutputNames{"Distance", "CenterX", "CenterY",
                                                                            "CenterZ"};

// For drawing only: the results are written from the double values, so the rounding here does not
// reach them.
CloudToolDrawing::Point ToFloat(const std::array<double, 3>& point) {
    return {static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2])};
}

}  // namespace

PointToPoint3D::PointToPoint3D(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature PointToPoint3D");
    SetShowNameIdentify("Feature PointToPoint3D");
}

void PointToPoint3D::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[FirstPointInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Point1");
    inputs[SecondPointInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Point2");
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        // The last argument is true for the distance alone, so the centre coordinates start out
        // inactive.
        ResultValues::AddOutput(*this, key, kOutputNames[key], key == DistanceOutput);
    }
    auto feature = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
    feature->SetName("Point");
    feature->InitFeature();
    // Slot 0 is the one CacheParamers takes the published coordinates from.
    GetOutputFeatures()[0] = feature;
}

void PointToPoint3D::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    const AcceptedKinds points{{Point3DFeature::kFeatureType, 1}};
    // Asked first so that a repeated call does not add a second reference under the same key.
    if (!IsFeatureReferenceExisted(0)) {
        AddFeatureReference(0, FeatureChoice::List(*this, FirstPointInput), points,
                            [this](Feature* f) { first_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, SecondPointInput), points,
                            [this](Feature* f) { second_.Bind(f); });
    }
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        outputs_[key] = ResultValues::OutputValue(*this, key);
    }
    // Vek does not count on three handles being here and checks the size before indexing.
    feature_ = ResultValues::ActiveFeatureValues(*this, 0, 3);
}

std::int32_t PointToPoint3D::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // Cleared before any early return, so a run without a measurement does not draw the previous
    // run's points.
    drawn_ = false;
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        // The distance keeps its number, the centre has none.
        for (const auto& output : outputs_) {
            ResultValues::NotValid(output.get());
        }
        // Relies on the three centre keys following one another as 1, 2 and 3.
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            ResultValues::Invalidate(outputs_[CenterXOutput + axis].get());
        }
        // Last frame's mid-point is not offered as this frame's.
        for (const auto& value : feature_) {
            // Changes the state alone. Copying from the centre outputs would also carry over the
            // value just invalidated.
            ResultValues::NotValid(value);
        }
        return status;
    }
    const auto first = first_.Read();
    const auto second = second_.Read();
    // One point without a reading is enough to stop, for instance one with a NaN coordinate. The
    // outputs keep their numbers and the base status is still returned, so the failure shows in
    // the output states and not in the status.
    if (!first || !second) {
        for (const auto& output : outputs_) {
            ResultValues::NotValid(output.get());
        }
        for (std::uint32_t axis = 0; axis < 3 && axis < feature_.size(); ++axis) {
            // Comes after the outputs are marked, so the feature takes over the not valid state
            // together with the kept value.
            ResultValues::CopyValueAndState(feature_[axis], outputs_[CenterXOutput + axis].get());
        }
        return status;
    }
    const std::array<double, 3>& p1 = *first;
    const std::array<double, 3>& p2 = *second;
    const double dx = p1[0] - p2[0];
    const double dy = p1[1] - p2[1];
    const double dz = p1[2] - p2[2];
    // Half the way from the first point to the second: from -1 to 1 this gives -1 + 2 * 0.5 = 0.
    // Equal coordinates give back exactly that coordinate.
    const std::array<double, 3> centre{p1[0] + (p2[0] - p1[0]) * 0.5, p1[1] + (p2[1] - p1[1]) * 0.5,
                                       p1[2] + (p2[2] - p1[2]) * 0.5};
    ResultValues::Write(outputs_[DistanceOutput].get(), std::sqrt(dx * dx + dy * dy + dz * dz));
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        ResultValues::Write(outputs_[CenterXOutput + axis].get(), centre[axis]);
        if (axis < feature_.size()) {
            // The output must be written before this copy, or the feature would lag one run
            // behind.
            ResultValues::CopyValueAndState(feature_[axis], outputs_[CenterXOutput + axis].get());
        }
    }
    drawn_first_ = ToFloat(p1);
    drawn_second_ = ToFloat(p2);
    drawn_centre_ = ToFloat(centre);
    // Set last, once all three stored points belong to this run.
    drawn_ = true;
    return status;
}

bool PointToPoint3D::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    const CloudToolDrawing::Point anchor = CloudToolDrawing::ReadMeasureArea().Centre();
    // Primitives are added per active output under that output's own id, so the same markers may
    // be added several times. A valid distance gives two markers, a line and a text, four in all;
    // a valid centre coordinate gives five because of the centre marker.
    for (std::uint32_t key = 0; key < OutputCount; ++key) {
        const auto& output = outputs_[key];
        if (!output || !output->IsActive()) {
            continue;
        }
        const std::string& guid = output->GetRunTimeGuid();
        // State 0 means valid. In any other state the output still gets its text below, but no
        // geometry.
        if (drawn_ && output->GetValid() == 0) {
            CloudToolDrawing::AddMarker(*batch, drawn_first_, 2, guid);
            CloudToolDrawing::AddMarker(*batch, drawn_second_, 2, guid);
            if (key != DistanceOutput) {
                CloudToolDrawing::AddMarker(*batch, drawn_centre_, 2, guid);
            }
            CloudToolDrawing::AddLine(*batch, drawn_first_, drawn_second_, 1, 2, guid);
        }
        CloudToolDrawing::AddValueText(*batch, *output, "Z:", anchor, guid);
    }
    return true;
}

}  // namespace Quorvane::tools
