/*
 * Reduces the points of a gridded cloud that lie inside a region to one box with centroid, sides,
 * centre and angle. The region setters store limits, plus a polygon for a turned region; compute
 * scans the grid once against them and then takes the sides from the extremes or from a
 * minimum-area rectangle. A run that takes no point returns false and leaves the previous result
 * in place, so getOutput alone does not tell whether the last run succeeded.
 */
#include "Quorvane/Tools/PointCloud/CloudBoundingBox.h"

#include "Quorvane/Tools/profile/algorithms/LegacyRotatedRect.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::tools {

void CloudBoundingBox::setCloudRoi(const scan::RegionInform::Rectangle& roi) {
    xMin_ = roi.x_;
    xMax_ = roi.x_ + roi.size_x_;
    yMin_ = roi.y_;
    yMax_ = roi.y_ + roi.size_y_;
    zMin_ = roi.z_;
    zMax_ = roi.z_ + roi.size_z_;
    // Drops the outline of an earlier turned region, which would otherwise go on filtering points.
    polygon_.clear();
}

void CloudBoundingBox::setTurnedCloudRoi(const scan::RegionInform::Rectangle& roi) {
    setCloudRoi(roi);
    // Without a turn the plain box is already exact, and a negative size has to stay the empty
    // interval set above.
    if (roi.angle_ == 0.0 || roi.size_x_ < 0.0 || roi.size_y_ < 0.0) {
        return;
    }
    scan::RegionInform region;
    region.SetRegionInform(roi);
    // Bounds of the turned rectangle, used as a first coarse test before polygon_. The Z limits
    // stay as setCloudRoi left them.
    xMin_ = region.x_min_;
    xMax_ = region.x_max_;
    yMin_ = region.y_min_;
    yMax_ = region.y_max_;
    polygon_ = region.polygon_;
}

bool CloudBoundingBox::compute(const scan::ScanPointCloudMesh& mesh) {
    if (mesh.height_ < 1) {
        return false;
    }
    std::vector<cv::Point2f> points;
    double sx = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    double minX = 1e9;
    double maxX = -1e9;
    double minY = 1e9;
    double maxY = -1e9;
    double minZ = 1e9;
    double maxZ = -1e9;
    for (std::int32_t row = 0; row < mesh.height_; ++row) {
        for (std::int32_t column = 0; column < mesh.width_; ++column) {
            double x = 0.0;
            double y = 0.0;
            double z = 1e9;
            mesh.GetPoint(column, row, x, y, z);
            // The limits are strict, so a point on a face is left out. The inside test is negated
            // as a whole, so a NaN coordinate is skipped too. The check for 1e9, the mark of an
            // empty cell, matters when zMax_ lies above it.
            if (!(xMin_ < x && x < xMax_ && yMin_ < y && y < yMax_ && zMin_ < z && z < zMax_) || z == 1e9 ||
                (!polygon_.empty() && !scan::RegionInform::IsInterPolygon(x, y, polygon_))) {
                continue;
            }
            points.emplace_back(static_cast<float>(x), static_cast<float>(y));
            sx += x;
            sy += y;
            sz += z;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            minZ = std::min(minZ, z);
            maxZ = std::max(maxZ, z);
        }
    }
    if (points.empty()) {
        return false;
    }
    const double scale = 1.0 / static_cast<double>(points.size());
    result_.centroidX = sx * scale;
    result_.centroidY = sy * scale;
    result_.centroidZ = sz * scale;
    float dirX = 0.0F;
    float dirY = 0.0F;
    if (type_ == Regular) {
        const double dx = maxX - minX;
        const double dy = maxY - minY;
        // Equal sides take the else branch, so a 4 x 4 extent points along Y and gets 90 degrees.
        if (dx > dy) {
            result_.length = dx;
            result_.width = dy;
            dirX = 1.0F;
        } else {
            result_.length = dy;
            result_.width = dx;
            dirY = 1.0F;
        }
        result_.centerX = (minX + maxX) / 2.0;
        result_.centerY = (minY + maxY) / 2.0;
    } else if (type_ == Rotated) {
        const cv::RotatedRect rect = LegacyMinAreaRect(points);
        cv::Point2f p[4];
        rect.points(p);
        corners_.insert(corners_.end(), p, p + 4);
        result_.length = std::max(rect.size.width, rect.size.height);
        result_.width = std::min(rect.size.width, rect.size.height);
        result_.centerX = rect.center.x;
        result_.centerY = rect.center.y;
        // Two adjacent sides, compared by squared length; a tie takes the second. The sign flip
        // below keeps y from being negative, so a side and its reverse give the same angle.
        const cv::Point2f e1 = p[0] - p[1];
        const cv::Point2f e2 = p[1] - p[2];
        const cv::Point2f e = e1.dot(e1) > e2.dot(e2) ? e1 : e2;
        dirX = e.y < 0.0F ? -e.x : e.x;
        dirY = e.y < 0.0F ? -e.y : e.y;
    }
    double a = 0.0;
    if (type_ == Regular || type_ == Rotated) {
        result_.height = maxZ - minZ;
        // Radians to degrees; the last factor is 1 / pi. A side along -x gives 180, which is the
        // same line as 0 and is folded to it.
        a = static_cast<double>(std::atan2(dirY, dirX) * 180.0F) * 0.3183098861837907;
        if (std::fabs(a - 180.0) <= 1e-4) {
            a = 0.0;
        }
    }
    result_.centerZ = (minZ + maxZ) / 2.0;
    if (orientation_ == Up) {
        result_.angle = a;
    } else if (orientation_ == Down) {
        // A side at 90 degrees is reported as 270.
        result_.angle = a + 180.0;
    }
    return true;
}

void CloudBoundingBox::getOutput(BoundingBoxOutPut& out, std::vector<cv::Point_<float>>& corners) const {
    out = result_;
    corners = corners_;
}

}  // namespace Quorvane::tools
