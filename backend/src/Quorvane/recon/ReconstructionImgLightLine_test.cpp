/*
 * Pins down the reconstruction with small inputs whose answers can be worked out by hand. Many
 * tests set the fields of an object directly through Bare, without camera or calibration, feed it
 * points made by Mm, Codes or Column, and read single grid positions of the profile. With step
 * 0.05, grid position i of such a profile is x = -10 + 0.05 i. The Calibrated fixture instead
 * builds camera model, areas and pose from the simulated head and compares results with that
 * geometry. The column scan is checked against closed formulas for flat stripes and against a
 * plain step-by-step version on random images.
 */
#include "Quorvane/recon/ReconstructionImgLightLine.h"

#include "Quorvane/recon/FixedPoint.h"
#include "Quorvane/recon/ReconTestSupport.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>

namespace Quorvane::scan {
namespace {

// A reconstruction without camera: 1 um codes over x -10..10, z -5..5.
std::unique_ptr<ReconstructionImgLightLine> Bare(double xMax = 10.0) {
    // The areas are set by hand because no calibration call is made here. The rotated bounds equal
    // the measuring area, as there is no rotation.
    auto r = std::make_unique<ReconstructionImgLightLine>(0, 0);
    r->measuring_area_ = {-10.0, xMax, -5.0, 5.0};
    r->rotated_bounds_ = r->measuring_area_;
    return r;
}

// The codes keep their defaults, so a point made here serves the millimetre path.
LightPointFPGA Mm(std::uint16_t column, std::uint16_t row, float x, float z, std::uint8_t brightness = 100) {
    LightPointFPGA p;
    p.column = column, p.row = row, p.x = x, p.z = z, p.brightness = brightness;
    return p;
}

// The millimetre values keep their defaults. Brightness 50 leaves room for a test to make a rival
// candidate brighter with 250.
LightPointFPGA Codes(std::uint16_t column, std::uint16_t row, std::int16_t x, std::int16_t z) {
    LightPointFPGA p;
    p.column = column, p.row = row, p.x_code = x, p.z_code = z, p.brightness = 50;
    return p;
}

// The default of 1e9 marks the millimetre part as empty, so tests that work on codes can leave it
// out.
LightPoint Column(std::uint16_t row, std::int16_t xCode, std::int16_t zCode, float x = 1e9f, float z = 1e9f) {
    LightPoint p;
    p.row = row, p.x_code = xCode, p.z_code = zCode, p.x = x, p.z = z;
    return p;
}

TEST(Sampling, GridCountFollowsTheRoundedStep) {
    // 20 / 0.05 is 400 cells; 20.03 / 0.05 is 400.6, and the part cell adds one.
    for (const auto& [xMax, count] : std::vector<std::pair<double, std::size_t>>{{10.0, 400}, {10.03, 401}}) {
        auto r = Bare(xMax);
        auto profile = std::make_shared<ProfileData>();
        // Even without points the call reports 1 and lays out the full grid.
        ASSERT_EQ(r->SampleLightLine2({}, profile, 2048, 0.05, 1, false), 1);
        EXPECT_EQ(profile->profile_data_z32.size(), count);
        // The grid ends on a whole cell: 401 points end at 10.05, past the area's limit of 10.03.
        EXPECT_NEAR(profile->x_end, -10.0 + count * 0.05, 1e-9);
    }
}

// The grid's code step is round(step / x resolution): 0.0004 / 0.001 rounds
// to no code and is refused; 0.0005 rounds to one code, so the range of 20 mm
// holds 20 / 0.001 = 20000 grid points, 0.0005 mm apart (the step as given).
TEST(Sampling, StepThatRoundsToNoXCodeIsRefused) {
    auto r = Bare();
    // Set here so that the code steps below follow from the test itself and do not lean on default
    // resolutions.
    r->x_resolution_ = 0.001, r->z_resolution_ = 0.001;
    auto profile = std::make_shared<ProfileData>();
    const std::vector<LightPointFPGA> points{Mm(10, 100, 0.0f, 1.0f), Mm(11, 100, 0.2f, 2.0f)};
    EXPECT_EQ(r->SampleLightLine2(points, profile, 2048, 0.0004, 1, false), 0);
    EXPECT_EQ(r->SampleLightLine2(points, profile, 2048, 0.0, 1, false), 0);
    EXPECT_EQ(r->SampleLightLineNoEncode(points, profile, 2048, 0.0, 1, false), 0);
    // None of the values expected after the refused call is 7, so an output left unwritten would
    // show.
    int xBegin = 7, resolution = 7, zUp = 7, zDown = 7, count = 7;
    EXPECT_FALSE(r->AccFPGAParam(profile.get(), xBegin, resolution, zUp, zDown, count, 2048, 0.0004, 0, 1, false));
    // The outputs up to the code step are written before the refusal.
    EXPECT_EQ(xBegin, -10000);
    // 0 is the rounded code step itself, the value that causes the refusal.
    EXPECT_EQ(resolution, 0);
    EXPECT_EQ(zUp, 5000);
    EXPECT_EQ(zDown, -5000);

    // std::round takes a half away from zero, so 0.5 codes become one.
    ASSERT_EQ(r->SampleLightLine2({}, profile, 2048, 0.0005, 1, false), 1);
    EXPECT_EQ(profile->profile_data_z32.size(), 20000u);
    EXPECT_NEAR(profile->profile_data_x32[1] - profile->profile_data_x32[0], 0.0005, 1e-12);
    EXPECT_TRUE(r->AccFPGAParam(profile.get(), xBegin, resolution, zUp, zDown, count, 2048, 0.0005, 0, 1, false));
    EXPECT_EQ(resolution, 1);
    EXPECT_EQ(count, 20000);
    // Column placement needs no step.
    EXPECT_EQ(r->SampleLightLine2(points, profile, 2048, 0.0, 0, false), 1);
}

// Two points make one segment, and a line's last segment is sampled too.
TEST(Sampling, LastSegmentOfTheMillimetreLineIsSampled) {
    auto r = Bare();
    // The first list is a single segment, which is also the last one; the second puts another
    // segment before it, from x = -0.2.
    for (const std::vector<LightPointFPGA>& points :
         {std::vector<LightPointFPGA>{Mm(10, 100, 0.0f, 1.0f), Mm(11, 100, 0.2f, 1.4f)},
          std::vector<LightPointFPGA>{Mm(9, 100, -0.2f, 0.6f), Mm(10, 100, 0.0f, 1.0f), Mm(11, 100, 0.2f, 1.4f)}}) {
        auto profile = std::make_shared<ProfileData>();
        ASSERT_EQ(r->SampleLightLine2(points, profile, 2048, 0.05, 1, false), 1);
        // x = 0 and 0.2 are positions 200 and 204, so the height climbs by 0.4 / 4 = 0.1 per
        // position.
        for (int i = 200; i <= 204; ++i) {
            EXPECT_NEAR(profile->profile_data_z32[i], 1.0 + (i - 200) * 0.1, 1e-6) << i;
        }
        // Position 205 lies past the last point and keeps the empty value.
        EXPECT_GE(profile->profile_data_z32[205], 1e9);
    }
}

TEST(Sampling, MillimetreGapIsNotBridged) {
    auto r = Bare();
    auto profile = std::make_shared<ProfileData>();
    // Grid positions 3.2 and 3.7 (x = -9.84, -9.815), heights 1 and 2.
    const std::vector<LightPointFPGA> points{Mm(10, 100, -9.84f, 1.0f), Mm(11, 101, -9.815f, 2.0f)};
    // No grid position lies between 3.2 and 3.7, so there is nothing to interpolate: the heights
    // land unchanged on the nearest positions, 3 and 4.
    ASSERT_EQ(r->SampleLightLine2(points, profile, 2048, 0.05, 1, false), 1);
    EXPECT_FLOAT_EQ(profile->profile_data_z32[3], 1.0);
    EXPECT_FLOAT_EQ(profile->profile_data_z32[4], 2.0);
    // Rows five apart break the line.
    auto broken = std::make_shared<ProfileData>();
    // Both heights are 1.0, so a bridge across the break would leave 1.0 at position 201, one step
    // past the first point.
    ASSERT_EQ(r->SampleLightLine2({Mm(10, 100, 0.0f, 1.0f), Mm(11, 105, 0.2f, 1.0f)}, broken, 2048, 0.05, 1, false), 1);
    EXPECT_GE(broken->profile_data_z32[201], 1e9);
}

TEST(Sampling, CodeLineSamplesItsLastSegmentAndRefusesOutOfRangeCodes) {
    auto r = Bare();
    // x codes 0 and 200 are grid positions 200 and 204.
    for (const auto& [zq, sampled] : std::vector<std::pair<std::int16_t, bool>>{{30000, true}, {30001, false}}) {
        auto profile = std::make_shared<ProfileData>();
        ASSERT_EQ(r->SampleLightLineNoEncode({Codes(10, 100, 0, 1000), Codes(11, 100, 200, zq)}, profile, 2048,
                                             0.05, 1, false),
                  1);
        // A z code above 30000 costs the whole segment: the good first point at position 200 is
        // not written either.
        EXPECT_EQ(profile->profile_data_z[200] == 1000, sampled) << zq;
        EXPECT_EQ(profile->profile_data_z[204] == zq, sampled) << zq;
    }
}

// The FPGA road delivers codes only: a tilted profile still gets its points.
TEST(Sampling, TiltedCodeLineWorksFromTheCodes) {
    auto r = Bare();
    // With identity matrices the angle alone marks the profile as tilted, so the expected numbers
    // stay those of an untilted line.
    r->angle_x_ = 0.5;  // tilt matrices left at identity
    auto profile = std::make_shared<ProfileData>();
    ASSERT_EQ(r->SampleLightLineNoEncode({Codes(10, 100, 0, 1000), Codes(11, 100, 200, 1400)}, profile, 2048, 0.05,
                                         1, false),
              1);
    // Halfway between positions 200 and 204: 1000 + 400 x 2 / 4.
    EXPECT_EQ(profile->profile_data_z[202], 1200);
}

TEST(Sampling, PerColumnCodeLineCarriesExposureIndexes) {
    auto r = Bare();
    // x codes 0, 200 and 400 are positions 200, 204 and 208; the leading 3 is the number of filled
    // columns.
    ReconstructionImgLightLine::LightPointLine line{3, {Column(100, 0, 1000), Column(100, 200, 1400),
                                                        Column(105, 400, 3000)}};
    const std::vector<std::uint32_t> indexes{0, 1, 0};
    auto profile = std::make_shared<ProfileData>();
    ASSERT_EQ(r->SampleLightLineNoEncode(line, profile, indexes, 3, 0.05, 1, false), 1);
    // A quarter of the way from 1000 to 1400.
    EXPECT_EQ(profile->profile_data_z[201], 1100);
    // Between two columns the index comes from the nearer one: position 201 is closer to column 0
    // with exposure 0, position 203 to column 1 with exposure 1.
    EXPECT_EQ(profile->exposure_index[201], 0u);
    EXPECT_EQ(profile->exposure_index[203], 1u);
    // Rows five apart: no bridge between columns 1 and 2.
    EXPECT_EQ(profile->profile_data_z[206], SInvalidValue16);
    // Lists of different lengths are refused.
    EXPECT_EQ(r->SampleLightLineNoEncode(line, profile, {0, 1}, 3, 0.05, 1, false), 0);
}

TEST(Sampling, PerColumnMillimetreLineSamplesItsLastSegment) {
    auto r = Bare();
    // The code arguments are 0 and do not shape the result: the heights come from the millimetre
    // values.
    ReconstructionImgLightLine::LightPointLine line{
        2, {Column(100, 0, 0, 0.0f, 1.0f), Column(101, 0, 0, 0.2f, 1.4f)}};
    auto profile = std::make_shared<ProfileData>();
    ASSERT_EQ(r->SampleLightLine(line, profile, 2, 0.05, 1, false), 1);
    EXPECT_NEAR(profile->profile_data_z32[204], 1.4, 1e-6);
    // One index for two columns is refused, as in the code version.
    EXPECT_EQ(r->SampleLightLine(line, profile, {0}, 2, 0.05, 1, false), 0);
    // Method 2 only updates the header.
    EXPECT_EQ(r->SampleLightLine(line, profile, 2, 0.05, 2, false), 1);
}

TEST(Strategy, MultiExposurePointNeedsBothCodes) {
    auto r = Bare();
    std::vector<ReconstructionImgLightLine::LightPointLine> lines(2);
    // Just the point lists are filled, because the merge does not read the counts of its inputs.
    lines[0].second = {Column(100, 5, SInvalidValue16), Column(100, 6, 60)};
    lines[1].second = {Column(100, 7, 70), Column(101, 8, 80)};
    ReconstructionImgLightLine::LightPointLine merged;
    std::vector<std::uint32_t> indexes;
    // Strategy 0 takes the first exposure with a valid point. In column 0 exposure 0 has an x code
    // but no z code, so exposure 1 supplies the point.
    r->MergeExposuresNoEncode(lines, merged, indexes, 2, 0, true, 1);
    EXPECT_EQ(merged.second[0].x_code, 7);
    EXPECT_EQ(indexes, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(merged.first, 2u);
    EXPECT_EQ(merged.second[1].brightness, 0);  // exposure 0 is not the selected one
    // Continuity (strategy 3): column 1 takes the exposure whose row is near column 0's.
    r->MergeExposuresNoEncode(lines, merged, indexes, 2, 3, false, 0);
    // Column 0 ends on row 100, and exposure 0 has row 100 in column 1 as well, so it is kept at
    // distance 0.
    EXPECT_EQ(merged.second[1].x_code, 6);
    // Now exposure 0 is 100 rows away and exposure 1, at row 101, just one, so the provisional
    // choice is replaced.
    lines[0].second[1].row = 200;
    r->MergeExposuresNoEncode(lines, merged, indexes, 2, 3, false, 0);
    EXPECT_EQ(merged.second[1].x_code, 8);
}

TEST(Strategy, ContinuityKeepsTheCandidateNearThePreviousChoice) {
    auto r = Bare();
    std::vector<LightPointFPGA> points{Codes(10, 102, 1, 1), Codes(11, 100, 2, 2), Codes(11, 300, 3, 3)};
    // By brightness alone row 300 would win; row 100 wins because it is 2 rows from the 102 chosen
    // before.
    points[2].brightness = 250;
    // Starts far longer than the result, so the size check shows that the call shrinks the vector.
    std::vector<LightPointFPGA> out(2048);
    ASSERT_TRUE(r->LightLineStrategyFPGA(points, out, 2048, 3));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].row, 100);
    // A lost column between two choices two apart is repaired by their midpoint.
    points = {Codes(10, 100, 10, 10), Codes(11, 300, 20, 20), Codes(12, 102, 30, 30), Codes(13, 103, 40, 40)};
    // The fourth point matters: column 12 is written when column 13 arrives, and that is the step
    // that repairs column 11.
    ASSERT_TRUE(r->LightLineStrategyFPGA(points, out, 2048, 3));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].column, 11);
    EXPECT_EQ(out[1].row, 101);
    EXPECT_EQ(out[1].x_code, 20);  // 10 / 2 + 30 / 2
    EXPECT_FALSE(r->LightLineStrategyFPGA({}, out, 2048, 3));
    EXPECT_TRUE(out.empty());
}

