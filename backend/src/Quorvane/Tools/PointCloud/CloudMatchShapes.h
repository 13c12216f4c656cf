#pragma once

// Outlines of a height slice of a gridded cloud, filtered by area and
// aspect and scored against a taught outline with Hu-moment matching.

#include "Quorvane/Tools/PointCloud/PointInRegion.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <vector>

namespace Quorvane::tools {

class CloudMatchShapes {
public:
    using Contour = std::vector<cv::Point>;
    using Contours = std::vector<Contour>;

    // Image builders: each takes the grid's pitches and origins and gives the
    // mean height of the foreground (NaN without one).
    void meshToMat(const scan::ScanPointCloudMesh& mesh, double& mean);
    // Every valid cell is foreground.
    void pointmean(const scan::ScanPointCloudMesh& mesh, double& mean);
    // The part of the grid the (turned) rectangle covers; 0 when it misses.
    int initRectangleMat(const scan::ScanPointCloudMesh& mesh, double& mean);

    // Opening, closing, then every outline of the image.
    void seekContours();
    // Teaching: area filter and strict aspect filter; returns 1.
    int featuresAndFilter(const Contours& outlines, Contours& kept) const;
    // Matching: inclusive aspect filter, then the shape distance to the
    // template below the threshold; true when a score was appended.
    bool featuresAndFilter(const Contour& templ, const Contours& candidates, Contours& kept,
                           std::vector<double>& scores) const;
    // Metric positions of the pixels, appended.
    void trancelation(const Contour& outline, std::vector<cv::Point2d>& points) const;
    void trancelation(const Contours& outlines, std::vector<std::vector<cv::Point2d>>& points) const;

    double contourArea(const Contour& outline) const;
    double contourArea2(const Contour& outline) const;
    double contourPerimeter(const Contour& outline) const;
    void contourCenter(const Contour& outline, double& x, double& y) const;
    void contourRect(const Contour& outline, double& shortSide, double& longSide) const;

    static bool isInPolygon(const RegionPoint& point, const RegionPolygon& polygon) {
        return tools::isInPolygon(point, polygon);
    }
    static RegionPoint rotation(const RegionPoint& point, const RegionPoint& centre, double angle) {
        return tools::rotation(point, centre, angle);
    }

    double xPitch = 0.0;
    double yPitch = 0.0;
    double xOrigin = 0.0;
    double yOrigin = 0.0;
    int openWidth = 0;
    int openHeight = 0;
    int closeWidth = 0;
    int closeHeight = 0;
    double upperZ = 0.0;
    double lowerZ = 0.0;
    std::int32_t reservedA = 0;
    std::int32_t reservedB = 0;
    double lowerOffset = 0.0;
    double referenceLevel = 0.0;
    double referenceOffset = 0.0;
    double matchThreshold = 0.0;
    bool useRectangle = false;
    scan::RegionInform::Rectangle rectangle;
    int offsetColumn = 0;
    int offsetRow = 0;
    int imageColumns = 0;
    int imageRows = 0;
    double minArea = 0.0;
    double maxArea = 0.0;
    double minAspect = 0.0;
    double maxAspect = 0.0;
    cv::Mat image;
    Contours outlines;
    bool templatePresent = false;
    Contour templ;

private:
    void TakeGeometry(const scan::ScanPointCloudMesh& mesh);
    template <class Foreground>
    void WholeImage(const scan::ScanPointCloudMesh& mesh, double& mean, Foreground&& foreground);
    bool Passes(const Contour& outline, bool strict) const;
};

}  // namespace Quorvane::tools
