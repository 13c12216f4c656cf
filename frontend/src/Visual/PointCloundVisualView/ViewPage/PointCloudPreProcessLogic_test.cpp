/*
 * Tests the decoding of a message into a data set separately from the queueing around it. The
 * first group calls the static job functions on the test thread and compares the data set with
 * literal values or with a reference built by a slower, plainer route. The queue group hands whole
 * messages to a live object and collects what comes back through the signal hub, either with tasks
 * the test holds and runs itself or with the real executor. The message builders at the top feed
 * both groups, and frame and sequence numbers tie a result back to its message.
 */
#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"
#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudDisplayDecimation.h"
#include "Visual/PointCloundVisualView/ViewPage/CloudTilePyramid.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/runtime/TaskFlowManager.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <deque>
#include <set>
#include <thread>

namespace {

using namespace Quorvane;
using namespace Quorvane::visual;
using namespace std::chrono_literals;
using visual::testing::MessageWriter;

// The middle triple carries code 32000 in all three coordinates and yields no point, so a decoded
// frame has two points, not three. Group index 3 is fixed; the type and frame number are the
// caller's.
std::shared_ptr<std::string> XyzFrame(std::uint64_t frame, std::uint64_t type = 1) {
    MessageWriter writer;
    writer.Envelope().Key("seq", type, 3, frame, false, true, false, 0);
    writer.XyzBody(1, 3, {{1, 2, 3}, {32000, 32000, 32000}, {4, 5, 6}});
    return writer.Bytes();
}

// Two 2 by 2 grids in which each cell has a value, so the data set gets 4 + 4 = 8 points and
// indices of the second grid start at 4.
std::shared_ptr<std::string> GridFrame(std::uint64_t frame) {
    MessageWriter writer;
    writer.Envelope().Key("seq", 4, 0, frame, true, true, true, 0);
    writer.GridBody(2, 2, {1, 2, 3, 4});
    writer.GridBody(2, 2, {5, 6, 7, 8});
    return writer.Bytes();
}

TEST(PointCloudFrameJob, XyzPointsBecomeDisplayPoints) {
    PointCloudDataSet set;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(XyzFrame(9, 16), set));
    EXPECT_EQ(set.frame_id, 9u);
    EXPECT_EQ(set.group_index, 3u);
    EXPECT_EQ(set.sequence_type, 16);
    ASSERT_EQ(set.cloud->points.size(), 2u);
    // Index 1 is the third triple of the message, as the second gave no point: scan (4, 5, 6)
    // becomes display (4, 6, 5), height moving to y.
    const auto& p = set.cloud->points[1];
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.y, 6.0f) << "height second";
    EXPECT_EQ(p.z, 5.0f) << "scan y third";
}

TEST(PointCloudFrameJob, GreyFromIntensityOnlyInColourModeThree) {
    // The explicit length fixes the string at one byte per point; the first byte, 10, is the grey
    // expected of the first point in mode 3.
    const std::string intensity("\x0A\x14\x1E", 3);
    MessageWriter writer;
    writer.Envelope().Key("seq", 1, 0, 1, false, true, false, 0);
    writer.XyzBody(1, 3, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {}, &intensity);
    const auto raw = writer.Bytes();
    struct Case {
        std::uint8_t mode;
        int grey;
    };
    for (const Case c : {Case{3, 10}, Case{2, 204}}) {
        PointCloudDataSet set;
        set.color_mode = c.mode;
        ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(raw, set));
        EXPECT_EQ(set.cloud->points[0].g, c.grey) << int(c.mode);
    }
    // Mode 3 again, but the message has no intensity block, so the job has to fall back to the
    // fixed grey instead of reading missing bytes.
    PointCloudDataSet plain;
    plain.color_mode = 3;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(XyzFrame(1), plain));
    EXPECT_EQ(plain.cloud->points[0].g, 204) << "no intensity: grey 204";
}

