/*
 * Feeds small hand-drawn height masks and profile rows through a PointCloudScanNew and compares
 * the cells, parts and reported labels with expected values. The segmentation tests build a cloud,
 * attach it after the detection settings, push rows in rising order and then end the parts still
 * open, checking the result against OpenCV's component labelling or a table. The rotated tests
 * rest on the scanner keeping the previous row, since a row is written only as a ramp between two
 * neighbours. The last tests repeat both ideas with millimetre heights, which are turned into
 * 16-bit codes on the way in.
 */
#include "Quorvane/scan/PointCloudScanNew.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace Quorvane::scan {
namespace {

using Mask = std::vector<std::string>;  // '#' a part point, anything else below the threshold

// A grid cloud of the mask's size at 1 mm pitches; codes are millimetres.
std::shared_ptr<ScanProPointCloud> SegGrid(std::int32_t columns, std::int32_t rows, double rotateX = 0.0) {
    // A nonzero rotateX puts the scanner on its rotated path, where heights are interpolated
    // between rows instead of copied. Rows pushed into such a cloud must carry the same angle.
    auto cloud = std::make_shared<ScanProPointCloud>();
    EXPECT_TRUE(cloud->InitialSet16Type(0.0, columns, 0.0, rows, 0.0, 60.0, 1.0, 1.0, false, rotateX, 0.0,
                                        0.0, 0.0, 0.0, 0.0));
    return cloud;
}

// The flag true marks the row as continuing the previous one. Codes 5 and 0 lie on either side of
// the 1 mm threshold of SegParam at a Z resolution of 1, so '#' is kept and other characters are
// rejected.
PointCloudScanNew::Row SegRow(const std::string& mask, double rotateX = 0.0) {
    PointCloudScanNew::Row row{true, ProfileData{}};
    ProfileData& p = row.second;
    p.uniform_sampling = true;
    p.resolution_z = 1.0;
    p.resolution_x = 1.0;
    p.alignment_angle_x = rotateX;
    for (const char cell : mask) {
        p.profile_data_z.push_back(cell == '#' ? 5 : 0);
    }
    return row;
}

// Keeps codes at or above 1 mm, the default direction. A maxLength of 0 means no limit, and gap
// and area values of 0 mean that nothing is bridged and nothing is dropped for its size.
PointCloudScanNew::PartDetectParam SegParam(double gapWidth = 0, double gapLength = 0, double minArea = 0,
                                            double maxLength = 0) {
    PointCloudScanNew::PartDetectParam param;
    param.enabled = true;
    param.heightThreshold = 1.0;
    param.gapWidth = gapWidth;
    param.gapLength = gapLength;
    param.minArea = minArea;
    param.maxPartLength = maxLength;
    return param;
}

// The reported labels and the parts left in the scanner are held apart because a dropped part has
// to be absent from both, and a finished one present in both.
struct Segmented {
    std::vector<std::int32_t> reported;
    std::map<std::int32_t, PointCloudScanNew::ConnectInform> parts;
};

Segmented Segment(const Mask& mask, const PointCloudScanNew::PartDetectParam& param) {
    PointCloudScanNew scanner;
    scanner.SetDetectParam(param);
    // The cloud gets exactly one cell for each mask character, so a mask must have at least one
    // row and all its rows the same length.
    scanner.SetCurrentPointCloud(
        SegGrid(static_cast<std::int32_t>(mask[0].size()), static_cast<std::int32_t>(mask.size())));
    Segmented out;
    for (std::int32_t r = 0; r < static_cast<std::int32_t>(mask.size()); ++r) {
        // Row r lies at y = r mm, which agrees with the 1 mm pitch; lengths and gaps in mm can
        // therefore be counted in mask rows.
        EXPECT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow(mask[r]), r, r * 1.0, out.reported)) << r;
    }
    // Parts that still reach the last rows have not been ended by a later row. Ending them here
    // adds their labels to the reported ones, so it must come before the comparison of the two.
    scanner.GetNoFinishedPartLables(out.reported);
    out.parts = scanner.GetParts();
    return out;
}