// A line of `columns` columns at `row`; columns [bandBegin, bandEnd) also
// carry a brighter reflection at `bandRow`, and the columns listed in
// `lineMissing` show the reflection only.
std::vector<LightPointFPGA> LineWithReflection(std::uint16_t columns, std::uint16_t row, std::uint16_t bandBegin,
                                               std::uint16_t bandEnd, std::uint16_t bandRow,
                                               std::vector<std::uint16_t> lineMissing = {}) {
    std::vector<LightPointFPGA> points;
    for (std::uint16_t c = 0; c < columns; ++c) {
        // A column listed as missing has a point just if the band covers it; outside the band it
        // would be empty.
        if (std::find(lineMissing.begin(), lineMissing.end(), c) == lineMissing.end()) {
            points.push_back(Codes(c, row, static_cast<std::int16_t>(c * 10), 5));
        }
        if (c >= bandBegin && c < bandEnd) {
            // The reflection shares the line's column and x code, so the two differ in row, height
            // code and brightness.
            LightPointFPGA reflection = Codes(c, bandRow, static_cast<std::int16_t>(c * 10), 900);
            reflection.brightness = 250;
            points.push_back(reflection);
        }
    }
    return points;
}

// Reduces a result to its rows, so a failed comparison prints the path the choice took.
std::vector<int> Rows(const std::vector<LightPointFPGA>& points) {
    std::vector<int> rows;
    for (const LightPointFPGA& p : points) {
        rows.push_back(p.row);
    }
    return rows;
}