TEST(PointCloudFrameJob, MeshesOfSeveralCloudsAreAppendedWithOffsetIndices) {
    PointCloudDataSet set;
    set.display_kind = 1;
    set.color_mode = 2;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(GridFrame(1), set));
    ASSERT_EQ(set.cloud->points.size(), 8u);
    // Each 2 by 2 grid is one square cut into two triangles, so two clouds give four polygons.
    ASSERT_EQ(set.polygons.size(), 4u);
    // The first triangle (3, 2, 0) of each cloud reversed, the second cloud's after its first's vertices.
    for (std::size_t i = 0; i < set.polygons.size(); ++i) {
        for (auto v : set.polygons[i].vertices) {
            // Integer division turns a vertex into its cloud number: polygons 2 and 3 belong to
            // cloud 1 and may name vertices 4 to 7 only. Without the offset they would name 0 to 3
            // and give 0 instead of 1.
            EXPECT_EQ(v / 4, i / 2) << "polygon " << i << " names a vertex of its own cloud";
        }
    }
    PointToolReGenPointCloudDataSet tool;
    EXPECT_EQ(set.polygons[0].vertices.size(), 3u);
}

// The frame job's data set against one built cell by cell from the decoded
// frame: each height converted, each cell with a value added as its display
// point, then finished. Points, colours, bounds, legend, grid and tiles.
struct CellByCell {
    // Field order matters: the tests fill these by position, so CellByCell{1, 2, true} is colour
    // mode 1, range mode 2, with a box.
    std::uint8_t color_mode = 0;
    std::uint8_t range_mode = 0;
    bool box = false;
};

// Both the job's data set and the reference start from here, so a difference found later comes
// from how they were built and not from their settings.
PointCloudDataSet NewSet(const CellByCell& c) {
    PointCloudDataSet set;
    set.color_mode = c.color_mode;
    set.color_range_mode = c.range_mode;
    set.color_min = -3.0f;
    set.color_max = 40.0f;
    if (c.box) {
        ColorRangeBox box;
        box.min_x = 1.0;
        box.min_y = -2.0;
        box.min_z = -1.0;
        box.size_x = 30.0;
        box.size_y = 3.0;
        box.size_z = 200.0;
        set.manipulator_box = box;
    }
    return set;
}

// The reference decodes the raw message again for itself and shares no cloud or grid with the
// job's data set. It is kept simple on purpose of comparison: one cell at a time, row by row, in
// the order the job's points must also have.
PointCloudDataSet BuiltCellByCell(const std::shared_ptr<std::string>& raw, const CellByCell& c) {
    PointCloudDataSet set = NewSet(c);
    const auto frame = PointCloudFrameDecoder::DecodeRawFrame(raw).second;
    set.grid = std::make_shared<CloudGrid>();
    for (const auto& cloud : frame->clouds) {
        PointCloudFrameDecoder::ConvertRawValues(*cloud);
        CloudGridBlock& block = set.grid->blocks.emplace_back();
        block.columns = cloud->columns;
        block.rows = cloud->rows;
        // Scan x stays display x, while scan y becomes display z; the y fields of the cloud
        // therefore fill z0 and dz.
        block.x0 = cloud->x_min;
        block.dx = cloud->x_scale;
        block.z0 = cloud->y_min;
        block.dz = cloud->y_scale;
        // -1 stands for a cell without a point and stays wherever the loop below skips the cell.
        block.points.assign(cloud->heights.size(), -1);
        for (std::size_t i = 0; i < cloud->heights.size(); ++i) {
            const double h = cloud->heights[i];
            // Doubles near 1e9 lie about 1.2e-7 apart, so this tolerance accepts the mark itself
            // and nothing beside it.
            if (std::fabs(h - 1e9) <= 2.220446049250313e-16) {
                continue;
            }
            pcl::PointXYZRGB p;
            // The cell number splits into column (remainder) and row (quotient): with 7 columns,
            // cell 9 is column 2 of row 1, and x_scale 0.05 with x_min 1.25 gives x = 1.35. The
            // sum is done in double and narrowed once at the end; since points are compared
            // exactly, another rounding order could fail the test.
            p.x = static_cast<float>(static_cast<double>(i % cloud->columns) * cloud->x_scale + cloud->x_min);
            p.y = static_cast<float>(h);
            p.z = static_cast<float>(static_cast<double>(i / cloud->columns) * cloud->y_scale + cloud->y_min);
            const bool useIntensity = c.color_mode == 3 && cloud->has_intensity;
            p.r = p.g = p.b = useIntensity ? static_cast<std::uint8_t>(cloud->intensity[i]) : 204;
            p.a = 1;
            // Must come before AddPoint: the size now is the index the new point will get. The
            // cloud is shared by all blocks, so the second block's indices continue after the
            // first's.
            block.points[i] = static_cast<std::int32_t>(set.cloud->points.size());
            set.AddPoint(p);
        }
    }
    set.Finish();
    return set;
}

