/*
 * Turns a gridded cloud into a black and white image by a threshold, traces the blobs in it and
 * measures them in the cloud's own units. A meshToMat call comes first: it stores pitch, origin
 * and image window in the members, then builds blobImage and blobMesh. seekContours then smooths
 * blobImage in place and fills contours and the label image. The owner passes these contours one
 * by one to featuresAndFilter, which appends the accepted ones to features and the blob lists, and
 * sortContours may reorder features. Contour points count from the window's corner, so the centre
 * calculations add roiColumn and roiRow, and the window must not change between tracing and
 * measuring.
 */
#include "Quorvane/Tools/PointCloud/CloudBlob.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Scales area over squared perimeter so that an ideal circle gives 1.
constexpr double kFourPi = 12.566370614359172;
// Heights are stored as float, so the marker is cast once to float and can be compared exactly.
constexpr float kEmptyHeight = static_cast<float>(scan::InvalidValue);

// The pitches are divisors in MakeOutline, so zero, negative, infinite and NaN values are refused;
// NaN already fails the first comparison.
bool UsablePitch(double pitch) {
    return pitch > 0.0 && std::isfinite(pitch);
}

// An inclusive filter bound test; a measure that is no number fails.
bool Passes(double value, double low, double high) {
    // Infinity fails as well, even under an infinite upper bound, so a ratio with a zero divisor
    // is rejected.
    return std::isfinite(value) && low <= value && value <= high;
}

// Holds a metric index to the int range before the cast.
std::int32_t IndexOf(double value) {
    constexpr double kLargest = 2147483647.0;
    // Casting a double outside the int range is undefined behaviour, and a far region over a tiny
    // pitch can produce one.
    return static_cast<std::int32_t>(std::clamp(value, -kLargest, kLargest));
}

}  // namespace

// The outline of a region on the grid: its test shape, bounding box and
// height band, and the image window it covers.
struct CloudBlob::Outline {
    Shape shape = Shape::Rectangle;
    // Rotated corners of the enclosing rectangle for three of the shapes, or the polygon's own
    // points.
    RegionPolygon corners;
    RegionPoint centre{0.0, 0.0};
    // Borrowed pointers to the region members of the CloudBlob, set just for the matching shape;
    // an Outline lives no longer than the call that fills it.
    const CircleRegion* circle = nullptr;
    const EllipseRegion* ellipse = nullptr;
    double z = 0.0;
    double height = 0.0;
    // First grid column and row of the window; width and rows count its cells.
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t width = 0;
    std::int32_t rows = 0;
};

CloudBlob::CloudBlob() {
    measureCircle.innerRadius = referenceCircle.innerRadius = 3.0;
    measureCircle.outerRadius = referenceCircle.outerRadius = 0.0;
    for (EllipseRegion* e : {&measureEllipse, &referenceEllipse}) {
        e->innerAxisX = e->innerAxisY = e->outerAxisX = e->outerAxisY = 3.0;
    }
}

CloudBlob::~CloudBlob() = default;

// Guards the unchecked indexing in Keep and ReferenceValue: both compute row * width + column and
// read the arrays directly. The height count must match the cell count exactly, while the
// intensities may be longer.
bool CloudBlob::Readable(const scan::ScanPointCloudMesh& cloud) const {
    const std::size_t cells = cloud.CellCount();
    if (cells == 0 || cloud.heights_.size() != cells || !UsablePitch(cloud.x_pitch_) ||
        !UsablePitch(cloud.y_pitch_) || !std::isfinite(cloud.x_origin_) || !std::isfinite(cloud.y_origin_)) {
        return false;
    }
    // Intensities are demanded in intensity mode alone, so a cloud without them still works by
    // height.
    return !useIntensity || cloud.intensity_.size() >= cells;
}

// The contour measures take no cloud and work from these copies, so they fit the cloud that was
// read last.
void CloudBlob::CopyGeometry(const scan::ScanPointCloudMesh& cloud) {
    xPitch = cloud.x_pitch_;
    yPitch = cloud.y_pitch_;
    xStart = cloud.x_origin_;
    yStart = cloud.y_origin_;
}

