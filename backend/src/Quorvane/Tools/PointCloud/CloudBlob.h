#pragma once

// Blobs of a gridded cloud: a threshold image of the heights (or
// intensities), optionally inside a measure region and relative to the mean
// level of a reference region; then opening and closing, the outer
// contours, their measures, filters and order, and the cells of each blob.
// The owner sets the public fields and calls the operations in order.

#include "Quorvane/Tools/PointCloud/PointInRegion.h"
#include "Quorvane/scan/RegionInform.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace Quorvane::scan {
class ScanPointCloudMesh;
}

namespace Quorvane::tools {

class CloudBlob {
public:
    enum class MeasureRegionType : std::int32_t { Circle = 0, Ellipse = 1, Polygon = 2, Rectangle = 3 };
    enum class ReferenceRegionType : std::int32_t { Circle = 0, Ellipse = 1, Polygon = 2, Rectangle = 3 };

    struct contourFeature {
        std::int32_t index = 0;  // of the blob's contour in contours
        double area = 0.0;       // mm²
        double centerX = 0.0;
        double centerY = 0.0;
        double width = 0.0;   // short side of the minimum-area rectangle
        double length = 0.0;  // long side
        double radius = 0.0;  // set by the owner
        double height = 0.0;  // set by the owner
    };

    using Contour = std::vector<cv::Point>;
    // x, y, z, width, length, height of a box.
    using Box = std::tuple<double, double, double, double, double, double>;
    using ExclusionBox = std::pair<bool, Box>;

    CloudBlob();
    ~CloudBlob();
    CloudBlob(const CloudBlob&) = delete;
    CloudBlob& operator=(const CloudBlob&) = delete;

    // Threshold images: 1 when an image was built. No image is built (0) for
    // a grid without cells, pitches or one float height per cell, for
    // intensity mode without one intensity per cell, and for a measure region
    // that misses the grid or covers no cell.
    std::int32_t meshToMat(const scan::ScanPointCloudMesh& cloud);
    std::int32_t meshToMat(const scan::ScanPointCloudMesh& cloud, MeasureRegionType measure);
    std::int32_t meshToMat(const scan::ScanPointCloudMesh& cloud, ReferenceRegionType reference);
    std::int32_t meshToMat(const scan::ScanPointCloudMesh& cloud, MeasureRegionType measure,
                           ReferenceRegionType reference);

    // Measure masks: 1 when the region covers cells of the grid.
    std::int32_t initRectangleMat(const scan::ScanPointCloudMesh& cloud);
    std::int32_t initCircleMat(const scan::ScanPointCloudMesh& cloud);
    std::int32_t initEllipseMat(const scan::ScanPointCloudMesh& cloud);
    std::int32_t initPolygonMat(const scan::ScanPointCloudMesh& cloud);
    // Mean level of the reference region; 0 when it counts no cell.
    double RectangleReferenceValue(const scan::ScanPointCloudMesh& cloud);
    double CircleReferenceValue(const scan::ScanPointCloudMesh& cloud);
    double EllipseReferenceValue(const scan::ScanPointCloudMesh& cloud);
    double PolygonReferenceValue(const scan::ScanPointCloudMesh& cloud);

    // Opening and closing of blobImage (a kernel size below 1 skips its
    // step), then the outer contour of every blob into contours; a hole is
    // no blob of its own.
    void seekContours();
    // 1 when the contour passes the enabled filters and lies outside the
    // exclusion box: then appended to features and the three lists.
    std::int32_t featuresAndFilter(Contour& contour, std::int32_t index, ExclusionBox box);
    void sortContours();
    // The image cells of each blob, in the input order: every cell of its
    // outline's inside that belongs to it (holes and other blobs left out).
    std::vector<std::vector<cv::Point>> fillContour(const std::vector<Contour>& blobs) const;

