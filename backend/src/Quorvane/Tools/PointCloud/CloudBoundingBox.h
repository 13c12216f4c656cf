#pragma once

// Extent of the valid points of a gridded cloud inside a box: centroid,
// axis-aligned or minimum-area rectangle in XY with its centre and the
// angle of its longer side, and the Z extent.

#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <vector>

namespace Quorvane::tools {

class CloudBoundingBox {
public:
    enum BoundingBoxType : std::uint8_t { Regular = 0, Rotated = 1 };
    enum VectorZOrientation : std::uint8_t { Up = 0, Down = 1 };

    struct BoundingBoxOutPut {
        double centroidX = 0.0;
        double centroidY = 0.0;
        double centroidZ = 0.0;
        double length = 0.0;  // longer side
        double width = 0.0;   // shorter side
        double height = 0.0;
        double angle = 0.0;  // degrees, direction of the longer side
        double centerX = 0.0;
        double centerY = 0.0;
        double centerZ = 0.0;
    };

    // The region's angle is not used; a negative size leaves an empty interval.
    void setCloudRoi(const scan::RegionInform::Rectangle& roi);
    // The same box honouring its z angle: only points inside the turned
    // rectangle count.
    void setTurnedCloudRoi(const scan::RegionInform::Rectangle& roi);
    void setBoundingBoxType(BoundingBoxType type) { type_ = type; }
    void setVectorYOrientation(VectorZOrientation orientation) { orientation_ = orientation; }
    // True when a point was taken and the result written.
    bool compute(const scan::ScanPointCloudMesh& mesh);
    void getOutput(BoundingBoxOutPut& out, std::vector<cv::Point_<float>>& corners) const;

private:
    double xMin_ = -1e9;
    double xMax_ = 1e9;
    double yMin_ = -1e9;
    double yMax_ = 1e9;
    double zMin_ = -1e9;
    double zMax_ = 1e9;
    scan::RegionInform::Polygon polygon_;  // empty: the box alone
    BoundingBoxType type_ = Regular;
    VectorZOrientation orientation_ = Up;
    BoundingBoxOutPut result_;
    // Never cleared by compute: each rotated run appends four.
    std::vector<cv::Point_<float>> corners_;
};

}  // namespace Quorvane::tools