// Decides whether one cell is foreground. A cell without height is dropped unless
// includeNullPoints is set; then a fill value takes its place and goes through the same reference
// shift and threshold. With fill 0, reference 2.5 and a lower threshold of -1, it becomes -2.5 and
// is dropped.
bool CloudBlob::Keep(const scan::ScanPointCloudMesh& cloud, std::int32_t column, std::int32_t row,
                     bool relative) const {
    // The row is widened before the multiplication, so a large grid does not overflow 32 bits.
    const std::size_t index = static_cast<std::size_t>(row) * cloud.width_ + column;
    const bool valid = cloud.heights_[index] != kEmptyHeight;
    if (!valid && !includeNullPoints) {
        return false;
    }
    if (useIntensity) {
        // The fill is cut to its low eight bits to match stored intensities: 300 becomes 44.
        const std::uint8_t intensity =
            valid ? cloud.intensity_[index] : static_cast<std::uint8_t>(nullFillIntensity & 0xFF);
        const double v = relative ? intensity - referenceValue : intensity;
        // The threshold itself passes in both directions.
        return thresholdAbove ? v >= intensityThreshold : v <= intensityThreshold;
    }
    const double value = valid ? static_cast<double>(cloud.heights_[index]) : nullFillValue;
    const double v = relative ? value - referenceValue : value;
    return thresholdAbove ? heightThreshold <= v : v <= heightThreshold;
}

// A refused cloud returns 0 before any member changes, so blobImage and blobMesh still hold the
// previous result; the caller has to check the return value.
std::int32_t CloudBlob::meshToMat(const scan::ScanPointCloudMesh& cloud) {
    if (!Readable(cloud)) {
        return 0;
    }
    CopyGeometry(cloud);
    WholeImage(cloud, false);
    return 1;
}

void CloudBlob::WholeImage(const scan::ScanPointCloudMesh& cloud, bool relative) {
    // With the window starting at 0, 0, contour coordinates equal grid coordinates.
    roiColumn = roiRow = 0;
    roiWidth = cloud.width_;
    roiHeight = cloud.height_;
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    mesh->width_ = cloud.width_;
    mesh->height_ = cloud.height_;
    mesh->x_pitch_ = cloud.x_pitch_;
    mesh->y_pitch_ = cloud.y_pitch_;
    mesh->z_pitch_ = cloud.z_pitch_;
    mesh->x_origin_ = cloud.x_origin_;
    mesh->y_origin_ = cloud.y_origin_;
    mesh->heights_.assign(cloud.CellCount(), 0.0F);
    // A new buffer is allocated, so a Mat that still shares the previous image keeps its pixels.
    blobImage = cv::Mat(cloud.height_, cloud.width_, CV_8UC1);
    for (std::int32_t row = 0; row < cloud.height_; ++row) {
        auto* pixels = blobImage.ptr<std::uint8_t>(row);
        for (std::int32_t column = 0; column < cloud.width_; ++column) {
            const bool kept = Keep(cloud, column, row, relative);
            pixels[column] = kept ? 255 : 0;
            // blobMesh mirrors the image as a flat cloud: kept cells lie at height 0 and the
            // others carry the empty marker.
            mesh->heights_[static_cast<std::size_t>(row) * cloud.width_ + column] =
                kept ? 0.0F : kEmptyHeight;
        }
    }
    // Replaces the pointer instead of editing the old mesh, so whoever still holds that one sees
    // no change.
    blobMesh = std::move(mesh);
}

std::int32_t CloudBlob::meshToMat(const scan::ScanPointCloudMesh& cloud, MeasureRegionType measure) {
    if (!Readable(cloud)) {
        return 0;
    }
    CopyGeometry(cloud);
    return MeasureImage(cloud, measure, false);
}

std::int32_t CloudBlob::meshToMat(const scan::ScanPointCloudMesh& cloud, ReferenceRegionType reference) {
    if (!Readable(cloud)) {
        return 0;
    }
    CopyGeometry(cloud);
    // Must run before WholeImage: finding the reference level moves the image window to the
    // reference region, and WholeImage sets it back to the full grid.
    referenceValue = ReferenceOf(cloud, reference);
    WholeImage(cloud, true);
    return 1;
}

std::int32_t CloudBlob::meshToMat(const scan::ScanPointCloudMesh& cloud, MeasureRegionType measure,
                                  ReferenceRegionType reference) {
    if (!Readable(cloud)) {
        return 0;
    }
    CopyGeometry(cloud);
    // The reference comes first because it uses the same window members; the measure mask then
    // overwrites them with its own window.
    referenceValue = ReferenceOf(cloud, reference);
    return MeasureImage(cloud, measure, true);
}

double CloudBlob::ReferenceOf(const scan::ScanPointCloudMesh& cloud, ReferenceRegionType reference) {
    switch (reference) {
        case ReferenceRegionType::Circle:
            return CircleReferenceValue(cloud);
        case ReferenceRegionType::Ellipse:
            return EllipseReferenceValue(cloud);
        case ReferenceRegionType::Polygon:
            return PolygonReferenceValue(cloud);
        case ReferenceRegionType::Rectangle:
            return RectangleReferenceValue(cloud);
    }
    // Reached for a value outside the enumerators: the present reference level stays in use.
    return referenceValue;
}