// With `firstWithoutValues` every cell of the first grid has a no-value code.
std::shared_ptr<std::string> TwoGridsFrame(bool firstWithoutValues = false) {
    std::vector<std::int16_t> first;
    std::string intensity;
    for (int i = 0; i < 7 * 13; ++i) {
        // Spreads codes over -40 to 49 without a steady slope, so high and low cells fall in
        // scattered places: cell 3 gives 111 % 90 - 40 = -19, cell 4 would give 18.
        const int code = (i * 37) % 90 - 40;
        // Where both patterns meet the first wins: cell 13 has 13 % 9 = 4 and 13 % 11 = 2 and
        // becomes 32000, not 31999.
        first.push_back(i % 9 == 4 ? 32000 : static_cast<std::int16_t>(i % 11 == 2 ? 31999 : code));
        intensity.push_back(static_cast<char>(i * 5));
    }
    // Adds another code just below 32000 and both ends of the int16 range, where a wrong
    // comparison or an overflow would show.
    first[5] = 31998;
    first[6] = -32768;
    first[7] = 32767;
    if (firstWithoutValues) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            // The grid has 91 cells, so the remainder never wraps here and the codes run from
            // kNoValue16 up to kNoValue16 + 90.
            first[i] = static_cast<std::int16_t>(kNoValue16 + static_cast<int>(i % 700));
        }
    }
    std::vector<std::int16_t> second;
    for (int i = 0; i < 4 * 6; ++i) {
        // Cells 0, 5, 10, 15 and 20 have no value; the others fall steadily from 283 at cell 1 to
        // -91 at cell 23.
        second.push_back(static_cast<std::int16_t>(i % 5 == 0 ? 32001 : 300 - 17 * i));
    }
    MessageWriter::Scales a;
    a.x_scale = 0.05;
    a.y_scale = 0.1;
    a.z_scale = 0.001;
    a.x_min = 1.25;
    a.y_min = -3.5;
    a.z_offset = 0.5;
    MessageWriter::Scales b;
    // Negative scales turn the order round: x falls as the column grows, and the highest code
    // becomes the lowest height. Bounds or tiles taken from raw codes without regard to the sign
    // would differ from the reference.
    b.x_scale = -0.5;
    b.y_scale = 2.0;
    b.z_scale = -0.02;
    b.x_min = 20.0;
    b.y_min = 4.0;
    MessageWriter writer;
    writer.Envelope().Key("seq", 4, 2, 17, true, true, true, 0);
    // Only this grid carries intensity. In colour mode 3 one frame thus covers both cases, grey
    // from intensity here and 204 in the second grid.
    writer.GridBody(7, 13, first, a, &intensity);
    writer.GridBody(4, 6, second, b);
    return writer.Bytes();
}

