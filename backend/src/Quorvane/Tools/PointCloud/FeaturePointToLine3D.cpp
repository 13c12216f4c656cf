#include "Quorvane/Tools/PointCloud/FeaturePointToLine3D.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"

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
    if (!IsFeatureReferenceExisted(0)) {
        AddFeatureReference(0, FeatureChoice::List(*this, PointInput), {{Point3DFeature::kFeatureType, 1}},
                            [this](Feature* f) { point_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(1)) {
        AddFeatureReference(1, FeatureChoice::List(*this, LineInput), {{LineFeature::kFeatureType, 1}},
                            [this](Feature* f) { line_.Bind(f); });
    }
    if (!IsFeatureReferenceExisted(2)) {
        AddFeatureReference(2, FeatureChoice::List(*this, PlaneInput), {{PlaneFeature::kFeatureType, 1}},
                            [this](Feature* f) { plane_.Bind(f); });
    }
    output_ = ResultValues::OutputValue(*this, 0);
}

std::optional<double> FeaturePointToLine3D::DistanceOnPlane(const std::array<double, 3>& point,
                                                            const XYLine& line,
                                                            const PlaneGeometry::Angles& plane) {
    PlaneGeometry::Slopes slopes;
    if (!PlaneGeometry::ToSlopes(plane, slopes)) {
        return std::nullopt;
    }
    const auto height = [&slopes](double x, double y) {
        return slopes.x_slope * x + slopes.y_slope * y + slopes.height;
    };
    double x0 = 0.0;
    double y0 = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    line.PointAndDirection(x0, y0, dx, dy);
    // The line on the plane runs from (x0, y0) along (dx, dy) and climbs
    // with the plane's slope in that direction.
    const std::array<double, 3> direction{dx, dy, slopes.x_slope * dx + slopes.y_slope * dy};
    const std::array<double, 3> offset{point[0] - x0, point[1] - y0,
                                       height(point[0], point[1]) - height(x0, y0)};
    const std::array<double, 3> cross{offset[1] * direction[2] - offset[2] * direction[1],
                                      offset[2] * direction[0] - offset[0] * direction[2],
                                      offset[0] * direction[1] - offset[1] * direction[0]};
    const double crossLength = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    const double directionLength =
        std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    return crossLength / directionLength;
}

std::int32_t FeaturePointToLine3D::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    ResultValues::Invalidate(output_.get());
    drawn_ = false;
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        return status;
    }
    const auto point = point_.Read();
    const auto line = line_.Read();
    if (!point || !line) {
        return status;
    }
    drawn_point_ = {static_cast<float>((*point)[0]), static_cast<float>((*point)[1]),
                    static_cast<float>((*point)[2])};
    if (!plane_.IsBound()) {
        ResultValues::Write(output_.get(), line->DistanceTo((*point)[0], (*point)[1]));
    } else if (const auto plane = plane_.Read()) {
        const PlaneGeometry::Angles angles{plane->values[0], plane->values[1], plane->values[2]};
        if (const auto distance = DistanceOnPlane(*point, *line, angles)) {
            ResultValues::Write(output_.get(), *distance);
        }
    }
    drawn_ = output_ && output_->GetValid() == 0;
    return status;
}

bool FeaturePointToLine3D::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    const CloudToolDrawing::MeasureArea area = CloudToolDrawing::ReadMeasureArea();
    if (!output_ || !output_->IsActive()) {
        return true;
    }
    const std::string& guid = output_->GetRunTimeGuid();
    if (drawn_ && output_->GetValid() == 0) {
        CloudToolDrawing::AddMarker(*batch, drawn_point_, 2, guid);
    }
    CloudToolDrawing::AddValueText(*batch, *output_, "Z:", area.Centre(), guid);
    return true;
}

}  // namespace Quorvane::tools