// Works in two passes: an init method marks the cells inside the region, then Keep applies the
// threshold to the marked cells and clears those that fail. If the region covers no cell, the
// earlier image and mesh stay as they were.
std::int32_t CloudBlob::MeasureImage(const scan::ScanPointCloudMesh& cloud, MeasureRegionType measure,
                                     bool relative) {
    std::int32_t built = 0;
    switch (measure) {
        case MeasureRegionType::Circle:
            built = initCircleMat(cloud);
            break;
        case MeasureRegionType::Ellipse:
            built = initEllipseMat(cloud);
            break;
        case MeasureRegionType::Polygon:
            built = initPolygonMat(cloud);
            break;
        case MeasureRegionType::Rectangle:
            built = initRectangleMat(cloud);
            break;
    }
    if (built == 0) {
        return 0;
    }
    auto mesh = std::make_shared<scan::ScanPointCloudMesh>();
    mesh->width_ = roiWidth;
    mesh->height_ = roiHeight;
    mesh->x_pitch_ = cloud.x_pitch_;
    mesh->y_pitch_ = cloud.y_pitch_;
    mesh->z_pitch_ = cloud.z_pitch_;
    // Moves the origin to the window's first cell, so the small mesh keeps its place in space:
    // origin 10, pitch 0.5 and roiColumn 4 give 12.
    mesh->x_origin_ = cloud.x_origin_ + roiColumn * cloud.x_pitch_;
    mesh->y_origin_ = cloud.y_origin_ + roiRow * cloud.y_pitch_;
    mesh->z_max_ = 1.0;
    mesh->heights_.assign(mesh->CellCount(), 0.0F);
    for (std::int32_t j = 0; j < roiHeight; ++j) {
        auto* pixels = blobImage.ptr<std::uint8_t>(j);
        for (std::int32_t k = 0; k < roiWidth; ++k) {
            float& height = mesh->heights_[static_cast<std::size_t>(j) * roiWidth + k];
            if (pixels[k] == 0) {
                height = kEmptyHeight;
                continue;
            }
            // The image counts from the window's corner but the cloud from the grid's, hence the
            // offsets.
            const bool kept = Keep(cloud, k + roiColumn, j + roiRow, relative);
            pixels[k] = kept ? 255 : 0;
            height = kept ? 0.0F : kEmptyHeight;
        }
    }
    blobMesh = std::move(mesh);
    return 1;
}

