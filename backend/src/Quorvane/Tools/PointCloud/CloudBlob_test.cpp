/*
 * Checks a blob search over a gridded height map, from thresholding the grid into an image,
 * through contours and filtered features, to sorting. Small synthetic grids and images hold blocks
 * of known position, so areas, centres and cell counts can be worked out by hand. meshToMat builds
 * the image, seekContours traces it, featuresAndFilter turns one contour into a feature if it
 * passes, and sortContours orders what was accepted. Some contour tests write the image directly
 * and leave the mesh out. A CloudBlob keeps its settings between calls, so later steps of a test
 * build on what earlier steps set.
 */
#include "Quorvane/Tools/PointCloud/CloudBlob.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>

namespace Quorvane::tools {
namespace {

// Marks a cell without a height. Heights are stored as float, so the constant is cast once here to
// compare equal to the stored values.
constexpr float kNoHeight = static_cast<float>(scan::InvalidValue);

// A flat grid at height 0 with pitches px, py from (x0, y0).
scan::ScanPointCloudMesh BlobGrid(std::int32_t columns, std::int32_t rows, double px, double py,
                                  double x0 = 0.0, double y0 = 0.0) {
    // Heights lie row by row, so cell (column, row) is at row * width_ + column. The size is
    // multiplied as std::size_t so that the product is not limited to 32 bits.
    scan::ScanPointCloudMesh mesh;
    mesh.width_ = columns;
    mesh.height_ = rows;
    mesh.x_pitch_ = px;
    mesh.y_pitch_ = py;
    mesh.z_pitch_ = 0.001;
    mesh.x_origin_ = x0;
    mesh.y_origin_ = y0;
    mesh.heights_.assign(static_cast<std::size_t>(columns) * rows, 0.0F);
    return mesh;
}

// Sets the w x h cells that start at (c0, r0). Nothing is checked: a block past the last column
// would run on into the next row, and one past the last row would write outside heights_.
void Raise(scan::ScanPointCloudMesh& mesh, std::int32_t c0, std::int32_t r0, std::int32_t w, std::int32_t h,
           float z = 1.0F) {
    for (std::int32_t r = r0; r < r0 + h; ++r) {
        for (std::int32_t c = c0; c < c0 + w; ++c) {
            mesh.heights_[static_cast<std::size_t>(r) * mesh.width_ + c] = z;
        }
    }
}

// A blob search without morphology or filters.
void PlainSearch(CloudBlob& blob) {
    // A kernel size of 0 skips its morphology step, so single cells and thin shapes survive. The
    // threshold 0.5 lies midway between BlobGrid's 0 and Raise's default 1.
    blob.openKernelX = blob.openKernelY = blob.closeKernelX = blob.closeKernelY = 0;
    blob.useAreaFilter = false;
    blob.heightThreshold = 0.5;
}

// Runs the contour stage the way its owner does.
void Accept(CloudBlob& blob, CloudBlob::ExclusionBox box = {}) {
    // The image must be ready before this call. The result lists are emptied because
    // featuresAndFilter adds to them; without that, a second run on the same object would count
    // the first run's blobs again.
    blob.seekContours();
    blob.features.clear();
    blob.blobContours.clear();
    blob.blobMasks.clear();
    blob.blobMaskOrigins.clear();
    for (std::size_t i = 0; i < blob.contours.size(); ++i) {
        blob.featuresAndFilter(blob.contours[i], static_cast<std::int32_t>(i), box);
    }
}

// The outline passes through the centres of the border cells, so n cells span n - 1 pitches. The
// first block has 5 x 4 cells: sides 4 * 0.1 = 0.4 and 3 * 0.2 = 0.6, area 0.24, centre at 10 + 4
// * 0.1 = 10.4 and -5 + 3.5 * 0.2 = -4.3.
TEST(CloudBlobMeasures, BlocksGiveAreaSidesAndCentreThroughCellCentres) {
    struct Block {
        std::int32_t c0, r0, w, h;
    };
    const Block blocks[] = {{2, 2, 5, 4}, {12, 3, 8, 6}, {25, 10, 3, 7}};
    auto mesh = BlobGrid(40, 30, 0.1, 0.2, 10.0, -5.0);
    for (const auto& b : blocks) {
        Raise(mesh, b.c0, b.r0, b.w, b.h);
    }
    CloudBlob blob;
    PlainSearch(blob);
    ASSERT_EQ(blob.meshToMat(mesh), 1);
    Accept(blob);
    ASSERT_EQ(blob.features.size(), 3u);
    for (const auto& b : blocks) {
        const double cx = 10.0 + (b.c0 + (b.w - 1) / 2.0) * 0.1;
        const double cy = -5.0 + (b.r0 + (b.h - 1) / 2.0) * 0.2;
        // Features are looked up by centre, so this test does not depend on the order in which the
        // contours are found.
        const auto found = std::find_if(blob.features.begin(), blob.features.end(), [&](const auto& f) {
            return std::abs(f.centerX - cx) < 1e-4 && std::abs(f.centerY - cy) < 1e-4;
        });
        ASSERT_NE(found, blob.features.end()) << b.c0;
        EXPECT_NEAR(found->area, (b.w - 1) * (b.h - 1) * 0.1 * 0.2, 1e-9);
        const double sx = (b.w - 1) * 0.1, sy = (b.h - 1) * 0.2;
        EXPECT_NEAR(found->width, std::min(sx, sy), 1e-5);
        EXPECT_NEAR(found->length, std::max(sx, sy), 1e-5);
        EXPECT_EQ(found->radius, 0.0) << "the owner's";
    }
    // Cells of each blob: exactly its block.
    const auto cells = blob.fillContour(blob.blobContours);
    ASSERT_EQ(cells.size(), 3u);
    std::size_t total = 0;
    for (const auto& list : cells) {
        total += list.size();
    }
    // Cell lists count whole cells, not the n - 1 spans used for the area: 20 + 48 + 21 = 89.
    EXPECT_EQ(total, 5u * 4 + 8 * 6 + 3 * 7);

    // A block over columns 0-3 and rows 0-1.
    auto corner = BlobGrid(10, 10, 0.1, 0.2);
    Raise(corner, 0, 0, 4, 2);
    CloudBlob small;
    PlainSearch(small);
    small.meshToMat(corner);
    Accept(small);
    ASSERT_EQ(small.features.size(), 1u);
    // Here the shorter side lies along y: 2 rows span 0.2 and 4 columns span 0.3. The block
    // touches the image border, which must not shrink it.
    EXPECT_NEAR(small.features[0].width, 0.2, 1e-6);
    EXPECT_NEAR(small.features[0].length, 0.3, 1e-6);
}

TEST(CloudBlobContours, CountsMatchConnectedComponentsOnRandomImages) {
    // The fixed seed makes a failure repeatable, and the round number in the message tells which
    // image broke.
    std::mt19937 random(7);
    std::bernoulli_distribution on(0.35);
    for (int round = 0; round < 20; ++round) {
        CloudBlob blob;
        PlainSearch(blob);
        // The image is filled by hand, so neither a mesh nor the height threshold plays a part.
        blob.blobImage = cv::Mat::zeros(23, 31, CV_8UC1);
        for (int r = 0; r < blob.blobImage.rows; ++r) {
            for (int c = 0; c < blob.blobImage.cols; ++c) {
                blob.blobImage.at<std::uint8_t>(r, c) = on(random) ? 255 : 0;
            }
        }
        cv::Mat labels, stats, centroids;
        // Label 0 is the background and is counted too, hence components - 1 blobs. With
        // 8-connectivity, cells that touch at a corner belong together, and the contour search has
        // to agree. A hole must not add a contour of its own, or the counts would differ.
        const int components = cv::connectedComponentsWithStats(blob.blobImage, labels, stats, centroids, 8);
        blob.seekContours();
        ASSERT_EQ(blob.contours.size(), static_cast<std::size_t>(components - 1)) << round;
        // Every cell of the image belongs to exactly one blob.
        const auto cells = blob.fillContour(blob.contours);
        std::size_t total = 0;
        for (const auto& list : cells) {
            total += list.size();
        }
        EXPECT_EQ(total, static_cast<std::size_t>(cv::countNonZero(blob.blobImage))) << round;
    }
}

TEST(CloudBlobContours, RingsUShapesAndIslands) {
    struct ShapeCase {
        const char* name;
        std::vector<cv::Rect> on;   // filled
        std::vector<cv::Rect> off;  // cleared afterwards
        std::size_t blobs;
    };
    // Worked cell counts: the ring keeps 81 - 9 = 72 cells. The U keeps 81 - 18 = 63, its gap
    // being open at the top row 2. In the last case four strips clear a frame around cells 7-9 x
    // 7-9, which leaves an outer ring of 88 cells and an island of 9.
    const ShapeCase cases[] = {
        {"a ring is one blob", {{2, 2, 9, 9}}, {{5, 5, 3, 3}}, 1},
        {"a U-shape", {{2, 2, 9, 9}}, {{5, 2, 3, 6}}, 1},
        {"an island in a ring's hole",
         {{2, 2, 13, 13}, {7, 7, 3, 3}},
         {{4, 4, 9, 3}, {4, 4, 3, 9}, {10, 4, 3, 9}, {4, 10, 9, 3}},
         2},
    };
    for (const auto& c : cases) {
        CloudBlob blob;
        PlainSearch(blob);
        blob.blobImage = cv::Mat::zeros(20, 20, CV_8UC1);
        for (const auto& r : c.on) {
            blob.blobImage(r).setTo(255);
        }
        for (const auto& r : c.off) {
            blob.blobImage(r).setTo(0);
        }
        if (c.blobs == 2) {
            blob.blobImage(cv::Rect(7, 7, 3, 3)).setTo(255);
        }
        const int onCells = cv::countNonZero(blob.blobImage);
        // meshToMat does not run here, so the pitches that scale the features are set by hand.
        blob.xPitch = blob.yPitch = 1.0;
        Accept(blob);
        ASSERT_EQ(blob.features.size(), c.blobs) << c.name;
        // Holes must stay empty, and the island must belong to one blob: if the ring's list took
        // its cells as well, the total would exceed onCells.
        const auto cells = blob.fillContour(blob.blobContours);
        std::size_t total = 0;
        for (const auto& list : cells) {
            for (const auto& p : list) {
                EXPECT_EQ(blob.blobImage.at<std::uint8_t>(p), 255) << c.name << " takes background";
            }
            total += list.size();
        }
        EXPECT_EQ(total, static_cast<std::size_t>(onCells)) << c.name;
    }
}

TEST(CloudBlobContours, ContourOrderIsPinned) {
    CloudBlob blob;
    PlainSearch(blob);
    blob.blobImage = cv::Mat::zeros(12, 12, CV_8UC1);
    // cv::Rect takes column, row, width and height, so these blobs start at rows 1, 2 and 8.
    blob.blobImage(cv::Rect(1, 1, 2, 2)).setTo(255);
    blob.blobImage(cv::Rect(8, 2, 3, 2)).setTo(255);
    blob.blobImage(cv::Rect(4, 8, 2, 3)).setTo(255);
    blob.seekContours();
    ASSERT_EQ(blob.contours.size(), 3u);
    // The search runs bottom to top: the lowest blob comes first.
    EXPECT_EQ(blob.contours[0].front(), cv::Point(4, 8));
    EXPECT_EQ(blob.contours[1].front(), cv::Point(8, 2));
    EXPECT_EQ(blob.contours[2].front(), cv::Point(1, 1));
    // The outline starts at the top left cell, goes down first and comes back along the top.
    // Points on straight edges are kept: (9, 3) and (9, 2) are listed although they are no
    // corners.
    EXPECT_EQ(blob.contours[1], (CloudBlob::Contour{{8, 2}, {8, 3}, {9, 3}, {10, 3}, {10, 2}, {9, 2}}));
}

TEST(CloudBlobContours, FiltersExclusionAndOrdering) {
    // Blobs of areas 5, 9 and 7 mm² (pitch 1) in acceptance order.
    const auto search = [](std::int32_t ordering, CloudBlob::ExclusionBox box = {}) {
        // With pitch 1 the areas are whole numbers, which a double holds exactly, so the results
        // can be compared without a tolerance.
        auto mesh = BlobGrid(30, 10, 1.0, 1.0);
        Raise(mesh, 1, 1, 2, 6);   // 1 x 5
        Raise(mesh, 5, 1, 4, 4);   // 3 x 3
        Raise(mesh, 12, 1, 8, 2);  // 7 x 1
        CloudBlob blob;
        PlainSearch(blob);
        blob.ordering = ordering;
        blob.meshToMat(mesh);
        Accept(blob, box);
        // Sorting comes last, as it orders the features that Accept has let through.
        blob.sortContours();
        std::vector<double> areas;
        for (const auto& f : blob.features) {
            areas.push_back(f.area);
        }
        return areas;
    };
    // For ordering 6 the number of blobs is checked, not their order.
    const auto accepted = search(6);
    ASSERT_EQ(accepted.size(), 3u);
    // 4 sorts by falling area and 5 by rising area. 0 and 1 go by x, where the centres of the
    // blobs lie at 1.5, 6.5 and 15.5.
    EXPECT_EQ(search(4), (std::vector<double>{9, 7, 5}));
    EXPECT_EQ(search(5), (std::vector<double>{5, 7, 9}));
    EXPECT_EQ(search(0), (std::vector<double>{5, 9, 7})) << "x increasing";
    EXPECT_EQ(search(1), (std::vector<double>{7, 9, 5}));

    // The 3 x 3 blob's centre is (6.5, 2.5).
    struct BoxCase {
        const char* name;
        CloudBlob::ExclusionBox box;
        std::size_t kept;
    };
    // The first box spans x 6 to 7 and y 2 to 3, so it holds the centre and drops that blob. The
    // second starts at x = 6.5, level with the centre; the comparison is strict, so the blob
    // stays.
    const BoxCase boxes[] = {
        {"centre inside", {true, {6.0, 2.0, 0.0, 1.0, 1.0, 1.0}}, 2},
        {"centre on the box edge", {true, {6.5, 2.0, 0.0, 1.0, 1.0, 1.0}}, 3},
        {"box not used", {false, {6.0, 2.0, 0.0, 1.0, 1.0, 1.0}}, 3},
    };
    for (const auto& b : boxes) {
        EXPECT_EQ(search(4, b.box).size(), b.kept) << b.name;
    }

    // Bounds are inclusive; a measure that is no number fails an enabled filter.
    auto mesh = BlobGrid(10, 10, 1.0, 1.0);
    Raise(mesh, 1, 1, 4, 4);  // area 9
    Raise(mesh, 7, 7, 1, 1);  // one cell: area 0, aspect 0 / 0
    CloudBlob blob;
    PlainSearch(blob);
    blob.useAreaFilter = true;
    // Equal limits leave room for a single value: area 9 passes because both ends count, area 0
    // does not.
    blob.minArea = 9.0;
    blob.maxArea = 9.0;
    blob.meshToMat(mesh);
    Accept(blob);
    EXPECT_EQ(blob.features.size(), 1u);
    blob.useAreaFilter = false;
    // Comparisons with NaN are false, so a filter that rejects on "below the minimum or above the
    // maximum" would let the single cell through. This pins that it is rejected. The aspect limits
    // keep their defaults, which admit the square blob's ratio of 1.
    blob.useAspectFilter = true;
    blob.meshToMat(mesh);
    Accept(blob);
    ASSERT_EQ(blob.features.size(), 1u) << "the single cell's aspect is no number";
    EXPECT_EQ(blob.features[0].area, 9.0);
    blob.useAspectFilter = false;
    blob.meshToMat(mesh);
    Accept(blob);
    EXPECT_EQ(blob.features.size(), 2u);
}

TEST(CloudBlobMorphology, KernelsBelowOneSkipTheirStep) {
    auto mesh = BlobGrid(20, 20, 1.0, 1.0);
    Raise(mesh, 2, 2, 6, 6);
    Raise(mesh, 12, 12, 1, 1);  // a speck the opening removes
    CloudBlob blob;
    PlainSearch(blob);
    blob.meshToMat(mesh);
    blob.seekContours();
    EXPECT_EQ(blob.contours.size(), 2u);
    // A 3 x 3 opening erodes the single cell away for good, while the 6 x 6 block shrinks to 4 x 4
    // and grows back.
    blob.openKernelX = blob.openKernelY = 3;
    blob.meshToMat(mesh);
    blob.seekContours();
    EXPECT_EQ(blob.contours.size(), 1u);
    // openKernelY is still 3: one size below 1 is enough to skip the whole opening, so the speck
    // is found again.
    blob.openKernelX = -3;
    blob.meshToMat(mesh);
    blob.seekContours();
    EXPECT_EQ(blob.contours.size(), 2u) << "a negative size skips the opening";
}

TEST(CloudBlobImage, ThresholdRuleAndNullPoints) {
    auto mesh = BlobGrid(4, 1, 1.0, 1.0);
    // 0.5 is exact in binary, so the first cell is a true tie with the threshold.
    mesh.heights_ = {0.5F, 0.2F, kNoHeight, 0.9F};
    CloudBlob blob;
    blob.heightThreshold = 0.5;
    ASSERT_EQ(blob.meshToMat(mesh), 1);
    // The comparison gives 255 where the two images differ, so a count of 0 means they are equal.
    EXPECT_EQ(cv::countNonZero(blob.blobImage != cv::Mat((cv::Mat_<std::uint8_t>(1, 4) << 255, 0, 0, 255))),
              0);
    ASSERT_TRUE(blob.blobMesh);
    // blobMesh holds 0 for a kept cell, not its height, and the no-height value for the rest.
    EXPECT_EQ(blob.blobMesh->heights_, (std::vector<float>{0.0F, kNoHeight, kNoHeight, 0.0F}));
    blob.thresholdAbove = false;
    blob.includeNullPoints = true;
    // With the comparison turned round, 0.5 and 0.2 are kept, the empty cell is judged by its fill
    // 0.0 and kept too, and 0.9 drops out.
    blob.nullFillValue = 0.0;
    blob.meshToMat(mesh);
    EXPECT_EQ(cv::countNonZero(blob.blobImage != cv::Mat((cv::Mat_<std::uint8_t>(1, 4) << 255, 255, 255, 0))),
              0)
        << "equality kept both ways; the empty cell takes the fill";

    // Intensity mode: the fill is compared by its low 8 bits.
    mesh.has_intensity_ = true;
    mesh.intensity_ = {10, 50, 0, 3};
    blob.useIntensity = true;
    blob.thresholdAbove = true;
    blob.intensityThreshold = 40;
    blob.nullFillIntensity = 300;  // 44
    blob.meshToMat(mesh);
    EXPECT_EQ(cv::countNonZero(blob.blobImage != cv::Mat((cv::Mat_<std::uint8_t>(1, 4) << 0, 255, 255, 0))),
              0);
    // Without one intensity per cell no image is made; the intensity flag
    // is not read.
    mesh.intensity_.pop_back();
    EXPECT_EQ(blob.meshToMat(mesh), 0);
    mesh.has_intensity_ = false;
    EXPECT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Polygon), 0);
    mesh.intensity_.push_back(3);
    ASSERT_EQ(blob.meshToMat(mesh), 1);
    EXPECT_EQ(cv::countNonZero(blob.blobImage != cv::Mat((cv::Mat_<std::uint8_t>(1, 4) << 0, 255, 255, 0))),
              0);
}