    double contourArea(const Contour& contour) const;
    double contourArea2(const Contour& contour) const;
    double contourPerimeter(const Contour& contour) const;
    double contourCircular(const Contour& contour, const double& area) const;
    double contourConvexity(const Contour& contour, const double& area) const;
    void contourRect(const Contour& contour, double& shortSide, double& longSide) const;
    void contourCenterAndSide(const Contour& contour, double& shortSide, double& longSide, double& x,
                              double& y) const;
    void contourCenterAndBlob(const Contour& contour, cv::Mat& mask, cv::Point& origin, double& x,
                              double& y) const;
    void contourCenterAndBlob2(const Contour& contour, double& x, double& y) const;
    void contourCenterAndBlob3(Contour contour, cv::Mat& mask, cv::Point& origin, double& x, double& y) const;

    double xPitch = 0.0;
    double yPitch = 0.0;
    double xStart = 0.0;
    double yStart = 0.0;
    double referenceValue = 0.0;
    double nullFillValue = 0.0;
    bool useIntensity = false;
    bool useMeasureRegion = false;
    bool useReferenceRegion = false;
    double heightThreshold = 0.0;
    bool thresholdAbove = true;
    std::int32_t openKernelX = 3;
    std::int32_t openKernelY = 3;
    std::int32_t closeKernelX = 3;
    std::int32_t closeKernelY = 3;
    std::int32_t roiColumn = 0;
    std::int32_t roiRow = 0;
    std::int32_t roiWidth = 0;
    std::int32_t roiHeight = 0;
    bool includeNullPoints = false;
    double minArea = 0.5;
    double maxArea = 999.0;
    double minAspect = 0.0;
    double maxAspect = 1.0;
    double minCircularity = 0.0;
    double maxCircularity = 1.0;
    double minConvexity = 0.0;
    double maxConvexity = 1.0;
    bool useAreaFilter = true;
    bool useAspectFilter = false;
    bool useCircularityFilter = false;
    bool useConvexityFilter = false;
    cv::Mat blobImage;
    std::vector<Contour> contours;
    std::vector<contourFeature> features;
    std::vector<Contour> blobContours;
    std::int32_t ordering = 4;
    MeasureRegionType measureRegionType = MeasureRegionType::Rectangle;
    ReferenceRegionType referenceRegionType = ReferenceRegionType::Rectangle;
    scan::RegionInform::Rectangle measureRectangle;
    CircleRegion measureCircle;
    EllipseRegion measureEllipse;
    RegionPolygon measurePolygon;
    scan::RegionInform::Rectangle referenceRectangle;
    CircleRegion referenceCircle;
    EllipseRegion referenceEllipse;
    RegionPolygon referencePolygon;
    std::shared_ptr<scan::ScanPointCloudMesh> blobMesh;
    std::int32_t nullFillIntensity = 0;
    std::int32_t intensityThreshold = 5;
    std::vector<cv::Mat> blobMasks;
    std::vector<cv::Point> blobMaskOrigins;

private:
    enum class Shape { Circle, Ellipse, Polygon, Rectangle };
    struct Outline;

    bool Readable(const scan::ScanPointCloudMesh& cloud) const;
    void CopyGeometry(const scan::ScanPointCloudMesh& cloud);
    void WholeImage(const scan::ScanPointCloudMesh& cloud, bool relative);
    bool Keep(const scan::ScanPointCloudMesh& cloud, std::int32_t column, std::int32_t row,
              bool relative) const;
    std::int32_t MeasureImage(const scan::ScanPointCloudMesh& cloud, MeasureRegionType measure,
                              bool relative);
    double ReferenceOf(const scan::ScanPointCloudMesh& cloud, ReferenceRegionType reference);
    bool MakeOutline(const scan::ScanPointCloudMesh& cloud, Shape shape, bool measure, Outline& outline);
    // The outline and the image window of a region; false when it covers no cell.
    bool PlaceWindow(const scan::ScanPointCloudMesh& cloud, Shape shape, bool measure, Outline& outline);
    bool InShape(const Outline& outline, double x, double y, double z, bool strictBottom) const;
    std::int32_t InitMask(const scan::ScanPointCloudMesh& cloud, Shape shape);
    double ReferenceValue(const scan::ScanPointCloudMesh& cloud, Shape shape);

    // The blob label of every pixel of the last contour search.
    cv::Mat labels_;
};

}  // namespace Quorvane::tools