// Turns a region into corner points and the range of grid cells inside their bounding box. False
// means that there are no usable corners, no overlap with the grid or no cell in the range.
bool CloudBlob::MakeOutline(const scan::ScanPointCloudMesh& cloud, Shape shape, bool measure,
                            Outline& outline) {
    outline.shape = shape;
    // Lists the corners in order around the rectangle, so they form a closed loop without
    // crossings. Circle and ellipse use it too, to get their centre and bounding box.
    const auto fromRectangle = [&outline](double x, double y, double z, double width, double length,
                                          double height, double angle) {
        outline.corners = {{x, y}, {x, y + length}, {x + width, y + length}, {x + width, y}};
        double cx = 0.0, cy = 0.0;
        for (const auto& [px, py] : outline.corners) {
            cx += px, cy += py;
        }
        outline.centre = {cx / 4.0, cy / 4.0};
        // The centre is taken from the unrotated corners and then held fixed, because this loop
        // overwrites the corners while it turns them about that point.
        for (auto& corner : outline.corners) {
            corner = rotation(corner, outline.centre, angle);
        }
        outline.z = z;
        outline.height = height;
    };
    switch (shape) {
        case Shape::Rectangle: {
            const auto& r = measure ? measureRectangle : referenceRectangle;
            fromRectangle(r.x_, r.y_, r.z_, r.size_x_, r.size_y_, r.size_z_, r.angle_);
            break;
        }
        case Shape::Circle: {
            const auto& r = measure ? measureCircle : referenceCircle;
            fromRectangle(r.x, r.y, r.z, r.width, r.length, r.height, r.angle);
            outline.circle = &r;
            break;
        }
        case Shape::Ellipse: {
            const auto& r = measure ? measureEllipse : referenceEllipse;
            fromRectangle(r.x, r.y, r.z, r.width, r.length, r.height, r.angle);
            outline.ellipse = &r;
            break;
        }
        case Shape::Polygon:
            // A polygon sets neither centre nor height band; InShape returns before it would need
            // them.
            outline.corners = measure ? measurePolygon : referencePolygon;
            break;
    }
    double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
    for (const auto& [x, y] : outline.corners) {
        xMin = std::min(xMin, x), xMax = std::max(xMax, x);
        yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
    if (outline.corners.empty() || !std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(yMin) ||
        !std::isfinite(yMax)) {
        return false;
    }
    const double xs = cloud.x_origin_, ys = cloud.y_origin_;
    // Cells count as points, so the right end is the last cell's position: 5 columns at pitch 0.5
    // from 0 end at 2.0, not 2.5.
    const double right = xs + (cloud.width_ - 1) * cloud.x_pitch_;
    const double top = ys + (cloud.height_ - 1) * cloud.y_pitch_;
    if (right < xMin || xs > xMax || top < yMin || ys > yMax) {
        return false;
    }
    // Rounding up at the start and down at the end picks the grid points that lie within the
    // bounds. With origin 0 and pitch 0.5, a region from 0.6 to 1.7 gives columns 2 and 3, at 1.0
    // and 1.5.
    outline.column = IndexOf(std::ceil((std::max(xs, xMin) - xs) / cloud.x_pitch_));
    outline.row = IndexOf(std::ceil((std::max(ys, yMin) - ys) / cloud.y_pitch_));
    const std::int32_t lastColumn =
        std::min(IndexOf(std::floor((std::min(right, xMax) - xs) / cloud.x_pitch_)), cloud.width_ - 1);
    const std::int32_t lastRow =
        std::min(IndexOf(std::floor((std::min(top, yMax) - ys) / cloud.y_pitch_)), cloud.height_ - 1);
    // Together with the upper limits above, this keeps the window inside the grid even if a
    // division rounds the wrong way.
    outline.column = std::max(outline.column, 0);
    outline.row = std::max(outline.row, 0);
    // Both ends are included, hence the 1. A region from 0.6 to 0.9 at pitch 0.5 starts at column
    // 2 and ends at column 1, which gives width 0.
    outline.width = lastColumn - outline.column + 1;
    outline.rows = lastRow - outline.row + 1;
    // A region between two grid lines covers no cell.
    return outline.width > 0 && outline.rows > 0;
}

bool CloudBlob::InShape(const Outline& outline, double x, double y, double z, bool strictBottom) const {
    const RegionPoint p{x, y};
    bool inside = false;
    switch (outline.shape) {
        case Shape::Polygon:
            // Height plays no part for a polygon, so a cell without height inside it still counts.
            // In the other shapes such a cell passes just when the band reaches the marker value.
            return isInPolygon(p, outline.corners);
        case Shape::Rectangle:
            inside = isInPolygon(p, outline.corners);
            break;
        case Shape::Circle:
            inside = isInCircle(p, outline.centre, *outline.circle);
            break;
        case Shape::Ellipse:
            inside = isInEllipse(p, outline.centre, *outline.ellipse);
            break;
    }
    if (!inside) {
        return false;
    }
    // A cell without height reads 1e9 here: the band decides for it too.
    const bool aboveBottom = strictBottom ? z > outline.z : z >= outline.z;
    // With z 2 and height 3, a point at 5 passes, while a point at exactly 2 passes for a
    // reference region but not for a measure region.
    return aboveBottom && z <= outline.z + outline.height;
}

// Checks the cloud again because the init and reference methods are public and can be called
// without meshToMat. The window members change only on success.
bool CloudBlob::PlaceWindow(const scan::ScanPointCloudMesh& cloud, Shape shape, bool measure,
                            Outline& outline) {
    if (!Readable(cloud) || !MakeOutline(cloud, shape, measure, outline)) {
        return false;
    }
    CopyGeometry(cloud);
    roiColumn = outline.column;
    roiRow = outline.row;
    roiWidth = outline.width;
    roiHeight = outline.rows;
    return true;
}

// Marks the cells inside the measure region without applying any threshold; MeasureImage does that
// afterwards. Called on its own, it leaves the bare region mask in blobImage and does not touch
// blobMesh.
std::int32_t CloudBlob::InitMask(const scan::ScanPointCloudMesh& cloud, Shape shape) {
    Outline outline;
    if (!PlaceWindow(cloud, shape, true, outline)) {
        return 0;
    }
    blobImage = cv::Mat::zeros(roiHeight, roiWidth, CV_8UC1);
    for (std::int32_t j = 0; j < roiHeight; ++j) {
        auto* pixels = blobImage.ptr<std::uint8_t>(j);
        for (std::int32_t k = 0; k < roiWidth; ++k) {
            const std::int32_t column = k + roiColumn;
            const std::int32_t row = j + roiRow;
            double z = scan::InvalidValue;
            if (!cloud.GetPoint(column, row, z)) {
                // Set again so that the band test sees the marker, whatever a failed read left in
                // z.
                z = scan::InvalidValue;
            }
            const double x = xStart + column * xPitch;
            const double y = yStart + row * yPitch;
            if (InShape(outline, x, y, z, true)) {
                pixels[k] = 255;
            }
        }
    }
    return 1;
}

// Averages heights or intensities over the reference region. Filled cells weigh as much as real
// ones: heights 2 and 4 with one null filled as 0 average 2, but 3 when nulls are left out.
double CloudBlob::ReferenceValue(const scan::ScanPointCloudMesh& cloud, Shape shape) {
    Outline outline;
    if (!PlaceWindow(cloud, shape, false, outline)) {
        return 0.0;
    }
    double sum = 0.0;
    double count = 0.0;
    for (std::int32_t row = roiRow; row < roiRow + roiHeight; ++row) {
        for (std::int32_t column = roiColumn; column < roiColumn + roiWidth; ++column) {
            double z = scan::InvalidValue;
            const bool valid = cloud.GetPoint(column, row, z);
            if (!valid) {
                z = scan::InvalidValue;
            }
            if (!InShape(outline, xStart + column * xPitch, yStart + row * yPitch, z, false)) {
                continue;
            }
            if (!valid && !includeNullPoints) {
                continue;
            }
            if (valid) {
                sum += useIntensity ? cloud.intensity_[static_cast<std::size_t>(row) * cloud.width_ + column]
                                    : z;
            } else {
                sum += useIntensity ? static_cast<double>(nullFillIntensity) : nullFillValue;
            }
            count += 1.0;
        }
    }
    const double mean = sum / count;
    // With no cell counted, 0 / 0 is NaN; returning 0 makes the relative threshold act as an
    // absolute one.
    return std::isnan(mean) ? 0.0 : mean;
}

std::int32_t CloudBlob::initRectangleMat(const scan::ScanPointCloudMesh& cloud) {
    return InitMask(cloud, Shape::Rectangle);
}
std::int32_t CloudBlob::initCircleMat(const scan::ScanPointCloudMesh& cloud) {
    return InitMask(cloud, Shape::Circle);
}
std::int32_t CloudBlob::initEllipseMat(const scan::ScanPointCloudMesh& cloud) {
    return InitMask(cloud, Shape::Ellipse);
}
std::int32_t CloudBlob::initPolygonMat(const scan::ScanPointCloudMesh& cloud) {
    return InitMask(cloud, Shape::Polygon);
}
// This and the three methods below move the image window to the reference region, so call them
// before building the image to be measured, not after.
double CloudBlob::RectangleReferenceValue(const scan::ScanPointCloudMesh& cloud) {
    return ReferenceValue(cloud, Shape::Rectangle);
}
double CloudBlob::CircleReferenceValue(const scan::ScanPointCloudMesh& cloud) {
    return ReferenceValue(cloud, Shape::Circle);
}
double CloudBlob::EllipseReferenceValue(const scan::ScanPointCloudMesh& cloud) {
    return ReferenceValue(cloud, Shape::Ellipse);
}
double CloudBlob::PolygonReferenceValue(const scan::ScanPointCloudMesh& cloud) {
    return ReferenceValue(cloud, Shape::Polygon);
}

void CloudBlob::seekContours() {
    // Old results go first, so an unusable image leaves no contours and no labels behind.
    contours.clear();
    labels_.release();
    if (blobImage.empty() || blobImage.type() != CV_8UC1) {
        return;
    }
    // Opening removes specks smaller than the kernel. It runs before closing, which could
    // otherwise join those specks to a neighbouring blob.
    if (openKernelX >= 1 && openKernelY >= 1) {
        const cv::Mat kernel =
            cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(openKernelX, openKernelY));
        // The default border value keeps pixels beyond the edge from eating into blobs that touch
        // it. blobImage is changed in place, but blobMesh keeps the state from before this
        // smoothing.
        cv::morphologyEx(blobImage, blobImage, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 1,
                         cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    }
    if (closeKernelX >= 1 && closeKernelY >= 1) {
        const cv::Mat kernel =
            cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(closeKernelX, closeKernelY));
        cv::morphologyEx(blobImage, blobImage, cv::MORPH_CLOSE, kernel, cv::Point(-1, -1), 1,
                         cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    }
    // Two levels: outer boundaries and their holes; islands inside a hole
    // are outer boundaries again. Only the outer ones are blobs.
    std::vector<Contour> all;
    std::vector<cv::Vec4i> hierarchy;
    // The full chain of boundary pixels is kept because contourCenterAndBlob2 averages the points
    // and fillContour's fallback needs them in each column.
    cv::findContours(blobImage, all, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE, cv::Point(0, 0));
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The fourth entry is the parent; a negative one marks an outer boundary.
        if (hierarchy[i][3] < 0) {
            contours.push_back(std::move(all[i]));
        }
    }
    // Eight-way neighbours match the way findContours follows a blob, so the points of one outer
    // contour share a label. It must see the image after opening and closing.
    cv::connectedComponents(blobImage, labels_, 8, CV_32S);
}