// Each cell of a part as label, from its runs; -1 for a cell no part holds.
std::vector<std::vector<int>> PartImage(const Segmented& s, std::size_t rows, std::size_t columns) {
    std::vector<std::vector<int>> image(rows, std::vector<int>(columns, -1));
    for (const auto& [label, part] : s.parts) {
        for (const auto& [row, first, last] : part.runs) {
            // Runs hold their last column inclusively: a run (0, 2, 2) is one cell.
            for (int c = first; c <= last; ++c) {
                // Checked before the cell is written, so two overlapping runs are noticed even if
                // they belong to the same part.
                EXPECT_EQ(image[row][c], -1) << "cell in two parts";
                image[row][c] = label;
            }
        }
    }
    return image;
}

void ExpectSameComponents(const Mask& mask) {
    const int rows = static_cast<int>(mask.size()), columns = static_cast<int>(mask[0].size());
    cv::Mat binary(rows, columns, CV_8U, cv::Scalar(0));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            binary.at<std::uint8_t>(r, c) = mask[r][c] == '#' ? 255 : 0;
        }
    }
    cv::Mat labels;
    // OpenCV counts the background as label 0, hence the minus 1. Connectivity 8 matches the
    // scanner at gap 0, where diagonal neighbours join.
    const int components = cv::connectedComponents(binary, labels, 8, CV_32S) - 1;
    const Segmented s = Segment(mask, SegParam());
    ASSERT_EQ(static_cast<int>(s.parts.size()), components);
    EXPECT_EQ(static_cast<int>(s.reported.size()), components);
    const auto image = PartImage(s, rows, columns);
    // Label numbers differ between the two methods, so the labellings are compared as a one-to-one
    // mapping. A component split into two parts fails in the first map, two components merged into
    // one part fail in the second.
    std::map<int, int> cvToPart, partToCv;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int expected = labels.at<int>(r, c);
            ASSERT_EQ(expected == 0, image[r][c] == -1) << r << "," << c;
            if (expected == 0) {
                continue;
            }
            // emplace leaves an existing entry alone and returns it, so the first cell of a
            // component fixes its partner and later cells are compared with that.
            EXPECT_EQ(cvToPart.emplace(expected, image[r][c]).first->second, image[r][c]) << r << "," << c;
            EXPECT_EQ(partToCv.emplace(image[r][c], expected).first->second, expected) << r << "," << c;
        }
    }
}

TEST(RowSegmentation, WithoutGapsItFindsTheEightConnectedComponents) {
    // Everything here is one component, but that shows only in row 4. Rows 0 and 2 open three
    // labels: left edge, right edge and the middle peak. In row 4 the run of columns 0-1 touches
    // the left edge and the peak's arm at column 2, and columns 5-6 do the same on the right.
    ExpectSameComponents({"#.....#",  //
                          "#.....#",  //
                          "#..#..#",  //
                          "#.#.#.#",  //
                          "##...##",  //
                          "......."});
    ExpectSameComponents({"#.#.#.#", ".#.#.#.", "#.#.#.#"});  // diagonal chains join
    // Two components: the single cell in row 2 opens its own label and joins the left part through
    // the run below it, while column 3 of the last row keeps the right part apart.
    ExpectSameComponents({"##.##", "#...#", "#.#.#", "###.#"});
    // The fixed seed makes the generator deliver the same numbers on each run, and the trace below
    // names the trial that failed.
    std::mt19937 random(20261218);
    for (int trial = 0; trial < 20; ++trial) {
        Mask mask(30, std::string(40, '.'));
        // Even trials fill 45 % of the cells and odd ones 60 %, giving both broken-up and heavily
        // merged patterns.
        std::bernoulli_distribution filled(trial % 2 == 0 ? 0.45 : 0.6);
        for (auto& row : mask) {
            for (char& cell : row) {
                cell = filled(random) ? '#' : '.';
            }
        }
        SCOPED_TRACE(trial);
        ExpectSameComponents(mask);
    }
}

