/*
 * Checks that the adapter hands scan rows, detection settings and buffers to the scanners of its
 * layout, and that rows and parts survive a change of buffer. The helpers build grids of 3 columns
 * by 6 rows at 1 mm per height code, so an expected value can be read off the input at cell 3 *
 * row + column of heights16_. The usual order is to create the scanners with InitiatePcGenImpl,
 * set the detection parameters, attach a buffer and then feed rows by index. The later tests hand
 * rows over to a second buffer and compare what was carried with what had been written.
 */
#include "Quorvane/scan/PointCloudScanAdapter.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace Quorvane::scan {
namespace {

// Scanner A is the main one; a test that needs a second scanner passes it in others.
SensorLayoutInfoType AdapterLayout(std::map<std::string, AssistSensorEntry> others = {}) {
    return SensorLayoutInfoType{false, "A", MainSensorEntry{"A", 0, 0, 0}, std::move(others), {false, false}};
}

// A uniform profile of millimetre heights at 1 mm per Z code.
std::shared_ptr<ProfileData> AdapterProfile(std::vector<double> heights, double rotateZ = 0.0) {
    auto p = std::make_shared<ProfileData>();
    p->uniform_sampling = true;
    p->resolution_z = 1.0;
    p->resolution_x = 1.0;
    // Has to equal the rotateZ of the grid the row goes to: the scanner compares the two
    // transforms and refuses a row whose angle differs.
    p->alignment_angle_z = rotateZ;
    p->profile_data_z32 = std::move(heights);
    return p;
}

PointCloudScanAdapter::Frame AdapterFrame(std::shared_ptr<ProfileData> profile,
                                          const std::string& key = "A") {
    PointCloudScanAdapter::Frame frame{true, {}};
    frame.second[key] = std::make_tuple(0u, 0u, std::move(profile));
    return frame;
}

// The grid holds 18 cells, 3 to a row, stored row after row. With a rotateZ other than 0 the
// scanner interpolates between successive rows instead of copying each one.
std::shared_ptr<ScanProPointCloud> AdapterGrid(double rotateZ = 0.0) {
    auto cloud = std::make_shared<ScanProPointCloud>();
    EXPECT_TRUE(
        cloud->InitialSet16Type(0.0, 3, 0.0, 6, 0.0, 60.0, 1.0, 1.0, true, 0.0, 0.0, rotateZ, 0.0, 0.0, 0.0));
    return cloud;
}

PointCloudScanAdapter::CloudBuffer AdapterBuffer(std::shared_ptr<ScanProPointCloud> cloud) {
    return {{"A", std::make_tuple(0u, 0u, std::move(cloud))}};
}

PointCloudScanNew::PartDetectParam AdapterDetection() {
    PointCloudScanNew::PartDetectParam param;
    param.enabled = true;
    param.heightThreshold = -100.0;  // every point is a part point
    return param;
}

// Builds the expected heights of a whole grid: RowsOf({10}, 5) gives 10 three times and then 15
// invalid cells, 18 in all.
std::vector<std::int16_t> RowsOf(std::initializer_list<std::int16_t> rowCodes, std::size_t emptyRows) {
    std::vector<std::int16_t> cells;
    for (const std::int16_t code : rowCodes) {
        cells.insert(cells.end(), 3, code);
    }
    cells.insert(cells.end(), emptyRows * 3, SInvalidValue16);
    return cells;
}

TEST(SegmentationAdapter, HeightsEncodeOnlyWithinTheCodeRange) {
    // At 1 mm per code a height is rounded to the nearest whole code. -30000.4 still fits as
    // -30000, whereas 30001 and 1e9 lie outside the range and become 32000.
    ProfileData uniform = *AdapterProfile({30000.0, 30001.0, -30000.4, 2.5, -2.5, 1e9});
    PointCloudScanAdapter::EncodeProfile(uniform);
    EXPECT_EQ(uniform.profile_data_z, (std::vector<std::int16_t>{30000, 32000, -30000, 3, -3, 32000}));
    // Halves away from zero right at the range's ends, just below a half, and
    // no number at all.
    ProfileData edges = *AdapterProfile(
        {30000.5, -30000.5, 30000.499, 0.49999999999999994, -0.5, -0.49, std::nan(""), -1e300});
    PointCloudScanAdapter::EncodeProfile(edges);
    // 30000.5 rounds to 30001 and drops out, while 30000.499 stays in. 0.49999999999999994 is the
    // largest double below one half: adding 0.5 and taking the floor would give 1, so the expected
    // 0 rules out that way of rounding.
    EXPECT_EQ(edges.profile_data_z, (std::vector<std::int16_t>{32000, 32000, 30000, 0, -1, 0, 32000, 32000}));

    ProfileData sampled = *AdapterProfile({1.0, 2.0, 3.0});
    sampled.uniform_sampling = false;
    // An X of 40000 has no code, so the middle point goes as a whole: its Z becomes 32000 as well,
    // although 2.0 would fit by itself.
    sampled.profile_data_x32 = {1.0, 40000.0, 3.0};
    PointCloudScanAdapter::EncodeProfile(sampled);
    EXPECT_EQ(sampled.profile_data_z, (std::vector<std::int16_t>{1, 32000, 3}));
    EXPECT_EQ(sampled.profile_data_x, (std::vector<std::int16_t>{1, 32000, 3}));

    ProfileData unpitched = *AdapterProfile({1.0});
    unpitched.resolution_z = 0.0;
    unpitched.profile_data_z = {7};
    PointCloudScanAdapter::EncodeProfile(unpitched);
    EXPECT_EQ(unpitched.profile_data_z, std::vector<std::int16_t>{7});  // passed on with its old codes
}

TEST(SegmentationAdapter, RowsReachOnlyTheScannersOfTheLayout) {
    PointCloudScanAdapter adapter(AdapterLayout({{"B", AssistSensorEntry{true, 0, 1, 0}}}));
    adapter.InitiatePcGenImpl();
    ASSERT_NE(adapter.FindScanner("B"), nullptr);
    EXPECT_EQ(adapter.FindScanner("C"), nullptr);
    auto a = AdapterGrid(), b = AdapterGrid();
    // The scanners get separate grids, so the checks below show whose row went where: index 3 is
    // row 1, column 0 of A's grid, and index 5 is row 1, column 2 of B's.
    adapter.SetCurrentPointCloud({{"A", {0u, 0u, a}}, {"B", {0u, 1u, b}}});
    std::vector<std::int32_t> finished;
    auto frame = AdapterFrame(AdapterProfile({1, 2, 3}));
    frame.second["B"] = std::make_tuple(0u, 1u, AdapterProfile({4, 5, 6}));
    EXPECT_TRUE(adapter.GenScanPointCloudNoEncode(frame, 1, 1.0, finished));
    EXPECT_EQ(a->heights16_[3], 1);
    EXPECT_EQ(b->heights16_[5], 6);
    // C is not in the layout, so the frame counts as failed even though it also holds profiles for
    // A and B.
    frame.second["C"] = std::make_tuple(0u, 2u, AdapterProfile({7, 8, 9}));
    EXPECT_FALSE(adapter.GenScanPointCloudNoEncode(frame, 2, 2.0, finished));
    EXPECT_EQ(adapter.FindScanner("C"), nullptr);  // a lookup never creates a scanner
    EXPECT_FALSE(adapter.GenScanPointCloudNoEncode(PointCloudScanAdapter::Frame{true, {}}, 3, 3.0, finished));

    // With detection on, this two-scanner layout refuses a frame that brings A's profile alone.
    adapter.SetPartDetectParam(AdapterDetection());
    EXPECT_FALSE(
        adapter.GenScanPointCloudNoEncode(AdapterFrame(AdapterProfile({1, 2, 3})), 3, 3.0, finished));
}

// The scanner reads the frame's own profile: its millimetres stay, its codes
// come to agree with them, and a profile that already holds codes (as the
// reconstruction hands them over) is written as it is.
TEST(SegmentationAdapter, TheFramesOwnProfileIsEncodedAndWritten) {
    PointCloudScanAdapter adapter(AdapterLayout());
    adapter.InitiatePcGenImpl();
    auto cloud = AdapterGrid();
    adapter.SetCurrentPointCloud(AdapterBuffer(cloud));
    std::vector<std::int32_t> finished;
    // 1.4 and 2.6 round to 1 and 3, and 1e9 has no code. The test keeps its own pointer to the
    // profile, so it sees the codes arrive in the shared object and not in some copy.
    const auto millimetres = AdapterProfile({1.4, 2.6, 1e9});
    EXPECT_TRUE(adapter.GenScanPointCloudNoEncode(AdapterFrame(millimetres), 0, 0.0, finished));
    EXPECT_EQ(millimetres->profile_data_z32, (std::vector<double>{1.4, 2.6, 1e9}));
    EXPECT_EQ(millimetres->profile_data_z, (std::vector<std::int16_t>{1, 3, 32000}));
    // With no millimetre heights there is nothing to encode, so the codes set by hand have to come
    // through untouched, the 32000 included.
    const auto codes = AdapterProfile({});
    codes->profile_data_z = {7, 32000, 9};
    EXPECT_TRUE(adapter.GenScanPointCloudNoEncode(AdapterFrame(codes), 1, 1.0, finished));
    EXPECT_EQ(std::vector<std::int16_t>(cloud->heights16_.begin(), cloud->heights16_.begin() + 6),
              (std::vector<std::int16_t>{1, 3, 32000, 7, 32000, 9}));
}

TEST(SegmentationAdapter, DetectionParametersReachTheScannersOnlyWhenTheyChange) {
    PointCloudScanAdapter adapter(AdapterLayout());
    // Set before the scanners exist: the adapter remembers the value, but no scanner receives it.
    adapter.SetPartDetectParam(AdapterDetection());
    adapter.InitiatePcGenImpl();
    EXPECT_FALSE(adapter.FindScanner("A")->GetDetectParam().enabled);  // new scanners start with the defaults
    // Equal to the remembered value, so it is not passed on and the scanner keeps its defaults.
    // The changed minArea below is what gets a new set through.
    adapter.SetPartDetectParam(AdapterDetection());
    EXPECT_FALSE(adapter.FindScanner("A")->GetDetectParam().enabled);
    PointCloudScanNew::PartDetectParam other = AdapterDetection();
    other.minArea = 2.0;
    adapter.SetPartDetectParam(other);
    EXPECT_EQ(adapter.FindScanner("A")->GetDetectParam(), other);
}

TEST(SegmentationAdapter, AttachingLeavesNothingOfTheBuffersEarlierUse) {
    PointCloudScanAdapter adapter(AdapterLayout());
    adapter.InitiatePcGenImpl();
    // The 7s and 9s play the data of an earlier scan. Attaching must leave invalid heights and
    // zero intensities, on a rotated grid as much as on a plain one.
    for (const double rotateZ : {0.0, 1.0}) {
        auto cloud = AdapterGrid(rotateZ);
        cloud->heights16_.assign(18, 7);
        cloud->intensity_.assign(18, 9);
        adapter.SetCurrentPointCloud(AdapterBuffer(cloud));
        EXPECT_EQ(cloud->heights16_, std::vector<std::int16_t>(18, SInvalidValue16)) << rotateZ;
        EXPECT_EQ(cloud->intensity_, std::vector<std::uint8_t>(18, 0)) << rotateZ;
    }
}

// Rows 0 .. 5 of the first buffer hold the codes 10 .. 15.
void FillSixRows(PointCloudScanAdapter& adapter, double rotateZ) {
    std::vector<std::int32_t> finished;
    for (std::int32_t r = 0; r < 6; ++r) {
        const double h = 10.0 + r;
        // Row r is fed with y equal to r. A failing ASSERT_TRUE leaves just this helper; the
        // calling test carries on.
        ASSERT_TRUE(adapter.GenScanPointCloudNoEncode(AdapterFrame(AdapterProfile({h, h, h}, rotateZ)), r, r,
                                                      finished));
    }
}

TEST(SegmentationAdapter, HandOversCarryExactlyTheGivenRows) {
    PointCloudScanAdapter adapter(AdapterLayout());
    adapter.InitiatePcGenImpl();
    adapter.SetPartDetectParam(AdapterDetection());
    auto first = AdapterGrid();
    adapter.SetCurrentPointCloud(AdapterBuffer(first));
    FillSixRows(adapter, 0.0);
    ASSERT_EQ(first->heights16_, RowsOf({10, 11, 12, 13, 14, 15}, 0));

    auto kept = AdapterGrid();
    // The 99s have to vanish: rows that are not carried must end up invalid, not with what the new
    // buffer held before.
    kept->heights16_.assign(18, 99);
    ASSERT_TRUE(adapter.SetCurrentPointCloud(AdapterBuffer(kept), 0));
    EXPECT_EQ(kept->heights16_, RowsOf({10}, 5));  // lastRow 0: one row

    auto second = AdapterGrid();
    // Attaching clears the first grid and starts the parts afresh, so the six rows are fed again
    // before the next hand-over.
    adapter.SetCurrentPointCloud(AdapterBuffer(first));
    FillSixRows(adapter, 0.0);
    // With two numbers, the first is the first row kept and the second is the row after the last:
    // rows 2, 3 and 4 move to rows 0, 1 and 2.
    ASSERT_TRUE(adapter.SetCurrentPointCloud(AdapterBuffer(second), 2, 5));
    EXPECT_EQ(second->heights16_, RowsOf({12, 13, 14}, 3));
    EXPECT_EQ(adapter.FindScanner("A")->GetCurrentPointCloud(), second);
    // The part spans rows 0 to 5 of the old buffer. Less the 2 rows cut off in front that is -2 to
    // 3, so it keeps its full length although three of its rows were carried.
    for (const auto& [label, part] : adapter.FindScanner("A")->GetParts()) {
        EXPECT_EQ(part.minRow, -2);  // renumbered with the rows
        EXPECT_EQ(part.maxRow, 3);
    }

    // Three refusals follow: 4 columns cannot take rows of 3, a last row of 6 lies past row 5, and
    // an end of 7 lies past the 6 rows. The buffer attached before must stay in place.
    auto narrow = std::make_shared<ScanProPointCloud>();
    ASSERT_TRUE(narrow->InitialSet16Type(0.0, 4, 0.0, 6, 0.0, 60.0, 1.0, 1.0, true, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(adapter.SetCurrentPointCloud(AdapterBuffer(narrow), 1));
    EXPECT_FALSE(adapter.SetCurrentPointCloud(AdapterBuffer(AdapterGrid()), 6));
    EXPECT_FALSE(adapter.SetCurrentPointCloud(AdapterBuffer(AdapterGrid()), 4, 7));
    EXPECT_EQ(adapter.FindScanner("A")->GetCurrentPointCloud(), second);
}

TEST(SegmentationAdapter, RotatedGridsCarryTheirHeightsToo) {
    PointCloudScanAdapter adapter(AdapterLayout());
    adapter.InitiatePcGenImpl();
    adapter.SetPartDetectParam(AdapterDetection());
    auto first = AdapterGrid(1.0);
    adapter.SetCurrentPointCloud(AdapterBuffer(first));
    FillSixRows(adapter, 1.0);
    const std::vector<std::int16_t> written = first->heights16_;
    // Guards the comparisons below, which a grid without any heights would pass with nothing
    // carried.
    ASSERT_NE(written, std::vector<std::int16_t>(18, SInvalidValue16));

    auto kept = AdapterGrid(1.0);
    ASSERT_TRUE(adapter.SetCurrentPointCloud(AdapterBuffer(kept), 2));
    // A last row of 2 means rows 0 to 2, so 9 cells are carried and the other 9 stay invalid.
    EXPECT_EQ(std::vector<std::int16_t>(kept->heights16_.begin(), kept->heights16_.begin() + 9),
              std::vector<std::int16_t>(written.begin(), written.begin() + 9));
    EXPECT_EQ(std::vector<std::int16_t>(kept->heights16_.begin() + 9, kept->heights16_.end()),
              std::vector<std::int16_t>(9, SInvalidValue16));
    EXPECT_TRUE(kept->points16_.empty());

    // Rows 1 to 5 of kept, 15 cells, are expected in rows 0 to 4 of moved, although the end row
    // given is 3.
    auto moved = AdapterGrid(1.0);
    ASSERT_TRUE(adapter.SetCurrentPointCloud(AdapterBuffer(moved), 1, 3));
    // Rotated rows are carried from the first kept row to the end of the grid.
    EXPECT_EQ(std::vector<std::int16_t>(moved->heights16_.begin(), moved->heights16_.begin() + 15),
              std::vector<std::int16_t>(kept->heights16_.begin() + 3, kept->heights16_.end()));
}

TEST(SegmentationAdapter, RotatedGridsCarryIntensityOnlyUpToTheLastKeptRow) {
    PointCloudScanAdapter adapter(AdapterLayout());
    adapter.InitiatePcGenImpl();
    adapter.SetPartDetectParam(AdapterDetection());
    auto old = AdapterGrid(1.0);
    old->has_intensity_ = true;
    adapter.SetCurrentPointCloud(AdapterBuffer(old));
    // Attaching has already filled the intensities with 18 zeros. They are emptied first, so that
    // the values 1 to 6, three cells each, bring the vector back to exactly 18 entries.
    old->intensity_.clear();
    for (std::uint8_t row = 1; row <= 6; ++row) {
        old->intensity_.insert(old->intensity_.end(), 3, row);
    }
    auto moved = AdapterGrid(1.0);
    moved->has_intensity_ = true;
    // Unlike the heights of a rotated grid, the intensity obeys the end row 3; what follows the
    // two carried rows stays 0.
    ASSERT_TRUE(adapter.SetCurrentPointCloud(AdapterBuffer(moved), 1, 3));
    std::vector<std::uint8_t> expected{2, 2, 2, 3, 3, 3};  // rows 1 and 2
    expected.resize(18, 0);
    EXPECT_EQ(moved->intensity_, expected);
}

TEST(SegmentationAdapter, FinishedPartsAreCollectedUpToTheFirstOpenOne) {
    PointCloudScanAdapter adapter(AdapterLayout());
    adapter.InitiatePcGenImpl();
    PointCloudScanNew::PartDetectParam param = AdapterDetection();
    param.heightThreshold = 5.0;
    adapter.SetPartDetectParam(param);
    adapter.SetCurrentPointCloud(AdapterBuffer(AdapterGrid()));
    std::vector<std::int32_t> finished;
    // Row 0 has points in columns 0 and 2, and the 0 between them is below the threshold of 5, so
    // parts 1 and 2 open. Part 1 gets no more points and is reported as finished by the time row 2
    // is fed, while column 2 keeps part 2 open.
    ASSERT_TRUE(adapter.GenScanPointCloudNoEncode(AdapterFrame(AdapterProfile({9, 0, 9})), 0, 0.0, finished));
    ASSERT_TRUE(adapter.GenScanPointCloudNoEncode(AdapterFrame(AdapterProfile({0, 0, 9})), 1, 1.0, finished));
    ASSERT_TRUE(adapter.GenScanPointCloudNoEncode(AdapterFrame(AdapterProfile({0, 0, 9})), 2, 2.0, finished));
    ASSERT_EQ(finished, std::vector<std::int32_t>{1});  // part 2 is still open
    std::vector<PointCloudScanAdapter::ConnectInformPtr> records{
        std::make_shared<PointCloudScanNew::ConnectInform>(),
        std::make_shared<PointCloudScanNew::ConnectInform>()};
    // Part 1 fills the first record and leaves the scanner. Collecting stops at the open part 2,
    // whose record keeps its label 0.
    adapter.GetFinishedPart({1, 2}, records);
    EXPECT_EQ(records[0]->label, 1);
    EXPECT_TRUE(records[0]->finished);
    EXPECT_EQ(records[1]->label, 0);
    EXPECT_EQ(adapter.FindScanner("A")->GetParts().size(), 1u);
    std::vector<std::int32_t> flushed;
    // Flushing ends part 2 without waiting for a gap, which makes it the one label returned.
    EXPECT_EQ(adapter.GetNoFinishedPartLables(flushed), 1);
    adapter.ResetCurrentPointCloudPtr();
    EXPECT_EQ(adapter.FindScanner("A")->GetCurrentPointCloud(), nullptr);
}

}  // namespace
}  // namespace Quorvane::scan
