/*
 * Builds height grids whose answers follow from arithmetic and checks what SurfaceFitPlane returns
 * for them. The first tests fit tilted planes and a checkerboard, and also feed the derived values
 * and the error statistics with hand-made fits. The middle ones copy the cells near a plane into a
 * new grid, and one compares that copy with a slow cell-by-cell reference. The last ones find
 * raised blocks as blobs and vary the band, rectangle, filters and kernels one at a time.
 * Throughout, a height of 1e9 marks a cell without a value.
 */
#include "Quorvane/Tools/surface/SurfaceFitPlane.h"

#include "Quorvane/Tools/PointCloud/SurfaceGridTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>
#include <set>
#include <utility>

namespace Quorvane::tools {
namespace {

using testing::CellOf;
using testing::SurfaceGrid;
using Result = SurfaceFitPlane::SurfacePlaneResult;

// Degrees in one radian, 180 / pi; the expected angles come from atan in radians, while the
// results are in degrees.
constexpr double kDegrees = 57.29577951308232;

// One sloped plane: rise per unit of x and of y, height at x = y = 0, and the spacing of the grid
// that samples it, the same in both axes.
struct PlaneCase {
    double sx;
    double sy;
    double z0;
    double pitch;
};

// The answers of z = sx x + sy y + z0.
void ExpectPlane(const Result& r, const PlaneCase& c) {
    // The y slope is turned into angleX first, and the x slope is then shortened by cos(angleX).
    // For sx 0.3 and sy 0.2, angleX is 11.31 degrees and angleY is atan(0.3 * 0.98058) = 16.39
    // degrees, not the 16.70 of atan(0.3).
    const double angleX = std::atan(c.sy);
    EXPECT_NEAR(r.angleX, angleX * kDegrees, 1e-6);
    EXPECT_NEAR(r.angleY, std::atan(c.sx * std::cos(angleX)) * kDegrees, 1e-6);
    EXPECT_NEAR(r.zOffset, c.z0, 1e-6);
    // The perpendicular distance from the origin keeps the sign of z0: slope -0.2 with z0 -3 gives
    // -3 / sqrt(1.04) = -2.942.
    EXPECT_NEAR(r.distance, c.z0 / std::sqrt(1.0 + c.sx * c.sx + c.sy * c.sy), 1e-6);
    EXPECT_GT(r.normalZ, 0.0);
}

// The grid starts at (-3, -4), so the height of the first cell differs from z0 on a tilted plane.
// With sx 0.1 and z0 2 that cell is 1.7, and a fit that took its offset from the first cell would
// fail.
scan::ScanPointCloudMesh PlaneGrid(const PlaneCase& c) {
    // Gives 20 cells a side at pitch 0.5 and 80 at 0.125. The cast drops any fraction, so a pitch
    // that does not divide 10 would cover less ground.
    const auto cells = static_cast<std::int32_t>(10.0 / c.pitch);
    return SurfaceGrid(cells, cells, c.pitch, c.pitch, -3.0, -4.0,
                       [&](double x, double y) { return c.sx * x + c.sy * y + c.z0; });
}

// A level plane, tilts about one axis and about both, slopes of either sign and a negative offset.
// In the last one angleX is 0, so angleY is plain atan(0.17633), about 10 degrees.
const PlaneCase kPlanes[] = {
    {0.0, 0.0, 5.0, 0.5}, {0.1, 0.0, 2.0, 0.5},     {0.0, -0.2, -3.0, 0.125},
    {0.3, 0.2, 1.5, 0.5}, {-0.4, 0.25, 7.0, 0.125}, {0.17633, 0.0, 10.0, 0.5},
};

// A fitter without the percentile band (a tool sets its filter before measuring).
SurfaceFitPlane Unfiltered() {
    SurfaceFitPlane fitter;
    // Tests below count on each valid cell entering the fit: the centroid is checked against the
    // grid's middle and the checkerboard deviation uses n = 320. A percentile band would take
    // points away and shift both.
    fitter.cloudFitPlane->SetFilter(1, 95.0, 5.0);
    return fitter;
}

// Both ways of measuring must meet the same closed-form answers, so a difference in sign or angle
// convention between them shows up here.
TEST(SurfaceFitPlane, BothMeasurementsGiveThePlanesAngleOffsetAndDistance) {
    for (const PlaneCase& c : kPlanes) {
        // The loop runs one body over several planes; the trace names the plane and pitch in a
        // failure message.
        SCOPED_TRACE(::testing::Message() << c.sx << " " << c.sy << " " << c.z0 << " at " << c.pitch);
        const auto grid = PlaneGrid(c);
        SurfaceFitPlane fitter = Unfiltered();
        Result svd;
        ASSERT_TRUE(fitter.GetPlaneMeasurement1(grid, svd));
        ExpectPlane(svd, c);
        Result eigen;
        // The last three arguments switch the circle options off.
        ASSERT_TRUE(fitter.GetPlaneMeasurement2(grid, eigen, false, false, 0.0F));
        ExpectPlane(eigen, c);
        // The eigen fit's centroid is the mean of its points.
        EXPECT_NEAR(std::get<0>(eigen.centroid), -3.0 + (grid.width_ - 1) * c.pitch / 2.0, 1e-9);
        // The cells run from the origin to origin + (count - 1) * pitch, and their mean is
        // halfway. With 20 rows at 0.5 that is -4 + 19 * 0.5 / 2 = 0.75; using the count itself
        // would give 1.0.
        EXPECT_NEAR(std::get<1>(eigen.centroid), -4.0 + (grid.height_ - 1) * c.pitch / 2.0, 1e-9);
    }
}

// Calls the derivation directly on a hand-made fit, since a test through a cloud could not choose
// which way the normal points.
TEST(SurfaceFitPlane, ANormalPointingDownIsTurnedUpFirst) {
    for (const PlaneCase& c : kPlanes) {
        SCOPED_TRACE(::testing::Message() << c.sx << " " << c.sy << " " << c.z0);
        Result down;
        // sx x + sy y - z + z0 = 0: the normal points down.
        down.fit.normalX = c.sx, down.fit.normalY = c.sy, down.fit.normalZ = -1.0, down.fit.offset = c.z0;
        // The plane equation is the only input: no points are set, so the angles and distances
        // must come from the four coefficients alone.
        ASSERT_TRUE(SurfaceFitPlane::DerivePlaneValues(down));
        ExpectPlane(down, c);
        // The turn negates all four numbers and does not scale to unit length. With slopes 0.3 and
        // 0.2 a unit normal would have a z of 0.941, but 1.0 is expected.
        EXPECT_DOUBLE_EQ(down.fit.normalZ, 1.0);
        // The offset has to change sign with the normal, or the plane itself would move: -z + 5 =
        // 0 becomes z - 5 = 0.
        EXPECT_DOUBLE_EQ(down.fit.offset, -c.z0);
    }
}

// High and low cells alternate around height 3, so the best plane is z = 3 and the error of each
// cell is exactly +0.02 or -0.02.
TEST(SurfaceFitPlane, CheckerboardErrorsDeviationAndExtremePoints) {
    constexpr double kDelta = 0.02;
    // Both counts are even, so each row and each column holds as many high cells as low ones. That
    // keeps the fit free of tilt and splits the 320 cells into 160 and 160.
    const auto grid = SurfaceGrid(20, 16, 0.5, 0.5, 0.0, 0.0, [&](double x, double y) {
        // Rounding turns coordinates back into cell indices; the parity of their sum is the colour
        // of the square.
        const auto k = std::lround(x / 0.5) + std::lround(y / 0.5);
        return 3.0 + (k % 2 == 0 ? kDelta : -kDelta);
    });
    SurfaceFitPlane fitter = Unfiltered();
    Result r;
    ASSERT_TRUE(fitter.GetPlaneMeasurement2(grid, r, false, false, 0.0F));
    // Works on the plane and points that the measurement left in r, so it must come after it.
    fitter.GetStdAndError(r);
    const double n = 20.0 * 16.0;
    EXPECT_NEAR(r.maxError, kDelta, 1e-6);
    EXPECT_NEAR(r.minError, -kDelta, 1e-6);
    // The expected deviation divides by n - 1, not n: 0.02 * sqrt(320 / 319) = 0.02003. The
    // tolerance of 1e-6 is fine enough to tell the two apart.
    EXPECT_NEAR(r.standardDeviation, kDelta * std::sqrt(n / (n - 1.0)), 1e-6);
    EXPECT_NEAR(std::get<2>(r.maxErrorPoint), 3.0 + kDelta, 1e-6);
    EXPECT_NEAR(std::get<2>(r.minErrorPoint), 3.0 - kDelta, 1e-6);
    // The band grid keeps the cells whose distance lies strictly inside the band.
    struct Band {
        // Limits are signed distances from the fitted plane, positive on the upper side.
        float lower, upper;
        std::size_t kept;
    };
    const float d = static_cast<float>(kDelta);
    // The wide band keeps both colours, a band ending near 0 keeps one of them, and the band from
    // -0.01 to 0.01 lies between the two and keeps none.
    for (const Band& band : {Band{-2 * d, 2 * d, 320}, Band{0.0F, 2 * d, 160}, Band{-2 * d, 0.0F, 160},
                             Band{-d / 2, d / 2, 0}}) {
        std::shared_ptr<scan::ScanPointCloudMesh> out;
        fitter.GetPlaneCloud(grid, r, out, {false, {}}, {band.lower, band.upper});
        std::size_t kept = 0;
        for (const float h : out->heights_) {
            // A dropped cell stays in the grid as 1e9, so the kept ones have to be counted by
            // value and not by the size of the list.
            kept += h != 1e9F ? 1 : 0;
        }
        EXPECT_EQ(kept, band.kept) << band.lower << " .. " << band.upper;
    }
}

// Feeds the statistics hand-made points, including lists too short for a deviation and one spoilt
// by a NaN.
TEST(SurfaceFitPlane, StatisticsOfFewOrBadPoints) {
    struct Case {
        const char* name;
        CloudFitPlane::Points points;
        // NaN here means that neither the deviation nor the two errors may have a number.
        double deviation;
    };
    const double nan = std::nan("");
    // The four heights have mean 0 and squares that add up to 4, so the deviation is sqrt(4 / 3) =
    // 1.155. One point would leave n - 1 = 0 as the divisor, and a single NaN among good heights
    // must void the whole result.
    const Case cases[] = {
        // Ties keep the earlier point.
        {"four at +-1", {{0, 0, 1}, {1, 0, -1}, {2, 0, 1}, {3, 0, -1}}, std::sqrt(4.0 / 3.0)},
        {"one point", {{0, 0, 1}}, nan},
        {"none", {}, nan},
        {"a NaN height", {{0, 0, 1}, {1, 0, nan}, {2, 0, 1}}, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r;
        // The expected values take the plane to be z = 0, where the signed distance of a point is
        // its height.
        r.fit.normalZ = 1.0;
        r.fit.points = c.points;
        SurfaceFitPlane().GetStdAndError(r);
        // NaN is equal to nothing, itself included, so these cases need isnan instead of a
        // comparison.
        if (std::isnan(c.deviation)) {
            EXPECT_TRUE(std::isnan(r.standardDeviation));
            EXPECT_TRUE(std::isnan(r.minError));
            EXPECT_TRUE(std::isnan(r.maxError));
        } else {
            EXPECT_NEAR(r.standardDeviation, c.deviation, 1e-12);
            // The height 1 occurs at x 0 and x 2, and -1 at x 1 and x 3; the points at x 0 and x 1
            // must win.
            EXPECT_EQ(r.maxErrorPoint, (SurfaceFitPlane::Point{0, 0, 1}));
            EXPECT_EQ(r.minErrorPoint, (SurfaceFitPlane::Point{1, 0, -1}));
        }
    }
}

// The circle options act on fit regions. With none set they must change nothing, neither the
// points used nor the result.
TEST(SurfaceFitPlane, CircleOptionsWithoutFitRegionsFitTheWholeCloud) {
    const auto grid = PlaneGrid({0.1, 0.05, 2.0, 0.5});
    SurfaceFitPlane fitter = Unfiltered();
    Result plain, circle;
    ASSERT_TRUE(fitter.GetPlaneMeasurement2(grid, plain, false, false, 0.0F));
    ASSERT_TRUE(fitter.GetPlaneMeasurement2(grid, circle, true, true, 1.0F));
    // Equal point counts show that no cell was left out; the equal distance then shows that the
    // same plane was found.
    EXPECT_EQ(plain.fit.points.size(), circle.fit.points.size());
    EXPECT_DOUBLE_EQ(plain.distance, circle.distance);
}

TEST(SurfaceFitPlane, EmptyPlaneGridOverRectangles) {
    // Columns 0 .. 29 at x 0, 0.5, ...
    const auto grid = SurfaceGrid(30, 20, 0.5, 0.5, 0.0, 0.0, [](double, double) { return 1.0; });
    // A rectangle's start and width in x, and what should remain: the number of columns and the x
    // of the first one.
    struct Case {
        const char* name;
        double x, width;
        std::int32_t columns;
        double xOrigin;
    };
    // The first case spans x 1.4 to 5.1, so the columns at 1.5 to 5.0 remain, which are 8. From
    // 1.6 to 1.9 there is no column, 40 is past the last one at 14.5, and a negative or NaN extent
    // selects nothing.
    const Case cases[] = {
        {"columns 3 to 10", 1.4, 3.7, 8, 1.5},       {"between two columns", 1.6, 0.3, 0, 0.0},
        {"right of the grid", 40.0, 5.0, 0, 0.0},    {"negative width", 5.0, -2.0, 0, 0.0},
        {"not a number", std::nan(""), 2.0, 0, 0.0},
    };
    SurfaceFitPlane fitter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<scan::ScanPointCloudMesh> out;
        // The rectangle reads as x, y, z, then the sizes in x, y and z, then the angle; its flag
        // says whether it is used.
        fitter.GetPlaneCloud(grid, out, {true, {c.x, 0.0, 0.0, c.width, 5.0, 3.0, 0.0}});
        // Even a rectangle that selects nothing yields a grid, empty but not null, with lists that
        // agree with its counts.
        ASSERT_TRUE(out);
        EXPECT_EQ(out->width_, c.columns);
        EXPECT_EQ(out->heights_.size(), out->CellCount());
        if (c.columns > 0) {
            EXPECT_DOUBLE_EQ(out->x_origin_, c.xOrigin);
            // The end is the coordinate of the last column, 1.5 + 7 * 0.5 = 5.0, not the
            // rectangle's edge at 5.1.
            EXPECT_DOUBLE_EQ(out->x_end_, 5.0);
            // Rows at y 0 to 5.0 in steps of 0.5 are 11: a row lying exactly on the rectangle's
            // edge counts on both sides.
            EXPECT_EQ(out->height_, 11);
        }
        for (const float h : out->heights_) {
            // This overload takes over the layout only. The source is 1.0 throughout, yet each
            // cell of the new grid is without a height.
            EXPECT_EQ(h, 1e9F);
        }
    }
    std::shared_ptr<scan::ScanPointCloudMesh> whole;
    fitter.GetPlaneCloud(grid, whole, {false, {}});
    EXPECT_EQ(whole->CellCount(), grid.CellCount());
    // Only counts, pitches, the 16-bit scale and the bounds come from the
    // source: its z offset does not.
    auto offset = grid;
    // Both values are set away from the grid's own so that a copied field can be told from one
    // left alone.
    offset.z_offset_ = 2.5;
    offset.z_pitch_ = 0.004;
    fitter.GetPlaneCloud(offset, whole, {false, {}});
    // Compared with a freshly made mesh, so the test does not depend on what the default is.
    EXPECT_EQ(whole->z_offset_, scan::ScanPointCloudMesh().z_offset_);
    EXPECT_EQ(whole->z_pitch_, 0.004);
    // The same rule is checked again with a rectangle in use.
    fitter.GetPlaneCloud(offset, whole, {true, {1.4, 0.0, 0.0, 3.7, 5.0, 3.0, 0.0}});
    EXPECT_EQ(whole->z_offset_, scan::ScanPointCloudMesh().z_offset_);
}

// Uses heights that float holds exactly, so a cell can lie precisely on a limit and show that the
// limit itself is outside.
TEST(SurfaceFitPlane, BandGridKeepsCellsStrictlyInsideTheBandAndHeightRange) {
    // Level at 2 with single cells at 2.5, 2.25 (the band's upper end) and 1.5.
    auto grid = SurfaceGrid(10, 10, 1.0, 1.0, 0.0, 0.0, [](double, double) { return 2.0; });
    // Against the plane z = 2 the distances are 0.5, 0.25 and -0.5. In a band from -0.6 to 0.25
    // the first is beyond it, the second is on the edge and dropped, and the third stays.
    CellOf(grid, 2, 2) = 2.5F;
    CellOf(grid, 3, 3) = 2.25F;
    CellOf(grid, 4, 4) = 1.5F;
    CellOf(grid, 5, 5) = 1e9F;
    grid.has_intensity_ = true;
    // One intensity for the whole grid, so a 0 in the output can only belong to a cell that was
    // dropped.
    grid.intensity_.assign(grid.CellCount(), 7);
    Result level;
    level.fit.normalZ = 1.0;
    // The plane is normal . p + offset = 0, hence -2 for a level at height 2.
    level.fit.offset = -2.0;
    SurfaceFitPlane fitter;
    std::shared_ptr<scan::ScanPointCloudMesh> out;
    fitter.GetPlaneCloud(grid, level, out, {false, {}}, {-0.6F, 0.25F});
    EXPECT_EQ(CellOf(*out, 2, 2), 1e9F);
    EXPECT_EQ(CellOf(*out, 3, 3), 1e9F);
    EXPECT_EQ(CellOf(*out, 4, 4), 1.5F);
    EXPECT_EQ(CellOf(*out, 5, 5), 1e9F);
    EXPECT_EQ(CellOf(*out, 0, 0), 2.0F);
    EXPECT_EQ(out->intensity_[0], 7);
    // Cells are stored row by row: index 2 * 10 + 2 is column 2 of row 2, a dropped cell, whose
    // intensity goes back to 0.
    EXPECT_EQ(out->intensity_[2 * 10 + 2], 0);
    // In a rectangle from column 2 and row 3, heights strictly between 1.5 and 2.5.
    fitter.GetPlaneCloud(grid, level, out, {true, {2.0, 3.0, 1.5, 4.0, 4.0, 1.0, 0.0}}, {-1.0F, 1.0F});
    // x from 2 to 6 and y from 3 to 7 at pitch 1, edges included, make 5 columns and 5 rows.
    ASSERT_EQ(out->width_, 5);
    ASSERT_EQ(out->height_, 5);
    EXPECT_DOUBLE_EQ(out->x_origin_, 2.0);
    EXPECT_EQ(CellOf(*out, 1, 0), 2.25F);  // grid cell (3, 3)
    // Its distance of -0.5 is well inside this wider band, so only the height range can have
    // removed it.
    EXPECT_EQ(CellOf(*out, 2, 1), 1e9F);   // grid cell (4, 4): at the range's lower end
    EXPECT_EQ(CellOf(*out, 0, 0), 2.0F);
}

// The band's cells by the road before: each cell's point read through the
// cloud, kept strictly inside the band (and the rectangle's height range).
std::vector<float> OldBandCells(const scan::ScanPointCloudMesh& grid, const Result& result,
                                const SurfaceFitPlane::Rectangle& rectangle, std::pair<float, float> band,
                                std::int32_t c0, std::int32_t r0, std::int32_t columns, std::int32_t rows) {
    // Reference for the comparison test: simple enough to check by reading, and it calls no method
    // of the fitter.
    const auto& f = result.fit;
    // The normal need not have unit length; dividing by its length makes e a true distance that
    // can be held against the band.
    const double length = std::sqrt(f.normalX * f.normalX + f.normalY * f.normalY + f.normalZ * f.normalZ);
    const double zLow = rectangle.second.z_, zHigh = rectangle.second.z_ + rectangle.second.size_z_;
    // Each cell starts without a height, so the continue statements below are enough to drop one.
    std::vector<float> cells(static_cast<std::size_t>(columns) * rows, 1e9F);
    for (std::int32_t j = 0; j < rows; ++j) {
        for (std::int32_t k = 0; k < columns; ++k) {
            double x = 0.0, y = 0.0, z = 0.0;
            if (!grid.GetPoint(c0 + k, r0 + j, x, y, z) || !std::isfinite(z)) {
                continue;
            }
            const double e = (f.normalX * x + f.normalY * y + f.normalZ * z + f.offset) / length;
            // Written as a negated "inside" so that a NaN distance, for which both comparisons are
            // false, is dropped too.
            if (!(band.first < e && e < band.second) || (rectangle.first && !(zLow < z && z < zHigh))) {
                continue;
            }
            // Copies the stored float rather than the computed z, so the vectors can be compared
            // for exact equality. c0 and r0 move a cell of the cut-out to its place in the full
            // grid.
            cells[static_cast<std::size_t>(j) * columns + k] =
                grid.heights_[static_cast<std::size_t>(r0 + j) * grid.width_ + c0 + k];
        }
    }
    return cells;
}

// Compares the band grid with the reference on a noisy tilted surface with gaps, once for the
// whole grid and once inside a rectangle.
TEST(SurfaceFitPlane, TheBandGridIsTheOldPerCellRoadCellForCell) {
    // A fixed seed repeats the same surface on each run, so a failure can be reproduced.
    std::mt19937 random(29);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    auto grid = SurfaceGrid(157, 93, 0.1, 0.2, -3.0, 2.0, [&](double x, double y) {
        const double u = unit(random);
        // Of the cells, about 5 % get no height and 2.5 % are NaN; the rest follow the tilted
        // plane with noise between -0.19 and 0.18.
        return u > 0.9 ? 1e9 : u < -0.95 ? std::nan("") : 0.3 * x - 0.1 * y + 0.2 * u;
    });
    Result tilted;
    tilted.fit.normalX = -0.3, tilted.fit.normalY = 0.1, tilted.fit.normalZ = 1.0, tilted.fit.offset = 0.05;
    SurfaceFitPlane fitter;
    // Distances come to (0.2 u + 0.05) / sqrt(1.1), from about -0.13 to 0.22, so this band cuts
    // cells off at both ends.
    const std::pair<float, float> band{-0.1F, 0.12F};
    std::shared_ptr<scan::ScanPointCloudMesh> out;
    fitter.GetPlaneCloud(grid, tilted, out, {false, {}}, band);
    // A NaN height let through would fail here as well, since it does not compare equal even to
    // another NaN.
    EXPECT_EQ(out->heights_, OldBandCells(grid, tilted, {false, {}}, band, 0, 0, 157, 93));
    const SurfaceFitPlane::Rectangle rectangle{true, {1.0, 4.0, -1.0, 6.0, 8.0, 2.5, 0.0}};
    fitter.GetPlaneCloud(grid, tilted, out, rectangle, band);
    // Two empty lists would compare equal, so an empty cut-out has to fail first.
    ASSERT_GT(out->width_, 0);
    // The reference needs the cut-out's place in the full grid, read back from its origin.
    // Rounding is needed because a pitch such as 0.1 is not exact in binary and a cast could fall
    // one column short.
    const auto c0 = static_cast<std::int32_t>(std::lround((out->x_origin_ - grid.x_origin_) / grid.x_pitch_));
    const auto r0 = static_cast<std::int32_t>(std::lround((out->y_origin_ - grid.y_origin_) / grid.y_pitch_));
    EXPECT_EQ(out->heights_, OldBandCells(grid, tilted, rectangle, band, c0, r0, out->width_, out->height_));
}

// Level cloud at 1 with raised blocks: (column, row, columns, rows, height).
struct Block {
    std::int32_t column, row, columns, rows;
    // Measured from the level at 1, so 0.8 is stored as a height of 1.8.
    double height;
};

// Blocks must lie within the 60 x 50 cells, as the loops do not clip them; where two overlap, the
// later one wins.
scan::ScanPointCloudMesh BlockGrid(const std::vector<Block>& blocks, double pitch) {
    auto grid = SurfaceGrid(60, 50, pitch, pitch, -2.0, 1.0, [](double, double) { return 1.0; });
    for (const Block& b : blocks) {
        for (std::int32_t r = b.row; r < b.row + b.rows; ++r) {
            for (std::int32_t c = b.column; c < b.column + b.columns; ++c) {
                CellOf(grid, c, r) = static_cast<float>(1.0 + b.height);
            }
        }
    }
    return grid;
}

// A fit holding just the horizontal plane at height z. A point's distance to it is its own height
// minus z.
Result Level(double z) {
    Result r;
    r.fit.normalZ = 1.0;
    r.fit.offset = -z;
    return r;
}

// Two filters, first by area and then by side ratio, each with a switch and its lower and upper
// limit.
const SurfaceFitPlane::BlobFilters kNoFilters{{false, 0.0F, 0.0F}, {false, 0.0F, 0.0F}};

// Checks the blobs against OpenCV's connected components of a mask drawn straight from the block
// list, so the expected cells do not pass through the code under test.
TEST(SurfaceFitPlane, RaisedBlocksAreTheConnectedComponentsWithTheirHeights) {
    for (const double pitch : {0.5, 0.125}) {
        SCOPED_TRACE(pitch);
        // The blocks are well apart and differ in size; even with diagonal neighbours joined they
        // remain three components.
        const std::vector<Block> blocks{{5, 5, 8, 6, 0.8}, {30, 10, 12, 20, 0.8}, {10, 35, 4, 9, 0.8}};
        const auto grid = BlockGrid(blocks, pitch);
        // The blocks lie 0.8 above the level.
        const Result reference = Level(1.0);
        SurfaceFitPlane::BlobPlanes planes;
        std::vector<SurfaceFitPlane::Outline> outlines;
        SurfaceFitPlane fitter;
        // The band from 0.5 to 1.0 holds the block tops at distance 0.8 and leaves out the level
        // at 0. Zero kernels leave the mask as it is.
        fitter.GetPlaneBlob(grid, reference, {false, {}}, {0.5F, 1.0F}, {0, 0}, {0, 0}, 0, kNoFilters, planes,
                            outlines);
        ASSERT_EQ(planes.size(), blocks.size());
        ASSERT_EQ(outlines.size(), blocks.size());
        for (const auto& [distance, point] : planes) {
            EXPECT_NEAR(distance, 0.8, 1e-5);
            EXPECT_NEAR(std::get<2>(point), 1.8, 1e-6);
        }
        // The cells of each blob are one connected component of the mask.
        cv::Mat mask = cv::Mat::zeros(grid.height_, grid.width_, CV_8UC1);
        for (const Block& b : blocks) {
            mask(cv::Rect(b.column, b.row, b.columns, b.rows)).setTo(255);
        }
        cv::Mat labels;
        // The count includes the background as label 0, so the loop below starts at 1.
        const int count = cv::connectedComponents(mask, labels, 8);
        // Sets of cell sets ignore the order in which blobs and their cells are reported.
        std::set<std::set<std::pair<int, int>>> components;
        for (int label = 1; label < count; ++label) {
            std::set<std::pair<int, int>> cells;
            for (int r = 0; r < labels.rows; ++r) {
                for (int c = 0; c < labels.cols; ++c) {
                    if (labels.at<int>(r, c) == label) {
                        // Column first, then row, to match the x and y of a contour point below.
                        cells.insert({c, r});
                    }
                }
            }
            components.insert(cells);
        }
        std::set<std::set<std::pair<int, int>>> found;
        for (const auto& outline : outlines) {
            SurfaceFitPlane::Contour contour;
            for (const auto& [x, y] : outline) {
                // Outlines are in cloud coordinates, so the origin (-2, 1) and the pitch are taken
                // out again: x 0.5 at pitch 0.5 is column (0.5 + 2) / 0.5 = 5.
                contour.push_back({static_cast<std::int32_t>(std::lround((x + 2.0) / pitch)),
                                   static_cast<std::int32_t>(std::lround((y - 1.0) / pitch))});
            }
            std::vector<SurfaceFitPlane::Contour> filled;
            // An outline holds border points only; filling it gives the cells inside, which can be
            // held against a component.
            SurfaceFitPlane::fillContour({contour}, filled);
            std::set<std::pair<int, int>> cells;
            for (const auto& cell : filled[0]) {
                cells.insert({cell.x, cell.y});
            }
            found.insert(cells);
        }
        EXPECT_EQ(found, components);
    }
}

TEST(SurfaceFitPlane, AreaFilterLimitsAreInclusiveAtTheOutlinesArea) {
    const double pitch = 0.5;
    // An 8 x 6 block: its outline through the cell centres spans 7 x 5 cells.
    const auto grid = BlockGrid({{5, 5, 8, 6, 0.8}}, pitch);
    // 35 squares of 0.25 make 8.75, where counting cells would give 48 * 0.25 = 12. Float holds
    // 8.75 exactly, so a range from 8.75 to 8.75 is a fair test of both limits.
    const double area = 7.0 * 5.0 * pitch * pitch;
    struct Case {
        float low, high;
        std::size_t blobs;
    };
    // The first range is just the area itself; the other two miss it by 0.01, one from above and
    // one from below.
    for (const Case& c : {Case{static_cast<float>(area), static_cast<float>(area), 1},
                          Case{static_cast<float>(area) + 0.01F, 100.0F, 0},
                          Case{0.0F, static_cast<float>(area) - 0.01F, 0}}) {
        SurfaceFitPlane::BlobPlanes planes;
        std::vector<SurfaceFitPlane::Outline> outlines;
        SurfaceFitPlane().GetPlaneBlob(grid, Level(1.0), {false, {}}, {0.5F, 1.0F}, {0, 0}, {0, 0}, 0,
                                       {{true, c.low, c.high}, {false, 0.0F, 0.0F}}, planes, outlines);
        EXPECT_EQ(planes.size(), c.blobs) << c.low << " " << c.high;
    }
}

TEST(SurfaceFitPlane, RatioFilterDropsContoursWithoutExtent) {
    // A single raised cell has an outline of one point: no sides, no ratio.
    const std::vector<SurfaceFitPlane::Contour> contours{{{3, 3}}, {{1, 1}, {1, 4}, {4, 4}, {4, 1}}};
    std::vector<SurfaceFitPlane::Contour> kept;
    // The square sits on the filter's upper limit of 1 and has to stay.
    SurfaceFitPlane::featuresAndFilter(contours, kept, {0.5, 0.5}, {{false, 0.0F, 0.0F}, {true, 0.0F, 1.0F}});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].size(), 4u);
    kept.clear();
    SurfaceFitPlane::featuresAndFilter(contours, kept, {0.5, 0.5}, kNoFilters);
    // With the filter off, the contour of one point passes like any other.
    EXPECT_EQ(kept.size(), 2u);
}