TEST(Strategy, AdvancedContinuityFollowsTheLineThroughReflections) {
    struct Case {
        const char* what;
        std::vector<LightPointFPGA> points;
        std::vector<int> rows;
    };
    const std::vector<int> line(20, 100);
    std::vector<int> shortBand = line;
    // Going forward, the first column is decided by brightness and the next two continue from it,
    // so row 300 holds until the reflection ends at column 3.
    shortBand[0] = shortBand[1] = shortBand[2] = 300;
    // In the third case column 8 has no point on the line, so its row 100 has to come from the
    // midpoint of columns 7 and 9.
    const Case cases[] = {
        // The forward pass starts on the brighter reflection; the backward
        // pass fits the agreeing rows after it and wins.
        {"reflection at the start", LineWithReflection(20, 100, 0, 5, 300), line},
        // The backward pass starts on the reflection; the forward pass fits
        // the agreeing rows before it and stays.
        {"reflection at the end", LineWithReflection(20, 100, 15, 20, 300), line},
        {"line missing under a reflection", LineWithReflection(20, 100, 8, 13, 300, {8}), line},
        // A disagreement of three columns is too short to reconcile.
        {"short reflection at the start", LineWithReflection(20, 100, 0, 3, 300), shortBand},
    };
    auto r = Bare();
    for (const Case& c : cases) {
        std::vector<LightPointFPGA> out(2048);
        ASSERT_TRUE(r->AdvanceContinuityLightLineStrategyFPGA(c.points, out, 2048, 8)) << c.what;
        EXPECT_EQ(Rows(out), c.rows) << c.what;
        // After the backward pass is turned round and reconciled, there must be one point per
        // column in rising order.
        for (std::size_t k = 0; k < out.size(); ++k) {
            EXPECT_EQ(out[k].column, k) << c.what;
        }
    }
    std::vector<LightPointFPGA> out(2048);
    EXPECT_FALSE(r->AdvanceContinuityLightLineStrategyFPGA({}, out, 2048, 8));
    EXPECT_TRUE(out.empty());
}