TEST(RowSegmentation, JoinedLabelsMergeIntoTheSmallest) {
    // Parts 1, 2 and 3 open in row 0; row 1 joins 1 with 2 through one run and 2 with 3 through another.
    const Segmented s = Segment({"#.#.#", "##.##"}, SegParam());
    ASSERT_EQ(s.parts.size(), 1u);
    EXPECT_EQ(s.parts.begin()->first, 1);
    // Three runs of row 0 and two of row 1: merging moves the runs of the absorbed labels into the
    // surviving part, none is lost.
    EXPECT_EQ(s.parts.begin()->second.runs.size(), 5u);
    EXPECT_EQ(s.reported, std::vector<std::int32_t>{1});
    std::map<std::int32_t, std::int32_t> representative;
    // Labels 1 and 2 are never paired directly; 2 reaches 1 through their common partner 3. The
    // pair {5, 4} has its larger label first, so the order inside a pair must not matter.
    PointCloudScanNew::ReplaceSameLabel(representative, {{1, 3}, {2, 3}, {5, 4}});
    EXPECT_EQ(representative, (std::map<std::int32_t, std::int32_t>{{1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 4}}));
}

TEST(RowSegmentation, GapsLengthsAndAreasDecideTheParts) {
    // One expected count serves for both the parts kept and the labels reported.
    struct Case {
        const char* what;
        Mask mask;
        PointCloudScanNew::PartDetectParam param;
        std::size_t parts;
    };
    // Areas are measured between cell centres: 3 columns by 4 rows at 1 mm give (3 - 1) x (4 - 1)
    // = 6 mm^2, and a single row or column gives 0. A minimum equal to the area still passes. A
    // part cut by the length limit is kept and reported in this form, unlike in the part-start
    // form tested further down.
    const Case cases[] = {
        {"one rejected column splits at gap 0", {"##.##"}, SegParam(0), 2},
        {"a 1 mm gap width bridges it", {"##.##"}, SegParam(1), 1},
        {"two rejected columns need 2 mm", {"#..#"}, SegParam(1), 2},
        {"an empty row splits at gap 0", {"#", ".", "#"}, SegParam(0, 0), 2},
        {"a 1 mm gap length bridges one row", {"#", ".", "#"}, SegParam(0, 1), 1},
        {"three empty rows need 3 mm", {"#", ".", ".", ".", "#"}, SegParam(0, 3), 1},
        {"four empty rows end the part", {"#", ".", ".", ".", ".", "#"}, SegParam(0, 3), 2},
        {"a one-row part has area 0 and is reported only at minimum 0", {"###"}, SegParam(0, 0, 0.0), 1},
        {"so any minimum area drops it", {"###"}, SegParam(0, 0, 0.5), 0},
        {"a one-column part likewise", {"#", "#", "#"}, SegParam(0, 0, 0.5), 0},
        {"a 2 x 2 part spans 1 x 1 mm", {"##", "##"}, SegParam(0, 0, 1.0), 1},
        {"and is dropped above that", {"##", "##"}, SegParam(0, 0, 1.5), 0},
        {"a 3 x 4 part spans 2 x 3 mm", {"###", "###", "###", "###"}, SegParam(0, 0, 6.0), 1},
        {"and is dropped above it", {"###", "###", "###", "###"}, SegParam(0, 0, 6.5), 0},
        {"maximum length cuts a long part", {"#", "#", "#", "#", "#"}, SegParam(0, 0, 0, 2.0), 2},
        {"no maximum length keeps it whole", {"#", "#", "#", "#", "#"}, SegParam(0, 0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        const Segmented s = Segment(c.mask, c.param);
        EXPECT_EQ(s.parts.size(), c.parts) << c.what;
        EXPECT_EQ(s.reported.size(), c.parts) << c.what;
    }
}

TEST(RowSegmentation, APartEndsOnlyWhenItsGapIsExceeded) {
    PointCloudScanNew scanner;
    // A gap length of 2 mm at 1 mm pitch tolerates two empty rows, so the row numbers of two
    // joined rows may differ by up to 3.
    scanner.SetDetectParam(SegParam(0, 2));  // gap rows 3
    scanner.SetCurrentPointCloud(SegGrid(1, 20));
    ASSERT_EQ(scanner.GetGapRows(), 3);
    std::vector<std::int32_t> finished;
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow("#"), 10, 10.0, finished));
    // Rows 11 and 12 are not passed at all. The gap is taken from the row index, so skipped rows
    // count like empty ones: 13 - 10 = 3 is still within the limit.
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow("#"), 13, 13.0, finished));
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(scanner.GetParts().size(), 1u);  // row 13 still joined the part of row 10
    // 17 - 13 = 4 exceeds the 3 gap rows, so one call both ends part 1 and opens the next. The
    // finished part stays in the map beside the new one.
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow("#"), 17, 17.0, finished));
    EXPECT_EQ(finished, std::vector<std::int32_t>{1});
    EXPECT_EQ(scanner.GetParts().size(), 2u);  // a new part from row 17
}