// Filters run in turn and the first failure ends the work, before the mask is drawn. The index is
// stored unchecked, so pass the contour's position in contours.
std::int32_t CloudBlob::featuresAndFilter(Contour& contour, std::int32_t index, ExclusionBox box) {
    // The outline runs through pixel centres, so a 3 by 3 block has area 4, not 9; at a pitch of
    // 0.1 both ways that is 0.04.
    const double area = cv::contourArea(contour, false) * (xPitch * yPitch);
    if (useAreaFilter && !Passes(area, minArea, maxArea)) {
        return 0;
    }
    double shortSide = 0.0, longSide = 0.0;
    // Needed even with the aspect filter off, since both sides are stored in the feature.
    contourRect(contour, shortSide, longSide);
    // A one-cell blob gives 0 / 0 here and fails.
    if (useAspectFilter && !Passes(shortSide / longSide, minAspect, maxAspect)) {
        return 0;
    }
    if (useCircularityFilter) {
        const double perimeter = contourPerimeter(contour);
        // For the 3 by 3 block at pitch 1, area 4 and perimeter 8 give about 0.785.
        if (!Passes(area * kFourPi / (perimeter * perimeter), minCircularity, maxCircularity)) {
            return 0;
        }
    }
    if (useConvexityFilter && !Passes(contourConvexity(contour, area), minConvexity, maxConvexity)) {
        return 0;
    }
    cv::Mat mask;
    cv::Point origin;
    double x = kNaN, y = kNaN;
    contourCenterAndBlob3(contour, mask, origin, x, y);
    const auto& [bx, by, bz, bw, bl, bh] = box.second;
    // The test uses the centre in x and y and ignores the box's height. A centre on the edge is
    // kept, and so is a NaN centre, because its comparisons are false.
    if (box.first && bx < x && x < bx + bw && by < y && y < by + bl) {
        return 0;
    }
    // The feature and the three list entries are appended together and share a position until
    // sorting. Nothing in this class empties them, so the owner must do that before another run.
    features.push_back({index, area, x, y, shortSide, longSide, 0.0, 0.0});
    blobMasks.push_back(mask);
    blobMaskOrigins.push_back(origin);
    // Copied, not moved, so that the caller's contour stays intact for lookups by index.
    blobContours.push_back(contour);
    return 1;
}

