/*
 * Measures how far a point feature lies from a line feature, either in XY or on an optional plane
 * feature. CacheParamers binds the three inputs through slots, Vek reads them and picks the kind
 * of distance, and DistanceOnPlane does the 3-D geometry. Vek also leaves drawn_point_ and drawn_
 * behind for UpdatePrimitiveBatch, which draws from these and not from the features, so the marker
 * belongs to the last run.
 */
#include "Quorvane/Tools/PointCloud/FeaturePointToLine3D.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

#include <opencv2/core.hpp>

#include <cmath>

namespace Quorvane::tools {

FeaturePointToLine3D::FeaturePointToLine3D(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Feature PointToLine3D");
    SetShowNameIdentify("Feature PointToLine3D");
}

void FeaturePointToLine3D::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    inputs[PointInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Point");
    inputs[LineInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Line3D");
    inputs[PlaneInput] =
        ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>("Plane");
    ResultValues::AddOutput(*this, 0, "Distance", true);
}

void FeaturePointToLine3D::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    // A slot is added once only, since adding it again would drop the feature bound to it.
    if (!IsFeatureReferenceExisted(0)) {
        AddFeatureReference(0, FeatureChoice::List(*this, PointInput), {{Point3DFeature::kFeatureType, 1}},
                            [this](Feature* f) { point_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, LineInput), {{LineFeature::kFeatureType, 1}},
                            [this](Feature* f) { line_.Bind(f); });
    }
    // The plane is optional: while nothing is bound here, Vek takes the XY distance.
    if (!IsFeatureReferenceExisted(2)) {
        AddFeatureReference(2, FeatureChoice::List(*this, PlaneInput), {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* f) { plane_.Bind(f); });
    }
    output_ = ResultValues::OutputValue(*this, 0);
}

// Lifts the line's two ends and the point onto the plane, then expresses them in two coordinates,
// u along the line and w across it, and solves a plain 2-D point-to-line distance there.
std::optional<double> FeaturePointToLine3D::DistanceOnPlane(const std::array<double, 3>& point,
                                                            const XYLine& line,
                                                            const PlaneGeometry::Angles& plane,
                                                            const CloudToolDrawing::MeasureArea& area) {
    PlaneGeometry::Slopes slopes;
    PlaneGeometry::Vector normal{};
    // A plane that cannot be turned into slopes or a normal gives no distance, and the caller then
    // leaves its output invalid.
    if (!PlaneGeometry::ToSlopes(plane, slopes) ||
        !PlaneGeometry::Normal(plane.x_angle, plane.y_angle, normal)) {
        return std::nullopt;
    }
    // The height comes from the plane alone, so the point's own z has no part in this distance. On
    // a level plane of height 4, (0, 1) becomes (0, 1, 4).
    const auto lift = [&slopes](double x, double y) {
        return cv::Vec3d(x, y, slopes.x_slope * x + slopes.y_slope * y + slopes.height);
    };
    // The line's ends on the measure area: across X for a flat line, across Y
    // for a steep one.
    cv::Vec3d a;
    cv::Vec3d b;
    // Without a slope the line is x = b, so b is an x value here and not a height on the Y axis.
    if (!line.has_slope) {
        a = lift(line.b, area.y_from);
        b = lift(line.b, area.y_to);
    } else if (std::abs(line.k) < 1.0) {
        a = lift(area.x_from, line.b + line.k * area.x_from);
        b = lift(area.x_to, line.b + line.k * area.x_to);
    } else {
        // A k of zero never gets here, so the division holds. With k = -2, b = 3 and y from -20 to
        // 20, the ends lie at x = 11.5 and x = -8.5.
        a = lift((area.y_from - line.b) / line.k, area.y_from);
        b = lift((area.y_to - line.b) / line.k, area.y_to);
    }
    const cv::Vec3d n(normal[0], normal[1], normal[2]);
    const cv::Vec3d e = (b - a) / cv::norm(b - a);
    const cv::Vec3d w = e.cross(n);
    // The columns are the line's direction, the in-plane direction across it and the plane's
    // normal, so the first two rows of the inverse yield u and w. The third is not needed, as all
    // three points lie on the plane.
    const cv::Matx33d m(e[0], w[0], n[0], e[1], w[1], n[1], e[2], w[2], n[2]);
    const cv::Matx33d inverse = m.inv(cv::DECOMP_LU);
    const cv::Vec3d r0(inverse(0, 0), inverse(0, 1), inverse(0, 2));
    const cv::Vec3d r1(inverse(1, 0), inverse(1, 1), inverse(1, 2));
    const cv::Vec3d p = lift(point[0], point[1]);
    const double uA = r0.dot(a), uB = r0.dot(b), uP = r0.dot(p);
    const double wA = r1.dot(a), wB = r1.dot(b), wP = r1.dot(p);
    // Ends this close in u give no usable slope q, so the mean w of the two ends stands for the
    // line.
    if (std::abs(uB - uA) < 0.001) {
        return std::abs(wP - (wA + wB) * 0.5);
    }
    // The line is w = wA + q (u - uA). For y = 0 on a level plane and the point (0, 1), wA and wB
    // are 0, wP is -1 and q is 0, which gives a distance of 1.
    const double q = (wB - wA) / (uB - uA);
    return std::abs(wA - wP + q * (uP - uA)) / std::sqrt(1.0 + q * q);
}

std::int32_t FeaturePointToLine3D::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // Both are reset before the first return, so a run that stops early shows neither an old
    // distance nor an old marker.
    ResultValues::Invalidate(output_.get());
    drawn_ = false;
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    // Only failed anchoring ends the run here; the features alone are enough for a distance, so a
    // missing cloud does not.
    if (status == kPointCloudStatusAnchoringFailed) {
        return status;
    }
    const auto point = point_.Read();
    const auto line = line_.Read();
    if (!point || !line) {
        return status;
    }
    // The marker stands at the point as it was read, not at its lifted place on the plane.
    drawn_point_ = {static_cast<float>((*point)[0]), static_cast<float>((*point)[1]),
                    static_cast<float>((*point)[2])};
    // There are three ways to a value: no plane bound gives the XY distance, readable angles give
    // the distance on the plane, and a bound plane without readable angles falls back to XY.
    if (!plane_.IsBound()) {
        ResultValues::Write(output_.get(), line->DistanceTo((*point)[0], (*point)[1]));
    } else if (const auto plane = plane_.ReadAngles()) {
        if (const auto distance =
                DistanceOnPlane(*point, *line, *plane, CloudToolDrawing::ReadMeasureArea())) {
            ResultValues::Write(output_.get(), *distance);
        }
    } else {
        ResultValues::Write(output_.get(), line->DistanceTo((*point)[0], (*point)[1]));
    }
    // The state is read back from the output, so a run that wrote no valid distance draws no
    // marker.
    drawn_ = output_ && output_->GetValid() == 0;
    return status;
}

bool FeaturePointToLine3D::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    const CloudToolDrawing::MeasureArea area = CloudToolDrawing::ReadMeasureArea();
    // An output that is switched off adds nothing, but the batch still counts as updated.
    if (!output_ || !output_->IsActive()) {
        return true;
    }
    const std::string& guid = output_->GetRunTimeGuid();
    if (drawn_ && output_->GetValid() == 0) {
        CloudToolDrawing::AddMarker(*batch, drawn_point_, 2, guid);
    }
    // The text is added even without a valid distance; only the marker depends on one.
    CloudToolDrawing::AddValueText(*batch, *output_, "Z:", area.Centre(), guid);
    return true;
}

}  // namespace Quorvane::tools