TEST(RowSegmentation, RowsThatDoNotFitAreRefusedWithoutATrace) {
    PointCloudScanNew scanner;
    scanner.SetDetectParam(SegParam());
    // Three columns by four rows: valid row indices are 0 to 3, and the cloud holds the 12 cells
    // compared below.
    auto cloud = SegGrid(3, 4);
    scanner.SetCurrentPointCloud(cloud);
    std::vector<std::int32_t> finished;
    PointCloudScanNew::Row tilted = SegRow("###");
    tilted.second.alignment_angle_z = 0.5;
    PointCloudScanNew::Row scattered = SegRow("###");
    scattered.second.uniform_sampling = false;
    struct Case {
        const char* what;
        PointCloudScanNew::Row row;
        std::int32_t index;
    };
    // Each case departs from an acceptable row in one respect only, so a refusal can be put down
    // to that respect.
    const Case cases[] = {{"other column count", SegRow("####"), 0},
                          {"other transform", tilted, 0},
                          {"other grid form", scattered, 0},
                          {"row beyond the buffer", SegRow("###"), 4},
                          {"negative row", SegRow("###"), -1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(scanner.GenScanPointCloudNoEncode(c.row, c.index, 0.0, finished)) << c.what;
    }
    // A refusal has to come before labels are given or cells written; otherwise a rejected row
    // would leave parts or heights behind for the rows after it.
    EXPECT_TRUE(scanner.GetParts().empty());
    EXPECT_EQ(cloud->heights16_, std::vector<std::int16_t>(12, SInvalidValue16));

    // Here cloud and row are both in the scattered form, yet the row is refused while part
    // detection is on. The scattered test at the end leaves detection off and has its row
    // accepted.
    PointCloudScanNew pointsScanner;
    pointsScanner.SetDetectParam(SegParam());
    auto points = std::make_shared<ScanProPointCloud>();
    ASSERT_TRUE(points->InitialSet16Type(0.0, 3.0, 3, 0.0, 4.0, 4, 0.0, 60.0, false, 0, 0, 0, 0, 0, 0));
    pointsScanner.SetCurrentPointCloud(points);
    // One x for each of the three heights, so the row is complete and not turned away for missing
    // positions.
    scattered.second.profile_data_x = {0, 1, 2};
    EXPECT_FALSE(pointsScanner.GenScanPointCloudNoEncode(scattered, 0, 0.0, finished));
}

TEST(RowSegmentation, ThePartStartFormBeginsAtTheFirstPartRowAndDropsOverLongParts) {
    PointCloudScanNew scanner;
    scanner.SetDetectParam(SegParam(0, 0, 0, 3.0));
    auto cloud = SegGrid(2, 4);
    scanner.SetCurrentPointCloud(cloud);
    std::vector<std::int32_t> finished;
    std::int32_t open = 0, offset = 0;
    PointCloudScanNew::CarryRange carry;
    // False here also means that the buffer has not begun: the row holds no part point, so it is
    // not stored and scan row 5 does not become the start.
    EXPECT_FALSE(scanner.GenScanPointCloudNoEncode(SegRow(".."), 5, 5.0, finished, open, offset, carry));
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow("#."), 6, 6.0, finished, open, offset, carry));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(open, 1);
    // Scan row 6 lands in buffer row 0, which shows that the buffer counts from the first part
    // row. From here on the offset is the scan row minus 6.
    EXPECT_EQ(cloud->heights16_[0], 5);
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow("#."), 7, 7.0, finished, open, offset, carry));
    EXPECT_EQ(offset, 1);
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow("#."), 8, 8.0, finished, open, offset, carry));
    EXPECT_EQ(open, 0);  // three rows reach the 3 mm limit: dropped without a report
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(scanner.GetParts().empty());
    // This cell touches the one of row 8 diagonally and would join its part at gap 0. That part
    // was dropped, so a new one opens in buffer row 9 - 6 = 3, the last of four.
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(SegRow(".#"), 9, 9.0, finished, open, offset, carry));
    EXPECT_EQ(offset, 3);
    ASSERT_TRUE(carry.first);  // the buffer is full with a part open
    // The open part began in buffer row 3 of a buffer with 4 rows.
    EXPECT_EQ(carry.second, (std::pair<std::int32_t, std::int32_t>{3, 4}));
    // Scan row 10 would need buffer row 4, one past the end, so it is refused although a part is
    // still open.
    EXPECT_FALSE(scanner.GenScanPointCloudNoEncode(SegRow(".#"), 10, 10.0, finished, open, offset, carry));
}

