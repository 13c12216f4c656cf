/*
 * Turns a height grid into a black and white image, traces the outlines of its white areas and
 * selects them by area, aspect ratio and likeness to a model outline. One of the image builders
 * must run first: it sets the image, the grid offsets, the pitches and the origin that the other
 * methods share. seekContours then reworks that image and fills the outlines. Outlines stay in
 * image pixels throughout, and the measuring and conversion methods apply pitch, offset and origin
 * when called, so they must be used before another mesh replaces those values.
 */
#include "Quorvane/Tools/PointCloud/CloudMatchShapes.h"

#include "Quorvane/Tools/PointCloud/GridWindow.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

namespace {

constexpr double kDegree = 0.017453292519943295;

// Without any point the mean is NaN, which cannot be mistaken for a real height of 0.
double MeanOr(double sum, std::int64_t count) {
    return count > 0 ? sum / static_cast<double>(count) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

// Copies the scale and position of the grid so that outlines can later be measured and placed
// without the mesh at hand.
void CloudMatchShapes::TakeGeometry(const scan::ScanPointCloudMesh& mesh) {
    xPitch = mesh.x_pitch_;
    yPitch = mesh.y_pitch_;
    xOrigin = mesh.x_origin_;
    yOrigin = mesh.y_origin_;
}

// Shared by the two builders that cover the full grid; foreground decides which heights turn white
// and enter the mean. The offsets return to 0 because image and grid indices coincide here, and
// values left from an earlier rectangle would shift converted points.
template <class Foreground>
void CloudMatchShapes::WholeImage(const scan::ScanPointCloudMesh& mesh, double& mean,
                                  Foreground&& foreground) {
    TakeGeometry(mesh);
    offsetColumn = 0;
    offsetRow = 0;
    double sum = 0.0;
    std::int64_t count = 0;
    // An unusable grid leaves an empty image and a NaN mean, and seekContours answers the empty
    // image with no outlines.
    if (!GridHeightsUsable(mesh)) {
        imageColumns = 0;
        imageRows = 0;
        image = cv::Mat();
        mean = MeanOr(0.0, 0);
        return;
    }
    imageColumns = mesh.width_;
    imageRows = mesh.height_;
    image = cv::Mat::zeros(imageRows, imageColumns, CV_8UC1);
    for (int r = 0; r < imageRows; ++r) {
        auto* line = image.ptr<std::uint8_t>(r);
        for (int c = 0; c < imageColumns; ++c) {
            const float z = mesh.heights_[static_cast<std::size_t>(r) * imageColumns + c];
            // A height of exactly 1e9 stays black and out of the mean whatever the predicate says,
            // which matters for pointmean, whose predicate accepts everything.
            if (z != 1e9F && foreground(z)) {
                line[c] = 255;
                sum += z;
                ++count;
            }
        }
    }
    mean = MeanOr(sum, count);
}

// The band is open below and closed above: a height equal to lowerZ is left out, one equal to
// upperZ is taken.
void CloudMatchShapes::meshToMat(const scan::ScanPointCloudMesh& mesh, double& mean) {
    WholeImage(mesh, mean, [this](double z) { return lowerZ < z && z <= upperZ; });
}

// Ignores the z limits. Besides the mean it also rebuilds the shared image, so a mask made earlier
// by meshToMat is lost.
void CloudMatchShapes::pointmean(const scan::ScanPointCloudMesh& mesh, double& mean) {
    WholeImage(mesh, mean, [](double) { return true; });
}

// Builds an image just large enough for the turned rectangle. A return of 0 means nothing was
// written: image, offsets and mean still hold what they had before, so the result has to be
// checked.
int CloudMatchShapes::initRectangleMat(const scan::ScanPointCloudMesh& mesh, double& mean) {
    const auto& rc = rectangle;
    // The corners run round the rectangle in order, so that neighbouring entries form its edges in
    // the polygon test.
    RegionPolygon corners{{rc.x_, rc.y_},
                          {rc.x_, rc.y_ + rc.size_y_},
                          {rc.x_ + rc.size_x_, rc.y_ + rc.size_y_},
                          {rc.x_ + rc.size_x_, rc.y_}};
    RegionPoint centre{0.0, 0.0};
    for (const auto& [px, py] : corners) {
        centre.first += px, centre.second += py;
    }
    centre = {centre.first / 4.0, centre.second / 4.0};
    const double c = std::cos(rc.angle_ * kDegree);
    const double s = std::sin(rc.angle_ * kDegree);
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
    for (auto& p : corners) {
        const double dx = p.first - centre.first;
        const double dy = p.second - centre.second;
        // Turns each corner about the centre by the angle in degrees, so the rectangle keeps its
        // middle. The bounds gathered below are those of the turned shape.
        p = {centre.first + dx * c - dy * s, centre.second + dx * s + dy * c};
        xMin = std::min(xMin, p.first);
        xMax = std::max(xMax, p.first);
        yMin = std::min(yMin, p.second);
        yMax = std::max(yMax, p.second);
    }
    const double right = mesh.x_origin_ + (mesh.width_ - 1) * mesh.x_pitch_;
    const double top = mesh.y_origin_ + (mesh.height_ - 1) * mesh.y_pitch_;
    // The negated comparisons also reject a NaN pitch, and the divisions below need a pitch above
    // zero. The other tests catch a rectangle lying wholly beside the grid.
    if (!GridHeightsUsable(mesh) || !(mesh.x_pitch_ > 0.0) || !(mesh.y_pitch_ > 0.0) || right < xMin ||
        mesh.x_origin_ > xMax || top < yMin || mesh.y_origin_ > yMax) {
        return 0;
    }
    // First indices round up and last ones round down, so only grid points inside the bounds are
    // used. With origin 0, pitch 0.5 and bounds 1.2 to 3.1, the columns run from 3 to 6, which
    // makes 4. Bounds that fall between two columns give 0 columns, an empty image and a NaN mean,
    // but still a return of 1.
    offsetColumn =
        static_cast<int>(std::ceil((std::max(mesh.x_origin_, xMin) - mesh.x_origin_) / mesh.x_pitch_));
    offsetRow =
        static_cast<int>(std::ceil((std::max(mesh.y_origin_, yMin) - mesh.y_origin_) / mesh.y_pitch_));
    imageColumns =
        std::max(0, static_cast<int>(std::floor((std::min(right, xMax) - mesh.x_origin_) / mesh.x_pitch_)) -
                        offsetColumn + 1);
    imageRows =
        std::max(0, static_cast<int>(std::floor((std::min(top, yMax) - mesh.y_origin_) / mesh.y_pitch_)) -
                        offsetRow + 1);
    image = cv::Mat::zeros(imageRows, imageColumns, CV_8UC1);
    // Has to come before the loop, which works out point positions from the copied origin and
    // pitch.
    TakeGeometry(mesh);
    double sum = 0.0;
    std::int64_t count = 0;
    for (int r = 0; r < imageRows; ++r) {
        auto* line = image.ptr<std::uint8_t>(r);
        for (int col = 0; col < imageColumns; ++col) {
            const int gc = col + offsetColumn;
            const int gr = r + offsetRow;
            const double z = mesh.heights_[static_cast<std::size_t>(gr) * mesh.width_ + gc];
            const double x = xOrigin + gc * xPitch;
            const double y = yOrigin + gr * yPitch;
            // The image covers the upright bounds of a possibly turned rectangle, so each point is
            // tested against the polygon too. Its height must lie in both the rectangle's own z
            // band and the general limits.
            if (isInPolygon({x, y}, corners) && rc.z_ < z && z <= rc.z_ + rc.size_z_ && lowerZ < z &&
                z <= upperZ) {
                line[col] = 255;
                sum += z;
                ++count;
            }
        }
    }
    mean = MeanOr(sum, count);
    return 1;
}

void CloudMatchShapes::seekContours() {
    if (image.empty()) {
        outlines.clear();
        return;
    }
    // Opening removes white specks smaller than the kernel, and closing then fills small gaps. In
    // this order specks are gone before closing could join them to a shape. Either step is skipped
    // when one of its sizes is 0, and both change the shared image in place.
    if (openWidth != 0 && openHeight != 0) {
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, {openWidth, openHeight});
        cv::morphologyEx(image, image, cv::MORPH_OPEN, kernel);
    }
    if (closeWidth != 0 && closeHeight != 0) {
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, {closeWidth, closeHeight});
        cv::morphologyEx(image, image, cv::MORPH_CLOSE, kernel);
    }
    outlines.clear();
    // Holes are returned as outlines of their own, beside the outer borders, and the nesting is
    // not kept. Every border pixel is stored, which the point average in contourCenter depends on.
    // Points count from the image corner, not the grid's.
    cv::findContours(image, outlines, cv::RETR_TREE, cv::CHAIN_APPROX_NONE, {0, 0});
}