// Values are compared exactly, with no tolerance. A failed ASSERT leaves only this helper; the
// calling test goes on with its next line.
void ExpectSameDataSet(const PointCloudDataSet& job, const PointCloudDataSet& cells,
                       const std::string& what) {
    // Fatal because the loop below indexes both clouds by the reference's size; the block count
    // further down is fatal for the same reason.
    ASSERT_EQ(job.cloud->points.size(), cells.cloud->points.size()) << what;
    EXPECT_EQ(job.cloud->width, cells.cloud->width) << what;
    EXPECT_EQ(job.cloud->height, cells.cloud->height) << what;
    for (std::size_t i = 0; i < cells.cloud->points.size(); ++i) {
        const auto& p = job.cloud->points[i];
        const auto& q = cells.cloud->points[i];
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.r == q.r && p.g == q.g && p.b == q.b &&
                    p.a == q.a)
            << what << ": point " << i;
    }
    EXPECT_EQ(job.minimum, cells.minimum) << what;
    EXPECT_EQ(job.maximum, cells.maximum) << what;
    EXPECT_EQ(job.centre, cells.centre) << what;
    EXPECT_EQ(job.display_scale, cells.display_scale) << what;
    EXPECT_EQ(job.color_range_box, cells.color_range_box) << what;
    ASSERT_EQ(job.proposed_box.has_value(), cells.proposed_box.has_value()) << what;
    for (std::size_t i = 0; i < cells.legend.size(); ++i) {
        const ColorEntry& l = job.legend[i];
        const ColorEntry& m = cells.legend[i];
        EXPECT_TRUE(l.value == m.value && l.red == m.red && l.green == m.green && l.blue == m.blue)
            << what << ": legend " << i;
    }
    ASSERT_TRUE(job.grid) << what;
    ASSERT_EQ(job.grid->blocks.size(), cells.grid->blocks.size()) << what;
    for (std::size_t b = 0; b < cells.grid->blocks.size(); ++b) {
        const CloudGridBlock& g = job.grid->blocks[b];
        const CloudGridBlock& h = cells.grid->blocks[b];
        EXPECT_TRUE(g.columns == h.columns && g.rows == h.rows && g.x0 == h.x0 && g.dx == h.dx &&
                    g.z0 == h.z0 && g.dz == h.dz)
            << what << ": block " << b;
        EXPECT_EQ(g.points, h.points) << what << ": block " << b;
    }
}

// Raw height 3 converts to exactly the no-value mark: a cell without value
// although its code is below the no-value code.
std::shared_ptr<std::string> MarkHeightFrame() {
    MessageWriter::Scales s;
    s.z_scale = 1e8;
    s.z_offset = 7e8;
    MessageWriter writer;
    writer.Envelope().Key("seq", 4, 0, 3, true, true, false, 0);
    // With height = code * 1e8 + 7e8 the cells become 7e8, 1e9, 8e8, 9e8, 1e9 and 5e8. The two
    // cells of code 3 hit the mark, which leaves four points.
    writer.GridBody(2, 3, {0, 3, 1, 2, 3, -2}, s);
    return writer.Bytes();
}

TEST(PointCloudFrameJob, ACodeConvertingToTheNoValueMarkHasNoPoint) {
    for (const std::uint8_t mode : {0, 1}) {
        PointCloudDataSet job = NewSet(CellByCell{mode});
        ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(MarkHeightFrame(), job));
        ASSERT_EQ(job.cloud->points.size(), 4u);
        // Index 1 is y, the height. 9e8 comes from code 2; a marked cell let through would raise
        // this to 1e9.
        EXPECT_EQ(job.maximum[1], 9e8f) << "the highest cell with a value";
        ExpectSameDataSet(job, BuiltCellByCell(MarkHeightFrame(), CellByCell{mode}), "mark");
    }
}