// Two rotated rows of one column: the previous point at its row, the
// current one 4 mm further on, heights 100 and 200.
TEST(RotatedRows, ALinearRampBetweenTwoRowsGivesExactCodes) {
    // Both detection settings must fill identical cells; with detection on, the part built from
    // those cells is checked as well.
    for (const bool detection : {false, true}) {
        PointCloudScanNew scanner;
        PointCloudScanNew::PartDetectParam param = SegParam();
        param.enabled = detection;
        scanner.SetDetectParam(param);
        auto cloud = SegGrid(1, 10, 10.0);
        scanner.SetCurrentPointCloud(cloud);
        std::vector<std::int32_t> finished;
        PointCloudScanNew::Row first = SegRow("#", 10.0), second = SegRow("#", 10.0);
        first.second.profile_data_z = {100};
        second.second.profile_data_z = {200};
        // y_values shift a point from its row's position: the second row lies at 3 mm, its point
        // at 3 + 4 = 7. The first row has no such values, and its point stays at 2.
        second.second.y_values = {4.0};
        // The grid row of a rotated point follows from its y, not from the row index: index 0 at y
        // 2 leads to cells from row 2 on.
        ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(first, 0, 2.0, finished));
        EXPECT_EQ(cloud->heights16_,
                  std::vector<std::int16_t>(10, SInvalidValue16));  // the first row writes nothing
        ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(second, 1, 3.0, finished));
        // From y 2 (row 2) to y 7 (row 7): u = (r - 2) / 5.
        const std::vector<std::int16_t> expected{32000, 32000, 100, 120, 140, 160, 180, 200, 32000, 32000};
        // For example row 3 has u = 1 / 5 and gets 100 + 0.2 x 100 = 120. Rows outside the two
        // points stay empty, since nothing is extrapolated.
        EXPECT_EQ(cloud->heights16_, expected) << detection;
        if (detection) {
            ASSERT_EQ(scanner.GetParts().size(), 1u);
            const auto& part = scanner.GetParts().begin()->second;
            EXPECT_FALSE(part.gridGeometry);
            EXPECT_EQ(part.minRow, 2);
            EXPECT_EQ(part.maxRow, 7);
            EXPECT_EQ(part.cells.size(), 6u);
            // The centres of rows 2 and 7 are 5 mm apart; the box is one pitch longer.
            EXPECT_DOUBLE_EQ(part.boxYMax - part.boxYMin, 6.0);  // grown from its cells
        }
    }
}

TEST(RotatedRows, ARowAfterAGapOnlyBecomesTheReference) {
    PointCloudScanNew scanner;
    auto cloud = SegGrid(1, 10, 10.0);
    scanner.SetCurrentPointCloud(cloud);
    std::vector<std::int32_t> finished;
    PointCloudScanNew::Row row = SegRow("#", 10.0);
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(row, 0, 2.0, finished));
    // With the flag false the row must not be joined to the one at y 2. Otherwise cells 2 to 5
    // would be filled with a surface that was not measured.
    row.first = false;
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(row, 3, 5.0, finished));
    EXPECT_EQ(cloud->heights16_, std::vector<std::int16_t>(10, SInvalidValue16));
    row.first = true;
    // Ramps resume from the row after the gap: from y 5 to y 6, both with code 5, which fills
    // exactly these two cells.
    ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(row, 4, 6.0, finished));
    EXPECT_EQ(cloud->heights16_[5], 5);
    EXPECT_EQ(cloud->heights16_[6], 5);
}