TEST(Strategy, AdvancedContinuityRepairsAnOutlierWithinTenRows) {
    auto r = Bare();
    // Column 2 shows only an outlier; its neighbours two apart differ by 8
    // rows: too far for plain continuity, near enough for the advanced one.
    std::vector<LightPointFPGA> points{Codes(0, 100, 10, 10), Codes(1, 100, 10, 10), Codes(2, 200, 99, 99)};
    for (std::uint16_t c = 3; c < 10; ++c) {
        points.push_back(Codes(c, 108, 30, 30));
    }
    std::vector<LightPointFPGA> out(2048);
    ASSERT_TRUE(r->AdvanceContinuityLightLineStrategyFPGA(points, out, 2048, 8));
    // Both directions agree on column 2: (100 + 108) / 2 = 104, forward from columns 1 and 3,
    // backward from 3 and 1.
    EXPECT_EQ(Rows(out), (std::vector<int>{100, 100, 104, 108, 108, 108, 108, 108, 108, 108}));
    EXPECT_EQ(out[2].column, 2);
    EXPECT_EQ(out[2].x_code, 20);  // 10 / 2 + 30 / 2
    ASSERT_TRUE(r->LightLineStrategyFPGA(points, out, 2048, 3));
    // The plain tolerance is 4 rows, so the jump of 8 is not repaired and the outlier stays.
    EXPECT_EQ(out[2].row, 200);

    // A brighter far candidate two columns after the last good choice gives
    // way to a dimmer one near it, and the outlier between becomes their
    // midpoint.
    points = {Codes(0, 100, 10, 10), Codes(1, 200, 99, 99), Codes(2, 250, 99, 99), Codes(2, 102, 30, 30)};
    // Brightness favours row 250, so the expected result depends on the row distance to the choice
    // in column 0.
    points[2].brightness = 250;
    for (std::uint16_t c = 3; c < 10; ++c) {
        points.push_back(Codes(c, 102, 30, 30));
    }
    ASSERT_TRUE(r->AdvanceContinuityLightLineStrategyFPGA(points, out, 2048, 8));
    // Column 1 gets (100 + 102) / 2 = 101 in place of 200.
    EXPECT_EQ(Rows(out), (std::vector<int>{100, 101, 102, 102, 102, 102, 102, 102, 102, 102}));
}

TEST(Strategy, FpgaSamplingGridAndItsRefusals) {
    auto r = Bare();
    r->shift_x_ = 2.0;
    ProfileData profile;
    int xBegin = 0, resolution = 0, zUp = 0, zDown = 0, count = 0;
    ASSERT_TRUE(r->AccFPGAParam(&profile, xBegin, resolution, zUp, zDown, count, 2048, 0.05, 0, 1, true));
    // The shift moves the code origin: (-10 - 2) / 0.001.
    EXPECT_EQ(xBegin, -12000);
    EXPECT_EQ(resolution, 50);
    EXPECT_EQ(count, 400);
    EXPECT_EQ(profile.profile_data_z.size(), 400u);
    EXPECT_EQ(profile.intensity.size(), 400u);
    // The same call with strategy 3, then with sampling method 0: either one alone is enough for a
    // refusal.
    EXPECT_FALSE(r->AccFPGAParam(&profile, xBegin, resolution, zUp, zDown, count, 2048, 0.05, 3, 1, true));
    EXPECT_FALSE(r->AccFPGAParam(&profile, xBegin, resolution, zUp, zDown, count, 2048, 0.05, 0, 0, true));
}