TEST(SurfaceFitPlane, BlobValueIsThePeakOrTheMeanAtThePeaksCell) {
    // Heights 1, 3, 2 above the level of 1 in a row of three cells.
    auto grid = BlockGrid({}, 1.0);
    CellOf(grid, 10, 10) = 2.0F;
    CellOf(grid, 11, 10) = 4.0F;
    CellOf(grid, 12, 10) = 3.0F;
    // The first mode reports the highest cell, 4.0; the second reports the mean of all three, (2 +
    // 4 + 3) / 3 = 3.0.
    for (const auto& [useMean, value] : {std::pair<int, double>{0, 4.0}, std::pair<int, double>{1, 3.0}}) {
        SurfaceFitPlane::BlobPlanes planes;
        std::vector<SurfaceFitPlane::Outline> outlines;
        SurfaceFitPlane().GetPlaneBlob(grid, Level(1.0), {false, {}}, {0.5F, 5.0F}, {0, 0}, {0, 0}, useMean,
                                       kNoFilters, planes, outlines);
        ASSERT_EQ(planes.size(), 1u);
        // The position is the peak's column in both modes, -2 + 11 = 9, even when the height is
        // the mean.
        EXPECT_NEAR(std::get<0>(planes[0].second), -2.0 + 11.0, 1e-9);
        EXPECT_NEAR(std::get<2>(planes[0].second), value, 1e-6);
        // The distance goes with the reported height: 3.0 for the peak and 2.0 for the mean.
        EXPECT_NEAR(planes[0].first, value - 1.0, 1e-6);
    }
}