// Reversed rows sit at y + yMax - maxDistance (the part-start form: measured
// from its first row), and each column runs from the current point to the
// previous one a pitch further on.
TEST(RotatedRows, ReversedRowsTakeTheirPositionFromTheFarEnd) {
    for (const bool partStart : {false, true}) {
        SCOPED_TRACE(partStart);
        PointCloudScanNew scanner;
        scanner.SetDetectParam(SegParam());
        auto cloud = SegGrid(1, 10, 10.0);  // y 0 .. 10
        cloud->rows_reversed_ = true;
        // The two forms reach the same positions by different sums. Part-start: the second row is
        // 1 mm from the first, 1 + 10 - 8 = 3. Plain: -7 + 10 - 0 = 3.
        cloud->max_distance_ = partStart ? 8.0 : 0.0;
        scanner.SetCurrentPointCloud(cloud);
        PointCloudScanNew::Row first = SegRow("#", 10.0), second = SegRow("#", 10.0);
        first.second.profile_data_z = {100};
        second.second.profile_data_z = {200};
        std::vector<std::int32_t> finished;
        if (partStart) {
            std::int32_t open = 0, offset = 0;
            PointCloudScanNew::CarryRange carry;
            ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(first, 4, 5.0, finished, open, offset, carry));
            ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(second, 5, 4.0, finished, open, offset, carry));
            EXPECT_EQ(offset, 1);
            EXPECT_EQ(open, 1);
        } else {
            ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(first, 0, -8.0, finished));
            ASSERT_TRUE(scanner.GenScanPointCloudNoEncode(second, 1, -7.0, finished));
        }
        // Both forms put the second row at 3: from (3, 200) to (4, 100).
        const std::int16_t e = SInvalidValue16;
        EXPECT_EQ(cloud->heights16_, (std::vector<std::int16_t>{e, e, e, 200, 100, e, e, e, e, e}));
        ASSERT_EQ(scanner.GetParts().size(), 1u);
        const auto& part = scanner.GetParts().begin()->second;
        // lastRow counts the stored scan rows and is 1 for the second one, while minRow and maxRow
        // are grid rows found from y. In a rotated part the two scales must not be mixed.
        EXPECT_EQ(part.lastRow, 1);
        EXPECT_EQ(part.minRow, 3);
        EXPECT_EQ(part.maxRow, 4);
    }
}

TEST(RotatedRows, TheSamplersRoundTheFirstRowDifferently) {
    PointCloudScanNew scanner;
    auto cloud = SegGrid(1, 10, 10.0);
    scanner.SetCurrentPointCloud(cloud);
    // Equal heights at both ends leave only the choice of rows to tell the samplers apart.
    PointCloudScanNew::RotateRow previous{1, {{0.0, 100.0, 0}}}, current{1, {{0.0005, 100.0, 0}}};
    // Start 5.0005 - 1 gives fs = 4.0005, the end fe = 5.001.
    ASSERT_TRUE(scanner.SampleYDirectNoEncode(previous, current, 5.0005, 1.0, false));
    EXPECT_EQ(cloud->heights16_[3], SInvalidValue16);
    EXPECT_EQ(cloud->heights16_[4], 100);  // within 0.001 of row 4
    // Cells written by the first sampler would otherwise hide that the second one leaves row 4
    // empty.
    cloud->heights16_.assign(10, SInvalidValue16);
    PointCloudScanNew::Contributions out;
    // The run gives label 0 for columns 0 to 0, and the sampler returns one contribution for it.
    ASSERT_TRUE(scanner.SampleYDirectNoEncode(previous, current, {{0, 0, 0}}, out, 5.0005, 1.0, false));
    EXPECT_EQ(cloud->heights16_[4], SInvalidValue16);  // labelled: exactly rounded up to row 5
    EXPECT_EQ(cloud->heights16_[5], 100);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].second.minRow, 5);
}

