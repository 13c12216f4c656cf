#pragma once

#include "Quorvane/scan/PointCloudModelResult.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class ProfileData;
class ScanPointCloudMesh;

// Origin (the rotated box's minimum corner in the cloud's frame), extent in
// the rotated frame, and the rotation r00, r01, r10, r11.
struct ModelSampleParam {
    double origin_x = 0.0, origin_y = 0.0;
    double extent_x = 0.0, extent_y = 0.0;
    double r00 = 1.0, r01 = 0.0, r10 = 0.0, r11 = 1.0;
};

// Part matching on a 16-bit cloud: the smallest rectangle around the part's
// outline, turned so that its long axis points into the model angle (the
// heavier side deciding a further half turn), the cloud resampled in that
// frame, and the sides checked against their bounds.
class CalPointCloudModel {
public:
    using ModelResult = PointCloudModelResult;
    using Corners = std::vector<std::pair<double, double>>;

    struct Parameter {
        std::int32_t matching_mode = 0;  // not used by the computation
        double model_angle = 90.0;       // degrees
        std::int32_t side_test_mode = 0;  // 0 none, 1 split along the long axis, 2 across it
        double width_lower = 0.0, width_upper = 1000.0;    // exclusive
        double length_lower = 0.0, length_upper = 1000.0;  // exclusive
    };

    void SetParameter(const Parameter& parameter) { parameter_ = parameter; }
    const Parameter& GetParameter() const { return parameter_; }

    // False when the cloud has no valid cell to outline.
    bool CalRectAngle(const ScanPointCloudMesh& cloud, ModelSampleParam& param, Corners& corners, double& shortSide,
                      double& longSide) const;
    // out arrives as a copy of in. False, with the range flags cleared, for
    // a cloud whose rows are not connected or that gives no rectangle.
    bool compute(const ScanPointCloudMesh& in, ScanPointCloudMesh& out,
                 const std::map<std::int32_t, std::shared_ptr<ProfileData>>& profiles, ModelResult& result) const;

private:
    Parameter parameter_;
};

}  // namespace Quorvane::scan