TEST(FixedPoint, HeldAtTheLimitAboveOnly) {
    // 40 x 2^24 is above the limit of 2^29 and is held there.
    EXPECT_EQ(FixedPoint(40.0, 16777216.0, 536870912), 536870912);
    // No lower bound: 40 x 2^24 = 671088640.
    EXPECT_EQ(FixedPoint(-40.0, 16777216.0, 536870912), -671088640);
    // -1000 x 2^24 is below the int32 range, so the lowest int32 comes back instead of an
    // undefined conversion.
    EXPECT_EQ(FixedPoint(-1000.0, 16777216.0, 536870912), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(FixedPoint(-1.5, 16777216.0, 536870912), -25165824);
    // NaN is neither above nor below a limit and has to be handled on its own; the result is 0.
    EXPECT_EQ(FixedPoint(std::nan(""), 16777216.0, 536870912), 0);
    // 30000 is still accepted as a code; one more becomes the invalid code.
    EXPECT_EQ(CodeOf(30000.0), 30000);
    EXPECT_EQ(CodeOf(30001.0), SInvalidValue16);
}

TEST(Extraction, ColumnScanFindsTheCentreOfAPeak) {
    cv::Mat image(64, 3, CV_8UC1, cv::Scalar(0));
    for (int row = 0; row < 64; ++row) {
        // The centre lies between two rows, so the scan has to resolve fractions of a row.
        const double d = row - 30.4;
        image.at<std::uint8_t>(row, 1) = static_cast<std::uint8_t>(220.0 * std::exp(-d * d / 4.0));
    }
    ImgLightPointList points;
    ReconstructionImgLightLine::ScanImageColumns(image, DetectLightLine{}, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 1.0f);
    // The eight-row window reaches one row further up than down, which shifts the centroid by half
    // a row; 0.6 leaves room for that.
    EXPECT_NEAR(points[0].y, 30.4, 0.6);
    points.clear();
    // Seven rows cannot hold one window of eight.
    ReconstructionImgLightLine::ScanImageColumns(image.rowRange(0, 7), DetectLightLine{}, points);
    EXPECT_TRUE(points.empty());
}

// The column scan step by step, each row's eight-row mean summed afresh.
void ScanStepByStep(const cv::Mat& image, const DetectLightLine& thresholds, ImgLightPointList& points) {
    if (image.rows <= 7) {
        return;
    }
    const int t0 = thresholds.contrast_threshold;
    for (int c = 0; c < image.cols; ++c) {
        const auto p = [&image, c](int row) { return static_cast<int>(image.at<std::uint8_t>(row, c)); };
        // threshold doubles as the state: above t0 a peak is open, and the value is the rise that
        // opened it.
        int threshold = t0, first = 0;
        // level is the base that a mean must exceed. Starting at 10, it keeps very dark stretches
        // from opening a peak.
        float level = 10.0f, sum = 0.0f, moment = 0.0f, n = 0.0f;
        const auto accumulate = [&](int k, float v) {
            sum += v;
            // Rows are weighted by their height above level, so the base under a peak does not
            // pull its centroid.
            moment += static_cast<float>(k - first) * (v - level);
            n += 1.0f;
        };
        // The window k - 4 .. k + 3 must stay inside the image, hence the bounds 4 and rows - 4.
        for (int k = 4; k <= image.rows - 4; ++k) {
            int eight = 0;
            for (int row = k - 4; row <= k + 3; ++row) {
                eight += p(row);
            }
            // The integer division comes before the cast, so the mean is truncated.
            const float v = static_cast<float>(eight / 8);
            // Taken before the branches, since they may change threshold.
            const bool peakOpen = threshold > t0;
            // A rise steeper than the one that opened the peak starts it again from this row, so a
            // weak early edge does not widen it.
            if (p(k + 3) > threshold + p(k - 4) && v > level) {
                // Once the base is at 180 or more, a further rise no longer restarts the peak; the
                // row just joins it.
                if (level >= 180.0f) {
                    accumulate(k, v);
                } else {
                    // level = v - 1 gives the first row weight 1. Later rows join with a mean
                    // above level, so the divisor sum - level * n is at least 1 when the peak
                    // closes.
                    first = k, threshold = p(k + 3) - p(k - 4), level = v - 1.0f;
                    sum = v, moment = 0.0f, n = 1.0f;
                }
            } else if (peakOpen && v > level) {
                accumulate(k, v);
            } else if (peakOpen) {
                // A peak closes on the first row whose mean falls to level or below. One still
                // open after the last row gives no point.
                if (n < static_cast<float>(thresholds.max_peak_width)) {
                    ImgLightPoint point;
                    point.x = static_cast<float>(c);
                    point.y = static_cast<float>(first) + moment / (sum - level * n);
                    point.brightness = static_cast<std::uint8_t>(static_cast<int>(sum / n));
                    point.width = static_cast<std::uint8_t>(static_cast<int>(n));
                    points.push_back(point);
                }
                // Back to the start state, so that another peak in the same column can be found.
                threshold = t0, first = 0, level = 10.0f, sum = 0.0f, moment = 0.0f, n = 0.0f;
            }
        }
    }
}

// Flat stripes of height h (a multiple of 8, at least 88) over rows
// a .. a + w - 1 of column 1. A row's eight-row mean is h / 8 times the
// rows its window k - 4 .. k + 3 shares with a stripe: the peak opens three
// rows above the stripe, runs the w + 7 rows that share any, sums each
// stripe row eight times, and its centroid is the stripe's middle half a
// row down, where the windows sit.
TEST(Extraction, ColumnScanOfFlatStripesKnownAnswers) {
    struct Stripe {
        // Heights that are multiples of 8 keep the truncated means exact, and the smallest, 88 / 8
        // = 11, is above the scan's start level of 10.
        int first, rows, height;
    };
    struct Found {
        float y;
        int brightness, width;
    };
    struct StripeCase {
        const char* what;
        std::vector<Stripe> stripes;
        int imageRows, maxWidth;
        std::vector<Found> found;
    };
    // One stripe alone: centre a + w / 2, brightness h w / (w + 7), width w + 7.
    const auto alone = [](Stripe s) {
        // For rows 20 .. 24 at 200 the peak covers rows 17 .. 28, which is 12 rows. Its means sum
        // to 1000, so the brightness is 1000 / 12 = 83, and the centre is 22.5.
        return Found{static_cast<float>(s.first) + static_cast<float>(s.rows) / 2.0f,
                     s.height * s.rows / (s.rows + 7), s.rows + 7};
    };
    // A width of 12 against limits 13 and 12 shows that the limit is exclusive. With 33 image rows
    // the scan ends on row 29, where the stripe has left the window; with 32 it ends on row 28 and
    // the peak is still open.
    const StripeCase cases[] = {
        {"odd stripe", {{20, 5, 200}}, 64, 128, {alone({20, 5, 200})}},
        {"even stripe", {{30, 8, 96}}, 64, 128, {alone({30, 8, 96})}},
        {"two stripes eight rows apart",
         {{10, 4, 200}, {22, 6, 160}},
         64,
         128,
         {alone({10, 4, 200}), alone({22, 6, 160})}},
        // Seven apart every window between them shares a row: one peak over
        // rows 7 .. 28 about the pair's middle.
        {"two stripes seven rows apart", {{10, 4, 200}, {21, 4, 200}}, 64, 128, {{17.5f, 200 * 8 / 22, 22}}},
        {"a peak a row narrower than the width limit", {{20, 5, 200}}, 64, 13, {alone({20, 5, 200})}},
        {"a peak as wide as the width limit", {{20, 5, 200}}, 64, 12, {}},
        {"a peak that ends on the last row scanned", {{20, 5, 200}}, 33, 128, {alone({20, 5, 200})}},
        {"a peak still open at the last row", {{20, 5, 200}}, 32, 128, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat image(c.imageRows, 3, CV_8UC1, cv::Scalar(0));
        for (const auto& stripe : c.stripes) {
            // The rectangle is one column wide and shares the image's data, so setTo draws into
            // image itself.
            image(cv::Rect(1, stripe.first, 1, stripe.rows)).setTo(cv::Scalar(stripe.height));
        }
        DetectLightLine thresholds;
        thresholds.max_peak_width = c.maxWidth;
        ImgLightPointList points;
        ReconstructionImgLightLine::ScanImageColumns(image, thresholds, points);
        ASSERT_EQ(points.size(), c.found.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, 1.0f);
            EXPECT_FLOAT_EQ(points[i].y, c.found[i].y) << i;
            EXPECT_EQ(points[i].brightness, c.found[i].brightness) << i;
            EXPECT_EQ(points[i].width, c.found[i].width) << i;
        }
    }
}

// Dark images with lines and specks, noisy and bright ones, and lines that
// reach the last rows, at thresholds below, at and above zero.
TEST(Extraction, ColumnScanIsTheStepByStepScanOnAnyImage) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    const auto makeImage = [&random](int kind) {
        // Nine rows leave just k = 4 and k = 5 to scan.
        cv::Mat image(kind == 3 ? 9 : 120, 37, CV_8UC1, cv::Scalar(0));
        std::uniform_int_distribution<int> any(0, 255), row(0, image.rows - 1);
        for (int c = 0; c < image.cols; ++c) {
            // Centres up to three rows outside the image give lines that are cut off at an edge.
            const double centre = std::uniform_real_distribution<double>(-3.0, image.rows + 3.0)(random);
            for (int r = 0; r < image.rows; ++r) {
                const double d = (r - centre) / 1.5;
                // Kind 1 is pure noise. The others start from a bell-shaped line, to which kind 2
                // adds 0 .. 29 and kind 0 one random speck per column.
                int value = kind == 1 ? any(random) : static_cast<int>(230.0 * std::exp(-0.5 * d * d));
                if (kind == 2) value = std::min(255, value + any(random) % 30);
                image.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(value);
            }
            if (kind == 0) image.at<std::uint8_t>(row(random), c) = static_cast<std::uint8_t>(any(random));
        }
        return image;
    };
    for (int kind = 0; kind < 4; ++kind) {
        for (int round = 0; round < 20; ++round) {
            const cv::Mat image = makeImage(kind);
            for (const int threshold : {-5, 0, 10, 40}) {
                // Under a limit of 3 just peaks of one or two rows pass, so the width test is
                // exercised as well.
                for (const int width : {3, 128}) {
                    DetectLightLine thresholds;
                    thresholds.contrast_threshold = threshold;
                    thresholds.max_peak_width = width;
                    ImgLightPointList expected, points;
                    ScanStepByStep(image, thresholds, expected);
                    ReconstructionImgLightLine::ScanImageColumns(image, thresholds, points);
                    ASSERT_EQ(points.size(), expected.size()) << kind << " " << threshold << " " << width;
                    for (std::size_t i = 0; i < points.size(); ++i) {
                        const ImgLightPoint got = points[i], want = expected[i];
                        // Compared without tolerance: a sum taken in another order that rounds
                        // differently counts as a failure.
                        ASSERT_TRUE(got.x == want.x && got.y == want.y && got.brightness == want.brightness &&
                                    got.width == want.width)
                            << kind << " " << threshold << " " << width << " point " << i;
                    }
                }
            }
        }
    }
}