TEST(RotatedRows, ColumnCasesOfTheUnlabelledSampler) {
    struct Case {
        const char* what;
        PointCloudScanNew::RotatePoint previous, current;
        std::vector<std::int16_t> expected;  // rows 0 .. 5
        bool reversed = false;
    };
    const std::int16_t e = SInvalidValue16;
    // With ypos 3 and a pitch of 1 the previous point lies at 2 plus its offset, the current one
    // at 3 plus its offset. Offsets 0.5 give 2.5 to 3.5, so only row 3 is hit, halfway at 150.
    // Offsets 1 and 0 put both at 3, where the ramp has no length and the mean is used. Offsets 2
    // and 0 run from 4 back to 3 and write nothing.
    const Case cases[] = {
        {"one pitch apart from a whole row", {0.0, 100, 0}, {0.0, 200, 0}, {e, e, 100, 200, e, e}},
        {"one pitch apart between rows", {0.5, 100, 0}, {0.5, 200, 0}, {e, e, e, 150, e, e}},
        {"the same position: the midpoint", {1.0, 100, 0}, {0.0, 200, 0}, {e, e, e, 150, e, e}},
        {"no previous point", {}, {0.0, 200, 0}, {e, e, e, e, e, e}},
        {"backwards", {2.0, 100, 0}, {0.0, 200, 0}, {e, e, e, e, e, e}},
        // Reversed rows run from the current point to the previous one a pitch further on.
        {"reversed from a whole row", {0.0, 100, 0}, {0.0, 200, 0}, {e, e, e, 200, 100, e}, true},
        {"reversed between rows", {0.5, 100, 0}, {0.5, 200, 0}, {e, e, e, e, 150, e}, true},
        {"reversed backwards", {0.0, 100, 0}, {2.0, 200, 0}, {e, e, e, e, e, e}, true},
    };
    for (const Case& c : cases) {
        PointCloudScanNew scanner;
        auto cloud = SegGrid(1, 6, 10.0);
        scanner.SetCurrentPointCloud(cloud);
        // The call succeeds even in the cases where no cell is written, so its result does not
        // tell whether the grid changed.
        ASSERT_TRUE(scanner.SampleYDirectNoEncode({1, {c.previous}}, {1, {c.current}}, 3.0, 1.0, c.reversed));
        EXPECT_EQ(cloud->heights16_, c.expected) << c.what;
    }
}

// Intensity follows the height's weights, truncated; the midpoint for two
// points at one position.
TEST(RotatedRows, IntensityIsInterpolatedWithTheHeight) {
    struct Case {
        const char* what;
        PointCloudScanNew::RotatePoint previous, current;
        std::vector<std::uint8_t> expected;  // rows 0 .. 5
    };
    // Halfway between 10 and 21 is 15.5, stored as 15. Cells that no ramp reaches keep intensity
    // 0.
    const Case cases[] = {
        {"both ends", {0.0, 100, 10}, {0.0, 200, 21}, {0, 0, 10, 21, 0, 0}},
        {"between rows", {0.5, 100, 10}, {0.5, 200, 21}, {0, 0, 0, 15, 0, 0}},
        {"the midpoint", {1.0, 100, 10}, {0.0, 200, 21}, {0, 0, 0, 15, 0, 0}},
    };
    for (const Case& c : cases) {
        auto cloud = std::make_shared<ScanProPointCloud>();
        // Built directly because SegGrid makes clouds without intensity; here the flag is true and
        // one value per cell is expected.
        ASSERT_TRUE(cloud->InitialSet16Type(0.0, 1, 0.0, 6, 0.0, 60.0, 1.0, 1.0, true, 10.0, 0, 0, 0, 0, 0));
        PointCloudScanNew scanner;
        scanner.SetCurrentPointCloud(cloud);
        ASSERT_EQ(cloud->intensity_.size(), 6u);
        ASSERT_TRUE(scanner.SampleYDirectNoEncode({1, {c.previous}}, {1, {c.current}}, 3.0, 1.0, false));
        EXPECT_EQ(cloud->intensity_, c.expected) << c.what;
    }
}