TEST(CloudBlobImage, MeasureRegions) {
    auto mesh = BlobGrid(20, 20, 1.0, 1.0);
    Raise(mesh, 0, 0, 20, 20, 2.0F);
    // Row 5, column 5 of a grid 20 columns wide. With pitch 1 and origin 0, coordinates in this
    // test equal cell indices.
    mesh.heights_[5 * 20 + 5] = kNoHeight;
    CloudBlob blob;
    blob.heightThreshold = 1.0;
    // A rectangle over cells 2-7 x 3-8, band 0 .. 5.
    blob.measureRectangle = {2.0, 3.0, 0.0, 5.0, 5.0, 5.0, 0.0};
    // Both ends of the rectangle count: 2 to 7 is 6 columns and 3 to 8 is 6 rows. Of the 36 cells
    // the empty one drops out, which leaves 35.
    ASSERT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Rectangle), 1);
    EXPECT_EQ(blob.roiColumn, 2);
    EXPECT_EQ(blob.roiRow, 3);
    EXPECT_EQ(blob.roiWidth, 6);
    EXPECT_EQ(blob.roiHeight, 6);
    // Image cells are relative to the region: row 5 - 3 = 2, column 5 - 2 = 3.
    EXPECT_EQ(blob.blobImage.at<std::uint8_t>(2, 3), 0) << "the empty cell is outside the band";
    EXPECT_EQ(cv::countNonZero(blob.blobImage), 35);
    ASSERT_TRUE(blob.blobMesh);
    // blobMesh covers the region and not the whole grid, so its origin moves to column 2.
    EXPECT_DOUBLE_EQ(blob.blobMesh->x_origin_, 2.0);
    // With null points included the empty cell still reads 1e9 against the
    // band 0 .. 5 and stays out; a polygon has no band, so there the fill
    // 3.0 stands above the threshold 1.0 and the cell is kept.
    blob.includeNullPoints = true;
    blob.nullFillValue = 3.0;
    blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Rectangle);
    EXPECT_EQ(cv::countNonZero(blob.blobImage), 35);
    EXPECT_EQ(blob.blobImage.at<std::uint8_t>(2, 3), 0);
    // The half values keep the edges off the cell centres, so the result does not hang on how a
    // point on an edge is treated.
    blob.measurePolygon = {{4.5, 4.5}, {6.5, 4.5}, {6.5, 6.5}, {4.5, 6.5}};
    ASSERT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Polygon), 1);
    EXPECT_EQ(cv::countNonZero(blob.blobImage), 4) << "cells 5-6 x 5-6, the empty one with the fill";
    blob.includeNullPoints = false;
    blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Polygon);
    EXPECT_EQ(cv::countNonZero(blob.blobImage), 3);

    // A height at the band's bottom is outside the mask.
    blob.measureRectangle = {2.0, 3.0, 2.0, 5.0, 5.0, 5.0, 0.0};
    blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Rectangle);
    EXPECT_EQ(cv::countNonZero(blob.blobImage), 0);

    // Rotated by 30 degrees: the image of the bounding box, 0 outside.
    blob.measureRectangle = {5.0, 5.0, 0.0, 8.0, 4.0, 5.0, 30.0};
    // Turned, the rectangle is 8 * cos 30 + 4 * sin 30 = 8.93 wide, which is why roiWidth exceeds
    // 8. Cell (0, 0) of the bounding box lies outside the turned shape.
    blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Rectangle);
    EXPECT_GT(blob.roiWidth, 8);
    EXPECT_EQ(blob.blobImage.at<std::uint8_t>(0, 0), 0);
    EXPECT_LT(cv::countNonZero(blob.blobImage), blob.roiWidth * blob.roiHeight);

    // Beside the grid, or between two grid lines: no image.
    blob.measureRectangle = {30.0, 3.0, 0.0, 5.0, 5.0, 5.0, 0.0};
    EXPECT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Rectangle), 0);
    // x runs from 2.2 to 2.7, with no column in between.
    blob.measureRectangle = {2.2, 3.0, 0.0, 0.5, 5.0, 5.0, 0.0};
    EXPECT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Rectangle), 0);
    // NaN has to be caught before it becomes a cell index, since converting it to an integer is
    // undefined behaviour.
    blob.measureRectangle = {std::nan(""), 3.0, 0.0, 5.0, 5.0, 5.0, 0.0};
    EXPECT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Rectangle), 0);

    // The circle's centre cell is never inside.
    blob.measureCircle = {8.0, 8.0, 0.0, 4.0, 4.0, 5.0, 0.0, 0.0, 0.0, 360.0, 2.0};
    // The box from 8 to 12 puts the centre at (10, 10) with radius 2. Thirteen cells lie within
    // that distance, those at exactly 2 included; less the centre, 12 remain.
    ASSERT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Circle), 1);
    EXPECT_EQ(blob.blobImage.at<std::uint8_t>(10 - blob.roiRow, 10 - blob.roiColumn), 0);
    EXPECT_EQ(cv::countNonZero(blob.blobImage), 12);

    // A polygon masks by its vertices alone.
    blob.measurePolygon = {{1, 1}, {6, 1}, {6, 4}, {3, 6}, {1, 4}};
    ASSERT_EQ(blob.meshToMat(mesh, CloudBlob::MeasureRegionType::Polygon), 1);
    // x and y both run from 1 to 6 with the ends included, hence 6 x 6.
    EXPECT_EQ(blob.roiWidth, 6);
    EXPECT_EQ(blob.roiHeight, 6);
}