// The reconstruction of the simulated head's geometry.
class Calibrated : public ::testing::Test {
protected:
    void SetUp() override {
        auto model = std::make_shared<TitlCameraParamater>();
        const auto& m = geometry_.GetCameraModel();
        // The parameters go in as one column of doubles, h first, then k1 and k2. The Mat made
        // from this vector shares its memory, so values must live through the call.
        std::vector<double> values(m.h.begin(), m.h.end());
        values.push_back(m.k1);
        values.push_back(m.k2);
        ASSERT_TRUE(model->setparameter(cv::Mat(values), 1));
        r_.camera_model_ = model;
        const auto& a = geometry_.GetMeasuringArea();
        // Corners run from low to high x at low z, then the same at high z. The area on the next
        // line is the x range followed by the z range.
        r_.factory_measuring_area_ = {{{a.x_min, a.z_min}, {a.x_max, a.z_min}, {a.x_min, a.z_max}, {a.x_max, a.z_max}}};
        r_.measuring_area_ = {a.x_min, a.x_max, a.z_min, a.z_max};
        const auto& pose = geometry_.GetPose();
        rotation_ = RotationTrans(cv::Mat(cv::Matx31d(pose.angles[0], pose.angles[1], pose.angles[2])));
        translation_ = cv::Mat(cv::Matx31d(pose.position[0], pose.position[1], pose.position[2]));
        ASSERT_TRUE(r_.SetCoordinateSystem(rotation_, translation_, 1.0));
        // Six zeros mean no alignment angles and no shifts, so the tests start from the plain
        // measuring area.
        ASSERT_TRUE(r_.SetStaticCalibration(0, 0, 0, 0, 0, 0));
    }