TEST(PointCloudFrameJob, DataSetEqualsTheOneBuiltCellByCell) {
    for (const bool firstWithoutValues : {false, true}) {
        const auto raw = TwoGridsFrame(firstWithoutValues);
        for (const CellByCell c : {CellByCell{0}, CellByCell{1}, CellByCell{2}, CellByCell{3},
                                   CellByCell{0, 1}, CellByCell{1, 2, true}, CellByCell{0, 0, true}}) {
            const std::string what = "colour mode " + std::to_string(c.color_mode) + ", range mode " +
                                     std::to_string(c.range_mode) + (c.box ? ", box" : "") +
                                     (firstWithoutValues ? ", first grid without values" : "");
            PointCloudDataSet job = NewSet(c);
            ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(raw, job)) << what;
            const PointCloudDataSet cells = BuiltCellByCell(raw, c);
            ExpectSameDataSet(job, cells, what);
            // The tiles tell the same highest and lowest cells as tiles of the cells' own grid.
            ASSERT_TRUE(job.tiles) << what;
            // A copy, because the three fields set next point into the reference cloud's own
            // points, which must neither move nor go away while this grid is in use.
            CloudGrid grid = *cells.grid;
            grid.first = reinterpret_cast<const unsigned char*>(cells.cloud->points.data());
            grid.stride = sizeof(pcl::PointXYZRGB);
            grid.count = cells.cloud->points.size();
            const auto tiles = CloudTilePyramid::Build(grid, *cells.cloud);
            ASSERT_TRUE(tiles) << what;
            // Sides that do not divide the grid make the last tiles reach past its edge: for 7 by
            // 13 cells, side 8 asks for ends 8 and 16. Both pyramids get the same overlong ranges.
            for (std::uint32_t side : {1u, 2u, 3u, 4u, 6u, 8u}) {
                for (std::size_t b = 0; b < grid.blocks.size(); ++b) {
                    for (std::uint32_t r0 = 0; r0 < grid.blocks[b].rows; r0 += side) {
                        for (std::uint32_t c0 = 0; c0 < grid.blocks[b].columns; c0 += side) {
                            // -2 is neither a point index nor the -1 of an empty cell, so if just
                            // one of the two calls leaves its output unset the comparison fails.
                            std::int32_t high[2] = {-2, -2};
                            std::int32_t low[2] = {-2, -2};
                            job.tiles->HighLow(*job.grid, *job.cloud, b, r0, r0 + side, c0, c0 + side,
                                               high[0], low[0]);
                            tiles->HighLow(grid, *cells.cloud, b, r0, r0 + side, c0, c0 + side, high[1],
                                           low[1]);
                            ASSERT_TRUE(high[0] == high[1] && low[0] == low[1])
                                << what << ": tile " << side << " at " << r0 << ", " << c0;
                        }
                    }
                }
            }
        }
    }
}

TEST(PointCloudFrameJob, WholeViewCloudEqualsTheDecimatedCells) {
    const auto raw = TwoGridsFrame();
    PointCloudDataSet job = NewSet(CellByCell{0});
    job.whole_view_tile_side = 2;
    // The whole-view cloud has to be made even when no tile pyramid is asked for.
    job.build_tiles = false;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(raw, job));
    PointCloudDataSet cells = BuiltCellByCell(raw, CellByCell{0});
    CloudGrid& grid = *cells.grid;
    grid.first = reinterpret_cast<const unsigned char*>(cells.cloud->points.data());
    grid.stride = sizeof(pcl::PointXYZRGB);
    grid.count = cells.cloud->points.size();
    // Side 2 matches the job's whole_view_tile_side. The comparison below is index by index, so
    // the order of the kept points counts as well.
    const auto decimated = CloudDisplayDecimation::Decimate(
        grid, *cells.cloud, CloudDisplayDecimation::Select(grid, 2, nullptr, 0.0, 0.0), nullptr);
    ASSERT_TRUE(job.whole_view_cloud);
    ASSERT_TRUE(decimated);
    ASSERT_EQ(job.whole_view_cloud->points.size(), decimated->points.size());
    for (std::size_t i = 0; i < decimated->points.size(); ++i) {
        const auto& p = job.whole_view_cloud->points[i];
        const auto& q = decimated->points[i];
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z && p.rgba == q.rgba) << "point " << i;
    }
}