TEST(EncodingRows, MillimetreRowsTakeTheCloudsEncodingAndTheThresholdInMillimetres) {
    PointCloudScanNew scanner;
    PointCloudScanNew::PartDetectParam param = SegParam();
    param.heightThreshold = 0.5;
    scanner.SetDetectParam(param);
    auto cloud = SegGrid(4, 2);
    scanner.SetCurrentPointCloud(cloud);
    PointCloudScanNew::Row row = SegRow("....");
    row.second.resolution_z = 0.01;
    // Emptied so that the row carries its heights in millimetres only.
    row.second.profile_data_z.clear();
    // Divided by the resolution 0.01, 1.269 becomes 126.9 and is cut to 126. 1e9 stands for no
    // value and 0.499 is below the 0.5 mm threshold. 320.0 gives 32000, the code of an empty cell,
    // and so cannot appear as a height.
    row.second.profile_data_z32 = {1.269, 1e9, 0.499, 320.0};
    std::vector<std::int32_t> finished;
    ASSERT_TRUE(scanner.GenScanPointCloud(row, 1, 1.0, finished));
    // Truncated codes; no value, below the threshold and beyond 16 bits stay empty.
    EXPECT_EQ(std::vector<std::int16_t>(cloud->heights16_.begin() + 4, cloud->heights16_.end()),
              (std::vector<std::int16_t>{126, 32000, 32000, 32000}));
    ASSERT_EQ(scanner.GetParts().size(), 1u);
    EXPECT_EQ(cloud->z_pitch_, 0.01);
    row.second.alignment_shift_z = 1e-6;  // the encoding forms want the transform exactly
    // Apart from the tiny shift this is the row accepted above, so the transform alone causes the
    // refusal.
    EXPECT_FALSE(scanner.GenScanPointCloud(row, 0, 0.0, finished));
}

TEST(EncodingRows, RotatedMillimetreRowsInterpolateBeforeEncoding) {
    PointCloudScanNew scanner;
    auto cloud = SegGrid(1, 10, 10.0);
    scanner.SetCurrentPointCloud(cloud);
    std::vector<std::int32_t> finished;
    PointCloudScanNew::Row first = SegRow("#", 10.0), second = SegRow("#", 10.0);
    for (auto* row : {&first, &second}) {
        row->second.resolution_z = 0.01;
        row->second.profile_data_z.clear();
    }
    first.second.profile_data_z32 = {1.0};
    second.second.profile_data_z32 = {2.0};
    second.second.y_values = {4.0};
    ASSERT_TRUE(scanner.GenScanPointCloud(first, 0, 2.0, finished));
    ASSERT_TRUE(scanner.GenScanPointCloud(second, 1, 3.0, finished));
    const std::vector<std::int16_t> expected{32000, 32000, 100, 120, 140, 160, 180, 200, 32000, 32000};
    for (std::size_t r = 0; r < expected.size(); ++r) {
        // One code of tolerance inside the ramp, because a height such as 1.2 mm may fall just
        // below its code before it is truncated. Outside rows 2 to 7 the cells must be empty
        // exactly.
        EXPECT_NEAR(cloud->heights16_[r], expected[r], r >= 2 && r <= 7 ? 1 : 0) << r;
    }
}

TEST(EncodingRows, ScatteredMillimetreRowsTakeThePointEncoding) {
    PointCloudScanNew scanner;
    auto cloud = std::make_shared<ScanProPointCloud>();
    ASSERT_TRUE(cloud->InitialSet16Type(0.0, 60.0, 3, -6.0, 6.0, 2, 0.0, 60.0, false, 0, 0, 0, 0, 0, 0));
    scanner.SetCurrentPointCloud(cloud);
    PointCloudScanNew::Row row{true, ProfileData{}};
    row.second.resolution_z = 0.001;
    row.second.resolution_x = 0.001;
    // The second point lacks its x and the third its z; either is enough to leave the whole point
    // empty.
    row.second.profile_data_x32 = {1.0, 1e9, 2.0};
    row.second.profile_data_z32 = {3.0, 3.0, 1e9};
    std::vector<std::int32_t> finished;
    // The row lies at y_min_ + |y| = 1, above the centre of the y range.
    ASSERT_TRUE(scanner.GenScanPointCloud(row, 1, 7.0, finished));
    // Index 3 is row 1, column 0 in a cloud of three columns. Its x and z are the millimetre
    // values divided by 0.001.
    const ScanPoint16Type& got = cloud->points16_[3];
    EXPECT_EQ(got.x_, 1000);
    EXPECT_EQ(got.y_, 5000);
    EXPECT_EQ(got.z_, 3000);
    EXPECT_EQ(cloud->points16_[4].x_, SInvalidValue16);
    EXPECT_EQ(cloud->points16_[5].x_, SInvalidValue16);
}

}  // namespace
}  // namespace Quorvane::scan