    geometry::SensorGeometry geometry_ = testing::DefaultHeadGeometry();
    // Sensor width and height; 2064 is also the row length with which pixel_map_ is indexed.
    ReconstructionImgLightLine r_{2064, 1544};
    cv::Mat rotation_, translation_;
};

TEST_F(Calibrated, PixelsOfKnownPlanePointsMapBack) {
    // Codes span +-30000 steps around 0, so heights stay within +-50 mm here.
    for (const auto& [x, z] : std::vector<std::pair<double, double>>{{0, 0}, {-30, 10}, {25, 45}, {38, -8}}) {
        const auto pixel = geometry_.ToPixel({x, z});
        ASSERT_TRUE(pixel);
        const auto& entry = r_.pixel_map_[static_cast<std::size_t>(std::round(pixel->v)) * 2064 +
                                          static_cast<std::size_t>(std::round(pixel->u))];
        // The map holds whole pixels, so its entry is compared with the plane point of the rounded
        // pixel, not with x and z themselves.
        const auto back = geometry_.ToPlane({std::round(pixel->u), std::round(pixel->v)});
        EXPECT_NEAR(entry.first, back->x, 2e-3);
        EXPECT_NEAR(entry.second, back->z, 2e-3);
        // Codes by the camera model and millimetres by the affine grid.
        std::vector<LightPointFPGA> codes, grid;
        // The column is whole while the row keeps its fraction, so the row interpolation of both
        // methods is tested.
        const std::vector<ImgLightPoint> image{{static_cast<float>(std::round(pixel->u)), static_cast<float>(pixel->v), 9, 3}};
        ASSERT_TRUE(r_.ReconstructionLightLineNoEncode(image, codes, 2064, 0));
        ASSERT_TRUE(r_.ReconstructionLightLine6(image, grid, 2064, 0));
        const auto exact = geometry_.ToPlane({std::round(pixel->u), pixel->v});
        // Codes are whole multiples of the resolution, so a difference of two steps is allowed.
        EXPECT_NEAR(codes[0].x_code * r_.x_resolution_, exact->x, 2 * r_.x_resolution_);
        EXPECT_NEAR(codes[0].z_code * r_.z_resolution_, exact->z, 2 * r_.z_resolution_);
        // An affine map can only approximate a perspective one, hence a tolerance wider than that
        // of the pixel map.
        EXPECT_NEAR(grid[0].x, exact->x, 5e-3);
        EXPECT_NEAR(grid[0].z, exact->z, 5e-3);
    }
}