TEST(CloudBlobImage, ReferenceLevel) {
    auto mesh = BlobGrid(20, 10, 1.0, 1.0);
    Raise(mesh, 0, 0, 10, 10, 4.0F);  // the reference plateau
    Raise(mesh, 14, 3, 3, 3, 4.6F);   // 0.6 above it
    CloudBlob blob;
    blob.heightThreshold = 0.5;
    // The rectangle lies wholly on the plateau, so the threshold is measured from 4.0 and a cell
    // needs 4.5. The block at 4.6 passes. Measured from 0, the plateau would be a second blob.
    blob.referenceRectangle = {0.0, 0.0, 0.0, 8.0, 8.0, 10.0, 0.0};
    ASSERT_EQ(blob.meshToMat(mesh, CloudBlob::ReferenceRegionType::Rectangle), 1);
    EXPECT_DOUBLE_EQ(blob.referenceValue, 4.0);
    blob.openKernelX = blob.openKernelY = blob.closeKernelX = blob.closeKernelY = 0;
    blob.seekContours();
    EXPECT_EQ(blob.contours.size(), 1u) << "only the raised block stands 0.5 above the plateau";

    // A reference region of empty cells counts nothing: 0.
    for (std::int32_t r = 0; r < 3; ++r) {
        for (std::int32_t c = 0; c < 3; ++c) {
            mesh.heights_[static_cast<std::size_t>(r) * 20 + c] = kNoHeight;
        }
    }
    blob.referenceRectangle = {0.0, 0.0, 0.0, 2.0, 2.0, 10.0, 0.0};
    EXPECT_EQ(blob.RectangleReferenceValue(mesh), 0.0);
    blob.includeNullPoints = true;
    blob.nullFillValue = 1.5;
    EXPECT_EQ(blob.RectangleReferenceValue(mesh), 0.0) << "empty cells read 1e9, above the band 0 .. 10";
    blob.referenceRectangle = {0.0, 0.0, 0.0, 2.0, 2.0, 2e9, 0.0};
    EXPECT_EQ(blob.RectangleReferenceValue(mesh), 1.5) << "a band reaching 1e9 counts them with the fill";
    // Same outline as the rectangle, so the same empty cells are read.
    blob.referencePolygon = {{0.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {0.0, 2.0}};
    EXPECT_EQ(blob.PolygonReferenceValue(mesh), 1.5) << "a polygon has no band";
    blob.includeNullPoints = false;
    EXPECT_EQ(blob.PolygonReferenceValue(mesh), 0.0);
    blob.referenceRectangle = {50.0, 0.0, 0.0, 2.0, 2.0, 10.0, 0.0};
    EXPECT_EQ(blob.RectangleReferenceValue(mesh), 0.0) << "beside the grid";
}

}  // namespace
}  // namespace Quorvane::tools