TEST(SurfaceFitPlane, BlobCasesWithoutResults) {
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        SurfaceFitPlane::Rectangle rectangle;
        SurfaceFitPlane::Band band;
        // Counted apart from the planes, as an outline can be found where no plane value can be
        // given.
        std::size_t outlines;
    };
    // A block of 0.3 is under the band, and one of 0.5 is on its open lower end. The grid ends at
    // x 27.5, before the rectangle at 100, and x -1.9 to -1.7 falls between the columns at -2.0
    // and -1.5.
    const Case cases[] = {
        {"no cell in the band", {{5, 5, 4, 4, 0.3}}, {false, {}}, {0.5F, 1.0F}, 0},
        {"band end exactly at the height", {{5, 5, 4, 4, 0.5}}, {false, {}}, {0.5F, 1.0F}, 0},
        {"rectangle off the grid",
         {{5, 5, 4, 4, 0.8}},
         {true, {100.0, 0.0, -10.0, 5.0, 5.0, 20.0, 0.0}},
         {0.5F, 1.0F},
         0},
        {"rectangle narrower than a pitch",
         {{5, 5, 4, 4, 0.8}},
         {true, {-1.9, 0.0, -10.0, 0.2, 50.0, 20.0, 0.0}},
         {0.5F, 1.0F},
         0},
        {"rectangle of negative width",
         {{5, 5, 4, 4, 0.8}},
         {true, {10.0, 0.0, -10.0, -5.0, 50.0, 20.0, 0.0}},
         {0.5F, 1.0F},
         0},
        // Every valid cell is in the band: nothing left for the base plane.
        {"no base plane", {}, {false, {}}, {-0.5F, 0.5F}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto grid = BlockGrid(c.blocks, 0.5);
        SurfaceFitPlane::BlobPlanes planes;
        std::vector<SurfaceFitPlane::Outline> outlines;
        SurfaceFitPlane().GetPlaneBlob(grid, Level(1.0), c.rectangle, c.band, {0, 0}, {0, 0}, 0, kNoFilters,
                                       planes, outlines);
        EXPECT_TRUE(planes.empty());
        // In the last case the whole level forms one blob, which leaves an outline but no plane.
        EXPECT_EQ(outlines.size(), c.outlines);
    }
}