bool CloudMatchShapes::Passes(const Contour& outline, bool strict) const {
    const double area = contourArea2(outline);
    if (!(minArea <= area && area <= maxArea)) {
        return false;
    }
    double shortSide = 0.0;
    double longSide = 0.0;
    contourRect(outline, shortSide, longSide);
    // Lies between 0 and 1, as the short side is on top. If both sides are 0 the ratio is NaN and
    // fails either comparison.
    const double ratio = shortSide / longSide;
    return strict ? (minAspect < ratio && ratio < maxAspect) : (minAspect <= ratio && ratio <= maxAspect);
}

// Adds to kept without clearing it and returns 1 even if nothing passes. The aspect limits are
// exclusive here, so with maxAspect 1 a perfect square is dropped, while the search with a model
// would let it through.
int CloudMatchShapes::featuresAndFilter(const Contours& candidates, Contours& kept) const {
    for (const auto& outline : candidates) {
        if (Passes(outline, true)) {
            kept.push_back(outline);
        }
    }
    return 1;
}

bool CloudMatchShapes::featuresAndFilter(const Contour& model, const Contours& candidates, Contours& kept,
                                         std::vector<double>& scores) const {
    bool any = false;
    for (const auto& outline : candidates) {
        if (!Passes(outline, false)) {
            continue;
        }
        // Lower means more alike. The measure rests on Hu moments, which ignore position, size and
        // rotation, so size is judged by the area limits alone. Both outlines are compared in
        // pixels, without the pitches.
        const double d = cv::matchShapes(model, outline, cv::CONTOURS_MATCH_I1, 0.0);
        if (d < matchThreshold) {
            // Score and outline are added together, so they keep matching positions if both lists
            // came in equally long.
            scores.push_back(d);
            kept.push_back(outline);
            any = true;
        }
    }
    return any;
}