TEST(PointCloudFrameJob, MalformedOrEmptyMessagesGiveNoDataSet) {
    PointCloudDataSet set;
    std::string error;
    MessageWriter empty;
    empty.Envelope().Key("k", 1, 0, 0, true, false, false, 0);
    EXPECT_FALSE(PointCloudPreProcessLogic::RunFrameJob(empty.Bytes(), set, &error));
    EXPECT_TRUE(error.empty()) << "no cloud is no fault";
    // The empty message has to be tried first: the error string is reused, and text left by this
    // cut message would break the check that an empty one reports none.
    auto cut = XyzFrame(1);
    cut->resize(cut->size() - 3);
    EXPECT_FALSE(PointCloudPreProcessLogic::RunFrameJob(cut, set, &error));
    EXPECT_FALSE(error.empty());
}

std::string Nested() {
    MessageWriter writer;
    writer.Envelope().Key("k", 1, 0, 9, false, true, false, 0).XyzBody(1, 2, {{1, 2, 3}, {4, 5, 6}});
    return *writer.Bytes();
}

TEST(PointCloudToolJob, EntriesBecomeDataSetsUpToAnEmptyNestedStream) {
    MessageWriter writer;
    writer.Envelope().Pack().pack_uint64(3);
    // The second of three announced entries has an empty nested stream. It still gives a data set,
    // with no points, and ends the reading, hence two results and not three.
    for (const std::string& nested : {Nested(), std::string(), Nested()}) {
        writer.Text("id").Pack().pack_uint8(1);
        writer.Text("key").Text("s").Pack().pack_array(3);
        writer.Pack().pack_double(1);
        writer.Pack().pack_double(2);
        writer.Pack().pack_double(3);
        writer.Text(nested);
    }
    PointToolReGenPointCloudDataSet model;
    model.color_mode = 2;
    PointCloudPreProcessLogic::ToolDataSets results;
    ASSERT_TRUE(PointCloudPreProcessLogic::RunToolCloudJob(writer.Bytes(), model, results));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]->cloud->points.size(), 2u);
    // The offset is the third number of the entry's array, while the colour mode below is taken
    // over from the model.
    EXPECT_EQ(results[0]->offset_z, 3.0f);
    EXPECT_EQ(results[0]->color_mode, 2);
    EXPECT_TRUE(results[1]->cloud->points.empty());

    MessageWriter none;
    none.Envelope().Pack().pack_uint64(0);
    // The results still hold two data sets from the call above, so this also checks that an
    // announced count of zero clears the vector.
    ASSERT_TRUE(PointCloudPreProcessLogic::RunToolCloudJob(none.Bytes(), model, results));
    EXPECT_TRUE(results.empty());
}

// Tasks held until the test runs them, in the order it chooses.
struct HeldTasks {
    // A task counts as started only when the test calls it, which makes the queue's state
    // predictable at each step. The submitter keeps a pointer to this object, so it must outlive
    // the logic that uses it, and held tasks must be run before that logic is destroyed, as its
    // destructor waits for them.
    std::deque<std::function<void()>> tasks;
    PointCloudPreProcessLogic::Submitter Submitter() {
        return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
    }
};

class PreProcessQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        ui::UISignalsAndSlots::StartUp();
        // A signal emitted on a worker thread reaches the receiver through a queued connection,
        // which needs the argument's type to be known to Qt.
        qRegisterMetaType<std::shared_ptr<PointCloudDataSet>>(
            "std::shared_ptr<Quorvane::visual::PointCloudDataSet>");
        QObject::connect(&ui::UISignalsAndSlots::Instance(),
                         &ui::UISignalsAndSlots::UpdatePointPostProcessedInfo, &receiver_,
                         [this](std::shared_ptr<PointCloudDataSet> set) { results_.push_back(set); });
        QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::ShowLogMessage,
                         &receiver_, [this](error::ErrorObject log) { logs_.push_back(log.GetText()); });
    }
    void TearDown() override { ui::UISignalsAndSlots::ShutDown(); }

    // The number marks the data set and not the message; comparing it later with the decoded
    // frame_id shows whether the two stayed together.
    std::shared_ptr<PointCloudDataSet> Set(std::uint64_t number) {
        auto set = std::make_shared<PointCloudDataSet>();
        set->sequence_number = number;
        return set;
    }

    // Context of both connections, living on the test thread: signals from that thread arrive at
    // once, those from workers only when events are processed. The two vectors are therefore
    // touched by one thread only.
    QObject receiver_;
    std::vector<std::shared_ptr<PointCloudDataSet>> results_;
    std::vector<QString> logs_;
};