TEST(SurfaceFitPlane, BlobsInARectangleReadTheirOwnCells) {
    // The work area starts at grid column 10 and row 5.
    auto grid = BlockGrid({{12, 8, 3, 3, 0.8}}, 1.0);
    // Were mask indices used on the full grid without the shift by (10, 5), column 2 and row 3
    // would be read there, a level cell of height 1.0.
    CellOf(grid, 12, 8) = 2.5F;  // the peak, at mask column 2, row 3
    SurfaceFitPlane::BlobPlanes planes;
    std::vector<SurfaceFitPlane::Outline> outlines;
    SurfaceFitPlane().GetPlaneBlob(grid, Level(1.0),
                                   {true, {-2.0 + 10.0, 1.0 + 5.0, 0.0, 20.0, 20.0, 5.0, 0.0}}, {0.5F, 2.0F},
                                   {0, 0}, {0, 0}, 0, kNoFilters, planes, outlines);
    ASSERT_EQ(planes.size(), 1u);
    // Position and height must all come from grid cell (12, 8), which is x 10, y 9 and height 2.5.
    EXPECT_NEAR(std::get<0>(planes[0].second), -2.0 + 12.0, 1e-9);
    EXPECT_NEAR(std::get<1>(planes[0].second), 1.0 + 8.0, 1e-9);
    EXPECT_NEAR(std::get<2>(planes[0].second), 2.5, 1e-6);
}