// Reorders features alone. Afterwards a feature's position no longer matches the blob lists, but
// its index still names its contour.
void CloudBlob::sortContours() {
    // 0, 1: x up, down; 2, 3: y up, down; 4, 5: area down, up; others keep the order.
    if (ordering < 0 || ordering > 5) {
        return;
    }
    const auto key = ordering <= 1 ? &contourFeature::centerX
                                   : (ordering <= 3 ? &contourFeature::centerY : &contourFeature::area);
    const bool ascending = ordering == 0 || ordering == 2 || ordering == 5;
    // NaN keys go last, so the order stays a strict weak one.
    std::stable_sort(features.begin(), features.end(), [&](const contourFeature& a, const contourFeature& b) {
        const double ka = a.*key, kb = b.*key;
        if (std::isnan(ka) || std::isnan(kb)) {
            // A number comes before NaN, and two NaNs count as equal; the stable sort leaves equal
            // keys in their earlier order.
            return !std::isnan(ka) && std::isnan(kb);
        }
        return ascending ? ka < kb : ka > kb;
    });
}

std::vector<std::vector<cv::Point>> CloudBlob::fillContour(const std::vector<Contour>& blobs) const {
    std::vector<std::vector<cv::Point>> cells;
    cells.reserve(blobs.size());
    for (const Contour& contour : blobs) {
        std::vector<cv::Point> own;
        if (contour.empty()) {
            // An empty contour still gets an empty entry, so results line up with the input.
            cells.push_back(std::move(own));
            continue;
        }
        const cv::Point first = contour.front();
        // The first point is checked before the lookup because the contours come from the caller
        // and may not fit the current label image. Label 0 is background and gives no blob to
        // collect.
        const bool labelled = !labels_.empty() && first.x >= 0 && first.y >= 0 && first.x < labels_.cols &&
                              first.y < labels_.rows && labels_.at<std::int32_t>(first) > 0;
        if (labelled) {
            // The blob's own cells within its box: no hole, no other blob.
            const std::int32_t label = labels_.at<std::int32_t>(first);
            // Cut to the image, so that stray points cannot lead to reads outside it.
            const cv::Rect box = cv::boundingRect(contour) & cv::Rect(0, 0, labels_.cols, labels_.rows);
            // Columns form the outer loop, so cells come out by x, then y, as in the fallback
            // below.
            for (int x = box.x; x < box.x + box.width; ++x) {
                for (int y = box.y; y < box.y + box.height; ++y) {
                    if (labels_.at<std::int32_t>(y, x) == label) {
                        own.emplace_back(x, y);
                    }
                }
            }
        } else {
            // No label image: the column spans of the contour points.
            std::vector<cv::Point> sorted = contour;
            // After sorting, points of one column are adjacent, from lowest to highest y. Points
            // (2,1) and (2,4) yield the cells from y 1 to 4, so holes and notches within the span
            // are filled too.
            std::sort(sorted.begin(), sorted.end(), [](const cv::Point& a, const cv::Point& b) {
                return a.x != b.x ? a.x < b.x : a.y < b.y;
            });
            for (std::size_t i = 0; i < sorted.size();) {
                std::size_t j = i;
                while (j + 1 < sorted.size() && sorted[j + 1].x == sorted[i].x) {
                    ++j;
                }
                for (int y = sorted[i].y; y <= sorted[j].y; ++y) {
                    own.emplace_back(sorted[i].x, y);
                }
                i = j + 1;
            }
        }
        cells.push_back(std::move(own));
    }
    return cells;
}