TEST_F(PreProcessQueue, NeverMoreThanFourPendingAndTheNewestTakesTheOldestWaitingPlace) {
    HeldTasks held;
    PointCloudPreProcessLogic logic(held.Submitter());
    for (std::uint64_t i = 1; i <= 4; ++i) {
        logic.SubmitFrameJob(XyzFrame(i), Set(i));
    }
    EXPECT_EQ(logic.PendingJobs(), 4u);
    // The first job starts and is still running while two more frames arrive.
    auto first = std::move(held.tasks.front());
    held.tasks.pop_front();
    std::thread running(first);
    running.join();  // finished: its place frees
    EXPECT_EQ(logic.PendingJobs(), 3u);
    logic.SubmitFrameJob(XyzFrame(5), Set(5));
    EXPECT_EQ(logic.PendingJobs(), 4u);
    // Frames 2 to 5 are pending and none has started, so 6 takes the place of 2. One of the four
    // tasks already held will carry it; no fifth is submitted.
    logic.SubmitFrameJob(XyzFrame(6), Set(6));  // returns at once: replaces frame 2
    EXPECT_EQ(logic.PendingJobs(), 4u);
    EXPECT_EQ(logic.DroppedFrames(), 1u);
    EXPECT_EQ(held.tasks.size(), 4u) << "no task beyond four";
    // Run the rest in reverse: every result arrives, the order is theirs.
    while (!held.tasks.empty()) {
        held.tasks.back()();
        held.tasks.pop_back();
    }
    // Five results: frame 1 from the thread above, whose signal was queued until events run here,
    // and 3, 4, 5 and 6 from the loop.
    Quorvane::testing::WaitFor([&] { return results_.size() == 5; }, 30s);
    std::set<std::uint64_t> frames;
    for (const auto& set : results_) {
        frames.insert(set->frame_id);
        EXPECT_EQ(set->frame_id, set->sequence_number) << "each message with its own data set";
    }
    EXPECT_EQ(frames, (std::set<std::uint64_t>{1, 3, 4, 5, 6}));
    EXPECT_EQ(logic.PendingJobs(), 0u);
    ASSERT_FALSE(logs_.empty());
    EXPECT_TRUE(logs_[0].contains("dropped 1 frames"));
}