TEST(SurfaceFitPlane, OpeningRemovesThinBlobsOnlyWithBothKernelSizes) {
    // A line one cell wide and a square.
    const auto grid = BlockGrid({{5, 5, 20, 1, 0.8}, {30, 20, 10, 10, 0.8}}, 0.5);
    // With a size of 0 in one direction no opening takes place and both blobs stay. A 5 x 5 kernel
    // does not fit into a line one cell wide, but fits into the 10 x 10 square.
    for (const auto& [kernel, blobs] : {std::pair<std::pair<int, int>, std::size_t>{{5, 0}, 2},
                                        std::pair<std::pair<int, int>, std::size_t>{{5, 5}, 1}}) {
        SurfaceFitPlane::BlobPlanes planes;
        std::vector<SurfaceFitPlane::Outline> outlines;
        SurfaceFitPlane().GetPlaneBlob(grid, Level(1.0), {false, {}}, {0.5F, 1.0F}, kernel, {0, 0}, 0,
                                       kNoFilters, planes, outlines);
        EXPECT_EQ(planes.size(), blobs) << kernel.first << "x" << kernel.second;
    }
}

TEST(SurfaceFitPlane, ARingGivesItsOuterAndInnerContour) {
    auto grid = BlockGrid({{10, 10, 12, 12, 0.8}}, 0.5);
    // Sets the middle 4 x 4 cells back to the level. Their distance is then 0, outside the band,
    // which leaves a hole in the blob.
    for (std::int32_t r = 14; r < 18; ++r) {
        for (std::int32_t c = 14; c < 18; ++c) {
            CellOf(grid, c, r) = 1.0F;
        }
    }
    SurfaceFitPlane::BlobPlanes planes;
    std::vector<SurfaceFitPlane::Outline> outlines;
    SurfaceFitPlane().GetPlaneBlob(grid, Level(1.0), {false, {}}, {0.5F, 1.0F}, {0, 0}, {0, 0}, 0, kNoFilters,
                                   planes, outlines);
    // The border of the hole is reported like a blob of its own, so one ring gives two outlines
    // and two planes.
    EXPECT_EQ(outlines.size(), 2u);
    EXPECT_EQ(planes.size(), 2u);
}

}  // namespace
}  // namespace Quorvane::tools