// Sums cross products of neighbouring points already scaled by the pitches; the modulo joins the
// last point to the first, and the absolute value makes the direction of travel irrelevant. An
// empty contour skips the loop and gives 0.
double CloudBlob::contourArea(const Contour& contour) const {
    const std::size_t n = contour.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const cv::Point& a = contour[i];
        const cv::Point& b = contour[(i + 1) % n];
        sum += (a.x * xPitch) * (b.y * yPitch) - (b.x * xPitch) * (a.y * yPitch);
    }
    return std::abs(sum) * 0.5;
}

double CloudBlob::contourArea2(const Contour& contour) const {
    return contour.empty() ? 0.0 : xPitch * yPitch * cv::contourArea(contour, false);
}

// Each axis is scaled before the length is taken, because the pitches may differ: a diagonal step
// at pitches 0.3 and 0.4 is 0.5 long.
double CloudBlob::contourPerimeter(const Contour& contour) const {
    const std::size_t n = contour.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const cv::Point& a = contour[i];
        const cv::Point& b = contour[(i + 1) % n];
        const double dy = (a.y - b.y) * yPitch;
        const double dx = (a.x - b.x) * xPitch;
        sum += std::sqrt(dy * dy + dx * dx);
    }
    return sum;
}

// The area must be in the squared units of the pitches. A single point has perimeter 0, so the
// result is not finite.
double CloudBlob::contourCircular(const Contour& contour, const double& area) const {
    const double p = contourPerimeter(contour);
    return area * kFourPi / (p * p);
}

// The result is 1 for a convex outline and less for one with notches. A point or straight line has
// a hull of area 0, which gives no finite value.
double CloudBlob::contourConvexity(const Contour& contour, const double& area) const {
    if (contour.empty()) {
        return kNaN;
    }
    Contour hull;
    cv::convexHull(contour, hull, false, true);
    return area / (xPitch * yPitch * cv::contourArea(hull, false));
}

// Scales the points before fitting the rectangle, so it is the smallest one in real units even
// when the pitches differ. contourCenterAndSide fits in pixels and scales afterwards, so its sides
// can differ from these.
void CloudBlob::contourRect(const Contour& contour, double& shortSide, double& longSide) const {
    if (contour.empty()) {
        shortSide = longSide = 0.0;
        return;
    }
    std::vector<cv::Point2f> scaled;
    scaled.reserve(contour.size());
    const float fx = static_cast<float>(xPitch);
    const float fy = static_cast<float>(yPitch);
    for (const cv::Point& p : contour) {
        scaled.emplace_back(static_cast<float>(p.x) * fx, static_cast<float>(p.y) * fy);
    }
    cv::Point2f corners[4];
    cv::minAreaRect(scaled).points(corners);
    const float a = static_cast<float>(cv::norm(corners[0] - corners[1]));
    const float b = static_cast<float>(cv::norm(corners[2] - corners[1]));
    longSide = b > a ? b : a;
    shortSide = b > a ? a : b;
}

