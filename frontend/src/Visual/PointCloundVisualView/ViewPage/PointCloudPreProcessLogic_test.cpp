#include "Visual/PointCloundVisualView/ViewPage/PointCloudPreProcessLogic.h"

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameTestMessages.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/runtime/TaskFlowManager.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <deque>
#include <set>
#include <thread>

namespace {

using namespace Quorvane;
using namespace Quorvane::visual;
using namespace std::chrono_literals;
using visual::testing::MessageWriter;

std::shared_ptr<std::string> XyzFrame(std::uint64_t frame, std::uint64_t type = 1) {
    MessageWriter writer;
    writer.Envelope().Key("seq", type, 3, frame, false, true, false, 0);
    writer.XyzBody(1, 3, {{1, 2, 3}, {32000, 32000, 32000}, {4, 5, 6}});
    return writer.Bytes();
}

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
    const auto& p = set.cloud->points[1];
    EXPECT_EQ(p.x, 4.0f);
    EXPECT_EQ(p.y, 6.0f) << "height second";
    EXPECT_EQ(p.z, 5.0f) << "scan y third";
}

TEST(PointCloudFrameJob, GreyFromIntensityOnlyInColourModeThree) {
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
    ASSERT_EQ(set.polygons.size(), 4u);
    // The first triangle (3, 2, 0) of each cloud reversed, the second cloud's after its first's vertices.
    for (std::size_t i = 0; i < set.polygons.size(); ++i) {
        for (auto v : set.polygons[i].vertices) {
            EXPECT_EQ(v / 4, i / 2) << "polygon " << i << " names a vertex of its own cloud";
        }
    }
    PointToolReGenPointCloudDataSet tool;
    EXPECT_EQ(set.polygons[0].vertices.size(), 3u);
}

TEST(PointCloudFrameJob, MalformedOrEmptyMessagesGiveNoDataSet) {
    PointCloudDataSet set;
    std::string error;
    MessageWriter empty;
    empty.Envelope().Key("k", 1, 0, 0, true, false, false, 0);
    EXPECT_FALSE(PointCloudPreProcessLogic::RunFrameJob(empty.Bytes(), set, &error));
    EXPECT_TRUE(error.empty()) << "no cloud is no fault";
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
    EXPECT_EQ(results[0]->offset_z, 3.0f);
    EXPECT_EQ(results[0]->color_mode, 2);
    EXPECT_TRUE(results[1]->cloud->points.empty());

    MessageWriter none;
    none.Envelope().Pack().pack_uint64(0);
    ASSERT_TRUE(PointCloudPreProcessLogic::RunToolCloudJob(none.Bytes(), model, results));
    EXPECT_TRUE(results.empty());
}

// Tasks held until the test runs them, in the order it chooses.
struct HeldTasks {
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
        qRegisterMetaType<std::shared_ptr<PointCloudDataSet>>(
            "std::shared_ptr<Quorvane::visual::PointCloudDataSet>");
        QObject::connect(&ui::UISignalsAndSlots::Instance(),
                         &ui::UISignalsAndSlots::UpdatePointPostProcessedInfo, &receiver_,
                         [this](std::shared_ptr<PointCloudDataSet> set) { results_.push_back(set); });
        QObject::connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::ShowLogMessage,
                         &receiver_, [this](error::ErrorObject log) { logs_.push_back(log.GetText()); });
    }
    void TearDown() override { ui::UISignalsAndSlots::ShutDown(); }

    std::shared_ptr<PointCloudDataSet> Set(std::uint64_t number) {
        auto set = std::make_shared<PointCloudDataSet>();
        set->sequence_number = number;
        return set;
    }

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
    logic.SubmitFrameJob(XyzFrame(6), Set(6));  // returns at once: replaces frame 2
    EXPECT_EQ(logic.PendingJobs(), 4u);
    EXPECT_EQ(logic.DroppedFrames(), 1u);
    EXPECT_EQ(held.tasks.size(), 4u) << "no task beyond four";
    // Run the rest in reverse: every result arrives, the order is theirs.
    while (!held.tasks.empty()) {
        held.tasks.back()();
        held.tasks.pop_back();
    }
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
    PointCloudDataSet::Cloud::Ptr outliving;
    {
        PointCloudPreProcessLogic logic(held.Submitter());
        logic.SubmitFrameJob(frame, Set(1));
        held.tasks.front()();
        held.tasks.pop_front();
        Quorvane::testing::WaitFor([&] { return results_.size() == 1; }, 30s);
        ASSERT_EQ(results_.size(), 1u);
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
        for (std::size_t i = 0; i < firstPoints; i += 997) {
            EXPECT_EQ(results_[0]->cloud->points[i].y, reference.cloud->points[i].y) << i;
            EXPECT_EQ(results_[0]->cloud->points[i].rgba, reference.cloud->points[i].rgba) << i;
        }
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
    QCoreApplication::processEvents();
    EXPECT_TRUE(results_.empty());
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_TRUE(logs_[0].startsWith("Point-cloud message dropped")) << logs_[0].toStdString();
}

TEST_F(PreProcessQueue, WithoutAnExecutorTheMessageIsDroppedWithALogLine) {
    PointCloudPreProcessLogic logic;
    logic.SubmitFrameJob(XyzFrame(1), Set(1));
    EXPECT_EQ(logic.PendingJobs(), 0u);
    logic.WaitForAllJobs();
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
    EXPECT_GE(results_.size(), 1u);
}

}  // namespace