void CloudMatchShapes::trancelation(const Contour& outline, std::vector<cv::Point2d>& points) const {
    for (const auto& p : outline) {
        // The offset leads from image to grid index before scaling: pixel 2 with offset 3, pitch
        // 0.5 and origin 10 lands at 10 + 5 * 0.5 = 12.5.
        points.emplace_back(xOrigin + (p.x + offsetColumn) * xPitch, yOrigin + (p.y + offsetRow) * yPitch);
    }
}

void CloudMatchShapes::trancelation(const Contours& list,
                                    std::vector<std::vector<cv::Point2d>>& points) const {
    for (const auto& outline : list) {
        // The entry is made before it is filled, so an empty outline still takes its place and the
        // order matches the input.
        points.emplace_back();
        trancelation(outline, points.back());
    }
}

// Sums cross products round the closed outline, with the last point joined to the first; the
// absolute value makes the direction irrelevant. The border runs through pixel centres, so a block
// of 5 by 4 pixels measures 4 by 3 steps, or 1.2 at pitches of 0.5 and 0.2.
double CloudMatchShapes::contourArea(const Contour& outline) const {
    double twice = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        twice += (a.x * xPitch) * (b.y * yPitch) - (b.x * xPitch) * (a.y * yPitch);
    }
    return std::fabs(twice) / 2.0;
}

double CloudMatchShapes::contourArea2(const Contour& outline) const {
    return cv::contourArea(outline) * xPitch * yPitch;
}

double CloudMatchShapes::contourPerimeter(const Contour& outline) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % outline.size()];
        // Each axis is scaled before the length is taken, because with unequal pitches a diagonal
        // step cannot be corrected by one factor afterwards.
        sum += std::hypot((b.x - a.x) * xPitch, (b.y - a.y) * yPitch);
    }
    return sum;
}

// Averages the outline's points rather than the enclosed area, so a ragged stretch of border with
// more points pulls the centre towards it.
void CloudMatchShapes::contourCenter(const Contour& outline, double& x, double& y) const {
    if (outline.empty()) {
        x = y = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    float sx = 0.0F;
    float sy = 0.0F;
    for (const auto& p : outline) {
        sx += static_cast<float>(p.x + offsetColumn);
        sy += static_cast<float>(p.y + offsetRow);
    }
    const auto n = static_cast<float>(outline.size());
    x = xOrigin + xPitch * (sx / n);
    y = yOrigin + yPitch * (sy / n);
}

void CloudMatchShapes::contourRect(const Contour& outline, double& shortSide, double& longSide) const {
    std::vector<cv::Point2f> scaled;
    scaled.reserve(outline.size());
    for (const auto& p : outline) {
        // Scaling comes before the fit, since the smallest rectangle in pixels need not be the
        // smallest one at unequal pitches. Origin and offset are left out because they do not
        // affect side lengths.
        scaled.emplace_back(static_cast<float>(p.x * xPitch), static_cast<float>(p.y * yPitch));
    }
    if (scaled.empty()) {
        shortSide = longSide = 0.0;
        return;
    }
    cv::Point2f v[4];
    cv::minAreaRect(scaled).points(v);
    // The four corners come in order round the rectangle, so these two distances are adjacent
    // sides. Which is longer depends on the fit, hence the sorting below.
    const double a = cv::norm(v[1] - v[0]);
    const double b = cv::norm(v[2] - v[1]);
    shortSide = std::min(a, b);
    longSide = std::max(a, b);
}

}  // namespace Quorvane::tools
