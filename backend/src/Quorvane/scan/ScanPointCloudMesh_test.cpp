/*
 * Checks how a height grid answers position queries: by interpolated x and y, by cell, by running
 * index, in float and in 16-bit form, with rotation and intensity. Two builders feed the tests:
 * PlaneMesh fills a 6 x 4 grid from a known plane, so expected heights can be computed, and
 * Column16 makes a one-column grid whose blend depends on y alone. The tests then damage or extend
 * such a mesh, by emptying a node, shortening an array or setting a flag, and check both the
 * returned bool and what was written to the outputs.
 */
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Quorvane::scan {
namespace {

// z = a x + b y + c sampled on a 6 x 4 grid at x 10 + 0.5 c, y -3 + 2 r.
constexpr double kPlaneA = 0.75, kPlaneB = -1.25, kPlaneC = 4.0;

double PlaneAt(double x, double y) {
    return kPlaneA * x + kPlaneB * y + kPlaneC;
}

// Heights are pushed row by row, so cell (column, row) sits at column + row * 6. The literals in
// the loop repeat the origins and pitches set above and must change with them.
ScanPointCloudMesh PlaneMesh() {
    ScanPointCloudMesh mesh;
    mesh.width_ = 6, mesh.height_ = 4;
    mesh.x_origin_ = 10.0, mesh.x_pitch_ = 0.5;
    mesh.y_origin_ = -3.0, mesh.y_pitch_ = 2.0;
    mesh.z_pitch_ = 0.001, mesh.z_offset_ = 0.0;
    for (int r = 0; r < mesh.height_; ++r) {
        for (int c = 0; c < mesh.width_; ++c) {
            mesh.heights_.push_back(static_cast<float>(PlaneAt(10.0 + 0.5 * c, -3.0 + 2.0 * r)));
        }
    }
    return mesh;
}

TEST(MeshLookup, APlaneComesBackFromTheInterpolatedLookups) {
    const ScanPointCloudMesh mesh = PlaneMesh();
    struct Case {
        const char* where;
        double column, row;  // in cells
    };
    // Bilinear blending reproduces a plane exactly, so a wrong weight or neighbour shows as an
    // error. The cases on the last column or row have no neighbour beyond them and must still
    // succeed.
    const Case cases[] = {
        {"node", 2, 1},
        {"just past a node", 2.00005, 1},
        {"just before a node", 3, 0.99995},
        {"half a column", 2.5, 1},
        {"half a row", 2, 1.5},
        {"inside a cell", 1.25, 2.75},
        {"last column", 5, 2},
        {"last column between rows", 5, 2.5},
        {"last row between columns", 3.5, 3},
        {"last cell corner", 5, 3},
    };
    for (const Case& c : cases) {
        const double x = 10.0 + 0.5 * c.column, y = -3.0 + 2.0 * c.row;
        double z = 0;
        ASSERT_TRUE(mesh.GetPoint(x, y, z)) << c.where;
        // Snapping row 0.99995 to row 1 moves y by 0.0001 and the height by 0.000125, well inside
        // the tolerance.
        EXPECT_NEAR(z, PlaneAt(x, y), 2e-3) << c.where;  // float heights, near-node snapping
    }
}

TEST(MeshLookup, BesideAnEmptyCellOrOutsideTheGridNothingIsFound) {
    ScanPointCloudMesh mesh = PlaneMesh();
    // Empties column 1, row 2. A blend that took this 1e9 as a height would return a huge number
    // instead of failing.
    mesh.heights_[1 + 2 * 6] = static_cast<float>(InvalidValue);
    struct Case {
        const char* where;
        double column, row;
    };
    // At (1.5, 2.5) the empty node is one of four corners; at (0.5, 2) and (1, 1.5) it is one of
    // two ends. A single empty contributor is enough to fail the lookup.
    const Case cases[] = {
        {"the empty node", 1, 2},
        {"bilinear beside it", 1.5, 2.5},
        {"blend along its row", 0.5, 2},
        {"blend along its column", 1, 1.5},
        {"half a pitch past the last column", 5.5, 1},
        {"before the first row", 2, -0.5},
        {"far away", 1e12, 0},
    };
    for (const Case& c : cases) {
        double z = 0;
        EXPECT_FALSE(mesh.GetPoint(10.0 + 0.5 * c.column, -3.0 + 2.0 * c.row, z)) << c.where;
        // z starts at 0, so this shows that a failed lookup overwrites the output with the empty
        // marker.
        EXPECT_EQ(z, InvalidValue) << c.where;
    }
    double z = 0;
    // Comparisons with NaN are false, so a test written as "reject if below or above" would let it
    // through.
    EXPECT_FALSE(mesh.GetPoint(std::numeric_limits<double>::quiet_NaN(), 0.0, z));
    EXPECT_FALSE(mesh.GetPoint(std::numeric_limits<double>::infinity(), 0.0, z));
}

TEST(MeshLookup, LookupsRefuseArraysThatDoNotHoldTheGrid) {
    ScanPointCloudMesh mesh = PlaneMesh();
    mesh.heights16_.assign(5, 0);  // a sampled mesh before its float heights are derived
    std::int16_t z16 = 0;
    EXPECT_FALSE(mesh.GetPoint16(10.0, -3.0, z16));
    // One short of the 24 cells. Cell (0, 0) still has an element, yet the lookups refuse, because
    // the array size is checked against the whole grid.
    mesh.heights_.resize(23);
    double x = 0, y = 0, z = 0;
    EXPECT_FALSE(mesh.GetPoint(10.0, -3.0, z));
    EXPECT_FALSE(mesh.GetPoint(0, 0, x, y, z));
    EXPECT_FALSE(mesh.GetPoint(0, 0, z));
    EXPECT_TRUE(mesh.GetPoint(0, 0, x, y));  // position only
}

// The column, row and running-index forms accept 0 up to count - 1. Column 6 of row 0 must fail
// rather than run on into row 1, whose first element has index 6.
TEST(MeshLookup, CellFormsTestBothEndsOfTheGrid) {
    const ScanPointCloudMesh mesh = PlaneMesh();
    struct Case {
        std::int32_t column, row;
        bool inside;
    };
    const Case cases[] = {{0, 0, true},   {5, 3, true},  {6, 0, false},
                          {-1, 0, false}, {0, 4, false}, {0, -1, false}};
    for (const Case& c : cases) {
        double x = 0, y = 0, z = 0;
        EXPECT_EQ(mesh.GetPoint(c.column, c.row, x, y, z), c.inside) << c.column << "," << c.row;
        EXPECT_EQ(mesh.GetZPosition(c.column, c.row, z), c.inside);
        EXPECT_EQ(mesh.GetPoint(c.column, c.row, x, y), c.inside);
    }
    double x = 0, y = 0, z = 0;
    // Running index 15 is column 3, row 2: x = 10 + 3 * 0.5 = 11.5 and y = -3 + 2 * 2 = 1.
    ASSERT_TRUE(mesh.GetPoint(6 * 2 + 3, x, y, z));
    EXPECT_DOUBLE_EQ(x, 11.5);
    EXPECT_DOUBLE_EQ(y, 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(z), static_cast<float>(PlaneAt(11.5, 1.0)));
    // 24 is the first index past the last cell, 5 + 3 * 6 = 23.
    EXPECT_FALSE(mesh.GetPoint(24, x, y, z));
    EXPECT_FALSE(mesh.GetPoint(-1, x, y, z));
}

TEST(MeshLookup, TheRotatedCellPositionFollowsTheMatrix) {
    ScanPointCloudMesh mesh = PlaneMesh();
    // The first two entries say where a column step goes, the last two where a row step goes.
    // Column step 0.5 becomes (0, 0.5) and row step 2 becomes (-2, 0); a transposed matrix would
    // flip both signs. The origin itself is not rotated.
    mesh.rotation_ = {0.0, 1.0, -1.0, 0.0};  // 90 degrees
    double x = 0, y = 0;
    ASSERT_TRUE(mesh.GetPoint(1, 0, x, y));
    EXPECT_DOUBLE_EQ(x, mesh.x_origin_);
    EXPECT_DOUBLE_EQ(y, mesh.y_origin_ + mesh.x_pitch_);
    ASSERT_TRUE(mesh.GetPoint(0, 1, x, y));
    EXPECT_DOUBLE_EQ(x, mesh.x_origin_ - mesh.y_pitch_);
    EXPECT_DOUBLE_EQ(y, mesh.y_origin_);
}

// A single column of 16-bit heights, one pitch between rows.
ScanPointCloudMesh Column16(std::initializer_list<std::int16_t> values) {
    ScanPointCloudMesh mesh;
    mesh.width_ = 1;
    mesh.height_ = static_cast<std::int32_t>(values.size());
    mesh.x_pitch_ = mesh.y_pitch_ = 1.0;
    mesh.heights16_ = values;
    return mesh;
}

// The limit applies to the blended result: a cell of 31999 is refused, but 31998 blended a quarter
// of the way to 31999 gives 31998.25, truncated to 31998, and passes. A refused lookup still
// writes its value, so callers must go by the bool.
TEST(MeshLookup, SixteenBitLookupsAcceptOnlyUpTo31998) {
    struct Case {
        const char* what;
        std::initializer_list<std::int16_t> column;
        double y;
        bool valid;
        std::int16_t value;
    };
    const Case cases[] = {
        {"cell of 31999", {31999, 0}, 0.0, false, 31999},
        {"cell of 31998", {31998, 0}, 0.0, true, 31998},
        {"blend of 31998 and 31999 a quarter of the way", {31998, 31999}, 0.25, true, 31998},
        {"blend into an empty cell", {100, 32000}, 0.5, false, 32000},
        {"blend of 100 and 200", {100, 200}, 0.5, true, 150},
        {"blend truncates toward zero", {-100, -99}, 0.5, true, -99},
    };
    for (const Case& c : cases) {
        const ScanPointCloudMesh mesh = Column16(c.column);
        std::int16_t z16 = 0;
        EXPECT_EQ(mesh.GetPoint16(0.0, c.y, z16), c.valid) << c.what;
        EXPECT_EQ(z16, c.value) << c.what;
    }
}

TEST(MeshLookup, IntensityFollowsTheHeightWeightsOnlyWhenKept) {
    ScanPointCloudMesh mesh = Column16({100, 200});
    mesh.intensity_ = {10, 21};
    // 77 is neither a stored value nor a blend expected here, so any write would show.
    std::uint8_t intensity = 77;
    std::int16_t z16 = 0;
    ASSERT_TRUE(mesh.GetPoint16(0.0, 0.5, z16, intensity));
    EXPECT_EQ(intensity, 77);  // has_intensity_ clear: left alone
    mesh.has_intensity_ = true;
    ASSERT_TRUE(mesh.GetPoint16(0.0, 0.5, z16, intensity));
    // Halfway between 10 and 21 is 15.5, truncated to 15; a quarter of the way is 12.75, giving 12
    // below.
    EXPECT_EQ(intensity, 15);
    mesh.heights_ = {1.0f, 3.0f};
    double z = 0;
    ASSERT_TRUE(mesh.GetPoint(0.0, 0.25, z, intensity));
    EXPECT_DOUBLE_EQ(z, 1.5);
    EXPECT_EQ(intensity, 12);
}

TEST(MeshLookup, FloatHeightsDeriveFromTheSixteenBitOnes) {
    // Codes from 32000 up become 1e9, so 32767 is empty too, while 31999 converts as a height
    // although the 16-bit lookup refuses it. -4 gives 2 - 4 * 0.5 = 0.
    ScanPointCloudMesh mesh = Column16({-4, 32000, 31999, 32767});
    mesh.z_offset_ = 2.0;
    mesh.z_pitch_ = 0.5;
    ASSERT_TRUE(mesh.TransToPoints32());
    EXPECT_EQ(mesh.heights_, (std::vector<float>{0.0f, 1e9f, 2.0f + 31999 * 0.5f, 1e9f}));
    // With the flag cleared the call refuses even though float heights are present; with the flag
    // at its default, float heights alone are enough.
    mesh.is_16bit_type_ = false;
    EXPECT_FALSE(mesh.TransToPoints32());
    ScanPointCloudMesh floatsOnly;
    floatsOnly.heights_ = {1.0f};
    EXPECT_TRUE(floatsOnly.TransToPoints32());
    EXPECT_FALSE(ScanPointCloudMesh{}.TransToPoints32());
}

}  // namespace
}  // namespace Quorvane::scan