// A large cloud that is no longer held lends its buffer to a later frame's
// cloud; the points are the frame's own all the same.
TEST_F(PreProcessQueue, ALaterFrameReusesTheBufferOfACloudLetGo) {
    HeldTasks held;
    const auto frame = visual::testing::GridFrame(300, 300, false);
    const void* firstBuffer = nullptr;
    std::size_t firstPoints = 0;
    // Declared outside the block so that the cloud lives longer than the logic that made it.
    PointCloudDataSet::Cloud::Ptr outliving;
    {
        PointCloudPreProcessLogic logic(held.Submitter());
        logic.SubmitFrameJob(frame, Set(1));
        held.tasks.front()();
        held.tasks.pop_front();
        Quorvane::testing::WaitFor([&] { return results_.size() == 1; }, 30s);
        ASSERT_EQ(results_.size(), 1u);
        // Kept as an address to compare with and never read through, since the points behind it
        // may be gone by then.
        firstBuffer = results_[0]->cloud->points.data();
        firstPoints = results_[0]->cloud->points.size();
        ASSERT_GT(firstPoints, 65536u);
        results_.clear();  // the only holder: the buffer goes back

        logic.SubmitFrameJob(frame, Set(2));
        held.tasks.front()();
        held.tasks.pop_front();
        Quorvane::testing::WaitFor([&] { return results_.size() == 1; }, 30s);
        ASSERT_EQ(results_.size(), 1u);
        EXPECT_EQ(results_[0]->cloud->points.data(), firstBuffer);
        ASSERT_EQ(results_[0]->cloud->points.size(), firstPoints);
        PointCloudDataSet reference;
        ASSERT_TRUE(PointCloudPreProcessLogic::RunFrameJob(frame, reference));
        // A sample is enough: steps of 997 touch at most 91 of up to 90000 points. The reference
        // was built while the result still held its buffer, so the two cannot share memory.
        for (std::size_t i = 0; i < firstPoints; i += 997) {
            EXPECT_EQ(results_[0]->cloud->points[i].y, reference.cloud->points[i].y) << i;
            EXPECT_EQ(results_[0]->cloud->points[i].rgba, reference.cloud->points[i].rgba) << i;
        }
        // Taken before the clear below, so that clearing does not drop the last holder and the
        // buffer is still out when the logic is destroyed.
        outliving = results_[0]->cloud;
        results_.clear();
    }
    // The logic is gone: the cloud still held frees its buffer on its own.
    EXPECT_EQ(outliving->points.size(), firstPoints);
    outliving.reset();
}

TEST_F(PreProcessQueue, MalformedMessageLogsAndEmitsNothing) {
    TaskFlowManager::StartUp();
    {
        // No submitter is given, so the job goes to the executor started above. The block ends the
        // logic before the executor shuts down; its destructor may still need the workers to
        // finish jobs.
        PointCloudPreProcessLogic logic;
        auto cut = XyzFrame(1);
        cut->resize(cut->size() - 2);
        logic.SubmitFrameJob(cut, Set(1));
        logic.WaitForAllJobs();
        EXPECT_EQ(logic.PendingJobs(), 0u);
        logic.WaitForAllJobs();  // an empty queue returns at once
    }
    Quorvane::testing::WaitFor([&] { return !logs_.empty(); }, 30s);
    TaskFlowManager::ShutDown();
    // Delivers whatever the workers still had queued, so an empty result list means nothing was
    // emitted and not that it had yet to arrive.
    QCoreApplication::processEvents();
    EXPECT_TRUE(results_.empty());
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_TRUE(logs_[0].startsWith("Point-cloud message dropped")) << logs_[0].toStdString();
}

TEST_F(PreProcessQueue, WithoutAnExecutorTheMessageIsDroppedWithALogLine) {
    PointCloudPreProcessLogic logic;
    // The executor was not started in this test. The job must leave the queue at once, or the wait
    // below and the destructor would have nothing to end them.
    logic.SubmitFrameJob(XyzFrame(1), Set(1));
    EXPECT_EQ(logic.PendingJobs(), 0u);
    logic.WaitForAllJobs();
    // No event loop is run before this check: the log line is emitted on the test thread and so
    // arrives directly.
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_TRUE(logs_[0].startsWith("Point-cloud message dropped"));
}

TEST_F(PreProcessQueue, WaitForAllJobsWaitsOnRealWorkers) {
    TaskFlowManager::StartUp();
    {
        PointCloudPreProcessLogic logic;
        for (std::uint64_t i = 1; i <= 10; ++i) {
            logic.SubmitFrameJob(GridFrame(i), Set(i));
            EXPECT_LE(logic.PendingJobs(), 4u);
        }
        logic.WaitForAllJobs();
        EXPECT_EQ(logic.PendingJobs(), 0u);
    }
    TaskFlowManager::ShutDown();
    Quorvane::testing::WaitFor([&] { return !results_.empty(); }, 30s);
    // How many of the ten frames survive depends on how fast the workers are, so only one result
    // is required.
    EXPECT_GE(results_.size(), 1u);
}

}  // namespace