TEST_F(Calibrated, BothScaleRulesMapEveryPixelToTheSamePlanePoint) {
    ReconstructionImgLightLine other(2064, 1544);
    other.camera_model_ = r_.camera_model_;
    other.measuring_area_ = {-40, 40, -10, 90};
    ASSERT_TRUE(other.SetCoordinateSystem2(rotation_, translation_, 1.0));
    for (const auto& [u, v] : std::vector<std::pair<float, float>>{{100, 100}, {1000, 500}, {2000, 900}}) {
        float x = 0, y = 0;
        r_.camera_model_->undistort(u, v, x, y);
        // Dividing by w cancels a factor common to the nine entries, so matrices of different
        // scale can still give the same point.
        const auto plane = [x, y](const std::array<float, 9>& m) {
            const double w = m[6] * x + m[7] * y + m[8];
            return std::make_pair((m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w);
        };
        const auto a = plane(r_.aligned_plane_matrix_), b = plane(other.aligned_plane_matrix_);
        EXPECT_NEAR(a.first, b.first, 1e-3);
        EXPECT_NEAR(a.second, b.second, 1e-3);
    }
    EXPECT_FALSE(r_.roi_active_);
}

TEST_F(Calibrated, SensorRoiFollowsTheSensorRules) {
    ASSERT_TRUE(r_.SetRoi({true, {-20.0, 0.0, 40.0, 50.0}}, 2064, 1544));
    EXPECT_GE(r_.roi_left_, 8);
    EXPECT_GE(r_.roi_top_, 4);
    // 2056 is 2064 - 8, the same margin on the right as on the left.
    EXPECT_LE(r_.roi_left_ + r_.roi_width_, 2056);
    EXPECT_EQ(static_cast<int>(r_.roi_width_) % 16, 0);
    EXPECT_EQ(static_cast<int>(r_.roi_height_) % 4, 0);
    EXPECT_GE(r_.roi_width_, 560);
    // The second sensor size has a coarser raster: left edge and width in steps of 32.
    ASSERT_TRUE(r_.SetRoi({true, {-20.0, 0.0, 40.0, 50.0}}, 2048, 1152));
    EXPECT_EQ(static_cast<int>(r_.roi_left_) % 32, 0);
    EXPECT_EQ(static_cast<int>(r_.roi_width_) % 32, 0);
    EXPECT_FALSE(r_.SetRoi({false, {0.0, 0.0, 1.0, 1.0}}, 2048, 1152));
}

// Rectangles whose corners land at infinite or huge pixel positions (or at
// none) are refused before any bound is turned into an integer; the ROI
// before stays.
TEST_F(Calibrated, RoiBeyondTheIntegerRangeIsRefusedAndTheLastOneStays) {
    ASSERT_TRUE(r_.SetRoi({true, {-20.0, 0.0, 40.0, 50.0}}, 2064, 1544));
    // The four bounds are kept together, so a refusal that had already changed one of them would
    // be noticed.
    const auto before = std::make_tuple(r_.roi_left_, r_.roi_top_, r_.roi_width_, r_.roi_height_);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::array<ReconstructionImgLightLine::Rectangle, 5> refused{{
        {-inf, 0.0, 40.0, 50.0},
        {-20.0, 0.0, inf, 50.0},
        {-20.0, -inf, 40.0, inf},
        {-1e12, 0.0, 2e12, 50.0},
        {nan, nan, nan, nan},
    }};
    for (const auto& rectangle : refused) {
        EXPECT_FALSE(r_.SetRoi({true, rectangle}, 2064, 1544))
            << std::get<0>(rectangle) << " " << std::get<1>(rectangle) << " " << std::get<2>(rectangle);
        // Checked after each rectangle, so a failure points at the one that changed the ROI.
        EXPECT_EQ(std::make_tuple(r_.roi_left_, r_.roi_top_, r_.roi_width_, r_.roi_height_), before);
    }
}

TEST_F(Calibrated, AlignmentShiftsAndRotatesTheMeasuringArea) {
    ASSERT_TRUE(r_.SetStaticCalibration(0, 0, 0, 1.5, 0, -2.0));
    // -40 + 1.5 for x; the z check below is -10 - 2.
    EXPECT_DOUBLE_EQ(r_.measuring_area_[0], -38.5);
    EXPECT_DOUBLE_EQ(r_.measuring_area_[2], -12.0);
    // The z range -10 .. 90 is 100 long and becomes the x extent after a quarter turn.
    ASSERT_TRUE(r_.SetStaticCalibration(0, 90, 0, 0, 0, 0));
    // x and z swap roles in the rotated bounds.
    EXPECT_NEAR(r_.rotated_bounds_[1] - r_.rotated_bounds_[0], 100.0, 1e-3);
    // 90 is the border case, neither below nor above, so there is no reversal for either value of
    // reversed_.
    EXPECT_TRUE(r_.NeedsReversedOrder() == false);
}

TEST(CalAffine, NeedsThreePointsAndRecoversAnExactMap) {
    cv::Mat affine;
    // An affine map has six unknowns and each pair gives two equations, so two pairs leave it
    // undetermined.
    EXPECT_FALSE(ReconstructionImgLightLine::CalAffine(affine, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}));
    // Four corners give eight equations for six unknowns; they agree because the targets come from
    // one exact map.
    const std::vector<std::pair<float, float>> source{{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    std::vector<std::pair<float, float>> destination;
    for (const auto& [u, v] : source) {
        destination.emplace_back(0.5f * u - 0.25f * v + 3.0f, 0.1f * u + 2.0f * v - 1.0f);
    }
    ASSERT_TRUE(ReconstructionImgLightLine::CalAffine(affine, source, destination));
    EXPECT_NEAR(affine.at<float>(0, 0), 0.5f, 1e-5);
    EXPECT_NEAR(affine.at<float>(0, 1), -0.25f, 1e-5);
    EXPECT_NEAR(affine.at<float>(0, 2), 3.0f, 1e-4);
    EXPECT_NEAR(affine.at<float>(1, 1), 2.0f, 1e-5);
    EXPECT_NEAR(affine.at<float>(1, 2), -1.0f, 1e-4);
}

}  // namespace
}  // namespace Quorvane::scan