void CloudBlob::contourCenterAndSide(const Contour& contour, double& shortSide, double& longSide, double& x,
                                     double& y) const {
    if (contour.empty()) {
        shortSide = longSide = 0.0;
        x = y = kNaN;
        return;
    }
    const cv::RotatedRect r = cv::minAreaRect(contour);
    // The window offset turns the image position into a grid position: start 10, roiColumn 4,
    // centre 2.5 and pitch 0.5 give 13.25.
    x = xStart + static_cast<double>(static_cast<float>(roiColumn) + r.center.x) * xPitch;
    y = yStart + static_cast<double>(static_cast<float>(roiRow) + r.center.y) * yPitch;
    cv::Point2f p[4];
    r.points(p);
    // The rectangle can be tilted, so a side's x and y parts are scaled separately.
    const auto side = [this](const cv::Point2f& u, const cv::Point2f& v) {
        const double dy = (u.y - v.y) * yPitch;
        const double dx = (u.x - v.x) * xPitch;
        return std::sqrt(dy * dy + dx * dx);
    };
    const double a = side(p[0], p[1]);
    const double b = side(p[2], p[1]);
    longSide = a >= b ? a : b;
    shortSide = a >= b ? b : a;
}

// Tests the pixels of the bounding box against the outline and averages those inside or on it,
// which gives an area centre. A hole counts as inside because the contour holds just the outer
// boundary.
void CloudBlob::contourCenterAndBlob(const Contour& contour, cv::Mat& mask, cv::Point& origin, double& x,
                                     double& y) const {
    x = y = kNaN;
    if (contour.empty()) {
        mask.release();
        origin = {};
        return;
    }
    const cv::Rect r = cv::boundingRect(contour);
    origin = {r.x, r.y};
    mask = cv::Mat::zeros(r.height, r.width, CV_8UC1);
    float sx = 0.0F, sy = 0.0F;
    std::size_t n = 0;
    for (int row = 0; row < r.height; ++row) {
        for (int column = 0; column < r.width; ++column) {
            const cv::Point2f p(static_cast<float>(origin.x + column), static_cast<float>(origin.y + row));
            if (cv::pointPolygonTest(contour, p, false) >= 0) {
                mask.at<std::uint8_t>(row, column) = 255;
                sx += p.x;
                sy += p.y;
                ++n;
            }
        }
    }
    if (n != 0) {
        x = xStart + (sx / static_cast<float>(n) + roiColumn) * xPitch;
        y = yStart + (sy / static_cast<float>(n) + roiRow) * yPitch;
    }
}

// Averages the boundary points, not the area, so a ragged side with more points pulls the centre
// towards it. The centres in features come from here.
void CloudBlob::contourCenterAndBlob2(const Contour& contour, double& x, double& y) const {
    x = y = kNaN;
    if (contour.empty()) {
        return;
    }
    float sx = 0.0F, sy = 0.0F;
    for (const cv::Point& p : contour) {
        sx += static_cast<float>(p.x + roiColumn);
        sy += static_cast<float>(p.y + roiRow);
    }
    const float n = static_cast<float>(contour.size());
    x = xStart + xPitch * static_cast<double>(sx / n);
    y = yStart + yPitch * static_cast<double>(sy / n);
}

// Takes its own copy of the contour because the points are shifted to the mask's corner.
void CloudBlob::contourCenterAndBlob3(Contour contour, cv::Mat& mask, cv::Point& origin, double& x,
                                      double& y) const {
    // Must come before that shift, or the centre would be measured from the mask instead of the
    // window.
    contourCenterAndBlob2(contour, x, y);
    if (contour.empty()) {
        mask.release();
        origin = {};
        return;
    }
    const cv::Rect r = cv::boundingRect(contour);
    origin = {r.x, r.y};
    mask = cv::Mat::zeros(r.height, r.width, CV_8UC1);
    for (cv::Point& p : contour) {
        p -= origin;
    }
    const std::vector<Contour> one{std::move(contour)};
    // One contour drawn filled without a hierarchy, so holes in the blob are filled in the mask.
    cv::drawContours(mask, one, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8);
}

}  // namespace Quorvane::tools
